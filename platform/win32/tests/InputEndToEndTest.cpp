// The game under X: a key bound on the command line runs its console line
// when the key is pressed (keys sent with xdotool), the binding is kept in
// "Binds.cfg" at shutdown and works again at the next start.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using tesk::testing::ReadWholeFile;

class BindingsEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  fs::path BindsFile() const { return tesk::testing::FindFileBelow(folder / "data", "Binds.cfg"); }

  // Presses F1 once the game runs and expects one more "hi", then closes the
  // window with Alt+F4.
  void PressF1AndClose(Game& game) {
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << "no game window\n" << game.Output();
    EXPECT_TRUE(game.PressAndWaitFor("F1", "CONSOLE: hi\n")) << game.Output();
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  }
};

TEST_F(BindingsEndToEnd, KeyBoundOnTheCommandLineRunsAndIsKeptForTheNextStart) {
  {
    Game first(program, {"-bind", "F1", "Echo hi"}, folder, "first.txt");
    PressF1AndClose(first);
  }
  const fs::path binds = BindsFile();
  ASSERT_FALSE(binds.empty()) << "Binds.cfg written under XDG_DATA_HOME";
  EXPECT_EQ(ReadWholeFile(binds), "bind F1 \"Echo hi\"\n");

  Game second(program, {}, folder, "second.txt");
  PressF1AndClose(second);
  EXPECT_EQ(ReadWholeFile(binds), "bind F1 \"Echo hi\"\n");
}

}  // namespace
