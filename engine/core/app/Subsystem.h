#pragma once
// Subsystems: every engine and game service has two halves.
//
// The subsystem object (SubsystemBaseParent and its templates) is a static
// object of the program, built at static initialisation with a name and an
// update priority (higher updates earlier). It declares which other
// subsystems it needs and owns the implementation, a heap object derived from
// SubsystemImplementation that is created at start-up, does the real work and
// is deleted at shutdown. The subsystem manager drives both halves through
// create, pre-start-up, start-up, post-start-up, begin-preload, preload,
// after-preload, update, begin-shutdown, shutdown and delete.
//
//   class FontSystem : public SubsystemImplementation { ... };
//   Subsystem<FontSystem> g_fontSubsystem("Font System", 4,
//       {.dependencies = {"FileSystem", "Texture System"}});
//   ...
//   if (g_fontSubsystem.IsReady()) g_fontSubsystem.Get()->DrawText(...);
//
// Dependencies are started before their dependant; optional dependencies are
// started before it only when something else brings them into the program;
// linked subsystems are brought in by it and placed after it. They may be
// given as objects or by name; names are bound when the manager resolves the
// dependencies, so declaring them needs no header of the other subsystem.
// AutoRegisteringSubsystem objects are the roots from which the manager finds
// everything else. Platform subsystem objects derive from SubsystemBase<T>
// and override DoCreate to make the platform class.

#include <string>
#include <vector>

namespace tesk {

class Mutex;

class SubsystemImplementation {
 public:
  SubsystemImplementation() = default;
  SubsystemImplementation(const SubsystemImplementation&) = delete;
  SubsystemImplementation& operator=(const SubsystemImplementation&) = delete;
  virtual ~SubsystemImplementation();

  virtual void PreStartup() {}
  virtual void Startup() = 0;
  virtual void PostStartup() {}
  // The three preload steps run on the "SubsystemLoading" thread.
  virtual void BeginPreload() {}
  virtual void Preload() = 0;
  virtual void AfterPreload() {}
  virtual void BeginShutdown() {}
  virtual void Shutdown() = 0;
  // Writes what the player keeps from the run (settings, bindings, the
  // profile). The subsystem's own shutdown steps call it; an exit that
  // cannot run the shutdown (the display connection lost) calls it alone
  // (SubsystemManager::SaveAllForExit), so it touches no window or device.
  virtual void SaveForExit() {}
  // Once per frame on the main thread.
  virtual void Update() = 0;
  virtual bool IsSingleton() const { return false; }

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  bool IsReady() const { return m_ready; }
  void SetReady(bool ready) { m_ready = ready; }

 private:
  std::string m_name;
  bool m_ready = false;
};

// Names of other subsystems, bound when the manager resolves dependencies.
// Each list may be left out of a designated initializer.
struct SubsystemLinks {
  std::vector<std::string> dependencies = {};
  std::vector<std::string> optionalDependencies = {};
  std::vector<std::string> linked = {};
};

class SubsystemBaseParent {
 public:
  SubsystemBaseParent(std::string name, int updatePriority, SubsystemLinks links = {});
  SubsystemBaseParent(const SubsystemBaseParent&) = delete;
  SubsystemBaseParent& operator=(const SubsystemBaseParent&) = delete;
  virtual ~SubsystemBaseParent();

  virtual bool IsReady() const { return DoesExist() && IsImplementationReady(); }
  virtual void SetImplementationName(const std::string& name) = 0;
  virtual void DoCreate() = 0;
  virtual void PreStartup() = 0;
  virtual void Startup() = 0;
  virtual void PostStartup() = 0;
  virtual void BeginPreload() = 0;
  virtual void Preload() = 0;
  virtual void AfterPreload() = 0;
  virtual void Update() = 0;
  virtual void BeginShutdown() = 0;
  virtual void Shutdown() = 0;
  virtual void DeleteImplementation() = 0;
  virtual SubsystemImplementation* GetImplementation() const = 0;
  virtual bool DoesExist() const = 0;
  virtual bool IsImplementationReady() const = 0;
  virtual void SetImplementationReady() = 0;

  // Declarations; duplicates are not checked.
  void AddDependency(SubsystemBaseParent& other);
  void AddDependency(std::string name);
  void AddOptionalDependency(SubsystemBaseParent& other);
  void AddOptionalDependency(std::string name);
  void AddLinkedSubsystem(SubsystemBaseParent& other);
  void AddLinkedSubsystem(std::string name);

  // Steps driven by the subsystem manager.
  void Create();
  void StartupSubsystem();
  void PreloadSubsystem();
  void FinishPreload();
  void ShutdownSubsystem();
  void Destroy();
  void CreatePreloadLock();
  bool IsPreloaded() const;
  void SetPreloaded(bool preloaded);

  const std::string& GetName() const { return m_name; }
  int GetUpdatePriority() const { return m_updatePriority; }
  const std::vector<SubsystemBaseParent*>& GetDependencies() const { return m_dependencies; }
  const std::vector<SubsystemBaseParent*>& GetOptionalDependencies() const {
    return m_optionalDependencies;
  }
  const std::vector<SubsystemBaseParent*>& GetLinkedSubsystems() const { return m_linked; }

  // Binds the names declared so far to the subsystem objects of the program
  // (appending them to the object lists in declaration order, after the
  // objects given directly). A required name that no object carries is
  // logged and skipped; an optional one is dropped.
  void BindNamedLinks();

  // The subsystem object of that exact name among those that exist, or null.
  static SubsystemBaseParent* FindObjectByName(const std::string& name);

  // Used by the manager's dependency walk.
  bool m_visiting = false;
  bool m_registered = false;

 private:
  std::vector<SubsystemBaseParent*> m_dependencies;
  std::vector<SubsystemBaseParent*> m_optionalDependencies;
  std::vector<SubsystemBaseParent*> m_linked;
  SubsystemLinks m_namedLinks;
  int m_updatePriority;
  std::string m_name;
  Mutex* m_preloadLock = nullptr;
  bool m_preloaded = false;
};

// Fails the singleton check of SubsystemBase<T>::Startup (never returns).
[[noreturn]] void FailSecondSingletonStartup(const std::string& subsystemName);

template <class T>
class SubsystemBase : public SubsystemBaseParent {
 public:
  using SubsystemBaseParent::SubsystemBaseParent;

  void SetImplementationName(const std::string& name) override {
    if (m_implementation) m_implementation->SetName(name);
  }
  void PreStartup() override { m_implementation->PreStartup(); }
  void Startup() override {
    if (s_referenceCount != 0 && m_implementation->IsSingleton()) {
      FailSecondSingletonStartup(GetName());
    }
    m_implementation->Startup();
    ++s_referenceCount;
  }
  void PostStartup() override { m_implementation->PostStartup(); }
  void BeginPreload() override { m_implementation->BeginPreload(); }
  void Preload() override { m_implementation->Preload(); }
  void AfterPreload() override { m_implementation->AfterPreload(); }
  void Update() override { m_implementation->Update(); }
  void BeginShutdown() override { m_implementation->BeginShutdown(); }
  void Shutdown() override { m_implementation->Shutdown(); }
  void DeleteImplementation() override {
    delete m_implementation;
    m_implementation = nullptr;
  }
  SubsystemImplementation* GetImplementation() const override { return m_implementation; }
  bool DoesExist() const override { return m_implementation != nullptr; }
  bool IsImplementationReady() const override {
    return m_implementation && m_implementation->IsReady();
  }
  void SetImplementationReady() override {
    if (m_implementation) m_implementation->SetReady(true);
  }

  // The typed implementation (null before creation and after destruction).
  T* Get() const { return m_implementation; }

  // Successful start-ups of subsystems of type T; never decreased.
  static inline int s_referenceCount = 0;

 protected:
  T* m_implementation = nullptr;
};

template <class T>
class Subsystem : public SubsystemBase<T> {
 public:
  using SubsystemBase<T>::SubsystemBase;
  void DoCreate() override { this->m_implementation = new T; }
};

// Appends the object to the manager's roots; declared here so that this
// header needs no include of the manager.
void AutoRegisterSubsystemObject(SubsystemBaseParent* subsystem);

template <class T>
class AutoRegisteringSubsystemBase : public SubsystemBase<T> {
 public:
  AutoRegisteringSubsystemBase(std::string name, int updatePriority, SubsystemLinks links = {})
      : SubsystemBase<T>(std::move(name), updatePriority, std::move(links)) {
    AutoRegisterSubsystemObject(this);
  }
};

template <class T>
class AutoRegisteringSubsystem : public AutoRegisteringSubsystemBase<T> {
 public:
  using AutoRegisteringSubsystemBase<T>::AutoRegisteringSubsystemBase;
  void DoCreate() override { this->m_implementation = new T; }
};

}  // namespace tesk
