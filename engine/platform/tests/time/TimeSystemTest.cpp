#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/TeskException.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/platform/time/TimeGameVars.h"

namespace tesk {
namespace {

// A time system whose platform time the test sets.
class InjectedTimeSystem : public PlatformTimeSystem {
 public:
  double GetTime() override { return now; }
  double now = 100.0;
};

class TimeSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { time.Startup(); }
  void TearDown() override { time.Shutdown(); }
  void Frame(double seconds) {
    time.now += seconds;
    time.Update();
  }
  // The newest console line of the log.
  static std::string LastLogLine() {
    LogSystem& log = LogSystem::Get();
    return log.GetConsoleLineText(log.GetLastConsoleLine());
  }
  InjectedTimeSystem time;
};

TEST_F(TimeSystemTest, LongFrameIsCappedOnTheApplicationClockOnly) {
  Frame(0.2);
  EXPECT_NEAR(time.GetSystemMasterClock()->GetLastStep(), 0.2, 1e-9);
  EXPECT_DOUBLE_EQ(time.GetApplicationClock()->GetLastStep(), 0.05);
  Frame(0.01);
  EXPECT_NEAR(time.GetSystemMasterClock()->GetTotalTime(), 0.21, 1e-9);
  EXPECT_NEAR(time.GetApplicationClock()->GetTotalTime(), 0.06, 1e-9);
}

TEST_F(TimeSystemTest, ZeroTimescaleStopsTheSubtreeWithoutPausingIt) {
  Clock game(time.GetApplicationClock());
  Clock level(&game);
  time.GetApplicationClock()->SetTimescale(0.0);
  Frame(0.02);
  EXPECT_EQ(level.GetLastStep(), 0.0);
  EXPECT_FALSE(game.IsPaused());
  EXPECT_FALSE(level.IsPaused());
  time.GetApplicationClock()->SetTimescale(2.0);
  game.SetTimescale(0.5);
  Frame(0.02);
  EXPECT_NEAR(level.GetLastStep(), 0.02, 1e-9);
}

TEST_F(TimeSystemTest, SmoothedFrameLengthMovesByATenthOfTheLimitedStep) {
  Frame(1.0);  // a one-second stall counts as 0.1 s
  EXPECT_DOUBLE_EQ(time.GetSmoothedFrameLength(), (1.0 / 60.0) * 0.9 + 0.1 * 0.1);
  Frame(0.0);  // an empty frame counts as 1 ms
  EXPECT_DOUBLE_EQ(time.GetSmoothedFrameLength(),
                   ((1.0 / 60.0) * 0.9 + 0.1 * 0.1) * 0.9 + 0.001 * 0.1);
}

TEST_F(TimeSystemTest, ChangingTheMasterTimescaleIsRefused) {
  time.GetSystemMasterClock()->SetTimescale(2.0);
  EXPECT_THROW(Frame(0.01), TeskException);
}

TEST_F(TimeSystemTest, StepTimescaleFollowsTheLadder) {
  struct Case {
    double from;
    int steps;
    double expected;
  } cases[] = {{0.5, +1, 1.0}, {0.5, -1, 0.2}, {8.0, +1, 8.0}, {0.0, -1, 0.0},
               {10.0, +1, 8.0}, {10.0, -1, 8.0}, {1.0, +2, 4.0}, {1.0, -3, 0.0},
               {0.02, 0, 0.02}, {3.0, -1, 2.0}, {3.0, +1, 4.0}};
  for (const Case& c : cases) {
    time.GetApplicationClock()->SetTimescale(c.from);
    time.StepTimescale(c.steps);
    EXPECT_DOUBLE_EQ(time.GetApplicationClock()->GetTimescale(), c.expected)
        << "from " << c.from << " by " << c.steps;
  }
}

TEST_F(TimeSystemTest, ApplicationTimescaleCommand) {
  Clock* app = time.GetApplicationClock();
  time.ApplicationTimescaleCommand("0.5");
  EXPECT_DOUBLE_EQ(app->GetTimescale(), 0.5);
  EXPECT_EQ(LastLogLine(), "Setting ApplicationTimescale to 0.5x normal speed");

  time.ApplicationTimescaleCommand(" 3 ");
  EXPECT_DOUBLE_EQ(app->GetTimescale(), 3.0);

  time.ApplicationTimescaleCommand("");
  EXPECT_EQ(LastLogLine(), "ApplicationTimescale is currently 3x normal speed");

  // The whole text must be one speed from 0 to 100: the speed in force
  // stays, and the console says what it takes. No prefix of the text is
  // taken ("1e30" is no 1x, "2x" no 2x), a word must not freeze the game at
  // 0, and a number too large for a double must not throw out of the command.
  const std::string refusedTexts[] = {"-3", "1e30", "2x", "abc", ".", "100.5", "1" + std::string(400, '0')};
  for (const std::string& refused : refusedTexts) {
    EXPECT_NO_THROW(time.ApplicationTimescaleCommand(refused)) << refused;
    EXPECT_DOUBLE_EQ(app->GetTimescale(), 3.0) << refused;
    EXPECT_EQ(LastLogLine(), "ApplicationTimescale stays 3x: \"" + refused +
                                 "\" was refused, it takes a number from 0 to 100.");
    EXPECT_EQ(LogSystem::Get().GetConsoleLineColor(LogSystem::Get().GetLastConsoleLine()),
              Rgba::kRed);
  }

  // Both ends of the range are speeds.
  for (const double speed : {0.0, 100.0, 1e1}) {
    time.ApplicationTimescaleCommand(std::to_string(speed));
    EXPECT_DOUBLE_EQ(app->GetTimescale(), speed);
  }
}

// Frame times are trace lines: in the log file, never on the console.
TEST_F(TimeSystemTest, LogFrameTimesWritesEachFrameToTheLogFileOnly) {
  LogSystem& log = LogSystem::Get();
  if (log.IsLogFileOpen() || log.HasGivenUpFileLogging()) {
    GTEST_SKIP() << "the log file was set up by an earlier test in this process";
  }
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("frametimes-" + std::to_string(::getpid()) + ".log");
  log.SetLogFileTarget(path.string(), [] { return true; });
  Frame(0.5);  // not logged while the variable is off
  const int consoleLines = log.GetLastConsoleLine();
  LogFrameTimes = true;
  Frame(0.25);
  Frame(0.0);  // the rate divides by at least 1 ms
  Frame(2.0);  // ... and by at most 1 s
  LogFrameTimes = false;
  log.ClearLogFileTarget();
  EXPECT_EQ(log.GetLastConsoleLine(), consoleLines);

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(path);
  EXPECT_EQ(text.str(),
            "Frame start time = 0.75 sec, frame length = 250.00 ms (4.00 fps)\n"
            "Frame start time = 0.75 sec, frame length = 0.00 ms (1000.00 fps)\n"
            "Frame start time = 2.75 sec, frame length = 2000.00 ms (1.00 fps)\n");
}

TEST(ClockTest, LimitsApplyAfterTheParentsPause) {
  Clock parent;
  Clock child(&parent);
  child.SetMinStep(0.01);
  parent.SetPaused(true);
  parent.Update(0.5);
  parent.Update(0.5);
  EXPECT_EQ(parent.GetTotalTime(), 0.0);
  EXPECT_DOUBLE_EQ(child.GetLastStep(), 0.01);
  EXPECT_DOUBLE_EQ(child.GetTotalTime(), 0.02);

  child.SetPaused(true);  // a paused clock itself takes no step at all
  parent.Update(0.5);
  EXPECT_EQ(child.GetLastStep(), 0.0);
}

TEST(ClockTest, TreeKeepsOrderAndHandsChildrenUpWhenAClockGoes) {
  Clock root;
  auto* middle = new Clock(&root);
  Clock a(middle), b(middle), c(middle);
  middle->RemoveChildClock(&b);
  EXPECT_EQ(b.GetParent(), nullptr);
  EXPECT_EQ(middle->GetChildren(), (std::vector<Clock*>{&a, &c}));
  delete middle;
  EXPECT_EQ(root.GetChildren(), (std::vector<Clock*>{&a, &c}));
  EXPECT_EQ(a.GetParent(), &root);

  b.SetParent(&a);
  EXPECT_EQ(a.GetChildren(), std::vector<Clock*>{&b});
  b.SetParent(nullptr);
  EXPECT_TRUE(a.GetChildren().empty());
}

TEST(ClockTest, MisusedTreeOperationsAssert) {
  Clock parent, stranger;
  Clock child(&parent);
  EXPECT_THROW(parent.AddChildClock(&child), TeskException);
  EXPECT_THROW(parent.RemoveChildClock(&stranger), TeskException);
}

}  // namespace
}  // namespace tesk
