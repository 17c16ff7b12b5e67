#include "engine/core/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/DeclinedError.h"
#include "engine/core/TeskException.h"
#include "engine/core/ThreadRunnable.h"
#include "engine/core/app/Application.h"

namespace tesk {

// What the worker and the Thread object share; it lives as long as either.
struct Thread::Shared {
  ThreadRunnable* runnable = nullptr;
  bool ownsRunnable = false;
  CompletionFunction completion;
  std::string name;
  std::atomic<int> platformPriority{0};
  std::atomic<pid_t> tid{0};

  std::mutex lock;
  std::condition_variable endedSignal;
  bool ended = false;
  // The Thread object went away while the body still ran: the worker deletes
  // an owned runnable when it ends.
  bool orphaned = false;
};

namespace {

// The nice value for a platform priority: five steps per level around the
// nice value the thread inherited.
int NiceFor(int inheritedNice, int platformPriority) {
  int nice = inheritedNice - 5 * platformPriority;
  if (nice < -20) nice = -20;
  if (nice > 19) nice = 19;
  return nice;
}

void ApplyPriority(const Thread::Shared& shared, pid_t tid, int inheritedNice) {
  const int priority = shared.platformPriority.load();
  if (priority == 0) return;
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceFor(inheritedNice, priority)) != 0) {
    LogSystem::Get().LogColored(Rgba::kRed, "Error setting thread '%s' priority to %i.",
                                shared.name.c_str(), priority);
  }
}

std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}

std::function<void()>& WorkerStartHook() {
  static std::function<void()> hook;
  return hook;
}

pid_t CurrentTid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void MarkEnded(Thread::Shared& shared) {
  bool deleteRunnable = false;
  {
    std::lock_guard<std::mutex> lock(shared.lock);
    shared.ended = true;
    deleteRunnable = shared.orphaned && shared.ownsRunnable;
    shared.endedSignal.notify_all();
  }
  if (deleteRunnable) {
    delete shared.runnable;
    shared.runnable = nullptr;
  }
}

void ThreadEntry(std::shared_ptr<Thread::Shared> shared) {
  std::function<void()> startHook;
  {
    std::lock_guard<std::mutex> lock(HookLock());
    startHook = WorkerStartHook();
  }
  if (startHook) startHook();
  pthread_setname_np(pthread_self(), Thread::OsThreadName(shared->name).c_str());
  errno = 0;
  const int inheritedNice = getpriority(PRIO_PROCESS, 0);
  const pid_t tid = CurrentTid();
  shared->tid = tid;
  ApplyPriority(*shared, tid, errno == 0 ? inheritedNice : 0);
  SeedRandomFromTime();

  // An exception that escapes is reported and thrown on: it ends the process
  // (the crash handler then writes its report). One the user declined to go
  // on after (a data file's error answered "No") stops the run in order
  // instead, on the main thread; this thread ends.
  try {
    const ThreadRunnable::CurrentScope current(shared->runnable);
    shared->runnable->Run();
    if (shared->completion) shared->completion();
    shared->runnable->SetFinished();
  } catch (const TeskException& error) {
    if (!IsDeclinedAtTop(error)) throw;
    Application* application = GetApplication();
    if (!application) throw;
    application->StopAfterDeclinedError(error.GetMessage());
    shared->runnable->SetFinished();
  } catch (...) {
    ReportUnhandledException();
    throw;
  }
  MarkEnded(*shared);
}

}  // namespace

Thread::Thread(ThreadRunnable* runnable, bool ownsRunnable, CompletionFunction completion,
               std::string name)
    : m_shared(std::make_shared<Shared>()) {
  m_shared->runnable = runnable;
  m_shared->ownsRunnable = ownsRunnable;
  m_shared->completion = std::move(completion);
  m_shared->name = std::move(name);
}

Thread::~Thread() {
  if (m_thread.joinable()) {
    bool leave = false;
    {
      std::lock_guard<std::mutex> lock(m_shared->lock);
      // A body that has set its runnable finished is about to end: join it.
      // A runnable the thread does not own is the caller's, who may free it
      // once the thread is gone: wait for its body rather than leave it.
      if (m_shared->ownsRunnable && !m_shared->ended && m_shared->runnable != nullptr &&
          m_shared->runnable->IsRunning()) {
        m_shared->orphaned = true;
        leave = true;
      }
    }
    if (leave) {
      LogSystem::Get().LogColored(Rgba::kYellow,
                                  "Thread '%s' is still running; it is left to finish on its own.\n",
                                  m_shared->name.c_str());
      m_thread.detach();
      return;
    }
    m_thread.join();
  }
  if (m_shared->ownsRunnable) {
    delete m_shared->runnable;
    m_shared->runnable = nullptr;
  }
}

int Thread::PlatformPriorityFor(int enginePriority) {
  switch (enginePriority) {
    case 0: return -2;
    case 1: return -1;
    case 2: return 0;
    case 3: return 1;
    case 4: return 2;
    default: return 0;
  }
}

std::string Thread::OsThreadName(const std::string& name) { return name.substr(0, 15); }

void Thread::SetWorkerStartHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(HookLock());
  WorkerStartHook() = std::move(hook);
}

void Thread::SetPriority(int enginePriority) {
  m_shared->platformPriority = PlatformPriorityFor(enginePriority);
  const pid_t tid = m_shared->tid.load();
  if (tid != 0 && !HasEnded()) {
    // Already running: relative to the process's own nice value.
    errno = 0;
    const int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    ApplyPriority(*m_shared, tid, errno == 0 ? processNice : 0);
  }
}

bool Thread::Start() {
  if (m_started || m_shared->runnable == nullptr) return false;
  m_shared->runnable->SetRunning();
  try {
    m_thread = std::thread(ThreadEntry, m_shared);
  } catch (const std::system_error&) {
    m_shared->runnable->SetFinished();
    return false;
  }
  m_started = true;
  return true;
}

void Thread::RequestStop() {
  if (m_shared->runnable != nullptr) m_shared->runnable->RequestStop();
}

bool Thread::Wait(int timeoutMilliseconds) {
  if (!m_started) return true;
  {
    std::unique_lock<std::mutex> lock(m_shared->lock);
    if (timeoutMilliseconds < 0) {
      m_shared->endedSignal.wait(lock, [&] { return m_shared->ended; });
    } else if (!m_shared->endedSignal.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds),
                                               [&] { return m_shared->ended; })) {
      return false;
    }
  }
  if (m_thread.joinable()) m_thread.join();
  return true;
}

bool Thread::HasEnded() const {
  if (!m_started) return true;
  std::lock_guard<std::mutex> lock(m_shared->lock);
  return m_shared->ended;
}

const std::string& Thread::GetName() const { return m_shared->name; }

ThreadRunnable* Thread::GetRunnable() const { return m_shared->runnable; }

int Thread::GetPriority() const { return m_shared->platformPriority.load(); }

ThreadImplementation::ThreadImplementation() : m_mainThread(std::this_thread::get_id()) {}

std::unique_ptr<Thread> ThreadImplementation::CreateOwnedThread(
    std::unique_ptr<ThreadRunnable> runnable, Thread::CompletionFunction completion,
    const std::string& name) {
  return std::make_unique<Thread>(runnable.release(), true, std::move(completion), name);
}

std::unique_ptr<Thread> ThreadImplementation::CreateThread(ThreadRunnable& runnable,
                                                           Thread::CompletionFunction completion,
                                                           const std::string& name) {
  return std::make_unique<Thread>(&runnable, false, std::move(completion), name);
}

bool ThreadImplementation::IsMainThread() const {
  return std::this_thread::get_id() == m_mainThread;
}

void ThreadImplementation::Sleep(unsigned int milliseconds) const {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tesk
