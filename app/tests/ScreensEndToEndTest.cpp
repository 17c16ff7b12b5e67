// The sample screens in the running game under X: the main menu is drawn
// with its styled buttons, Tab and the arrow keys move the selection, Enter
// and a mouse click run the buttons' console lines, and an event given on
// the command line reaches the screen that listens for it. The screen stack
// is read back through a key bound to "ShowScreenStack".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/CanvasPixels.h"
#include "testing/DrivenGame.h"

namespace {

using Game = tesk::testing::DrivenGame;

class ScreensEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  // A fresh game ends its start-up on the main menu with the new-player box
  // over it; a player named there is thanked, and OK leaves the main menu
  // alone.
  static bool ReachMainMenu(Game& game) { return game.NameTheFirstPlayer("Tester"); }
};

using tesk::testing::PixelX;
using tesk::testing::PixelY;

TEST_F(ScreensEndToEnd, TheMainMenuIsDrawnNavigatedAndClicked) {
  // The game reaches its main menu by itself after the splash screens.
  Game game(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "menu.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(ReachMainMenu(game)) << game.Output();

  // The Play button: a warm sandstone face, not the black of an empty frame.
  const auto play = game.Pixel(PixelX(370), PixelY(170));
  ASSERT_TRUE(play);
  EXPECT_GT(play->r, 150) << play->r << " " << play->g << " " << play->b;
  EXPECT_GT(play->r, play->b + 40) << play->r << " " << play->g << " " << play->b;

  // Down from Play selects the message button; Enter opens the notice.
  game.Keys("Down");
  game.Keys("Return");
  EXPECT_TRUE(game.WaitForStack({"MainMenu", "Notice"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("Escape");
  EXPECT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  // Tab twice (to Players, to Quit), Up once (back to Players): the players' screen.
  game.Keys("Tab");
  game.Keys("Tab");
  game.Keys("Up");
  game.Keys("Return");
  EXPECT_TRUE(game.WaitForStack({"MainMenu", "Profiles"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("Escape");
  EXPECT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

  // Help is a page of its own that tells a new player the controls, the goal,
  // what to catch and the ways to play, every text of it in the strings.
  game.Click(PixelX(230), PixelY(448));
  EXPECT_TRUE(game.WaitForStack({"MainMenu", "Help"})) << game.LastStack() << "\n" << game.Output();
  EXPECT_TRUE(game.Screenshot(folder / "help.png"));
  EXPECT_EQ((game.Log() + game.Output()).find("is missing; it shows as its key"), std::string::npos) << game.Output();
  game.Keys("Escape");
  EXPECT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

  // A click on Quit runs "Quit".
  game.Click(PixelX(455), PixelY(374));
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

TEST_F(ScreensEndToEnd, AnEventFromTheCommandLineReachesTheScreenThatListens) {
  // Once the game has reached its menus (its handlers are in place), F6
  // shows the level's screen and fires the events: the pause button's
  // event pauses the game.
  Game game(program,
            Game::WithStackKey({"-PlayCinematics", "0", "-bind", "F6",
                                "GotoScreen Playing; Event UIShowPauseMenu enter; Event UIDisplayScore 1,234"}),
            folder, "event.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(ReachMainMenu(game)) << game.Output();
  game.Keys("F6");
  EXPECT_TRUE(game.WaitForStack({"Playing", "Paused"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("Escape");
  EXPECT_TRUE(game.WaitForStack({"Playing"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
