/*
 * Tests the debug timers against a fake clock installed with SetDebugTimerClock. SetUp sets the
 * clock to 10 seconds and marks it ready. It subscribes to "SetDebugTiming" on the shared
 * EventSystem to record each reported name and duration, and marks the log so only later lines are
 * seen. Each test moves g_now while a timer is alive, then checks the events and log lines that
 * result.
 */
#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

#include "engine/core/DebugTimer.h"
#include "engine/core/EventSystem.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"

namespace tesk::testing {
namespace {

// Seconds that FakeClock hands out; tests move it forward to make intervals.
double g_now = 0.0;
bool g_ready = true;
// The time system's source: no time while it is not ready.
bool FakeClock(double& now) {
  if (!g_ready) return false;
  now = g_now;
  return true;
}

struct Timing {
  std::string name;
  double seconds;
};

class DebugTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 10.0;
    g_ready = true;
    SetDebugTimerClock(&FakeClock);
    // The scoped_connection below disconnects this handler when the fixture is destroyed, so later
    // tests never push into a destroyed vector.
    connection = EventSystem::Get().RegisterHandler("SetDebugTiming", [this](const NamedParams& p) {
      Timing t{"", -1.0};
      EXPECT_EQ(p.Get("ActionName", &t.name), NamedParams::kFound);
      EXPECT_EQ(p.Get("ExecutionTime", &t.seconds), NamedParams::kFound);
      timings.push_back(t);
    });
    log.Mark();
  }
  // Clearing the clock keeps FakeClock and its globals out of other tests.
  void TearDown() override { SetDebugTimerClock(nullptr); }

  std::vector<Timing> timings;
  boost::signals2::scoped_connection connection;
  LogCapture log;
};

TEST_F(DebugTimerTest, ScopedTimerFiresTheIntervalInSecondsAndLogsNothingByDefault) {
  {
    DebugScopedTimer timer("PlatformRenderer::EndRenderFrame");
    g_now = 10.25;
  }
  ASSERT_EQ(timings.size(), 1u);
  EXPECT_EQ(timings[0].name, "PlatformRenderer::EndRenderFrame");
  // 10.25 − 10.0 from SetUp gives 0.25 seconds.
  EXPECT_DOUBLE_EQ(timings[0].seconds, 0.25);
  EXPECT_TRUE(log.Texts().empty());
}

TEST_F(DebugTimerTest, LogLineStatesMillisecondsWithOneDecimal) {
  {
    DebugScopedTimer timer("Load");
    timer.SetLogLine(true, 1);
    timer.SetFireEvent(false);
    // 11.50004 − 10.0 = 1.50004 s, that is 1500.04 ms, shown as 1500.0 with the one decimal
    // requested by SetLogLine.
    g_now = 11.50004;
  }
  EXPECT_TRUE(timings.empty());
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"Timer Load ran for 1500.0 ms"});
}

TEST_F(DebugTimerTest, NothingHappensWithoutTheTimeSource) {
  SetDebugTimerClock(nullptr);
  { DebugScopedTimer timer("Early"); }
  EXPECT_TRUE(timings.empty());

  DebugIntervalTimer interval;
  interval.Start();
  EXPECT_FALSE(interval.IsRunning());

  // The time system is there but not ready at the start, or no longer at
  // the end: no report either way.
  SetDebugTimerClock(&FakeClock);
  // First pass: not ready at the start but ready at the end. Second pass: the reverse.
  for (bool readyAtStart : {false, true}) {
    g_ready = readyAtStart;
    {
      DebugScopedTimer timer("Edge");
      g_ready = !readyAtStart;
      g_now += 1.0;
    }
    EXPECT_TRUE(timings.empty()) << "ready at start: " << readyAtStart;
  }
}

TEST_F(DebugTimerTest, IntervalTimerIgnoresRepeatedStartsAndIdleStops) {
  DebugIntervalTimer interval;
  interval.Stop();  // idle: nothing
  EXPECT_FALSE(interval.IsRunning());
  interval.Start();
  g_now = 12.0;
  // The stop at 13 then measures from 10, giving 3 seconds rather than 1.
  interval.Start();  // keeps the first start time
  g_now = 13.0;
  interval.Stop();
  EXPECT_DOUBLE_EQ(interval.GetStart(), 10.0);
  EXPECT_DOUBLE_EQ(interval.GetIntervalSeconds(), 3.0);
  g_now = 20.0;
  interval.Stop();  // stopped already: the interval stays
  EXPECT_DOUBLE_EQ(interval.GetIntervalSeconds(), 3.0);
}

}  // namespace
}  // namespace tesk::testing
