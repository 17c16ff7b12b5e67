/*
 * Keeps a directory of every subsystem object and runs each one through its life. Each
 * SubsystemBaseParent adds itself to the directory when constructed and removes itself when
 * destroyed. Links can be given as objects or as names. BindNamedLinks later resolves the names by
 * looking them up in the directory. A subsystem is meant to go through Create, StartupSubsystem,
 * PreloadSubsystem and FinishPreload, then ShutdownSubsystem and Destroy, and each step checks
 * that the earlier ones happened. The preloaded flag is read and written under a mutex only after
 * CreatePreloadLock has made one.
 */
#include "engine/core/app/Subsystem.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Mutex.h"

namespace tesk {

namespace {

// Every subsystem object that exists, in construction order; named
// declarations are bound against it.
std::vector<SubsystemBaseParent*>& Directory() {
  // A function-local static, so subsystems constructed during any file's static initialisation
  // find the directory already built.
  static std::vector<SubsystemBaseParent*> directory;
  return directory;
}

}  // namespace

SubsystemImplementation::~SubsystemImplementation() = default;

SubsystemBaseParent::SubsystemBaseParent(std::string name, int updatePriority,
                                         SubsystemLinks links)
    : m_namedLinks(std::move(links)), m_updatePriority(updatePriority), m_name(std::move(name)) {
  Directory().push_back(this);
}

SubsystemBaseParent::~SubsystemBaseParent() {
  auto& directory = Directory();
  // Removes every entry for this object, so the directory holds no pointer to a destroyed
  // subsystem.
  directory.erase(std::remove(directory.begin(), directory.end(), this), directory.end());
  delete m_preloadLock;
}

// Object links are stored at once, with no check for duplicates. The name overloads only queue
// names until BindNamedLinks runs.
void SubsystemBaseParent::AddDependency(SubsystemBaseParent& other) {
  m_dependencies.push_back(&other);
}
void SubsystemBaseParent::AddDependency(std::string name) {
  m_namedLinks.dependencies.push_back(std::move(name));
}
void SubsystemBaseParent::AddOptionalDependency(SubsystemBaseParent& other) {
  m_optionalDependencies.push_back(&other);
}
void SubsystemBaseParent::AddOptionalDependency(std::string name) {
  m_namedLinks.optionalDependencies.push_back(std::move(name));
}
void SubsystemBaseParent::AddLinkedSubsystem(SubsystemBaseParent& other) {
  m_linked.push_back(&other);
}
void SubsystemBaseParent::AddLinkedSubsystem(std::string name) {
  m_namedLinks.linked.push_back(std::move(name));
}

// A linear search in construction order: when two subsystems share a name, the first one built is
// found.
SubsystemBaseParent* SubsystemBaseParent::FindObjectByName(const std::string& name) {
  for (SubsystemBaseParent* subsystem : Directory()) {
    if (subsystem->GetName() == name) return subsystem;
  }
  return nullptr;
}

// Found subsystems are appended after the links already added as objects. Example: dependencies
// {"A", "B"} with only A present adds A, logs B and empties the list. A missing optional name is
// dropped without a note.
void SubsystemBaseParent::BindNamedLinks() {
  auto bind = [this](std::vector<std::string>& names, std::vector<SubsystemBaseParent*>& into,
                     bool required) {
    for (const std::string& name : names) {
      if (SubsystemBaseParent* found = FindObjectByName(name)) {
        into.push_back(found);
      } else if (required) {
        // A note for developers (the log file), not for the player's terminal:
        // the named subsystem belongs to another build of the program.
        LogSystem::Get().LogLevel(
            kLogLevelTrace, "Subsystem '%s' names '%s', which is not part of this program; ignored.\n",
            m_name.c_str(), name.c_str());
      }
    }
    // Clearing the names makes a second call add nothing twice.
    names.clear();
  };
  bind(m_namedLinks.dependencies, m_dependencies, true);
  bind(m_namedLinks.optionalDependencies, m_optionalDependencies, false);
  bind(m_namedLinks.linked, m_linked, true);
}

// Does nothing if the subsystem already exists. Otherwise DoCreate must make it exist, or the
// assertion fails.
void SubsystemBaseParent::Create() {
  if (DoesExist()) return;
  DoCreate();
  if (DoesExist()) {
    SetImplementationName(m_name);
  } else {
    AssertionFailure(33, "SubsystemBaseParent", kAssertAllBuilds, "DoesExist()",
                     "Subsystem '%s' failed to DoCreate", m_name.c_str());
  }
}

void SubsystemBaseParent::StartupSubsystem() {
  if (!DoesExist()) {
    AssertionFailure(44, "SubsystemBaseParent", kAssertAllBuilds, "",
                     "Subsystem '%s' startup called when it did not exist", m_name.c_str());
  }
  // A second call does nothing. The ready mark is set only after Startup returns, so IsReady is
  // false while Startup runs.
  if (IsReady()) return;
  LogSystem::Get().Log("Starting up subsystem '%s'\n", m_name.c_str());
  Startup();
  SetImplementationReady();
}

void SubsystemBaseParent::PreloadSubsystem() {
  if (!DoesExist()) {
    AssertionFailure(71, "SubsystemBaseParent", kAssertAllBuilds, "DoesExist()",
                     "Subsystem '%s' Preload called when it did not exist", m_name.c_str());
  }
  // Preloading requires StartupSubsystem to have run first.
  if (!IsReady()) {
    AssertionFailure(72, "SubsystemBaseParent", kAssertAllBuilds, "IsReady()",
                     "Subsystem '%s' Preload called before it was ready", m_name.c_str());
  }
  Preload();
}

void SubsystemBaseParent::FinishPreload() {
  AfterPreload();
  // The flag is set after AfterPreload, so anyone who sees IsPreloaded() true knows AfterPreload
  // has finished.
  SetPreloaded(true);
}

void SubsystemBaseParent::ShutdownSubsystem() {
  LogSystem::Get().Log("Shutting down subsystem '%s'\n", m_name.c_str());
  Shutdown();
  // After this, IsPreloaded and SetPreloaded use the flag without a lock.
  delete m_preloadLock;
  m_preloadLock = nullptr;
}

void SubsystemBaseParent::Destroy() {
  DeleteImplementation();
  m_registered = false;
}

void SubsystemBaseParent::CreatePreloadLock() {
  delete m_preloadLock;
  // Replaces any lock that was made earlier.
  m_preloadLock = new Mutex;
}

bool SubsystemBaseParent::IsPreloaded() const {
  // With no lock yet, the flag is read directly; with a lock, both the read and the write below
  // are guarded, so threads that load do not race on the flag.
  if (!m_preloadLock) return m_preloaded;
  ScopedLock lock(*m_preloadLock);
  return m_preloaded;
}

void SubsystemBaseParent::SetPreloaded(bool preloaded) {
  if (!m_preloadLock) {
    m_preloaded = preloaded;
    return;
  }
  ScopedLock lock(*m_preloadLock);
  m_preloaded = preloaded;
}

void FailSecondSingletonStartup(const std::string& subsystemName) {
  AssertionFailure(94, "Subsystem", kAssertAllBuilds,
                   "!s_referenceCount || !m_implementation->IsSingleton()",
                   "Tried to start up a second instance of a subsystem of type '%s'",
                   subsystemName.c_str());
}

}  // namespace tesk
