#pragma once
// SubsystemManager: turns the static subsystem objects into a running
// program. It closes the registration of the self-registering roots, finds
// every other subsystem through the declared dependencies and linked
// subsystems, fixes the start order (dependencies first, cycles refused),
// creates the implementations, fixes the update order (descending update
// priority, start order among equals), runs the start-up steps, starts the
// "SubsystemLoading" preload thread, runs the per-frame updates and shuts
// everything down in reverse start order. The application drives it:
//
//   auto& manager = GetSubsystemManager();
//   manager.ResolveDependencies();  manager.CreateAll();  manager.StartupAll();
//   manager.StartThreadedLoading();
//   while (running) manager.UpdateAll();   // HasPreloadFailed(): see below
//   manager.ShutdownAll();  manager.DestroyAll();
//
// Tests build their own manager and hand it their roots explicitly.
//
// Subsystems may join a running program (those of a module loaded after
// start-up, such as the developer tools): the objects that self-register
// while the module loads are collected, then started with what they bring in
// that does not run yet; what runs already is left as it is:
//
//   auto roots = SubsystemManager::CollectLateRegistrations([&] { handle = dlopen(...); });
//   manager.StartLateSubsystems(roots);
//
// They update by their priorities from the next update pass on and shut down
// with the rest (first, being started last). Not from inside StartupAll or
// ShutdownAll.
//
// A preload step that throws ends the preload: the error is logged and shown
// in a message box (the exception's title as its caption, or "Unhandled
// Exception"), the remaining steps do not run, and HasPreloadFailed answers
// true. Nothing waits for the preload, so whoever waits for it (the game's
// loading screen) asks HasPreloadFailed and stops the program in order.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/app/Subsystem.h"

namespace tesk {

class SubsystemManager {
 public:
  SubsystemManager() = default;
  ~SubsystemManager();
  SubsystemManager(const SubsystemManager&) = delete;
  SubsystemManager& operator=(const SubsystemManager&) = delete;

  // Called by every self-registering subsystem object's constructor.
  static void AutoRegisterSubsystem(SubsystemBaseParent* subsystem);
  // Closes registration for good and hands back the roots in registration
  // order.
  static std::vector<SubsystemBaseParent*> CloseRegistration();
  static bool IsRegistrationDone();
  // Runs `load` with self-registration open again and hands back the
  // subsystem objects that registered meanwhile, in registration order.
  static std::vector<SubsystemBaseParent*> CollectLateRegistrations(const std::function<void()>& load);

  // Resolves from the self-registered roots (closing the registration).
  void ResolveDependencies();
  // Resolves from the given roots (does not touch the registration).
  void ResolveDependencies(const std::vector<SubsystemBaseParent*>& roots);
  void CreateAll();
  void StartupAll();
  // Starts the preload thread through the thread subsystem; returns at once.
  // Without a running thread subsystem the preload runs on the calling thread.
  void StartThreadedLoading();
  // True once a preload step started by StartThreadedLoading has thrown
  // (any thread may ask); cleared by the next StartThreadedLoading and by
  // DestroyAll.
  bool HasPreloadFailed() const { return m_preloadFailed.load(std::memory_order_acquire); }
  void UpdateAll();
  // Resolves the given roots against the started subsystems and creates and
  // starts those not started yet, in dependency order (their start-up steps,
  // then their preload in place once the program's preload has begun).
  // Answers them in start order.
  std::vector<SubsystemBaseParent*> StartLateSubsystems(const std::vector<SubsystemBaseParent*>& roots);
  void ShutdownAll();
  void DestroyAll();
  // Only the saving of the shutdown: every ready subsystem's SaveForExit, in
  // the order ShutdownAll runs their steps (reverse start order).
  void SaveAllForExit();

  // The implementation of the first started subsystem of exactly that name.
  SubsystemImplementation* FindSubsystemByName(std::string_view name) const;
  const std::vector<SubsystemBaseParent*>& GetStartList() const { return m_startList; }
  const std::vector<SubsystemBaseParent*>& GetUpdateList() const { return m_updateList; }
  // Unlinks the subsystem at the start of the next update pass.
  void QueueRemoval(SubsystemBaseParent* subsystem) { m_removalQueue.push_back(subsystem); }

 private:
  void Visit(SubsystemBaseParent* subsystem);
  void Register(SubsystemBaseParent* subsystem);
  void PullDependencies(SubsystemBaseParent* subsystem);
  void VisitLinked(SubsystemBaseParent* subsystem);
  void Add(SubsystemBaseParent* subsystem);
  void AddOptionalDependenciesThatRun(std::size_t first);
  void JoinUpdateList(const std::vector<SubsystemBaseParent*>& added);

  std::vector<SubsystemBaseParent*> m_startList;
  std::vector<SubsystemBaseParent*> m_updateList;
  std::vector<SubsystemBaseParent*> m_removalQueue;
  // Started while an update pass ran: they join the update list at the
  // start of the next one.
  std::vector<SubsystemBaseParent*> m_joiningUpdates;
  bool m_updating = false;
  bool m_preloadStarted = false;
  std::atomic<bool> m_preloadFailed{false};
};

// The program's manager.
SubsystemManager& GetSubsystemManager();

enum class PreloadResult { kCompleted, kStopped, kFailed };

// Runs the preload steps of the given subsystems in order: every
// BeginPreload, then every Preload, then every FinishPreload. Stops early
// (leaving the rest unloaded) when `stopRequested` answers true (kStopped),
// or when a step throws (kFailed: the error is logged and shown in a message
// box first; nothing is thrown on).
PreloadResult RunSubsystemPreload(const std::vector<SubsystemBaseParent*>& subsystems,
                                  const std::function<bool()>& stopRequested = {});

// The text after the error in the box of a failed preload.
inline constexpr const char* kPreloadFailedNote = "\n\nLoading cannot go on, and the program will close.";

}  // namespace tesk
