/*
 * Tests how ThreadSystem starts, reaps and stops worker threads. StartThread takes a runnable, a
 * number, a completion callback and a name. Update removes threads that have finished, and
 * BeginShutdown or StopAllThreads ask every worker to stop and then join it. Worker and
 * QuickWorker count their live instances in a shared atomic, so each test can check through that
 * count that a reaped or stopped thread's runnable was deleted. WaitUntil polls for a thread to
 * finish before the test checks the reaping.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Thread.h"
#include "engine/core/ThreadRunnable.h"
#include "engine/core/app/ThreadSystem.h"

namespace tesk {
namespace {

using namespace std::chrono_literals;

// Runs until asked to stop (or, when `cooperative` is false, until released).
class Worker : public ThreadRunnable {
 public:
  // The constructor raises the shared counter and the destructor lowers it, so `alive` equals the
  // number of these runnables not yet deleted.
  Worker(std::atomic<int>& alive, bool cooperative, std::atomic<bool>* release = nullptr)
      : m_alive(alive), m_cooperative(cooperative), m_release(release) {
    ++m_alive;
  }
  ~Worker() override { --m_alive; }
  void Run() override {
    // A cooperative worker leaves only when asked to stop. A non-cooperative one ignores stop
    // requests and waits for `*m_release`, so `release` must be non-null in that mode.
    while (m_cooperative ? !IsStopRequested() : !m_release->load()) {
      std::this_thread::sleep_for(1ms);
    }
  }

 private:
  std::atomic<int>& m_alive;
  bool m_cooperative;
  std::atomic<bool>* m_release;
};

class QuickWorker : public ThreadRunnable {
 public:
  explicit QuickWorker(std::atomic<int>& alive) : m_alive(alive) { ++m_alive; }
  ~QuickWorker() override { --m_alive; }
  // Returns at once, so the thread finishes right after it starts.
  void Run() override {}

 private:
  std::atomic<int>& m_alive;
};

// Polls up to 2000 times, 1ms apart. It returns a fresh check of the condition, so a condition
// that became true during the last sleep still counts.
bool WaitUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 2000 && !condition(); ++i) std::this_thread::sleep_for(1ms);
  return condition();
}

TEST(ThreadSystemTest, FinishedWorkersAreReapedByTheNextUpdateOthersStay) {
  ThreadSystem threads;
  threads.Startup();
  std::atomic<int> alive{0};
  auto* quick = new QuickWorker(alive);
  std::atomic<bool> completed{false};
  ASSERT_TRUE(threads.StartThread(quick, 2, [&] { completed = true; }, "QuickWorker"));
  ASSERT_TRUE(threads.StartThread(new Worker(alive, true), 7, {}, "LongWorker"));
  // `quick` stays valid here because its runnable is deleted only when Update reaps it. Waiting
  // first makes sure the next Update sees it finished.
  ASSERT_TRUE(WaitUntil([&] { return !quick->IsRunning(); }));
  EXPECT_TRUE(completed);
  // Reaps only the finished QuickWorker. The cooperative Worker keeps running, so one thread and
  // one live runnable remain.
  threads.Update();
  EXPECT_EQ(threads.GetThreadCount(), 1u);
  EXPECT_EQ(alive.load(), 1) << "the reaped thread deleted its runnable";
  threads.BeginShutdown();
  EXPECT_EQ(threads.GetThreadCount(), 0u);
  EXPECT_EQ(alive.load(), 0);
}

TEST(ThreadSystemTest, StartWithoutARunnableFailsAndIsReaped) {
  ThreadSystem threads;
  threads.Startup();
  // With no runnable, StartThread fails, and the following Update must leave no entry behind.
  EXPECT_FALSE(threads.StartThread(nullptr, 2, {}, "Nothing"));
  threads.Update();
  EXPECT_EQ(threads.GetThreadCount(), 0u);
}

TEST(ThreadSystemTest, ShutdownAsksEveryWorkerToStopAndJoinsIt) {
  ThreadSystem threads;
  threads.Startup();
  std::atomic<int> alive{0};
  for (int i = 0; i < 3; ++i) threads.StartThread(new Worker(alive, true), 2, {}, "Loader");
  threads.BeginShutdown();
  EXPECT_EQ(alive.load(), 0) << "every worker ended and was joined before BeginShutdown returned";
  EXPECT_EQ(threads.GetThreadCount(), 0u);
}

// A worker that takes longer than the wait to stop is reported and waited
// for: left running, it would go on using what shuts down after it.
TEST(ThreadSystemTest, AWorkerSlowToStopIsReportedAndWaitedFor) {
  ThreadSystem threads;
  threads.Startup();
  std::atomic<int> alive{0};
  std::atomic<bool> release{false};
  // This non-cooperative worker ignores the stop request and only ends once `release` is set.
  threads.StartThread(new Worker(alive, false, &release), 2, {}, "Stubborn");
  LogSystem& log = LogSystem::Get();
  const int before = log.GetLastConsoleLine();
  auto warned = [&] {
    // Walks from the newest console line down to just after `before`. It also stops at the first
    // line the log still keeps, in case older lines were dropped.
    for (int line = log.GetLastConsoleLine(); line > before && line >= log.GetFirstConsoleLine(); --line) {
      if (log.GetConsoleLineText(line).find("Thread 'Stubborn' did not stop") != std::string::npos) {
        EXPECT_EQ(log.GetConsoleLineColor(line), Rgba::kYellow);
        return true;
      }
    }
    return false;
  };
  // Lets the body end once the report is out (within a minute at most).
  std::thread releaser([&] {
    // Sets `release` only after the warning has appeared, so the worker is sure to outlast
    // StopAllThreads' short wait.
    for (int i = 0; i < 60000 && !warned(); ++i) std::this_thread::sleep_for(1ms);
    release = true;
  });
  // Must block past the timeout until the body ends, not just log and return.
  threads.StopAllThreads(20);
  EXPECT_EQ(alive.load(), 0) << "the body ended before StopAllThreads returned";
  EXPECT_EQ(threads.GetThreadCount(), 0u);
  releaser.join();
  EXPECT_TRUE(warned());
}

// Code that runs on any thread asks whether its thread's runnable was asked
// to stop; the main thread runs none.
TEST(ThreadSystemTest, AReaderOnAWorkerSeesItsThreadAskedToStop) {
  // The main thread runs no runnable, so the per-thread query reports no stop.
  EXPECT_FALSE(ThreadRunnable::IsStopRequestedForCurrentThread());
  class Reader : public ThreadRunnable {
   public:
    explicit Reader(std::atomic<bool>& sawStop) : m_sawStop(sawStop) {}
    void Run() override {
      while (!ThreadRunnable::IsStopRequestedForCurrentThread()) std::this_thread::sleep_for(1ms);
      m_sawStop = true;
    }

   private:
    std::atomic<bool>& m_sawStop;
  };
  ThreadSystem threads;
  threads.Startup();
  std::atomic<bool> sawStop{false};
  ASSERT_TRUE(threads.StartThread(new Reader(sawStop), 2, {}, "Reader"));
  threads.BeginShutdown();
  EXPECT_TRUE(sawStop);
  // Shutting down the worker must not mark the main thread as stopping.
  EXPECT_FALSE(ThreadRunnable::IsStopRequestedForCurrentThread());
}

}  // namespace
}  // namespace tesk
