// A player's way through everything "Play" offers, in one running game
// under X, driven by a seeded scripted player: two maps marked played (F8,
// F9: "Event OnPlayedMap ..."), the Sphinx and the regions' cities given
// (F10, F11); then a freeplay classic level won to its tally and left for
// the menus; the freeplay selection again, switched to endless, whose level
// plays and is left through the pause box; the puzzles, open now that the
// menus were entered again, two of them won one after the other, then left
// with "EndPuzzleMode"; and the linear sample campaign (F12: "LoadCampaign
// sample_linear"): its first level won, its story screen, its second level.
// Started again, the puzzle selection begins at the furthest puzzle reached,
// whose pick plays it.
//
// The scripted player fires at seeded places along the field and clears the
// trains with the developer's F3 ("DestroyTrains") as they come. Pages that
// come before a tally (a new rank, an achievement) are passed with Return.
// Canvas points become window pixels through PixelX and PixelY (the
// 1024 x 768 window shows the canvas from x = 113.75 at 1.5 pixels a unit).
// Set ZEMTI_KEEP_SCREENSHOTS to a folder to keep the pictures taken.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/tests/CanvasPixels.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Game = DrivenGame;
using Stack = std::vector<std::string>;

// Canvas points of the screens used below.
struct Point {
  float x, y;
};
constexpr Point kMenuPlay{455, 182};
constexpr Point kModeFreeplay{455, 174};
constexpr Point kModePuzzle{455, 274};
constexpr Point kLeftThumbnail{319, 219};
constexpr Point kRightModeArrow{592, 106};
constexpr Point kDifficultyMedium{455, 254};
constexpr Point kPausedMainMenu{455, 277};

// A level of any of these tallies is won; the screens under it stay.
const std::vector<std::string> kTallies = {"EndOfLevelFreePlayClassic", "EndOfLevelPuzzleCampaign",
                                           "EndOfLevelAdventureClassic"};
// Dialogs that a level shows before its play begins, each closed by its
// button (the level's own intro, "<mode>_LevelIntro", goes by itself).
const std::vector<std::string> kIntroductions = {"HowToPlayClassic",  "HowToPlayPuzzle",   "HowToPlayEndless",
                                                 "HowToPlaySurvival", "IntroduceWildBall", "IntroduceColorReplacer"};
// The scene's word that its play has begun.
constexpr const char* kPlayBegins = "SceneViewport EVENT: StartPlaying";

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (n == name) return true;
  }
  return false;
}

class CampaignJourneyEndToEnd : public DrivenGameTest {
 protected:
  static std::vector<std::string> Arguments() {
    return Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0",                 //
                               "-bind", "F8", "Event OnPlayedMap maps/vale",                //
                               "-bind", "F9", "Event OnPlayedMap maps/ValeSurvival",        //
                               "-bind", "F10", "GiveArtifact Sphinx",                       //
                               "-bind", "F11", "GiveAllCities",                             //
                               "-bind", "F12", "LoadCampaign sample_linear"});
  }

  void Keep(Game& game, const std::string& name) {
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
      game.Screenshot(fs::path(keep) / name);
    } else {
      game.Screenshot(folder / name);
    }
  }

  static void Click(Game& game, Point p) { game.Click(PixelX(p.x), PixelY(p.y)); }

  // Closes the level's introductions until its play has begun (the scene
  // says so in the log) with `hud` (the screens' list from the bottom) on
  // top; false when that did not come within the patience. The screens
  // before it (the selection, a transition) stay while the level loads, and
  // the heads-up display stands alone for a moment before the first
  // introduction arrives.
  static bool PastIntroductions(Game& game, const Stack& hud) {
    const std::size_t begun = CountOccurrences(game.Log(), kPlayBegins);
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience; std::chrono::steady_clock::now() < end;) {
      if (CountOccurrences(game.Log(), kPlayBegins) > begun) return game.WaitForStack(hud);
      const std::optional<Stack> stack = game.Stack();
      if (!stack) return false;
      if (stack->size() == hud.size() + 1 && Contains(kIntroductions, stack->back()) &&
          Stack(stack->begin(), stack->end() - 1) == hud) {
        // Their buttons (at the window's middle) take clicks, not keys.
        // A dialog that moves on by itself meanwhile is read again.
        if (game.WaitForStack(*stack, std::chrono::seconds(20))) game.Click(512, 512);
      }
    }
    return false;
  }

  // The scripted player plays until a tally is on top (pages before it are
  // passed); the tally's name, or nothing when the level was lost or did not
  // end within the patience.
  std::optional<std::string> PlayToTally(Game& game, const Stack& hud) {
    std::uniform_int_distribution<int> aim(150, 870);
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience; std::chrono::steady_clock::now() < end;) {
      const std::optional<Stack> stack = game.Stack();
      if (!stack) return std::nullopt;
      if (*stack == hud) {
        game.MoveMouse(aim(random), 620);
        game.ClickButton(1);
        game.Keys("F3");
        continue;
      }
      if (stack->size() == hud.size() + 1 && Contains(kTallies, stack->back())) {
        if (!game.WaitForStack(*stack)) return std::nullopt;
        return stack->back();
      }
      if (stack->size() == hud.size() + 1 && stack->back() == "GameOver") return std::nullopt;
      if (stack->size() == hud.size() + 1) {
        // A page before the tally: a new rank, an achievement, a found item.
        if (game.WaitForStack(*stack, std::chrono::seconds(20))) game.Keys("Return");
      }
    }
    return std::nullopt;
  }

  std::mt19937 random{4207};
};

TEST_F(CampaignJourneyEndToEnd, FreeplayEndlessTwoPuzzlesAndTheLinearCampaignThenTheFurthestPuzzleAfterARestart) {
  const Stack classicHud = {"Playing", "Classic_Hud"};
  const Stack puzzleHud = {"Playing", "Puzzle_Hud"};
  {
    Game game(program, Arguments(), folder, "first.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.NameTheFirstPlayer("Tester")) << game.Output();
    for (const char* key : {"F8", "F9", "F10", "F11"}) game.Keys(key);

    // A freeplay classic level at "medium", won to its tally.
    Click(game, kMenuPlay);
    ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kModeFreeplay);
    ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack() << "\n" << game.Output();
    Keep(game, "journey-freeplay-classic.png");
    Click(game, kLeftThumbnail);
    ASSERT_TRUE(game.WaitForStack({"Freeplay", "difficultyFreeplay"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kDifficultyMedium);
    ASSERT_TRUE(PastIntroductions(game, classicHud)) << game.LastStack() << "\n" << game.Output();
    Keep(game, "journey-freeplay-playing.png");
    const std::optional<std::string> freeplayTally = PlayToTally(game, classicHud);
    ASSERT_EQ(freeplayTally, "EndOfLevelFreePlayClassic") << game.LastStack() << "\n" << game.Output();
    ASSERT_TRUE(game.WaitForLog("SceneViewport EVENT: GameWon OLD: Playing NEW: Won")) << game.Log();
    Keep(game, "journey-freeplay-tally.png");

    // Its "Main menu" (the default button) leads to the menus, and Play
    // back to the selection, which now shows the endless levels too.
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kMenuPlay);
    ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kModeFreeplay);
    ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack() << "\n" << game.Output();
    Keep(game, "journey-freeplay-again.png");
    Click(game, kRightModeArrow);
    ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack();
    Click(game, kLeftThumbnail);
    ASSERT_TRUE(game.WaitForStack({"Freeplay", "difficultyFreeplay"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kDifficultyMedium);
    const Stack survivalHud = {"Playing", "Survival_Hud"};
    ASSERT_TRUE(PastIntroductions(game, survivalHud)) << game.LastStack() << "\n" << game.Output();
    Keep(game, "journey-endless-playing.png");
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack({"Playing", "Survival_Hud", "Paused"})) << game.LastStack() << "\n"
                                                                          << game.Output();
    Click(game, kPausedMainMenu);
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

    // The menus entered again found the Sphinx: the puzzles are open, the
    // first one plays and is won, "Next puzzle" plays the second.
    Click(game, kMenuPlay);
    ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kModePuzzle);
    ASSERT_TRUE(game.WaitForStack({"Puzzle"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kLeftThumbnail);
    ASSERT_TRUE(PastIntroductions(game, puzzleHud)) << game.LastStack() << "\n" << game.Output();
    ASSERT_EQ(PlayToTally(game, puzzleHud), "EndOfLevelPuzzleCampaign") << game.LastStack() << "\n" << game.Output();
    Keep(game, "journey-puzzle-tally.png");
    game.Keys("Return");  // "Next puzzle"
    ASSERT_TRUE(PastIntroductions(game, puzzleHud)) << game.LastStack() << "\n" << game.Output();
    ASSERT_EQ(PlayToTally(game, puzzleHud), "EndOfLevelPuzzleCampaign") << game.LastStack() << "\n" << game.Output();
    EXPECT_EQ(CountOccurrences(game.Output(), "Playing the level 'Vale01 puzzle' of the puzzle campaign."), 1u);
    EXPECT_EQ(CountOccurrences(game.Output(), "Playing the level 'Vale02 puzzle' of the puzzle campaign."), 1u);
    // "Main menu" of the puzzle tally ("EndPuzzleMode", also Escape) ends
    // the campaign the way the menus are entered.
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

    // The linear campaign: a level, the story screen, the next level.
    game.Keys("F12");
    ASSERT_TRUE(PastIntroductions(game, classicHud)) << game.LastStack() << "\n" << game.Output();
    ASSERT_EQ(PlayToTally(game, classicHud), "EndOfLevelAdventureClassic") << game.LastStack() << "\n"
                                                                           << game.Output();
    game.Keys("Return");  // "Next level"
    ASSERT_TRUE(game.WaitForStack({"StorySampleLinear"})) << game.LastStack() << "\n" << game.Output();
    Keep(game, "journey-linear-story.png");
    game.Keys("Return");  // "Continue": "StoryCompleted"
    ASSERT_TRUE(PastIntroductions(game, classicHud)) << game.LastStack() << "\n" << game.Output();
    ASSERT_TRUE(game.WaitForOutput("Playing the level 'Vale02' (Classic) of the linear campaign.")) << game.Output();

    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    // A player without an adventure plays the linear campaign at its own
    // difficulty, without a warning.
    EXPECT_EQ(game.Output().find("Unknown game difficulty"), std::string::npos) << game.Output();
    EXPECT_EQ(game.Output().find("ERROR"), std::string::npos) << game.Output();
  }

  // Started again: the puzzle selection begins at the furthest puzzle
  // reached, the second, and its pick plays it.
  Game game(program, Arguments(), folder, "second.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  Click(game, kMenuPlay);
  ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
  Click(game, kModePuzzle);
  ASSERT_TRUE(game.WaitForStack({"Puzzle"})) << game.LastStack() << "\n" << game.Output();
  Keep(game, "journey-puzzle-after-restart.png");
  Click(game, kLeftThumbnail);
  ASSERT_TRUE(PastIntroductions(game, puzzleHud)) << game.LastStack() << "\n" << game.Output();
  EXPECT_EQ(CountOccurrences(game.Output(), "Playing the level 'Vale02 puzzle' of the puzzle campaign."), 1u)
      << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
