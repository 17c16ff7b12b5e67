// A won classic level in the running game closes with the turbo snake: the
// developer's F7 ("DestroyTrains") clears the trains of "Vale01" as they
// come until the level is won; the snake then runs from the track's end
// back to where the last train's lead was cleared, treasures falling from
// it on the way and bursting where it stops, and only then is the level
// won. The snake is slowed down by a key bound to
// "TurboSnakeEndScarabVelocity -150" (F9), so that a screenshot catches it
// running on a loaded machine. A single level plays with the adventure's
// rules: coins fall on the way. What happened is read from the game's
// developer log ("ENDRUN:" and "CATCHABLE:" lines), what the player saw
// from a picture.
//
// Window pixels of the 1024 x 768 window: the level's "OK" at (512, 512).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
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
constexpr const char* kRuns = "ENDRUN: the turbo snake runs back";
constexpr const char* kArrived = "ENDRUN: the turbo snake arrived";
constexpr const char* kCoin = "CATCHABLE: an ankh coin";
constexpr const char* kTreasure = "CATCHABLE: a treasure";
constexpr const char* kWon = "SceneViewport EVENT: GameWon OLD: Playing NEW: Won";
// Trains come every few seconds; clearing all of a medium level's takes a while.
constexpr std::chrono::seconds kClearing{400};


class TurboSnakeEndToEnd : public WindowManagedGameTest {};

TEST_F(TurboSnakeEndToEnd, AWonLevelEndsWithTheSnakeRunningBackDroppingTreasures) {
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F9", "TurboSnakeEndScarabVelocity -150",
                                "-bind", "F7", "DestroyTrains", "-Load", "Vale01", "classic", "medium"}),
            folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience) && game.FindWindow())
      << game.Output();
  ASSERT_TRUE(game.WaitForStack(kHowToPlay)) << game.LastStack();
  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack();
  game.Keys("F9");

  // F7 as the trains come, until the snake runs.
  bool running = false;
  for (auto end = std::chrono::steady_clock::now() + kClearing; !running && std::chrono::steady_clock::now() < end;) {
    game.Keys("F7");
    running = game.WaitForLog(kRuns, 1, 2s);
    if (!running) {
      const std::optional<std::vector<std::string>> stack = game.Stack();
      ASSERT_TRUE(stack) << game.Output();
      ASSERT_NE(*stack, kGameOver) << "lost before winning";
    }
  }
  ASSERT_TRUE(running) << game.LastStack();
  const std::size_t before = CountOccurrences(game.Log(), kCoin);

  // Running: coins fall from it on the way, and the field shows them.
  ASSERT_TRUE(game.WaitForLog(kCoin, before + 2)) << game.Log();
  const fs::path shot = folder / "snake_running.png";
  ASSERT_TRUE(game.Screenshot(shot));
  int gold = 0;
  for (int y = 70; y < 630; y += 2) {
    for (int x = 0; x < 1024; x += 2) {
      const std::optional<Rgb> p = game.PixelOf(shot, x, y);
      if (p && IsCoinGold(*p)) ++gold;
    }
  }
  EXPECT_GT(gold, 6) << "falling coins on the field (" << shot << ")";
  const std::string during = game.Log();
  EXPECT_EQ(CountOccurrences(during, kWon), 0u) << "the level is won only after the run";

  // It arrives, bursts, and then the level is won.
  ASSERT_TRUE(game.WaitForLog(kArrived)) << game.Log();
  ASSERT_TRUE(game.WaitForLog(kWon)) << game.Log();
  const std::string log = game.Log();
  const std::size_t runs = log.find(kRuns);
  const std::size_t arrived = log.find(kArrived);
  const std::size_t won = log.find(kWon);
  EXPECT_LT(runs, log.find(kCoin, runs));
  EXPECT_LT(runs, arrived);
  EXPECT_LT(arrived, log.find(kTreasure, arrived)) << "the burst";
  EXPECT_LT(arrived, won);
  std::printf("%zu coins fell while the snake ran.\n", CountOccurrences(log, kCoin) - before);
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
