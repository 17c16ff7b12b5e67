/*
 * Builds and drives the running set of subsystems: self-registering roots collect in
 * function-local statics until CloseRegistration hands them over, and a dependency walk turns them
 * into a start list. Visit runs Chain for the cycle check and name binding, then Register places
 * dependencies before their dependant and visits linked subsystems after it; a first walk finds
 * which optional dependencies are present, they become required, and a second walk rebuilds the
 * list. The update list is the start list stably sorted by descending priority. Start-up and
 * preload go forward over the start list, while shutdown, saving and destruction go in reverse.
 */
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

// The list sits behind a function-local static so that constructors of other static objects can
// register whatever the order of static initialisation; it stays null until the first
// registration.
std::vector<SubsystemBaseParent*>*& RegistrationList() {
  static std::vector<SubsystemBaseParent*>* list = nullptr;
  return list;
}

// Once true, a registration made outside CollectLateRegistrations reaches AssertionFailure.
bool& RegistrationDone() {
  static bool done = false;
  return done;
}

// Objects registering while CollectLateRegistrations runs its load.
std::vector<SubsystemBaseParent*>*& LateRegistrationList() {
  // Non-null only while CollectLateRegistrations runs, pointing at that call's local vector.
  static std::vector<SubsystemBaseParent*>* list = nullptr;
  return list;
}

bool Contains(const std::vector<SubsystemBaseParent*>& list, const SubsystemBaseParent* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The dependency chain of a subsystem, for the cycle check; throws a
// TeskException carrying the name of a subsystem that leads back to itself.
std::vector<SubsystemBaseParent*> Chain(SubsystemBaseParent* subsystem) {
  // A subsystem already marked returns just itself. Example: A depends on B and B on A, so
  // Chain(A) marks A and Chain(B) marks B. Chain(A) then returns {A}, B's chain becomes {A,B}, and
  // back in A that chain contains A, so it throws with A's name.
  if (subsystem->m_visiting) return {subsystem};
  subsystem->m_visiting = true;
  // Names are bound during the walk, so the dependency loop below also follows dependencies given
  // by name.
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
  // The vector is taken by value, so the thread loads its own copy of the list and later late
  // starts or removals do not change it.
  SubsystemLoadingThread(std::vector<SubsystemBaseParent*> subsystems, std::atomic<bool>& failed)
      : m_subsystems(std::move(subsystems)), m_failed(failed) {}
  void Run() override {
    // Stopping is checked between steps; only kFailed sets the flag, so a stopped preload leaves
    // it false.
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
    // Rethrowing sorts the error by type: a TeskException gives its message and title,
    // std::exception gives what(), and anything else gives a fixed text.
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
  // The caption stays "Unhandled Exception" unless a TeskException carries a non-empty title.
  ShowMessageBox(text + kPreloadFailedNote, caption, MessageBoxButtons::Ok, MessageBoxIcon::Error);
}

}  // namespace

PreloadResult RunSubsystemPreload(const std::vector<SubsystemBaseParent*>& subsystems,
                                  const std::function<bool()>& stopRequested) {
  // An empty std::function counts as never stopping, and the emptiness check avoids calling it.
  auto stop = [&] { return stopRequested && stopRequested(); };
  // Remembers whose step was running, so the report names it; it stays null only if no step began.
  SubsystemBaseParent* current = nullptr;
  try {
    for (SubsystemBaseParent* subsystem : subsystems) {
      // Each pass finishes over every subsystem before the next starts, so every BeginPreload
      // precedes any Preload. A stop leaves the rest of the current pass and all later passes
      // undone.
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
    // The exception ends here, so a thread running this function never exits through an uncaught
    // exception.
    ReportPreloadFailure(current ? current->GetName() : std::string());
    return PreloadResult::kFailed;
  }
  return PreloadResult::kCompleted;
}

SubsystemManager& GetSubsystemManager() {
  static SubsystemManager manager;
  return manager;
}

// Any manager's destruction, a test's own included, closes the shared registration and frees the
// static root list, dropping the roots it returns.
SubsystemManager::~SubsystemManager() { CloseRegistration(); }

void SubsystemManager::AutoRegisterSubsystem(SubsystemBaseParent* subsystem) {
  // While collecting, every registration goes to the collecting call's list, even after
  // registration has closed, and skips the assertion.
  if (std::vector<SubsystemBaseParent*>* late = LateRegistrationList()) {
    late->push_back(subsystem);
    return;
  }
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
  // Set before the list is taken, so registration counts as closed even with no roots. The static
  // list is then freed and nulled, so a second call returns an empty vector.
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

std::vector<SubsystemBaseParent*> SubsystemManager::CollectLateRegistrations(const std::function<void()>& load) {
  std::vector<SubsystemBaseParent*> collected;
  // The guard restores the previous pointer on exit, also when load throws; nested calls each
  // collect only their own registrations.
  struct Open {
    std::vector<SubsystemBaseParent*>* previous;
    explicit Open(std::vector<SubsystemBaseParent*>& list) : previous(LateRegistrationList()) {
      LateRegistrationList() = &list;
    }
    ~Open() { LateRegistrationList() = previous; }
  } open(collected);
  if (load) load();
  return collected;
}

void SubsystemManager::ResolveDependencies() { ResolveDependencies(CloseRegistration()); }

// Example: roots [A, C], A optionally needs B, and C links B. The first walk gives [A, C, B]. B is
// present, so A now depends on B and the list is cleared. The second walk gives [B, A, C].
void SubsystemManager::ResolveDependencies(const std::vector<SubsystemBaseParent*>& roots) {
  for (SubsystemBaseParent* root : roots) Visit(root);
  AddOptionalDependenciesThatRun(0);
  for (SubsystemBaseParent* root : roots) Visit(root);
}

// The optional dependencies of the subsystems from `first` on that the walk
// brought in count as dependencies; those subsystems are taken off the list
// for a second walk that places them accordingly.
void SubsystemManager::AddOptionalDependenciesThatRun(std::size_t first) {
  // Dependencies added here stay on the objects for every later walk.
  for (std::size_t i = first; i < m_startList.size(); ++i) {
    SubsystemBaseParent* subsystem = m_startList[i];
    for (SubsystemBaseParent* optional : subsystem->GetOptionalDependencies()) {
      if (Contains(m_startList, optional)) subsystem->AddDependency(*optional);
    }
  }
  // Flags are reset only from `first` on, so in a late start the running subsystems stay
  // registered and marked, and the second walk passes over them.
  for (std::size_t i = first; i < m_startList.size(); ++i) {
    m_startList[i]->m_visiting = false;
    m_startList[i]->m_registered = false;
  }
  m_startList.resize(first);
}

void SubsystemManager::Visit(SubsystemBaseParent* subsystem) {
  // A subsystem already in the start list is skipped; this also ends recursion when linked
  // subsystems lead back.
  if (subsystem->m_registered) return;
  try {
    Chain(subsystem);
  } catch (const TeskException& cycle) {
    // A cycle is reported with the name carried by the exception; Register still runs afterwards.
    AssertionFailure(165, "SubsystemBaseParent", kAssertAllBuilds, "",
                     "Subsystem '%s' detected that it is part of a cyclical dependency chain!",
                     cycle.what());
  }
  Register(subsystem);
}

void SubsystemManager::Register(SubsystemBaseParent* subsystem) {
  // Transitive dependencies go first, then the direct ones, then the subsystem, so every
  // dependency precedes its dependant; for D needing E needing F the order is F, E, D. Linked
  // subsystems are visited only after the subsystem is added, so they land after it.
  for (SubsystemBaseParent* dependency : subsystem->GetDependencies()) PullDependencies(dependency);
  for (SubsystemBaseParent* dependency : subsystem->GetDependencies()) Add(dependency);
  Add(subsystem);
  // Walks down the dependency tree, so linked subsystems of dependencies are brought in too.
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

// Adding twice does nothing, so a subsystem reached by several paths keeps its first position.
void SubsystemManager::Add(SubsystemBaseParent* subsystem) {
  if (subsystem->m_registered) return;
  m_startList.push_back(subsystem);
  subsystem->m_registered = true;
}

// Every implementation exists before the update list is rebuilt from scratch.
void SubsystemManager::CreateAll() {
  for (SubsystemBaseParent* subsystem : m_startList) subsystem->Create();
  m_updateList.clear();
  JoinUpdateList(m_startList);
}

// Descending update priority, start order among equals: the list is in that
// order already, and the added ones come later in start order.
void SubsystemManager::JoinUpdateList(const std::vector<SubsystemBaseParent*>& added) {
  // Example: [A(4), B(9), C(4)] sorts to [B, A, C], and the stable sort keeps A before C; adding
  // D(4) later gives [B, A, C, D].
  m_updateList.insert(m_updateList.end(), added.begin(), added.end());
  std::stable_sort(m_updateList.begin(), m_updateList.end(),
                   [](const SubsystemBaseParent* a, const SubsystemBaseParent* b) {
                     return a->GetUpdatePriority() > b->GetUpdatePriority();
                   });
}

std::vector<SubsystemBaseParent*> SubsystemManager::StartLateSubsystems(
    const std::vector<SubsystemBaseParent*>& roots) {
  // Running subsystems are already registered, so both walks only append after `first`.
  const std::size_t first = m_startList.size();
  for (SubsystemBaseParent* root : roots) Visit(root);
  AddOptionalDependenciesThatRun(first);
  for (SubsystemBaseParent* root : roots) Visit(root);
  const std::vector<SubsystemBaseParent*> added(m_startList.begin() + static_cast<std::ptrdiff_t>(first),
                                                m_startList.end());
  for (SubsystemBaseParent* subsystem : added) subsystem->Create();
  // Appending during an update pass would invalidate the range loop over m_updateList, so the new
  // subsystems wait until the next pass.
  if (m_updating) {
    m_joiningUpdates.insert(m_joiningUpdates.end(), added.begin(), added.end());
  } else {
    JoinUpdateList(added);
  }
  for (SubsystemBaseParent* subsystem : added) subsystem->PreStartup();
  for (SubsystemBaseParent* subsystem : added) subsystem->StartupSubsystem();
  for (SubsystemBaseParent* subsystem : added) subsystem->PostStartup();
  LogSystem::Get().Log("Finished starting up %d added subsystems.\n", static_cast<int>(added.size()));
  // Before the program's preload has begun, that preload takes them along.
  if (m_preloadStarted) {
    // Here the preload runs on the calling thread before returning, and its result does not touch
    // HasPreloadFailed.
    for (SubsystemBaseParent* subsystem : added) subsystem->CreatePreloadLock();
    RunSubsystemPreload(added);
  }
  return added;
}

void SubsystemManager::StartupAll() {
  // Each phase runs over every subsystem before the next phase starts.
  for (SubsystemBaseParent* subsystem : m_startList) subsystem->PreStartup();
  for (SubsystemBaseParent* subsystem : m_startList) subsystem->StartupSubsystem();
  for (SubsystemBaseParent* subsystem : m_startList) subsystem->PostStartup();
  LogSystem::Get().Log("Finished starting up %d requested subsystems.\n",
                       static_cast<int>(m_startList.size()));
}

void SubsystemManager::StartThreadedLoading() {
  // Locks are created before the thread starts. Setting m_preloadStarted here makes later late
  // starts preload themselves.
  for (SubsystemBaseParent* subsystem : m_startList) subsystem->CreatePreloadLock();
  m_preloadStarted = true;
  m_preloadFailed.store(false, std::memory_order_release);
  ThreadSystem* threads = GetThreadSystem();
  if (threads && threads->IsReady()) {
    threads->StartThread(new SubsystemLoadingThread(m_startList, m_preloadFailed), 2, {}, "SubsystemLoading");
  } else if (RunSubsystemPreload(m_startList) == PreloadResult::kFailed) {
    m_preloadFailed.store(true, std::memory_order_release);
  }
}

void SubsystemManager::UpdateAll() {
  // Removal runs before the guard sets m_updating; remove-erase drops every occurrence from both
  // lists.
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
  if (!m_joiningUpdates.empty()) {
    // Re-sorting keeps the priority order once the waiting subsystems join.
    JoinUpdateList(m_joiningUpdates);
    m_joiningUpdates.clear();
  }
  // The guard clears the flag even when an Update throws.
  struct Updating {
    bool& flag;
    explicit Updating(bool& f) : flag(f) { flag = true; }
    ~Updating() { flag = false; }
  } updating(m_updating);
  for (SubsystemBaseParent* subsystem : m_updateList) subsystem->Update();
}

void SubsystemManager::ShutdownAll() {
  // Every BeginShutdown runs before any ShutdownSubsystem, dependants before their dependencies.
  for (auto it = m_startList.rbegin(); it != m_startList.rend(); ++it) (*it)->BeginShutdown();
  for (auto it = m_startList.rbegin(); it != m_startList.rend(); ++it) (*it)->ShutdownSubsystem();
}

void SubsystemManager::SaveAllForExit() {
  for (auto it = m_startList.rbegin(); it != m_startList.rend(); ++it) {
    SubsystemImplementation* implementation = (*it)->GetImplementation();
    // Subsystems never created or not ready are skipped; nothing is shut down or deleted here.
    if (implementation && implementation->IsReady()) implementation->SaveForExit();
  }
}

void SubsystemManager::DestroyAll() {
  // Reverse start order destroys dependants before their dependencies. The preload state is reset
  // so that a later StartThreadedLoading begins fresh.
  for (auto it = m_startList.rbegin(); it != m_startList.rend(); ++it) (*it)->Destroy();
  m_startList.clear();
  m_updateList.clear();
  m_removalQueue.clear();
  m_joiningUpdates.clear();
  m_preloadStarted = false;
  m_preloadFailed.store(false, std::memory_order_release);
}

SubsystemImplementation* SubsystemManager::FindSubsystemByName(std::string_view name) const {
  for (SubsystemBaseParent* subsystem : m_startList) {
    // The first match in start order wins; it gives null when the name is unknown or the match has
    // no implementation.
    if (subsystem->GetName() == name) return subsystem->GetImplementation();
  }
  return nullptr;
}

}  // namespace tesk
