// The signals that ask the program to end, in a child process of the test
// (the handler and its watching thread are the process's own): signals in
// twos sent together while the main loop waits for its next frame end it in
// order; only a program held up long after the first signal, and asked
// again, ends at once by the signal; a box shown in a process of its own
// is closed by the signal and the thread waiting on it goes on.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "compat/win32/TerminationSignal.h"

namespace tesk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kHeldUp = 1500ms;

enum class Child {
  kEndsAfterAFrame,  // takes the signal at its next frame, then ends in order (exit 0)
  kHeldUp,           // never takes it
  kWaitsOnABox,      // waits on a box's process; exit 0 once it ended after a signal
};

// What the child process does once its handler is installed; never returns.
[[noreturn]] void RunChild(Child kind, int ready) {
  ::setpgid(0, 0);
  InstallTerminationSignalHandler(kHeldUp);
  if (kind == Child::kWaitsOnABox) {
    BoxProcessScope scope;
    const pid_t box = ::fork();
    if (box == 0) {
      for (;;) ::pause();
    }
    [[maybe_unused]] const ssize_t told = ::write(ready, "r", 1);
    int status = 0;
    while (::waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(HasTerminationSignalArrived() ? 0 : 4);
  }
  [[maybe_unused]] const ssize_t told = ::write(ready, "r", 1);
  const auto end = Clock::now() + 30s;
  while (Clock::now() < end) {
    std::this_thread::sleep_for(30ms);  // a frame
    if (kind == Child::kEndsAfterAFrame && TakeTerminationSignal() != 0) {
      std::this_thread::sleep_for(200ms);  // the shutdown
      ::_exit(0);
    }
  }
  ::_exit(3);
}

struct Ended {
  bool ended = false;
  int status = 0;
  Clock::duration after{};
};

// Waits up to `limit` for the child.
Ended WaitFor(pid_t child, Clock::time_point since, Clock::duration limit) {
  Ended result;
  for (const auto end = Clock::now() + limit; Clock::now() < end;) {
    if (::waitpid(child, &result.status, WNOHANG) == child) {
      result.ended = true;
      result.after = Clock::now() - since;
      return result;
    }
    std::this_thread::sleep_for(10ms);
  }
  return result;
}

enum class Ends {
  kInOrder,      // exit code 0, before kHeldUp
  kAtOnce,       // by one of the signals, no earlier than kHeldUp after them
  kNotAtAll,     // still running after kHeldUp
};

struct Case {
  const char* name;
  Child child;
  std::vector<int> signals;  // sent together, one after another with no gap
  bool toGroup;              // to the child's process group, as a closed terminal sends them
  Ends ends;
};

TEST(TerminationSignalTest, SignalsSentTogetherEndInOrderAndOnlyAProgramHeldUpEndsAtOnce) {
  const Case cases[] = {
      {"SIGTERM and SIGHUP at a logout", Child::kEndsAfterAFrame, {SIGTERM, SIGHUP}, false, Ends::kInOrder},
      {"SIGHUP twice as a terminal closes", Child::kEndsAfterAFrame, {SIGHUP, SIGHUP}, true, Ends::kInOrder},
      {"kill; kill", Child::kEndsAfterAFrame, {SIGTERM, SIGTERM}, false, Ends::kInOrder},
      {"three at once", Child::kEndsAfterAFrame, {SIGTERM, SIGHUP, SIGINT}, false, Ends::kInOrder},
      {"held up and asked twice", Child::kHeldUp, {SIGTERM, SIGHUP}, false, Ends::kAtOnce},
      {"held up and asked once", Child::kHeldUp, {SIGTERM}, false, Ends::kNotAtAll},
      {"a box shown as the terminal closes", Child::kWaitsOnABox, {SIGHUP, SIGHUP}, true, Ends::kInOrder},
      {"a box shown at a logout", Child::kWaitsOnABox, {SIGTERM}, false, Ends::kInOrder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      RunChild(c.child, ready[1]);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    const auto sent = Clock::now();
    for (int signal : c.signals) ::kill(c.toGroup ? -child : child, signal);

    if (c.ends == Ends::kNotAtAll) {
      const Ended ended = WaitFor(child, sent, kHeldUp + 1s);
      EXPECT_FALSE(ended.ended) << "a single signal never ends the program at once";
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      continue;
    }
    const Ended ended = WaitFor(child, sent, 30s);
    ASSERT_TRUE(ended.ended);
    if (c.ends == Ends::kInOrder) {
      EXPECT_TRUE(WIFEXITED(ended.status)) << "killed by signal " << WTERMSIG(ended.status);
      if (WIFEXITED(ended.status)) EXPECT_EQ(WEXITSTATUS(ended.status), 0);
      EXPECT_LT(ended.after, kHeldUp);
    } else {
      EXPECT_TRUE(WIFSIGNALED(ended.status));
      if (WIFSIGNALED(ended.status))
        EXPECT_NE(std::find(c.signals.begin(), c.signals.end(), WTERMSIG(ended.status)), c.signals.end())
            << WTERMSIG(ended.status);
      EXPECT_GE(ended.after, kHeldUp) << "ended at once before it was held up";
    }
    ::kill(-child, SIGKILL);  // a box's process left behind
  }
}

}  // namespace
}  // namespace tesk
