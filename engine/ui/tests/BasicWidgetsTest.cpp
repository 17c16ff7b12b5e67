// Buttons, labels and timers.

#include <sstream>

#include "engine/ui/UIBasicWidgets.h"
#include "engine/ui/tests/UITestSupport.h"

namespace tesk::uitests {
namespace {

// Builds timers from definition text and drives them with the fixture's own clock.
class Timers : public UITest {
 protected:
  std::unique_ptr<UITimer> Timer(const std::string& keys) {
    auto widget = ParseWidget("Timer T { size 100 20 " + keys + " }");
    auto* timer = dynamic_cast<UITimer*>(widget.release());
    // Ownership passes from the parsed widget to a UITimer pointer.
    std::unique_ptr<UITimer> owned(timer);
    owned->SetClock(&clock);
    return owned;
  }
  // The clock moves first so Update sees the step.
  void Tick(UITimer& timer, double step) {
    clock.Update(step);
    timer.Update();
  }
  std::string Shown(const UITimer& timer) { return UnicodeToUtf8(timer.GetText()); }
  Clock clock;
};

TEST_F(Timers, KeysAreReadButTheTimerStaysStillUntilArmed) {
  auto timer = Timer("TimeOut 2.5 TimeOutCommand \"Rec out\" Repeat CounterLabel Left onaction enter \"x\"");
  EXPECT_DOUBLE_EQ(timer->m_timeOut, 2.5);
  EXPECT_EQ(timer->m_timeOutCommand, "Rec out");
  EXPECT_TRUE(timer->m_repeat);
  EXPECT_EQ(timer->m_counterLabel, "Left");
  EXPECT_FALSE(timer->IsSelectable());
  // Unarmed, ten seconds pass with no command run and no text shown.
  Tick(*timer, 10.0);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(timer->GetText().empty());
  std::ostringstream out;
  timer->WriteDefinition(out, 0);
  EXPECT_EQ(out.str().find("TimeOut"), std::string::npos) << "only the base keys are written";
}

TEST_F(Timers, AZeroTimeOutFiresInTheFirstUpdate) {
  auto timer = Timer("");
  timer->Arm(0.0, "Rec out", "Closing in");
  Tick(*timer, 0.0);
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:out"});
  // rfind(..., 0) == 0 tests that the text starts with the prefix.
  EXPECT_EQ(Shown(*timer).rfind("Closing in 0", 0), 0u) << Shown(*timer);
  EXPECT_FALSE(timer->m_running);
  Tick(*timer, 1.0);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Timers, TheWholeSecondsLeftAreShownTruncated) {
  auto timer = Timer("");
  timer->Arm(3.0, "", "");
  Tick(*timer, 0.1);
  // 3.0 - 0.1 leaves 2.9 seconds, shown as 2.
  EXPECT_EQ(Shown(*timer).rfind(" 2", 0), 0u) << Shown(*timer);
  Tick(*timer, 0.95);
  // After 1.05 seconds in all, 1.95 remain, shown as 1.
  EXPECT_EQ(Shown(*timer).rfind(" 1", 0), 0u) << Shown(*timer);
}

TEST_F(Timers, ARepeatingTimerStartsOverAndFiresEachTime) {
  auto quiet = Timer("Repeat");
  quiet->Arm(1.0, "", "");
  Tick(*quiet, 1.0);
  EXPECT_TRUE(quiet->m_running);
  EXPECT_DOUBLE_EQ(quiet->m_elapsed, 0.0);
  auto loud = Timer("Repeat");
  loud->Arm(1.0, "Rec tick", "");
  // Four half-second ticks make 2 seconds, two full 1-second periods, so the command runs twice.
  for (int k = 0; k < 4; ++k) Tick(*loud, 0.5);
  EXPECT_EQ(calls, (std::vector<std::string>{"Rec:tick", "Rec:tick"}));
}

TEST_F(Timers, AHugeTimeOutDoesNotOverflowTheCount) {
  auto timer = Timer("");
  // 1e30 seconds is far beyond any int, yet a count is still shown.
  timer->Arm(1.0e30, "", "");
  Tick(*timer, 1.0);
  EXPECT_FALSE(timer->GetText().empty());
}

}  // namespace
}  // namespace tesk::uitests
