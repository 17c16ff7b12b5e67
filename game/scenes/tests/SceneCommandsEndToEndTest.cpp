// The built game knows the render queue's debug commands, the level
// commands and the difficulty variables from the start.

#include <gtest/gtest.h>

#include "testing/GameProcess.h"

namespace tesk::testing {
namespace {

class SceneCommandsEndToEnd : public GameTest {};

TEST_F(SceneCommandsEndToEnd, TheGameListsPassesGroupsAndDifficultyValues) {
  // Pieces is toggled before the bare -ToggleGroup, so the listing shows it Off, while the bare
  // -TogglePass lists passes after the bogus name is reported.
  GameProcess game(program,
                   {"-ToggleGroup", "Pieces", "-ToggleGroup", "-TogglePass", "Bogus", "-TogglePass",
                    "-InsaneExtraTrainsToSpawnInFreePlayClassic", "-Pause", "Paused", "-Unpause",
                    "-RestartLevel", "-NextLevel", "-Quit"},
                   GameEnvironment(folder), folder / "cwd", folder / "out.txt");
  ASSERT_TRUE(game.Wait()) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  const std::string output = game.Output();
  // Each entry is searched as a substring of the whole output; the difficulty variable given bare
  // prints its current value and its default, both 8 here.
  for (const char* line : {">>>>Pieces:    Off", ">>>>Switches:    On", "Invalid pass 'Bogus'.",
                           ">>>>AboveEverything:    On",
                           "InsaneExtraTrainsToSpawnInFreePlayClassic 8 Default 8"}) {
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  }
  // Every flag passed must have been known to the built game at start, so this message must never
  // appear.
  EXPECT_EQ(output.find("Unknown command"), std::string::npos) << output;
}

}  // namespace
}  // namespace tesk::testing
