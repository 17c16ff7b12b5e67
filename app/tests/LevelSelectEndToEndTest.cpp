// The way from the main menu to the level selection in the running game
// under X: "Play" opens the mode choice (once a player exists), whose
// freeplay button shows the freeplay selection; the puzzle button stays shut
// while the player has no Sphinx; Escape walks back to the main menu. A map
// marked played (F6: "Event OnPlayedMap maps/vale") opens its classic
// levels, which ask the difficulty and play; the endless levels, on a map
// not played, stay shut.
// The puzzles open for a player who owns the Sphinx (F6: "GiveArtifact
// Sphinx", F7: "GiveAllCities" for the regions' puzzles), as the menus find
// it on the next start: the puzzle button opens, its padlock goes, and the
// selection shows the first puzzle open, which plays.
// Canvas points (the thumbnails' centres, the arrows, the dialog's buttons)
// become window pixels through PixelX and PixelY.
// Set ZEMTI_KEEP_SCREENSHOTS to a folder to keep the pictures taken.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/tests/CanvasPixels.h"
#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;

using tesk::testing::PixelX;
using tesk::testing::PixelY;

class LevelSelectEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  void Keep(Game& game, const std::string& name) {
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) game.Screenshot(fs::path(keep) / name);
  }
};

TEST_F(LevelSelectEndToEnd, PlayLeadsThroughTheModeChoiceToFreeplayAndBack) {
  Game game(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "levelselect.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.NameTheFirstPlayer("Tester")) << game.Output();

  // Play (the main menu's first button) opens the mode choice.
  game.Click(PixelX(455), PixelY(182));
  ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
  Keep(game, "modeselect.png");

  // A new player has no Sphinx: the puzzle button does nothing, so the
  // freeplay button clicked after it is the one that changes the screen
  // (an open puzzle button would have left for "Puzzle", where the freeplay
  // button's place is empty).
  game.Click(PixelX(455), PixelY(274));
  game.Click(PixelX(455), PixelY(174));
  ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack() << "\n" << game.Output();
  Keep(game, "freeplay.png");

  // Escape goes back one step at a time.
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

TEST_F(LevelSelectEndToEnd, APlayedMapOpensItsFreeplayLevelsWhichAskTheDifficultyAndPlay) {
  Game game(program, Game::WithStackKey({"-PlayCinematics", "0", "-bind", "F6", "Event OnPlayedMap maps/vale"}),
            folder, "freeplay.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.NameTheFirstPlayer("Tester")) << game.Output();
  game.Keys("F6");

  game.Click(PixelX(455), PixelY(182));
  ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
  game.Click(PixelX(455), PixelY(174));
  ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack() << "\n" << game.Output();
  Keep(game, "freeplay-classic.png");

  // The classic level on the played map asks the difficulty; Cancel
  // (Escape) comes back to the selection.
  game.Click(PixelX(319), PixelY(219));
  ASSERT_TRUE(game.WaitForStack({"Freeplay", "difficultyFreeplay"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack() << "\n" << game.Output();

  // The page arrow moves on; the mode arrow shows the endless levels, whose
  // map is not played: a pick there is ignored, so Escape leaves the
  // selection itself.
  game.Click(PixelX(749), PixelY(216));
  ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack();
  Keep(game, "freeplay-classic-paged.png");
  game.Click(PixelX(592), PixelY(106));
  ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack();
  Keep(game, "freeplay-endless.png");
  game.Click(PixelX(319), PixelY(219));
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();

  // Back in the selection the mode is still endless; the arrow returns to
  // classic, whose level plays at "medium".
  game.Click(PixelX(455), PixelY(174));
  ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack() << "\n" << game.Output();
  game.Click(PixelX(306), PixelY(106));
  ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack();
  game.Click(PixelX(319), PixelY(219));
  ASSERT_TRUE(game.WaitForStack({"Freeplay", "difficultyFreeplay"})) << game.LastStack() << "\n" << game.Output();
  game.Click(PixelX(455), PixelY(254));
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "HowToPlayClassic"}))
      << game.LastStack() << "\n" << game.Output();
  Keep(game, "freeplay-playing.png");

  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  // The level's pictures came with it, none loaded at its first draw.
  EXPECT_EQ(game.Output().find("Registration error"), std::string::npos) << game.Output();
  // The screens, their styles and pictures (thumbnails, padlock, arrows) all read.
  for (const char* complaint : {"Parse error", "Unknown style", "unkown texture", "missing texture"}) {
    EXPECT_EQ(game.Output().find(complaint), std::string::npos) << complaint << "\n" << game.Output();
    EXPECT_EQ(game.Log().find(complaint), std::string::npos) << complaint << "\n" << game.Log();
  }
}

TEST_F(LevelSelectEndToEnd, TheSphinxOpensThePuzzlesOnTheNextStart) {
  {
    Game game(program,
              Game::WithStackKey({"-PlayCinematics", "0", "-bind", "F6", "GiveArtifact Sphinx", "-bind", "F7",
                                  "GiveAllCities"}),
              folder, "first.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.NameTheFirstPlayer("Tester")) << game.Output();
    game.Keys("F6");
    game.Keys("F7");
    // Still shut in this start: the menus say so when they load.
    game.Click(PixelX(455), PixelY(182));
    ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    ASSERT_EQ(game.ExitCode(), 0) << game.Output();
  }
  Game game(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "second.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  game.Click(PixelX(455), PixelY(182));
  ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
  Keep(game, "modeselect-unlocked.png");
  game.Click(PixelX(455), PixelY(274));
  ASSERT_TRUE(game.WaitForStack({"Puzzle"})) << game.LastStack() << "\n" << game.Output();
  Keep(game, "puzzle.png");
  // The second puzzle is not reached yet: its pick is ignored, and Escape
  // leaves the selection itself.
  game.Click(PixelX(591), PixelY(219));
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
  // The first one plays.
  game.Click(PixelX(455), PixelY(274));
  ASSERT_TRUE(game.WaitForStack({"Puzzle"})) << game.LastStack() << "\n" << game.Output();
  game.Click(PixelX(319), PixelY(219));
  ASSERT_TRUE(game.WaitForStack({"Playing", "Puzzle_Hud", "HowToPlayPuzzle"}))
      << game.LastStack() << "\n" << game.Output();
  Keep(game, "puzzle-playing.png");

  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
