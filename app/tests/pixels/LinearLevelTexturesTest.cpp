// A level of the linear campaign comes with its map's pictures: they are
// registered while the level begins and handed to the device before its
// first frame, as the other campaigns' levels do, so the log shows no
// "Registration error" for the map's background (the soak run found every
// linear level's map picture missing at its first draw).
#include <gtest/gtest.h>

#include "app/InProcessGame.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

TEST(LinearLevelTextures, TheMapsPicturesAreLoadedWithTheLevel) {
  InProcessGame game;
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.ReachMainMenu()) << ::testing::PrintToString(game.Stack());
  testing::LogCapture log;
  game.Execute("LoadCampaign", "sample_linear");
  ASSERT_TRUE(game.RunUntil(
      [&] {
        const auto stack = game.Stack();
        return stack.size() >= 2 && stack.front() == "Playing" && stack[1] == "Classic_Hud";
      },
      InProcessGame::kPatienceFrames))
      << ::testing::PrintToString(game.Stack());
  for (int i = 0; i < 30; ++i) game.PumpAndFrame();
  ASSERT_TRUE(log.Contains("of the linear campaign")) << log.All();
  EXPECT_FALSE(log.Contains("Registration error")) << log.All();
}

}  // namespace
}  // namespace tesk
