// A level started from the command line under X, as a player sees it: the
// level's how-to-play and then the play itself, a powerup's marks on the
// balls among it, are drawn without a line on
// the terminal that a player would take for an error (a texture first
// loaded while it is drawn, a missing campaign or picture, subsystems of
// other builds). A level outside the adventure, started after the adventure
// has carried a score, shows its own score on its heads-up display, and its
// tally its own campaign's score (a linear campaign's) or none (a level
// loaded alone), never the adventure's. Set ZEMTI_KEEP_SCREENSHOTS to a
// folder to keep the tallies' pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/AdventureSteps.h"
#include "app/tests/CanvasPixels.h"
#include "app/tests/TallyJars.h"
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

// A first start: the new player `name` comes onto the adventure's map,
// where F6 (bound by the caller) completes a level of its score, and leaves
// it for the main menu.
void CarryAnAdventureScore(Game& game, const std::string& name) {
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  game.Type(name);
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) << game.LastStack();
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack({"CampaignMap", "CampaignMapHud"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("F6");
  ASSERT_TRUE(game.LeaveTheAdventureMap()) << game.LastStack();
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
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
  ASSERT_NO_FATAL_FAILURE(CarryAnAdventureScore(game, "Scorer"));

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

// From a level's play, ended with the developer's F3 (pressed while the
// level is played: the trains it destroys must have come in), past the
// pages before its tally (a new rank) by their buttons, to the tally, at
// rest. Its campaign's figures are read once the total has counted up (the
// level score and the campaign's so far make the total); a level of no
// campaign shows its coins' row where the campaign's rows would stand, the
// same row as `coins` shows under its campaign's rows (nothing left empty).
struct TallyFigures {
  std::uint64_t level = 0, soFar = 0, total = 0;
  tesk::ImageData frame;
};
void ToTheTally(Game& game, const std::filesystem::path& data, const std::vector<std::string>& hud,
                const std::filesystem::path& png, TallyFigures* figures, const TallyFigures* coins = nullptr) {
  const std::string tally = "EndOfLevelAdventureClassic";
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << game.LastStack() << "\n" << game.Output();
    const std::optional<std::vector<std::string>> stack = game.Stack();
    ASSERT_TRUE(stack) << game.Output();
    ASSERT_NE(stack->back(), "GameOver") << "the level was lost";
    if (stack->back() == tally) break;
    if (*stack == hud) game.Keys("F3");
    if (stack->size() == hud.size() + 1 && std::equal(hud.begin(), hud.end(), stack->begin())) {
      ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, data, stack->back()));
    }
  }
  std::vector<std::string> shown = hud;
  shown.push_back(tally);
  ASSERT_TRUE(game.WaitForStack(shown)) << game.LastStack();
  const tesk::testing::JarSight sight(data, tally);
  ASSERT_EQ(sight.Problem(), "");
  const auto keep = [&] {
    ASSERT_TRUE(game.Screenshot(png));
    if (const char* folder = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
      std::error_code ignored;
      std::filesystem::copy_file(png, std::filesystem::path(folder) / png.filename(),
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
  };
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
    if (std::chrono::steady_clock::now() > end) {
      keep();
      FAIL() << (coins ? "the coins' row never stood where the campaign's rows would"
                       : "the campaign's rows never made their total: " + std::to_string(figures->level) + " + " +
                             std::to_string(figures->soFar) + " is not " + std::to_string(figures->total));
    }
    ASSERT_TRUE(game.Picture(&figures->frame));
    const std::optional<std::uint64_t> level = sight.ReadNumber(figures->frame, "LevelScore");
    if (!level || *level == 0) continue;
    figures->level = *level;
    if (coins) {
      if (sight.SameInk(coins->frame, "TotalCoinsCaption", figures->frame, "TotalCoinsCaptionWithoutCampaign") &&
          sight.SameInk(coins->frame, "NextRankDescription", figures->frame, "NextRankDescriptionWithoutCampaign")) {
        break;
      }
      continue;
    }
    const std::optional<std::uint64_t> soFar = sight.ReadNumber(figures->frame, "ScoreWithoutLevel");
    const std::optional<std::uint64_t> total = sight.ReadNumber(figures->frame, "TotalScore");
    figures->soFar = soFar.value_or(0);
    figures->total = total.value_or(0);
    if (soFar && total && *total == *level + *soFar) break;
  }
  keep();
}

// The adventure carries its score (F6: a level of 40,000 points completed
// while it is played). Then the linear campaign's two levels, each ended with
// the developer's F3 and read on by mouse: the first one's tally shows 0 as
// the campaign's score so far and its own score as the total, the second
// one's the first one's score so far and both as the total; a level loaded
// alone (F9) shows no campaign rows, and no empty rows where they would
// stand. The adventure's total shows nowhere.
TEST_F(LevelStartEndToEnd, ALinearLevelsTallyShowsItsOwnCampaignsScoreNeverTheAdventures) {
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F3", "DestroyTrains", "-bind",
                                "F6", "GivePoints 40000; Event LevelComplete", "-bind", "F7",
                                "LoadCampaign sample_linear", "-bind", "F9", "Load Vale01 classic medium"}),
            folder);
  const std::filesystem::path data = program.parent_path() / "data";
  ASSERT_NO_FATAL_FAILURE(CarryAnAdventureScore(game, "Tallier"));

  const std::vector<std::string> hud = {"Playing", "Classic_Hud"};
  std::size_t begun = PlaysBegun(game);
  game.Keys("F7");
  ASSERT_NO_FATAL_FAILURE(IntoThePlay(game, hud, "HowToPlayClassic", begun));
  ASSERT_TRUE(game.WaitForOutput("Playing the level 'Vale01' (Classic) of the linear campaign.")) << game.Output();
  TallyFigures first;
  ASSERT_NO_FATAL_FAILURE(ToTheTally(game, data, hud, folder / "linear-first-tally.png", &first));
  EXPECT_EQ(first.soFar, 0u) << "the first level's campaign so far";
  EXPECT_EQ(first.total, first.level);

  // "Next": the story between the levels, read on, then the second level.
  begun = PlaysBegun(game);
  ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, data, "EndOfLevelAdventureClassic", "Next"));
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience; PlaysBegun(game) <= begun;) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << game.LastStack() << "\n" << game.Output();
    const std::optional<std::vector<std::string>> stack = game.Stack();
    ASSERT_TRUE(stack) << game.Output();
    if (stack->back() == "StorySampleLinear" || stack->back() == "HowToPlayClassic") {
      ASSERT_NO_FATAL_FAILURE(tesk::testing::ClickButtonOf(game, data, stack->back()));
    }
  }
  ASSERT_TRUE(game.WaitForStack(hud)) << game.LastStack();
  TallyFigures second;
  ASSERT_NO_FATAL_FAILURE(ToTheTally(game, data, hud, folder / "linear-second-tally.png", &second));
  EXPECT_EQ(second.soFar, first.level) << "the second level's campaign so far";
  EXPECT_EQ(second.total, first.level + second.level);

  begun = PlaysBegun(game);
  game.Keys("F9");
  ASSERT_TRUE(game.WaitForOutput("Playing the level 'Vale01' (classic, medium).")) << game.Output();
  ASSERT_NO_FATAL_FAILURE(IntoThePlay(game, hud, "HowToPlayClassic", begun));
  // No campaign: its coins' and next rank's rows stand right under the
  // level score.
  TallyFigures alone;
  ASSERT_NO_FATAL_FAILURE(ToTheTally(game, data, hud, folder / "single-level-tally.png", &alone, &second));
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
