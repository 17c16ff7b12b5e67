// The sample level played with the mouse, as a player plays it, under a
// window manager: the shooter follows absolute and relative pointer moves
// (where it stands is read from screenshots); after a pause and after a lost
// level the pointer clicks where it is; a level won by a seeded scripted
// player ends on its end-of-level screen, which leads on; "Play again" after
// a loss rolls a new train in; the intro's button answers a click.
//
// Window pixels of the 1024 x 768 window used below: the level's "OK" at
// (512, 512); "Resume" (512, 325); "Play again" of the lost level's box
// (512, 408) and its "Main menu" (512, 498); the new rank's "OK" (512, 498);
// "Next level" of the won level's tally (512, 705); the main menu's "Credits"
// (886, 672). The shooter's base crosses the water strip at y = 700.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/flow/tests/SampleLevelOnScreen.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Game = DrivenGame;

const std::vector<std::string> kPlaying = {"Playing", "Classic_Hud"};
const std::vector<std::string> kHowToPlay = {"Playing", "Classic_Hud", "HowToPlayClassic"};
const std::vector<std::string> kGameOver = {"Playing", "Classic_Hud", "GameOver"};
const std::vector<std::string> kWon = {"Playing", "Classic_Hud", "EndOfLevelAdventureClassic"};
// A won level whose points raise the player's rank shows that first.
const std::vector<std::string> kNewRank = {"Playing", "Classic_Hud", "NewRank"};
constexpr const char* kLeavesTheLevel = "GameState EVENT: 1 OLD: PlayingCampaign NEW: LoadingMenus";
// A level lost by waiting: the chain reaches the end of the track. The
// chain rolls on the game's clock, whose frames are cut short on an
// overloaded machine (a frame counts at most a twentieth of a second), so
// the wait is three times the usual patience; a game that stops answering
// fails at once in the stack query.
constexpr std::chrono::seconds kLosing = 3 * Game::kPatience;

class PlayEndToEnd : public WindowManagedGameTest {
 protected:
  // Vale01 of the classic mode at a difficulty, past its how-to-play screen
  // (closed with the mouse, which is left at the window's middle).
  static std::vector<std::string> Arguments(const std::string& difficulty) {
    return Game::WithStackKey(
        {"-Developer", "1", "-PlayCinematics", "0", "-Load", "Vale01", "classic", difficulty});
  }
  static bool StartPlaying(Game& game) {
    if (!game.WaitForOutput("Finished starting up", 1, Game::kPatience) || !game.FindWindow()) return false;
    if (!game.WaitForStack(kHowToPlay)) return false;
    game.Click(512, 512);
    return game.WaitForStack(kPlaying);
  }

  // The middle of the shooter's base on the water strip, from a fresh
  // screenshot; none when it cannot be seen.
  std::optional<int> ShooterX(Game& game) {
    const fs::path shot = folder / "shooter.png";
    if (!game.Screenshot(shot)) return std::nullopt;
    return ShooterBaseX(game, shot);
  }
  // Waits until the shooter stands within [from, to) of the window's width.
  bool WaitForShooterIn(Game& game, int from, int to, std::optional<int>& seen) {
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
      seen = ShooterX(game);
      if (seen && *seen >= from && *seen < to) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(200ms);
    }
  }

  // How many points of a coarse grid over the board show a ball's red, blue
  // or green (the empty board shows none; the shooter of a new level, in the
  // middle of the bottom, is left out).
  std::optional<int> BallPoints(Game& game) {
    const fs::path shot = folder / "balls.png";
    if (!game.Screenshot(shot)) return std::nullopt;
    int count = 0;
    for (int y = 70; y < 736; y += 16) {
      for (int x = 8; x < 1024; x += 16) {
        if (y >= 600 && x > 420 && x < 610) continue;  // the shooter of a new level and its balls
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        if (!p) return std::nullopt;
        const bool red = p->r > 170 && p->g < 90 && p->b < 90;
        const bool blue = p->b > 170 && p->r < 100;
        const bool green = p->g > 140 && p->r < 100 && p->b < 100;
        if (red || blue || green) ++count;
      }
    }
    return count;
  }
};

TEST_F(PlayEndToEnd, TheShooterFollowsTheMouseAndThePointerWorksAfterAPauseAndALostLevel) {
  Game game(program, Arguments("hard"), folder);
  ASSERT_TRUE(StartPlaying(game)) << game.LastStack() << "\n" << game.Output();

  // Absolute moves to the left and the right third, each followed by a shot:
  // the shooter, which every shot leaves from, stands there.
  std::optional<int> seen;
  game.MoveMouse(240, 500);
  ASSERT_TRUE(WaitForShooterIn(game, 0, 341, seen)) << "shooter at " << seen.value_or(-1);
  game.ClickButton(1);
  ASSERT_TRUE(WaitForShooterIn(game, 0, 341, seen)) << "after the shot: " << seen.value_or(-1);
  game.MoveMouse(783, 500);
  ASSERT_TRUE(WaitForShooterIn(game, 683, 1024, seen)) << "shooter at " << seen.value_or(-1);
  game.ClickButton(1);
  ASSERT_TRUE(WaitForShooterIn(game, 683, 1024, seen)) << "after the shot: " << seen.value_or(-1);
  // A relative move, as a mouse's own motion, brings it back to the left.
  game.MoveMouseBy(-543, 0);
  ASSERT_TRUE(WaitForShooterIn(game, 0, 341, seen)) << "shooter at " << seen.value_or(-1);

  // Escape pauses; "Resume" is clicked where it is drawn, and play goes on.
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "Paused"})) << game.LastStack();
  game.Click(512, 325);
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack();
  EXPECT_EQ(CountOccurrences(game.Log(), kLeavesTheLevel), 0u) << "the click resumed nothing";

  // The level is lost; "Main menu" leads to the menu, where "Credits" opens.
  ASSERT_TRUE(game.WaitForStack(kGameOver, kLosing)) << game.LastStack();
  game.Click(512, 663);
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack();
  EXPECT_EQ(CountOccurrences(game.Log(), kLeavesTheLevel), 1u) << "the level was left";
  game.Click(886, 672);
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Credits"})) << game.LastStack();
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

// A scripted player with its own seed: it fires at random places of the
// field and shortens the play by clearing the trains with the developer's
// F3 ("DestroyTrains") as they come, until the level is won. That a level
// is won by aiming alone is shown in-process by the campaigns' scripted
// player (ScriptedWin); here the running game's won level shows its
// end-of-level screen, whose "Main menu" ends the single level for the
// menus (a single level has no "Next level").
TEST_F(PlayEndToEnd, AScriptedPlayerWinsAndGoesOnFromTheEndOfLevelScreen) {
  Game game(program, Arguments("easy"), folder);
  ASSERT_TRUE(StartPlaying(game)) << game.LastStack() << "\n" << game.Output();
  std::mt19937 random(29);
  std::uniform_int_distribution<int> aim(150, 870);
  bool won = false;
  bool rankPage = false;
  for (auto end = std::chrono::steady_clock::now() + kLosing; !won && std::chrono::steady_clock::now() < end;) {
    game.MoveMouse(aim(random), 620);  // below the end screens' buttons
    game.ClickButton(1);
    game.Keys("F3");
    const std::optional<std::vector<std::string>> stack = game.Stack();
    ASSERT_TRUE(stack) << game.Output();
    won = *stack == kWon || *stack == kNewRank;
    rankPage = *stack == kNewRank;
    ASSERT_NE(*stack, kGameOver) << "lost before winning";
  }
  ASSERT_TRUE(won) << game.LastStack();
  ASSERT_TRUE(game.WaitForLog("SceneViewport EVENT: GameWon OLD: Playing NEW: Won"));
  // A new player's first won level passes the first ranks: its page's OK
  // leads on to the tally, once the page has come in and takes clicks.
  if (rankPage) {
    for (int attempt = 0; attempt < 10 && !game.WaitForStack(kWon, std::chrono::seconds(2)); ++attempt) {
      game.Click(512, 498);
    }
  }
  ASSERT_TRUE(game.WaitForStack(kWon)) << game.LastStack();
  game.Click(842, 705);
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack();
  EXPECT_EQ(CountOccurrences(game.Log(), kLeavesTheLevel), 1u);
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

// "Play again" on the lost level's screen plays the level anew: balls roll
// onto the board (the time it took is printed).
TEST_F(PlayEndToEnd, PlayAgainAfterALossRollsANewTrainIn) {
  Game game(program, Arguments("hard"), folder);
  ASSERT_TRUE(StartPlaying(game)) << game.LastStack() << "\n" << game.Output();
  ASSERT_TRUE(game.WaitForStack(kGameOver, kLosing)) << game.LastStack();
  const std::optional<int> before = BallPoints(game);
  ASSERT_TRUE(before);
  EXPECT_LE(*before, 2) << "the lost board is empty";
  const auto clicked = std::chrono::steady_clock::now();
  game.Click(242, 663);  // "Play again", left of "Main menu" under the figures
  std::optional<int> balls;
  for (auto end = clicked + Game::kPatience;;) {
    balls = BallPoints(game);
    if (balls && *balls > 10) break;
    ASSERT_LT(std::chrono::steady_clock::now(), end)
        << "no train; ball points " << balls.value_or(-1) << "\n" << game.Output();
    std::this_thread::sleep_for(200ms);
  }
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
  std::printf("A train rolled in %.1f s after \"Play again\".\n", seconds);
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack();
  EXPECT_EQ(CountOccurrences(game.Log(), kLeavesTheLevel), 0u) << "the level was played again in place";
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

// On the first start the intro comes first; a click on its "Continue"
// (window pixel (512, 633)) goes on to the menu, where the new player is
// asked for their name.
TEST_F(PlayEndToEnd, AClickOnTheIntrosContinueGoesOnToTheMenu) {
  Game game(program, Game::WithStackKey({"-Developer", "1"}), folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"IntroCinematic"})) << game.LastStack();
  game.Click(512, 633);
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack();
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
