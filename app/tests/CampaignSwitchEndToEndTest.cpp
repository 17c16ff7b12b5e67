// Switching campaigns again and again from inside a level, as a developer
// does at the console: "LoadCampaign", "StartNewCampaign" and
// "ReloadOtherCampaignData" in one bound line, pressed many times while a
// level plays. Every press replaces the campaign under the level; the game
// keeps answering and ends in order (under the sanitizers, with no memory
// error).

#include <gtest/gtest.h>

#include <string>

#include "testing/DrivenGame.h"

namespace {

using Game = tesk::testing::DrivenGame;

class CampaignSwitchEndToEnd : public tesk::testing::DrivenGameTest {};

TEST_F(CampaignSwitchEndToEnd, CampaignsSwitchedRepeatedlyInsideALevelLeaveTheGameWhole) {
  const std::string switches =
      "LoadCampaign adventure; ReloadOtherCampaignData freeplay; StartNewCampaign puzzle; "
      "ReloadOtherCampaignData puzzle; LoadCampaign freeplay; StartNewCampaign adventure; Load Vale01 classic medium";
  Game game(program,
            Game::WithStackKey({"-PlayCinematics", "0", "-bind", "F6", switches, "-Load", "Vale01", "classic", "medium"}),
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "HowToPlayClassic"}))
      << game.LastStack() << "\n" << game.Output();
  for (int press = 0; press < 8; ++press) {
    SCOPED_TRACE(press);
    game.Keys("F6");
    // A few frames of whatever the switches left playing.
    for (int report = 0; report < 3; ++report) ASSERT_TRUE(game.Stack()) << game.Output();
  }
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  EXPECT_EQ(game.Output().find("ERROR: AddressSanitizer"), std::string::npos) << game.Output();
}

}  // namespace
