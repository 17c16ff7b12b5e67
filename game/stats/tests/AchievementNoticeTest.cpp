// The notice of an unlocked achievement: drawn over the screens of the stack
// without joining it, one achievement at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/UnicodeString.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/ui/tests/UITestSupport.h"
#include "game/stats/AchievementNotice.h"

namespace tesk {
namespace {

// Returns an empty string when ZEMTI_SOURCE_DIR is unset, so the first test stops at its assertion
// while the others build the menu alone.
std::string SampleScreen() {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  if (!source) return "";
  std::ifstream in(std::string(source) + "/data/UIScreens/AchievementNotice.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The Play button runs "Rec play" on enter, which the fixture records as "Rec:play"; the trailing
// newline keeps the appended notice screen on a line of its own.
const char* const kMenu =
    "screen Menu { widget Button Play { mins 10 10 size 100 30 text \"menu text\" onaction enter \"Rec play\" } "
    "defaultWidget Play }\n";

class AchievementNoticeTest : public uitests::UITest {
 protected:
  // Passes the key as a string "Name", the only form the third test shows being accepted.
  void Unlock(const std::string& key) {
    NamedParams params;
    params.Set("Name", key);
    EventSystem::Get().FireEvent("AchievementUnlocked", &params);
  }
  // One frame: the stack updates and draws, the notice with it.
  void Frame(double seconds) {
    Step(seconds);
    ui->Draw();
  }
  // The texts drawn by the last frame, in order.
  std::vector<std::string> FrameTexts(double seconds) {
    // Cleared first, so the result holds only this frame's texts and not those of earlier frames.
    text.draws.clear();
    Frame(seconds);
    std::vector<std::string> drawn;
    for (const auto& draw : text.draws) drawn.push_back(draw.text);
    return drawn;
  }
  std::string NameShown() {
    UIWidget* name = Widget(AchievementNotice::kScreenName, "Name");
    return name ? UnicodeToUtf8(name->GetText()) : "<no widget>";
  }
  // The lambda reads the fixture's ui at each call, so the notice can exist before Build makes the
  // screens, as the fourth test relies on.
  AchievementNotice notice{[this] { return ui.get(); }};
};

TEST_F(AchievementNoticeTest, TheNoticeIsDrawnOverTheMenuWhichKeepsTheStackAndItsInput) {
  const std::string screen = SampleScreen();
  ASSERT_FALSE(screen.empty());
  Build(kMenu + screen);
  ui->GotoScreen("Menu", "", {}, true);
  Frame(1.0);
  ASSERT_EQ(StackNames(), std::vector<std::string>{"Menu"});

  Unlock("#AchievementTraveler");
  EXPECT_EQ(notice.GetShowing(), "#AchievementTraveler");
  // The key itself is shown, because the fixture loads no string tables to translate it.
  EXPECT_EQ(NameShown(), "#AchievementTraveler");  // no strings loaded: the key as it is
  const std::vector<std::string> drawn = FrameTexts(0.5);
  // The menu first, then the notice over it.
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(drawn.front(), "menu text");
  EXPECT_EQ(drawn.back(), "#AchievementTraveler");
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Menu"});

  // Input still reaches the menu.
  InputEvent enter;
  enter.type = INPUT_EVENT_PRESSED;
  enter.code = INPUT_KEY_RETURN;
  ui->OnInput(enter);
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:play"});

  // It leaves after its time and its "Out".
  for (int i = 0; i < 8; ++i) Frame(0.5);
  EXPECT_EQ(notice.GetShowing(), "");
  EXPECT_EQ(FrameTexts(0.1), std::vector<std::string>{"menu text"});
}

TEST_F(AchievementNoticeTest, AchievementsUnlockedTogetherAreShownOneAfterTheOther) {
  Build(kMenu + SampleScreen());
  ui->GotoScreen("Menu", "", {}, true);
  Frame(0.1);
  Unlock("#AchievementHumanNet");
  Unlock("#AchievementTraveler");
  EXPECT_EQ(notice.GetShowing(), "#AchievementHumanNet");
  EXPECT_EQ(notice.GetWaitingCount(), 1u);
  // Half a second short of kShowSeconds, so the first notice must still be up; the four frames
  // after (two seconds) cover its end and "Out", and the waiting one starts.
  Frame(AchievementNotice::kShowSeconds - 0.5);
  EXPECT_EQ(notice.GetShowing(), "#AchievementHumanNet");
  for (int i = 0; i < 4; ++i) Frame(0.5);
  EXPECT_EQ(notice.GetShowing(), "#AchievementTraveler");
  EXPECT_EQ(NameShown(), "#AchievementTraveler");
  EXPECT_EQ(notice.GetWaitingCount(), 0u);
}

TEST_F(AchievementNoticeTest, TheNameComesFromNameOrFromTheConsolesParamsAndNoNameShowsNothing) {
  Build(kMenu + SampleScreen());
  ui->GotoScreen("Menu", "", {}, true);
  Frame(0.1);
  // Neither an event without params nor a numeric "Name" may show anything.
  EventSystem::Get().FireEvent("AchievementUnlocked");
  NamedParams numeric;
  numeric.Set("Name", 7);
  EventSystem::Get().FireEvent("AchievementUnlocked", &numeric);
  EXPECT_EQ(notice.GetShowing(), "");
  // The console command passes the name as a plain parameter instead of a "Name" entry, and it
  // still reaches the notice.
  Run("Event AchievementUnlocked #AchievementPuzzleComplete");
  EXPECT_EQ(notice.GetShowing(), "#AchievementPuzzleComplete");
}

TEST_F(AchievementNoticeTest, AnAchievementUnlockedBeforeTheScreensAreBuiltWaitsForThem) {
  // No screens exist yet, so the key waits and appears on the first frame after Build.
  Unlock("#AchievementAdventureComplete");
  EXPECT_EQ(notice.GetShowing(), "");
  Build(kMenu + SampleScreen());
  ui->GotoScreen("Menu", "", {}, true);
  Frame(0.1);
  EXPECT_EQ(notice.GetShowing(), "#AchievementAdventureComplete");
  EXPECT_EQ(NameShown(), "#AchievementAdventureComplete");
}

TEST_F(AchievementNoticeTest, WithoutItsScreenTheNoticeSaysSoOnceAndKeepsNothing) {
  Build(kMenu);
  ui->GotoScreen("Menu", "", {}, true);
  Frame(0.1);
  // Mark limits Lines() to what follows, so two unlocks without the screen must log a single line.
  log.Mark();
  Unlock("#AchievementHumanNet");
  Unlock("#AchievementTraveler");
  Frame(0.1);
  EXPECT_EQ(notice.GetShowing(), "");
  EXPECT_EQ(notice.GetWaitingCount(), 0u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("AchievementNotice"), std::string::npos);
}

}  // namespace
}  // namespace tesk
