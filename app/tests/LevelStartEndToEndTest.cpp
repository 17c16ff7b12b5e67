// A level started from the command line under X, as a player sees it: the
// level's how-to-play and then the play itself, a powerup's marks on the
// balls among it, are drawn without a line on
// the terminal that a player would take for an error (a texture first
// loaded while it is drawn, a missing campaign or picture, subsystems of
// other builds).

#include <gtest/gtest.h>

#include <string>

#include "testing/DrivenGame.h"

namespace {

using Game = tesk::testing::DrivenGame;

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

}  // namespace
