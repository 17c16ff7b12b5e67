// The game reads the shipped animation sequences and effects at start-up
// without a missing sequence, frame or effect.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <sstream>
#include <string>

#include "testing/GameProcess.h"

namespace {

using namespace std::chrono_literals;
using tesk::testing::GameProcess;

class FxEndToEndTest : public tesk::testing::GameTest {};

TEST_F(FxEndToEndTest, TheSampleSequencesAndEffectsLoadWithoutComplaint) {
  GameProcess game(program, {"-SleepMSPerFrame", "5"}, tesk::testing::GameEnvironment(folder), folder / "cwd",
                   folder / "out.txt");
  ASSERT_TRUE(game.Started());
  // The preload steps run one after the other: once the cursor system's
  // begins, the animation and effect systems have read their files.
  ASSERT_TRUE(game.WaitForOutput("Starting threaded startup loading for subsystem \"Cursor System\"")) << game.Output();
  game.Signal(SIGTERM);
  ASSERT_TRUE(game.Wait(60s));
  const std::string output = game.Output();
  for (const char* read : {"Parsing sequence in file 'AnimDefs.txt'", "Parsing sequence in file 'anims/balls.animset'",
                           "Parsing sequence in file 'anims/pushers.animset'",
                           "Starting threaded startup loading for subsystem \"Effect System\""}) {
    EXPECT_NE(output.find(read), std::string::npos) << read << "\n" << output;
  }
  // Complaints about the data of other areas are theirs; none may name the
  // sequences, pictures or effects of this one.
  const char* complaints[] = {"Could not load animations", "Unknown effect definition", "Failed to load effect file",
                              "Parse error in effects/", "Skipped the rest of sequence file", "would play itself again",
                              "Validation error", "Syntax error"};
  const char* ours[] = {"Ball_", "Pusher", "Twinkle", "RingPulse", "SmokePuff", "gfx/particles", "gfx/balls",
                        "gfx/pushers", "effects/", "anims/", "AnimDefs", "ball_burst", "ambient_embers",
                        "firework", "points_popup", "chime_burst"};
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    for (const char* complaint : complaints) {
      if (line.find(complaint) == std::string::npos) continue;
      for (const char* name : ours) EXPECT_EQ(line.find(name), std::string::npos) << line;
    }
  }
}

}  // namespace
