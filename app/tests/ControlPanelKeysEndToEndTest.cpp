// Keys sent to the game while the control panel appears, under a window
// manager, on a screen without room beside the game (the panel overlaps
// it, as in the walkthrough): the panel is shown after the game window has
// the keyboard, and the keys pressed right after it, while it is being
// mapped and placed behind the game, all reach the game.

#include <gtest/gtest.h>

#include <string>

#include "testing/DrivenGame.h"
#include "testing/GameProcess.h"

namespace {

using Game = tesk::testing::DrivenGame;

constexpr const char* kPanelTitle = "Tesk Control Panel";

class ControlPanelKeysEndToEnd : public tesk::testing::SizedScreenGameTest {
 protected:
  ControlPanelKeysEndToEnd() : SizedScreenGameTest("1280x1024x24") {}
};

TEST_F(ControlPanelKeysEndToEnd, KeysPressedWhileThePanelAppearsReachTheGame) {
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F11", "ShowControlPanel",
                                "-bind", "F10", "Echo KeyReachedTheGame"}),
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  constexpr const char* kReached = "KeyReachedTheGame";
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(game.CloseControlPanel()) << "round " << round << "\n" << game.Output();
    // The panel is asked for with the game holding the keyboard, and the
    // keys that follow 80 ms apart come while it appears.
    const std::size_t before = tesk::testing::CountOccurrences(game.Output(), kReached);
    game.Keys("F11 F10 F10 F10");
    EXPECT_TRUE(game.WaitForOutput(kReached, before + 3, Game::kPatience))
        << "round " << round << ": a key went elsewhere\n"
        << game.Output();
    ASSERT_FALSE(game.FindWindowByTitle(kPanelTitle).empty()) << game.Output();
    // Once it is there, the game still has the keyboard.
    ASSERT_TRUE(game.Stack()) << game.Output();
    EXPECT_TRUE(game.HasKeyboardFocus()) << "round " << round << ": the panel took the keyboard";
  }
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
