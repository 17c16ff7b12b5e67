#pragma once
// ThreadRunnable: the unit of work run on a worker thread. Derive from it,
// put the work in Run, and hand it to the thread subsystem (or a Thread).
// The running flag is raised before the thread starts and lowered when Run
// (and the completion function) has ended, so the main thread can poll
// IsRunning to know the work is done.
//
// Threads are never killed. A long body polls IsStopRequested and returns
// early when it is set; the thread subsystem asks every thread to stop at
// shutdown and then joins it. Code that runs on any thread (data readers
// going through their entries) asks IsStopRequestedForCurrentThread.
//
//   class Loader : public ThreadRunnable {
//     void Run() override {
//       for (auto& item : m_items) { if (IsStopRequested()) return; Load(item); }
//     }
//   };

#include <atomic>

#include "engine/core/Mutex.h"

namespace tesk {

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

  // Whether the runnable the calling thread runs was asked to stop; false on
  // a thread that runs none (the main thread).
  static bool IsStopRequestedForCurrentThread() {
    const ThreadRunnable* current = CurrentSlot();
    return current && current->IsStopRequested();
  }
  // Makes `runnable` the calling thread's own while it lives (the worker
  // thread's body).
  class CurrentScope {
   public:
    explicit CurrentScope(const ThreadRunnable* runnable) : m_previous(CurrentSlot()) { CurrentSlot() = runnable; }
    ~CurrentScope() { CurrentSlot() = m_previous; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    const ThreadRunnable* m_previous;
  };

 private:
  static const ThreadRunnable*& CurrentSlot() {
    static thread_local const ThreadRunnable* current = nullptr;
    return current;
  }

  bool m_running = false;
  mutable Mutex m_lock;
  std::atomic<bool> m_stopRequested{false};
};

}  // namespace tesk
