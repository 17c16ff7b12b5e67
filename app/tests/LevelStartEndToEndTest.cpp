// A level started from the command line under X, as a player sees it: the
// level's how-to-play and then the play itself are drawn without a line on
// the terminal that a player would take for an error (a texture first
// loaded while it is drawn, a missing campaign, subsystems of other builds).

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/DrivenGame.h"

namespace {

using namespace std::chrono_literals;
using Game = tesk::testing::DrivenGame;

class LevelStartEndToEnd : public tesk::testing::DrivenGameTest {};

// Reads the stack until its top screen is `top`; false after `limit`.
bool WaitForTop(Game& game, const std::string& top, std::chrono::seconds limit = Game::kPatience) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    const std::optional<std::vector<std::string>> stack = game.Stack();
    if (stack && !stack->empty() && stack->back() == top) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

TEST_F(LevelStartEndToEnd, ALevelStartsAndPlaysWithoutAlarmingLines) {
  Game game(program, Game::WithStackKey({"-PlayCinematics", "0", "-Load", "Vale01", "classic", "medium"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(WaitForTop(game, "HowToPlayClassic")) << game.LastStack() << "\n" << game.Output();
  std::this_thread::sleep_for(Game::kSettle);
  game.Keys("Return");
  ASSERT_TRUE(WaitForTop(game, "Classic_Hud")) << game.LastStack() << "\n" << game.Output();
  // A few hundred frames of play: the balls roll in, the shooter is drawn.
  std::this_thread::sleep_for(3s);
  ASSERT_TRUE(game.Stack()) << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  for (const char* alarming : {"rror", "not part of this program"}) {
    EXPECT_EQ(game.Output().find(alarming), std::string::npos) << alarming << "\n" << game.Output();
  }
}

}  // namespace
