#pragma once
// Thread: one worker thread running a ThreadRunnable, and ThreadImplementation,
// the factory the thread subsystem creates threads with.
//
//   ThreadImplementation factory;                       // on the main thread
//   auto thread = factory.CreateOwnedThread(std::make_unique<Loader>(), {}, "MenuLoader");
//   thread->SetPriority(2);
//   thread->Start();
//   ...
//   if (!thread->GetRunnable()->IsRunning()) thread.reset();   // reap
//
// On the new thread, before Run: the worker start hook runs (the crash
// handler's per-thread set-up), the OS thread name is set (cut to 15
// characters; GetName keeps the full name), the engine priority is applied
// (best effort: a refused priority is logged in red and the thread runs on
// at its inherited priority) and the thread's random generator is seeded
// from the time. Then Run, then the completion function (on the worker),
// then the runnable is set finished. An exception escaping Run is reported
// (TeskException::Report, or an "Unhandled Exception" box) and thrown on,
// which ends the process.
//
// Threads are never killed: RequestStop asks the runnable to stop, Wait
// joins with an optional time limit. Destroying a Thread whose owned
// runnable's body still runs leaves the body to finish on its own (the
// worker deletes the runnable when it ends); otherwise, and always for a
// runnable the thread does not own, the destructor joins.
//
// Engine priorities: 0 lowest, 1 below normal, 2 normal, 3 above normal,
// 4 highest; any other value means normal.

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tesk {

class ThreadRunnable;

class Thread {
 public:
  using CompletionFunction = std::function<void()>;

  // `ownsRunnable`: the thread deletes the runnable when it is done with it.
  Thread(ThreadRunnable* runnable, bool ownsRunnable, CompletionFunction completion,
         std::string name);
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Stores the platform priority for the engine priority (see
  // PlatformPriorityFor); applied when the thread starts, or at once when it
  // is already running.
  void SetPriority(int enginePriority);
  // Sets the runnable running and starts the thread. When no thread could be
  // created the runnable is set finished again and false is returned. A
  // thread starts once; a second Start returns false.
  bool Start();
  // Asks the runnable to stop (ThreadRunnable::RequestStop).
  void RequestStop();
  // Waits for the thread to end and joins it: without limit when
  // `timeoutMilliseconds` is negative. True when the thread has ended (or
  // was never started); false when the time ran out.
  bool Wait(int timeoutMilliseconds = -1);
  // Whether the thread has ended (true when it was never started).
  bool HasEnded() const;

  const std::string& GetName() const;
  ThreadRunnable* GetRunnable() const;
  // The platform priority: -2 lowest .. 0 normal .. 2 highest.
  int GetPriority() const;

  // -2, -1, 0, 1, 2 for engine priorities 0..4; 0 for any other value.
  static int PlatformPriorityFor(int enginePriority);
  // The OS name of a thread: the first 15 characters of `name`.
  static std::string OsThreadName(const std::string& name);
  // Called on every worker thread as it starts, before its name, priority
  // and body (the crash handler's per-thread set-up). One hook for the
  // process; empty removes it.
  static void SetWorkerStartHook(std::function<void()> hook);

  struct Shared;

 private:
  std::shared_ptr<Shared> m_shared;
  std::thread m_thread;
  bool m_started = false;
};

class ThreadImplementation {
 public:
  // Remembers the constructing thread as the main thread.
  ThreadImplementation();
  virtual ~ThreadImplementation() = default;

  // A thread that owns (and deletes) the runnable.
  virtual std::unique_ptr<Thread> CreateOwnedThread(std::unique_ptr<ThreadRunnable> runnable,
                                                    Thread::CompletionFunction completion,
                                                    const std::string& name);
  // A thread that uses the runnable; the caller keeps it alive until the
  // thread has been destroyed (destroying the thread waits for the body).
  virtual std::unique_ptr<Thread> CreateThread(ThreadRunnable& runnable,
                                               Thread::CompletionFunction completion,
                                               const std::string& name);
  bool IsMainThread() const;
  void Sleep(unsigned int milliseconds) const;

 private:
  std::thread::id m_mainThread;
};

}  // namespace tesk
