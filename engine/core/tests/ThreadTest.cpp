/*
 * Tests the engine's reentrant Mutex and ScopedLock, the mapping of engine priorities to platform
 * values, and the life of a Thread made by ThreadImplementation. That covers starting once, the
 * running flag, the completion function, bounded waits, stop requests, runnable ownership on
 * destruction, and process termination on a worker exception. Latch holds a worker body at a known
 * point, FunctionRunnable wraps a lambda and reports its own destruction through a shared flag,
 * and Eventually polls so a fault fails instead of hanging. Linux calls read the worker's OS name,
 * nice value and capabilities.
 */
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Mutex.h"
#include "engine/core/Random.h"
#include "engine/core/Thread.h"
#include "engine/core/ThreadRunnable.h"

namespace tesk {
namespace {

// A one-shot gate a test opens for a waiting body.
class Latch {
 public:
  // The flag is set under the lock before notifying, so a waiter cannot miss the open between
  // checking the flag and going to sleep.
  void Open() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = true;
    m_signal.notify_all();
  }
  // The predicate form rechecks the flag after every wakeup and returns at once if the latch is
  // already open.
  void WaitOpen() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_signal.wait(lock, [&] { return m_open; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_signal;
  bool m_open = false;
};

// Runs a function as its body and tells when it is destroyed.
class FunctionRunnable : public ThreadRunnable {
 public:
  // The destroyed flag is shared so a test can still read it after the runnable, possibly freed on
  // the worker, is gone.
  explicit FunctionRunnable(std::function<void(ThreadRunnable&)> body,
                            std::shared_ptr<std::atomic<bool>> destroyed = nullptr)
      : m_body(std::move(body)), m_destroyed(std::move(destroyed)) {}
  ~FunctionRunnable() override {
    if (m_destroyed) *m_destroyed = true;
  }
  void Run() override { m_body(*this); }

 private:
  std::function<void(ThreadRunnable&)> m_body;
  std::shared_ptr<std::atomic<bool>> m_destroyed;
};

// Polls a condition with a generous limit, so a fault fails instead of hanging.
template <class F>
bool Eventually(F condition) {
  // Up to 2000 polls at 5 ms each, roughly ten seconds, followed by one last check.
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// Nested ScopedLocks on one thread both succeed. TryLock from another thread fails inside the
// inner scope and also after it, because one level is still held.
TEST(MutexTest, IsReentrantForItsHolderAndExcludesOthers) {
  Mutex mutex;
  ScopedLock outer(mutex);
  {
    ScopedLock inner(mutex);  // the holder locks again
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = mutex.TryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
  }
  bool otherGotIt = true;
  std::thread([&] { otherGotIt = mutex.TryLock(); }).join();
  EXPECT_FALSE(otherGotIt);  // still held once
}

// The lock's destructor runs during unwinding, so after the catch another thread can take the
// mutex; it unlocks at once so the mutex is free when the test ends.
TEST(MutexTest, ScopedLockUnlocksWhenAnExceptionPasses) {
  Mutex mutex;
  try {
    ScopedLock lock(mutex);
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  bool otherGotIt = false;
  std::thread([&] {
    otherGotIt = mutex.TryLock();
    if (otherGotIt) mutex.Unlock();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

// Engine levels 0 to 4 map in order onto -2 to 2, and values outside that range, such as 7, -1 or
// 5, map to 0. SetPriority on a thread that is never started stores the mapped value, which
// GetPriority returns.
TEST(ThreadPriority, EnginePrioritiesMapToPlatformValues) {
  const struct {
    int engine;
    int platform;
  } cases[] = {{0, -2}, {1, -1}, {2, 0}, {3, 1}, {4, 2}, {7, 0}, {-1, 0}, {5, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Thread::PlatformPriorityFor(c.engine), c.platform) << c.engine;
    Thread thread(nullptr, false, {}, "x");
    thread.SetPriority(c.engine);
    EXPECT_EQ(thread.GetPriority(), c.platform) << c.engine;
  }
}

// The body and the completion function both run off the main thread, and the completion sees order
// already set to 1 by the body, giving 2. After Wait the thread has ended and the running flag is
// down, and a second Start returns false.
TEST(ThreadTest, BodyThatEndsAtOnceIsNeverLeftRunning) {
  ThreadImplementation factory;
  std::atomic<bool> completionOnWorker{false};
  std::atomic<bool> ranOnWorker{false};
  std::atomic<int> order{0};
  std::atomic<int> completionOrder{0};
  auto thread = factory.CreateOwnedThread(
      std::make_unique<FunctionRunnable>([&](ThreadRunnable&) {
        ranOnWorker = !factory.IsMainThread();
        order = 1;
      }),
      [&] {
        completionOnWorker = !factory.IsMainThread();
        completionOrder = order + 1;
      },
      "Quick");
  ASSERT_TRUE(thread->Start());
  EXPECT_TRUE(thread->Wait());
  EXPECT_TRUE(thread->HasEnded());
  EXPECT_FALSE(thread->GetRunnable()->IsRunning());
  EXPECT_TRUE(ranOnWorker);
  EXPECT_TRUE(completionOnWorker);
  EXPECT_EQ(completionOrder, 2);  // after the body
  EXPECT_TRUE(factory.IsMainThread());
  EXPECT_FALSE(thread->Start());  // a thread starts once
}

// Three latches stop the worker at known points so the running flag can be sampled. It is raised
// by Start before the body can run, stays up while the completion function is blocked, and falls
// only after that function returns.
TEST(ThreadTest, RunningFromStartUntilTheCompletionFunctionHasRun) {
  Latch release;
  Latch completionEntered;
  Latch finishCompletion;
  FunctionRunnable runnable([&](ThreadRunnable&) { release.WaitOpen(); });
  auto thread = ThreadImplementation().CreateThread(
      runnable,
      [&] {
        completionEntered.Open();
        finishCompletion.WaitOpen();
      },
      "Loader");
  EXPECT_FALSE(runnable.IsRunning());
  ASSERT_TRUE(thread->Start());
  EXPECT_TRUE(runnable.IsRunning());  // raised before the body can run
  release.Open();
  completionEntered.WaitOpen();
  EXPECT_TRUE(runnable.IsRunning());  // the completion function still runs
  EXPECT_FALSE(thread->HasEnded());
  finishCompletion.Open();
  EXPECT_TRUE(thread->Wait());
  EXPECT_FALSE(runnable.IsRunning());
}

// The start hook is set process-wide, so it is cleared as soon as the worker has finished, before
// the assertions, leaving later tests without it.
TEST(ThreadTest, NamesSeedAndLowerPriorityApplyOnTheWorker) {
  std::atomic<bool> hookOnWorker{false};
  std::atomic<bool> hookBeforeBody{false};
  std::atomic<bool> bodyStarted{false};
  const std::thread::id mainId = std::this_thread::get_id();
  Thread::SetWorkerStartHook([&] {
    hookOnWorker = std::this_thread::get_id() != mainId;
    hookBeforeBody = !bodyStarted;
  });
  std::string osName;
  std::vector<int> workerRolls;
  int workerNice = 0;
  errno = 0;
  // getpriority can return -1 as a real value, so errno is cleared first, which is the way to tell
  // that value from an error.
  const int mainNice = getpriority(PRIO_PROCESS, 0);
  auto thread = ThreadImplementation().CreateOwnedThread(
      std::make_unique<FunctionRunnable>([&](ThreadRunnable&) {
        bodyStarted = true;
        char name[32] = {};
        // The 32-byte buffer is larger than the 16 bytes, terminator included, that a Linux thread
        // name holds.
        pthread_getname_np(pthread_self(), name, sizeof name);
        osName = name;
        for (int i = 0; i < 4; ++i) workerRolls.push_back(Random());
        workerNice = getpriority(PRIO_PROCESS, 0);
      }),
      {}, "FreeplayLevelLoader");
  // On the worker this shows as a nice value 10 above the creator's, capped at 19, the Linux
  // maximum.
  thread->SetPriority(0);  // lowest
  ASSERT_TRUE(thread->Start());
  ASSERT_TRUE(thread->Wait());
  Thread::SetWorkerStartHook(nullptr);
  EXPECT_TRUE(hookOnWorker);
  EXPECT_TRUE(hookBeforeBody);
  EXPECT_EQ(osName, "FreeplayLevelLo");  // cut to 15 characters
  EXPECT_EQ(thread->GetName(), "FreeplayLevelLoader");
  EXPECT_EQ(workerNice, std::min(mainNice + 10, 19));

  // An unseeded thread would repeat the sequence of seed 1.
  std::vector<int> unseeded;
  // A plain std::thread does not go through the engine's start path, so its first four rolls are
  // the baseline the worker's rolls must differ from.
  std::thread([&] {
    for (int i = 0; i < 4; ++i) unseeded.push_back(Random());
  }).join();
  EXPECT_NE(workerRolls, unseeded);
}

// Drops the right to raise priorities from the calling thread (threads it
// creates inherit that), so a privileged test run sees what ordinary users
// see. False when that could not be done.
bool DropPriorityPrivilegeOfThisThread() {
  // A version 3 header takes two data words, and pid 0 selects the calling thread. CAP_SYS_NICE
  // lies in the first word, and only the effective set loses it.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  data[0].effective &= ~(1u << CAP_SYS_NICE);
  return syscall(SYS_capset, &header, data) == 0;
}

// The privilege is dropped on a separate creator thread so the test runner's own thread keeps it.
// Engine priority 4 maps to platform 2, which without CAP_SYS_NICE is refused and logged in red.
// Start still succeeds and the body runs at the creator's nice value.
TEST(ThreadTest, RefusedPriorityIsLoggedAndTheThreadRunsAnyway) {
  LogSystem& log = LogSystem::Get();
  // Only console lines added after this index are searched for the error message.
  const int firstNew = log.GetLastConsoleLine() + 1;
  std::atomic<bool> ran{false};
  bool dropped = false;
  bool started = false;
  int workerNice = 0;
  int creatorNice = 0;
  std::thread creator([&] {
    dropped = DropPriorityPrivilegeOfThisThread();
    errno = 0;
    creatorNice = getpriority(PRIO_PROCESS, 0);
    auto thread = ThreadImplementation().CreateOwnedThread(
        std::make_unique<FunctionRunnable>([&](ThreadRunnable&) {
          ran = true;
          workerNice = getpriority(PRIO_PROCESS, 0);
        }),
        {}, "Unspecified");
    thread->SetPriority(4);  // highest: needs the privilege just dropped
    started = thread->Start();
    thread->Wait();
  });
  creator.join();
  // Skipping happens after join, so the creator thread never outlives the test's locals.
  if (!dropped) GTEST_SKIP() << "could not drop the priority privilege";
  EXPECT_TRUE(started);
  EXPECT_TRUE(ran);
  EXPECT_EQ(workerNice, creatorNice);  // runs on at its inherited priority
  bool logged = false;
  for (int k = firstNew; k <= log.GetLastConsoleLine(); ++k) {
    if (log.GetConsoleLineText(k) == "Error setting thread 'Unspecified' priority to 2.") {
      logged = true;
      EXPECT_EQ(log.GetConsoleLineColor(k), Rgba::kRed);
    }
  }
  EXPECT_TRUE(logged);
}

// The body spins until a stop is requested, so Wait(20) gives up and returns false. After
// RequestStop the body returns and Wait(-1) reports true.
TEST(ThreadTest, StopIsAskedForAndWaitIsBounded) {
  auto thread = ThreadImplementation().CreateOwnedThread(
      std::make_unique<FunctionRunnable>([](ThreadRunnable& self) {
        while (!self.IsStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }),
      {}, "LevelLoadingThread");
  ASSERT_TRUE(thread->Start());
  EXPECT_FALSE(thread->Wait(20));  // still working: the wait gives up
  EXPECT_FALSE(thread->HasEnded());
  EXPECT_TRUE(thread->GetRunnable()->IsRunning());
  thread->RequestStop();
  EXPECT_TRUE(thread->Wait(-1));
  EXPECT_TRUE(thread->HasEnded());
  EXPECT_FALSE(thread->GetRunnable()->IsRunning());
}

// Resetting the owning pointer while the body is blocked must return at once, and the runnable is
// destroyed only after the latch opens and the body returns. The latch is held by shared_ptr
// inside the lambda, so it stays alive while the worker still uses it.
TEST(ThreadTest, DestroyingABusyThreadLeavesItToFinishAndFreesTheRunnableAfter) {
  auto destroyed = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<Latch>();
  auto thread = ThreadImplementation().CreateOwnedThread(
      std::make_unique<FunctionRunnable>([release](ThreadRunnable&) { release->WaitOpen(); },
                                         destroyed),
      {}, "MapLoadingThread");
  ASSERT_TRUE(thread->Start());
  thread.reset();  // must not block on the busy body
  EXPECT_FALSE(*destroyed);
  release->Open();
  EXPECT_TRUE(Eventually([&] { return destroyed->load(); }));
}

TEST(ThreadTest, DestroyingAThreadWaitsForABodyItDoesNotOwn) {
  // The caller frees its own runnable once the thread is gone; the body must
  // not be left running on it.
  auto bodyDone = std::make_shared<std::atomic<bool>>(false);
  Latch release;
  bool doneWhenDestroyed = false;
  {
    FunctionRunnable runnable([&](ThreadRunnable&) {
      release.WaitOpen();
      *bodyDone = true;
    });
    // CreateThread takes the runnable by reference, so the thread does not own it.
    auto thread = ThreadImplementation().CreateThread(runnable, {}, "FreeplayLevelLoader");
    ASSERT_TRUE(thread->Start());
    // The opener releases the body 50 ms later from another thread, so reset must block until
    // then; bodyDone is read right after reset returns.
    std::thread opener([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      release.Open();
    });
    thread.reset();
    doneWhenDestroyed = *bodyDone;
    opener.join();
  }
  EXPECT_TRUE(doneWhenDestroyed);
}

// An owned runnable is destroyed together with its Thread whether or not it was started; for a
// started one the test first waits for the running flag to fall.
TEST(ThreadTest, OwnedRunnableIsDeletedWithItsThread) {
  const struct {
    bool start;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    auto destroyed = std::make_shared<std::atomic<bool>>(false);
    {
      auto thread = ThreadImplementation().CreateOwnedThread(
          std::make_unique<FunctionRunnable>([](ThreadRunnable&) {}, destroyed), {}, "T");
      if (c.start) {
        ASSERT_TRUE(thread->Start());
        // Reaped as the thread subsystem does: once the runnable is done.
        ASSERT_TRUE(Eventually([&] { return !thread->GetRunnable()->IsRunning(); }));
      }
      EXPECT_FALSE(*destroyed);
    }
    EXPECT_TRUE(*destroyed) << c.start;
  }
  // A runnable the thread does not own survives it.
  auto destroyed = std::make_shared<std::atomic<bool>>(false);
  {
    // This runnable is not owned, so it outlives the thread object and is destroyed only when its
    // own scope ends.
    FunctionRunnable runnable([](ThreadRunnable&) {}, destroyed);
    {
      auto thread = ThreadImplementation().CreateThread(runnable, {}, "T");
      ASSERT_TRUE(thread->Start());
      ASSERT_TRUE(thread->Wait());
    }
    EXPECT_FALSE(*destroyed);
  }
  EXPECT_TRUE(*destroyed);
}

// The threadsafe death-test style runs each check in a freshly started child process, which
// matters here because the parent already has threads. Each thrown value must end the process with
// a message naming the exception. A thrown int, which carries no text, reports a fixed
// unknown-exception message instead.
TEST(ThreadDeathTest, AnExceptionOnAWorkerIsReportedAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto runThrowing = [](std::function<void()> thrower) {
    setenv("ZEMTI_MSGBOX_POLICY", "safe", 1);
    auto thread = ThreadImplementation().CreateOwnedThread(
        std::make_unique<FunctionRunnable>([thrower](ThreadRunnable&) { thrower(); }), {},
        "MenuLoader");
    thread->Start();
    thread->Wait();
  };
  EXPECT_DEATH(runThrowing([] { throw std::runtime_error("disk on fire"); }),
               "Unhandled Exception\": disk on fire");
  EXPECT_DEATH(runThrowing([] { throw 42; }),
               "Unhandled Exception\": An unknown exception has occurred.");
}

}  // namespace
}  // namespace tesk
