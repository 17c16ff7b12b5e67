#pragma once
// ThreadRunnable: the unit of work run on a worker thread. Derive from it,
// put the work in Run, and hand it to the thread subsystem (or a Thread).
// The running flag is raised before the thread starts and lowered when Run
// (and the completion function) has ended, so the main thread can poll
// IsRunning to know the work is done.
//
// Threads are never killed. A long body polls IsStopRequested and returns
// early when it is set; the thread subsystem asks every thread to stop at
// shutdown and then joins it. Code deep inside a body (a data-file reader
// between two entries) calls ThreadRunnable::ThrowIfStopRequested instead:
// on a worker asked to stop it throws StopRequestedException, which the
// thread's entry takes as the body's early end.
//
//   class Loader : public ThreadRunnable {
//     void Run() override {
//       for (auto& item : m_items) { if (IsStopRequested()) return; Load(item); }
//     }
//   };

#include <atomic>

#include "engine/core/Mutex.h"

namespace tesk {

// Thrown on a worker thread asked to stop (ThreadRunnable::ThrowIfStopRequested).
// Deliberately no TeskException: readers that report their errors let it
// pass, and nobody is told of it.
struct StopRequestedException {};

class ThreadRunnable {
 public:
  ThreadRunnable() = default;
  virtual ~ThreadRunnable() = default;
  ThreadRunnable(const ThreadRunnable&) = delete;
  ThreadRunnable& operator=(const ThreadRunnable&) = delete;

  virtual void Run() = 0;

  void SetRunning() { ScopedLock lock(m_lock); m_running = true; }
  void SetFinished() { ScopedLock lock(m_lock); m_running = false; }
  bool IsRunning() const { ScopedLock lock(m_lock); return m_running; }

  // Cooperative stop: asks Run to return as soon as it can.
  void RequestStop() { m_stopRequested.store(true); }
  bool IsStopRequested() const { return m_stopRequested.load(); }

  // The runnable whose body runs on the calling thread; null on the main
  // thread and on threads not started through Thread.
  static ThreadRunnable* GetCurrent() { return s_current; }
  static void SetCurrent(ThreadRunnable* runnable) { s_current = runnable; }
  // Throws StopRequestedException when the calling thread's runnable was
  // asked to stop; does nothing elsewhere.
  static void ThrowIfStopRequested() {
    if (s_current != nullptr && s_current->IsStopRequested()) throw StopRequestedException();
  }

 private:
  bool m_running = false;
  mutable Mutex m_lock;
  std::atomic<bool> m_stopRequested{false};
  static inline thread_local ThreadRunnable* s_current = nullptr;
};

}  // namespace tesk
