#include "engine/core/app/SubsystemManager.h"

#include <algorithm>
#include <memory>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TeskException.h"
#include "engine/core/ThreadRunnable.h"
#include "engine/core/app/ThreadSystem.h"

namespace tesk {

namespace {

std::vector<SubsystemBaseParent*>*& RegistrationList() {
  static std::vector<SubsystemBaseParent*>* list = nullptr;
  return list;
}

bool& RegistrationDone() {
  static bool done = false;
  return done;
}

bool Contains(const std::vector<SubsystemBaseParent*>& list, const SubsystemBaseParent* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The dependency chain of a subsystem, for the cycle check; throws a
// TeskException carrying the name of a subsystem that leads back to itself.
std::vector<SubsystemBaseParent*> Chain(SubsystemBaseParent* subsystem) {
  if (subsystem->m_visiting) return {subsystem};
  subsystem->m_visiting = true;
  subsystem->BindNamedLinks();
  std::vector<SubsystemBaseParent*> chain;
  for (SubsystemBaseParent* dependency : subsystem->GetDependencies()) {
    std::vector<SubsystemBaseParent*> sub = Chain(dependency);
    chain.insert(chain.end(), sub.begin(), sub.end());
  }
  if (Contains(chain, subsystem)) throw TeskException(subsystem->GetName(), "Exception");
  chain.push_back(subsystem);
  return chain;
}

// The failure flag belongs to the manager, which outlives the thread: the
// application joins every worker before the subsystems are destroyed.
class SubsystemLoadingThread : public ThreadRunnable {
 public:
  SubsystemLoadingThread(std::vector<SubsystemBaseParent*> subsystems, std::atomic<bool>& failed)
      : m_subsystems(std::move(subsystems)), m_failed(failed) {}
  void Run() override {
    if (RunSubsystemPreload(m_subsystems, [this] { return IsStopRequested(); }) == PreloadResult::kFailed) {
      m_failed.store(true, std::memory_order_release);
    }
  }

 private:
  std::vector<SubsystemBaseParent*> m_subsystems;
  std::atomic<bool>& m_failed;
};

// Inside a catch block: logs the error being handled and shows it.
void ReportPreloadFailure(const std::string& subsystem) {
  std::string text;
  std::string caption = "Unhandled Exception";
  try {
    throw;
  } catch (const TeskException& error) {
    text = error.GetMessage();
    if (!error.GetTitle().empty()) caption = error.GetTitle();
  } catch (const std::exception& error) {
    text = error.what();
  } catch (...) {
    text = "An unknown exception has occurred.";
  }
  // The texts are data, never formats.
  LogSystem::Get().LogColored(Rgba::kRed, "Threaded startup loading failed in subsystem \"%s\": %s\n",
                              subsystem.c_str(), text.c_str());
  ShowMessageBox(text + kPreloadFailedNote, caption, MessageBoxButtons::Ok, MessageBoxIcon::Error);
}

}  // namespace

PreloadResult RunSubsystemPreload(const std::vector<SubsystemBaseParent*>& subsystems,
                                  const std::function<bool()>& stopRequested) {
  auto stop = [&] { return stopRequested && stopRequested(); };
  SubsystemBaseParent* current = nullptr;
  try {
    for (SubsystemBaseParent* subsystem : subsystems) {
      if (stop()) return PreloadResult::kStopped;
      current = subsystem;
      subsystem->BeginPreload();
    }
    LogSystem::Get().Log("Starting threaded startup loading for all subsystems...\n");
    for (SubsystemBaseParent* subsystem : subsystems) {
      if (stop()) return PreloadResult::kStopped;
      current = subsystem;
      LogSystem::Get().Log("Starting threaded startup loading for subsystem \"%s\"...\n",
                           subsystem->GetName().c_str());
      subsystem->PreloadSubsystem();
    }
    LogSystem::Get().Log("Completed threaded startup loading for all subsystems.\n");
    for (SubsystemBaseParent* subsystem : subsystems) {
      if (stop()) return PreloadResult::kStopped;
      current = subsystem;
      subsystem->FinishPreload();
    }
  } catch (...) {
    ReportPreloadFailure(current ? current->GetName() : std::string());
    return PreloadResult::kFailed;
  }
  return PreloadResult::kCompleted;
}

SubsystemManager& GetSubsystemManager() {
  static SubsystemManager manager;
  return manager;
}

SubsystemManager::~SubsystemManager() { CloseRegistration(); }

void SubsystemManager::AutoRegisterSubsystem(SubsystemBaseParent* subsystem) {
  if (RegistrationDone()) {
    AssertionFailure(208, "SubsystemManager", kAssertAllBuilds, "!s_isRegistrationDone",
                     "Auto registering subsystem '%s' after registration is complete.",
                     subsystem->GetName().c_str());
  }
  if (!RegistrationList()) RegistrationList() = new std::vector<SubsystemBaseParent*>;
  RegistrationList()->push_back(subsystem);
}

void AutoRegisterSubsystemObject(SubsystemBaseParent* subsystem) {
  SubsystemManager::AutoRegisterSubsystem(subsystem);
}

std::vector<SubsystemBaseParent*> SubsystemManager::CloseRegistration() {
  RegistrationDone() = true;
  std::vector<SubsystemBaseParent*> roots;
  if (RegistrationList()) {
    roots = std::move(*RegistrationList());
    delete RegistrationList();
    RegistrationList() = nullptr;
  }
  return roots;
}

bool SubsystemManager::IsRegistrationDone() { return RegistrationDone(); }

void SubsystemManager::ResolveDependencies() { ResolveDependencies(CloseRegistration()); }

void SubsystemManager::ResolveDependencies(const std::vector<SubsystemBaseParent*>& roots) {
  for (SubsystemBaseParent* root : roots) Visit(root);

  for (SubsystemBaseParent* subsystem : m_startList) {
    for (SubsystemBaseParent* optional : subsystem->GetOptionalDependencies()) {
      if (Contains(m_startList, optional)) subsystem->AddDependency(*optional);
    }
  }

  for (SubsystemBaseParent* subsystem : m_startList) {
    subsystem->m_visiting = false;
    subsystem->m_registered = false;
  }
  m_startList.clear();

  for (SubsystemBaseParent* root : roots) Visit(root);
}

void SubsystemManager::Visit(SubsystemBaseParent* subsystem) {
  if (subsystem->m_registered) return;
  try {
    Chain(subsystem);
  } catch (const TeskException& cycle) {
    AssertionFailure(165, "SubsystemBaseParent", kAssertAllBuilds, "",
                     "Subsystem '%s' detected that it is part of a cyclical dependency chain!",
                     cycle.what());
  }
  Register(subsystem);
}

void SubsystemManager::Register(SubsystemBaseParent* subsystem) {
  for (SubsystemBaseParent* dependency : subsystem->GetDependencies()) PullDependencies(dependency);
  for (SubsystemBaseParent* dependency : subsystem->GetDependencies()) Add(dependency);
  Add(subsystem);
  for (SubsystemBaseParent* dependency : subsystem->GetDependencies()) VisitLinked(dependency);
  for (SubsystemBaseParent* linked : subsystem->GetLinkedSubsystems()) Visit(linked);
}

void SubsystemManager::PullDependencies(SubsystemBaseParent* subsystem) {
  for (SubsystemBaseParent* dependency : subsystem->GetDependencies()) PullDependencies(dependency);
  for (SubsystemBaseParent* dependency : subsystem->GetDependencies()) Add(dependency);
}

void SubsystemManager::VisitLinked(SubsystemBaseParent* subsystem) {
  for (SubsystemBaseParent* dependency : subsystem->GetDependencies()) VisitLinked(dependency);
  for (SubsystemBaseParent* linked : subsystem->GetLinkedSubsystems()) Visit(linked);
}

void SubsystemManager::Add(SubsystemBaseParent* subsystem) {
  if (subsystem->m_registered) return;
  m_startList.push_back(subsystem);
  subsystem->m_registered = true;
}

void SubsystemManager::CreateAll() {
  for (SubsystemBaseParent* subsystem : m_startList) subsystem->Create();
  m_updateList = m_startList;
  std::stable_sort(m_updateList.begin(), m_updateList.end(),
                   [](const SubsystemBaseParent* a, const SubsystemBaseParent* b) {
                     return a->GetUpdatePriority() > b->GetUpdatePriority();
                   });
}

void SubsystemManager::StartupAll() {
  for (SubsystemBaseParent* subsystem : m_startList) subsystem->PreStartup();
  for (SubsystemBaseParent* subsystem : m_startList) subsystem->StartupSubsystem();
  for (SubsystemBaseParent* subsystem : m_startList) subsystem->PostStartup();
  LogSystem::Get().Log("Finished starting up %d requested subsystems.\n",
                       static_cast<int>(m_startList.size()));
}

void SubsystemManager::StartThreadedLoading() {
  for (SubsystemBaseParent* subsystem : m_startList) subsystem->CreatePreloadLock();
  m_preloadFailed.store(false, std::memory_order_release);
  ThreadSystem* threads = GetThreadSystem();
  if (threads && threads->IsReady()) {
    threads->StartThread(new SubsystemLoadingThread(m_startList, m_preloadFailed), 2, {}, "SubsystemLoading");
  } else if (RunSubsystemPreload(m_startList) == PreloadResult::kFailed) {
    m_preloadFailed.store(true, std::memory_order_release);
  }
}

void SubsystemManager::UpdateAll() {
  if (!m_removalQueue.empty()) {
    for (SubsystemBaseParent* subsystem : m_removalQueue) {
      subsystem->ShutdownSubsystem();
      subsystem->Destroy();
      m_startList.erase(std::remove(m_startList.begin(), m_startList.end(), subsystem),
                        m_startList.end());
      m_updateList.erase(std::remove(m_updateList.begin(), m_updateList.end(), subsystem),
                         m_updateList.end());
    }
    m_removalQueue.clear();
  }
  for (SubsystemBaseParent* subsystem : m_updateList) subsystem->Update();
}

void SubsystemManager::ShutdownAll() {
  for (auto it = m_startList.rbegin(); it != m_startList.rend(); ++it) (*it)->BeginShutdown();
  for (auto it = m_startList.rbegin(); it != m_startList.rend(); ++it) (*it)->ShutdownSubsystem();
}

void SubsystemManager::SaveAllForExit() {
  for (auto it = m_startList.rbegin(); it != m_startList.rend(); ++it) {
    SubsystemImplementation* implementation = (*it)->GetImplementation();
    if (implementation && implementation->IsReady()) implementation->SaveForExit();
  }
}

void SubsystemManager::DestroyAll() {
  for (auto it = m_startList.rbegin(); it != m_startList.rend(); ++it) (*it)->Destroy();
  m_startList.clear();
  m_updateList.clear();
  m_removalQueue.clear();
  m_preloadFailed.store(false, std::memory_order_release);
}

SubsystemImplementation* SubsystemManager::FindSubsystemByName(std::string_view name) const {
  for (SubsystemBaseParent* subsystem : m_startList) {
    if (subsystem->GetName() == name) return subsystem->GetImplementation();
  }
  return nullptr;
}

}  // namespace tesk
