// The sample level in the running game under X, played as a player plays it:
// the console's "Load" (bound to F6) starts the classic level "Vale01" from
// the main menu ("Play" there leads to the mode choice); "-Load" starts it
// directly; Escape pauses and un-pauses it; "RestartLevel" plays it anew
// without leaving it and "NextLevel" ends the single level and returns to
// the menus; closing the window in a level or in the menus ends the game
// with the settings and bindings saved. Where the game is is read from its
// screen stack (a bound key), its output and the state-machine lines of its
// log file ("-Developer 1").

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Game = DrivenGame;

constexpr const char* kPlaying = "Playing the level 'Vale01' (classic, medium).";
constexpr const char* kStartsPlaying = "GameState EVENT: 4 OLD: Menus NEW: PlayingCampaign";
constexpr const char* kLeavesTheLevel = "GameState EVENT: 1 OLD: PlayingCampaign NEW: LoadingMenus";
constexpr const char* kBackInTheMenus = "GameState EVENT: 2 OLD: LoadingMenus NEW: Menus";

class LevelEndToEnd : public DrivenGameTest {
 protected:
  // The game with the level commands on keys of their own.
  std::vector<std::string> Arguments(std::vector<std::string> more) const {
    std::vector<std::string> arguments = {"-Developer", "1", "-PlayCinematics", "0", "-bind", "F9", "RestartLevel",
                                          "-bind", "F10", "NextLevel"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return Game::WithStackKey(arguments);
  }

  // A fresh game asks for a player's name over the main menu.
  static bool NameAPlayer(Game& game) { return game.NameTheFirstPlayer("Tess"); }

  // The level's picture fills the window: no black at a few points of it.
  static void ExpectTheLevelDrawn(Game& game, const fs::path& shot) {
    ASSERT_TRUE(game.Screenshot(shot));
    for (const auto& [x, y] : {std::pair{100, 150}, {512, 120}, {900, 600}, {300, 650}}) {
      const auto pixel = game.PixelOf(shot, x, y);
      ASSERT_TRUE(pixel) << x << "," << y;
      EXPECT_GT(pixel->r + pixel->g + pixel->b, 120) << "black at " << x << "," << y;
    }
  }

  // Closes the window as a window manager does and expects a clean end with
  // the variables and the bindings saved.
  void CloseAndExpectSaved(Game& game) {
    ASSERT_TRUE(game.RequestClose()) << "no close message sent";
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    EXPECT_FALSE(FindFileBelow(folder / "data", "GameVars.txt").empty());
    const fs::path binds = FindFileBelow(folder / "data", "Binds.cfg");
    ASSERT_FALSE(binds.empty());
    EXPECT_NE(ReadWholeFile(binds).find("bind F9 \"RestartLevel\""), std::string::npos) << ReadWholeFile(binds);
  }
};

TEST_F(LevelEndToEnd, PlayStartsTheLevelWhichPausesRestartsAndEndsIntoTheMenus) {
  Game game(program, Arguments({"-bind", "F6", "Load Vale01 classic medium"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(NameAPlayer(game)) << game.LastStack() << "\n" << game.Output();
  // The new player's adventure has come and gone already: the game states
  // are counted from here.
  const auto logged = [&game](const char* line) { return CountOccurrences(game.Log(), line); };
  const std::size_t started = logged(kStartsPlaying), left = logged(kLeavesTheLevel),
                    backInMenus = logged(kBackInTheMenus);

  game.Keys("F6");
  ASSERT_TRUE(game.WaitForOutput(kPlaying, 1, Game::kPatience)) << game.Output();
  EXPECT_TRUE(game.WaitForLog(kStartsPlaying, started + 1)) << game.Log();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "HowToPlayClassic"}))
      << game.LastStack() << "\n" << game.Output();
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud"})) << game.LastStack() << "\n" << game.Output();
  ExpectTheLevelDrawn(game, folder / "level.png");

  // Escape pauses: the pause dialog over the level; Escape again resumes.
  game.Keys("Escape");
  EXPECT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "Paused"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("Escape");
  EXPECT_TRUE(game.WaitForStack({"Playing", "Classic_Hud"})) << game.LastStack() << "\n" << game.Output();

  // RestartLevel builds the level anew without leaving it.
  game.Keys("F9");
  ASSERT_TRUE(game.WaitForOutput(kPlaying, 2, Game::kPatience)) << game.Output();
  const std::optional<std::vector<std::string>> restarted = game.Stack();
  ASSERT_TRUE(restarted);
  ASSERT_FALSE(restarted->empty());
  EXPECT_EQ(restarted->front(), "Playing") << game.LastStack();
  EXPECT_EQ(logged(kLeavesTheLevel), left) << game.Log();

  // NextLevel ends the single level: back through the menu loading to the
  // main menu.
  game.Keys("F10");
  EXPECT_TRUE(game.WaitForLog(kLeavesTheLevel, left + 1)) << game.Log();
  EXPECT_TRUE(game.WaitForLog(kBackInTheMenus, backInMenus + 1)) << game.Log();
  EXPECT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  EXPECT_EQ(CountOccurrences(game.Output(), kPlaying), 2u) << game.Output();

  // Closing the window in the menus.
  CloseAndExpectSaved(game);
}

TEST_F(LevelEndToEnd, LoadOnTheCommandLineStartsTheLevelAndClosingItSavesTheSettings) {
  Game game(program, Arguments({"-Load", "Vale01", "classic", "medium"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput(kPlaying, 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "HowToPlayClassic"}))
      << game.LastStack() << "\n" << game.Output();
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud"})) << game.LastStack() << "\n" << game.Output();
  ExpectTheLevelDrawn(game, folder / "loaded.png");
  EXPECT_EQ(game.Output().find("is not a valid level"), std::string::npos) << game.Output();

  // Closing the window in the level.
  CloseAndExpectSaved(game);
  EXPECT_EQ(CountOccurrences(game.Output(), kPlaying), 1u) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
