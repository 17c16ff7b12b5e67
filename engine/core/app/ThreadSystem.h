#pragma once
// ThreadSystem: the subsystem that starts worker threads ("TheThreadSystem",
// one of the two roots of the subsystem manager). A worker is a
// ThreadRunnable handed over to StartThread with an engine priority (0
// lowest .. 2 normal .. 4 highest) and a name; the thread system owns the
// thread and deletes it (with its runnable) in the first update after the
// runnable's body has ended.
//
//   GetThreadSystem()->StartThread(new MenuLoader(...), 2, {}, "MenuLoader");
//
// Threads are never killed. At the start of shutdown every worker is asked
// to stop (ThreadRunnable::IsStopRequested) and joined, each with a bounded
// wait; a worker that does not end in time is logged and left to finish on
// its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/app/Subsystem.h"

namespace tesk {

class Thread;
class ThreadImplementation;
class ThreadRunnable;

class ThreadSystem : public SubsystemImplementation {
 public:
  // How long StopAllThreads waits for each worker.
  static constexpr int kStopWaitMilliseconds = 5000;

  ThreadSystem();
  ~ThreadSystem() override;

  void Startup() override;
  void Preload() override {}
  void BeginShutdown() override;
  void Shutdown() override {}
  void Update() override;

  // Takes the runnable over; false when the thread could not be started (it
  // stays listed and is reaped by the next update).
  bool StartThread(ThreadRunnable* runnable, int enginePriority,
                   std::function<void()> completion, const std::string& name);
  // Asks every listed worker to stop, joins each (saying so when one takes
  // longer than `waitMilliseconds`; it is waited for all the same, never
  // left running) and empties the list.
  void StopAllThreads(int waitMilliseconds = kStopWaitMilliseconds);

  bool IsMainThread() const;
  void Sleep(unsigned int milliseconds) const;
  std::size_t GetThreadCount() const { return m_threads.size(); }

 private:
  std::vector<std::unique_ptr<Thread>> m_threads;
  std::unique_ptr<ThreadImplementation> m_factory;
};

// The thread subsystem object ("TheThreadSystem").
AutoRegisteringSubsystem<ThreadSystem>& GetThreadSubsystem();
// Its implementation, or null before start-up / after shutdown.
ThreadSystem* GetThreadSystem();

}  // namespace tesk
