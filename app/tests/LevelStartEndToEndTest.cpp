// A level started from the command line under X, as a player sees it: the
// level's how-to-play and then the play itself, a powerup's marks on the
// balls among it, are drawn without a line on
// the terminal that a player would take for an error (a texture first
// loaded while it is drawn, a missing campaign or picture, subsystems of
// other builds). A level outside the adventure, started after the adventure
// has carried a score, shows its own score on its heads-up display.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/CanvasPixels.h"
#include "testing/DrivenGame.h"

namespace {

using Game = tesk::testing::DrivenGame;
using tesk::testing::PixelX;
using tesk::testing::PixelY;

constexpr const char* kPlayBegins = "SceneViewport EVENT: StartPlaying";

class LevelStartEndToEnd : public tesk::testing::DrivenGameTest {};

TEST_F(LevelStartEndToEnd, ALevelStartsAndPlaysWithoutAlarmingLines) {
  // F6 hands the player the match highlighter, which marks balls with a
  // picture of its own.
  Game game(program,
            Game::WithStackKey({"-PlayCinematics", "0", "-bind", "F6", "GivePowerup MatchHighlighter", "-Load", "Vale01",
                                "classic", "medium"}),
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "HowToPlayClassic"}))
      << game.LastStack() << "\n" << game.Output();
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud"})) << game.LastStack() << "\n" << game.Output();
  // A stretch of play: each report answers after a frame has been shown, so
  // the balls roll in and the shooter is drawn many times over.
  for (int report = 0; report < 30; ++report) ASSERT_TRUE(game.Stack()) << game.Output();
  game.Keys("F6");
  for (int report = 0; report < 30; ++report) ASSERT_TRUE(game.Stack()) << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  for (const char* alarming : {"rror", "not part of this program", "Could not load"}) {
    EXPECT_EQ(game.Output().find(alarming), std::string::npos) << alarming << "\n" << game.Output();
  }
}

// How wide the classic display's score reads, in window pixels: the span of
// its light text in the score's box (canvas 225, 0, 120 x 22; data/
// UIScreens/ClassicScreens.txt) over the dark band.
int ScoreWidth(Game& game, const std::filesystem::path& png) {
  int left = 1 << 30, right = -1;
  for (int y = PixelY(2); y < PixelY(22); ++y) {
    for (int x = PixelX(225); x < PixelX(345); ++x) {
      const std::optional<tesk::testing::Rgb> p = game.PixelOf(png, x, y);
      if (!p || p->r + p->g + p->b < 450) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  return right < 0 ? 0 : right - left + 1;
}

// From a level's start to its play (the log's "StartPlaying" seen once
// more than `begunBefore` times; "-Developer 1" logs it), the how-to-play
// page read on.
std::size_t PlaysBegun(const Game& game) {
  const std::string log = game.Log();
  std::size_t count = 0;
  for (std::size_t at = log.find(kPlayBegins); at != std::string::npos; at = log.find(kPlayBegins, at + 1)) ++count;
  return count;
}
void IntoThePlay(Game& game, const std::vector<std::string>& hud, const std::string& howToPlay,
                 std::size_t begunBefore) {
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience; PlaysBegun(game) <= begunBefore;) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << game.LastStack() << "\n" << game.Output();
    const std::optional<std::vector<std::string>> stack = game.Stack();
    ASSERT_TRUE(stack) << game.Output();
    std::vector<std::string> page = hud;
    page.push_back(howToPlay);
    if (*stack == page) game.Keys("Return");
  }
  ASSERT_TRUE(game.WaitForStack(hud)) << game.LastStack();
}

// The adventure carries its score (40,000 points: F6 counts a level of that
// score completed while the adventure is played); the linear campaign's
// first level and a level loaded alone, played with the adventure's rules
// but outside it, start their display's score at their own 0.
TEST_F(LevelStartEndToEnd, ALevelOutsideTheAdventureStartsItsScoreAtItsOwnCampaigns) {
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F6",
                                "GivePoints 40000; Event LevelComplete",
                                "-bind", "F7", "LoadCampaign sample_linear", "-bind", "F9",
                                "Load Vale01 classic medium"}),
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  game.Type("Scorer");
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) << game.LastStack();
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack({"CampaignMap", "CampaignMapHud"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("F6");
  ASSERT_TRUE(game.LeaveTheAdventureMap()) << game.LastStack();
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

  const std::vector<std::string> hud = {"Playing", "Classic_Hud"};
  std::size_t begun = PlaysBegun(game);
  game.Keys("F7");
  ASSERT_NO_FATAL_FAILURE(IntoThePlay(game, hud, "HowToPlayClassic", begun));
  ASSERT_TRUE(game.WaitForOutput("Playing the level 'Vale01' (Classic) of the linear campaign.")) << game.Output();
  ASSERT_TRUE(game.Screenshot(folder / "linear-level.png"));
  // "0" is a digit wide; the adventure's "40,000" would be six signs.
  const int digit = PixelX(225 + 14) - PixelX(225);
  EXPECT_GT(ScoreWidth(game, folder / "linear-level.png"), 0) << "no score shown";
  EXPECT_LT(ScoreWidth(game, folder / "linear-level.png"), digit) << "the linear level's score";

  begun = PlaysBegun(game);
  game.Keys("F9");
  ASSERT_TRUE(game.WaitForOutput("Playing the level 'Vale01' (classic, medium).")) << game.Output();
  ASSERT_NO_FATAL_FAILURE(IntoThePlay(game, hud, "HowToPlayClassic", begun));
  ASSERT_TRUE(game.Screenshot(folder / "single-level.png"));
  EXPECT_GT(ScoreWidth(game, folder / "single-level.png"), 0) << "no score shown";
  EXPECT_LT(ScoreWidth(game, folder / "single-level.png"), digit) << "the single level's score";
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
