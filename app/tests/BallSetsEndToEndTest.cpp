// The game reads the shipped ball sets at start-up, after the animation
// sequences they name, without a complaint, and puts the free set in use.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <sstream>
#include <string>

#include "testing/GameProcess.h"

namespace {

using namespace std::chrono_literals;
using tesk::testing::GameProcess;

class BallSetsEndToEndTest : public tesk::testing::GameTest {};

TEST_F(BallSetsEndToEndTest, TheSampleBallSetsLoadAtStartUp) {
  GameProcess game(program, {"-SleepMSPerFrame", "5"}, tesk::testing::GameEnvironment(folder), folder / "cwd",
                   folder / "out.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Completed threaded startup loading for all subsystems.")) << game.Output();
  game.Signal(SIGTERM);
  ASSERT_TRUE(game.Wait(60s));
  const std::string output = game.Output();
  EXPECT_NE(output.find("Read 2 ball sets of 7 flavors; in use: 'normal'."), std::string::npos) << output;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    for (const char* complaint : {"GamePieceFlavors", "ball sets could not be read", "ball roll anim", "flavor '"}) {
      EXPECT_EQ(line.find(complaint), std::string::npos) << line;
    }
  }
}

}  // namespace
