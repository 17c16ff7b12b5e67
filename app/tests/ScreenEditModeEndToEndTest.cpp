// The screen edit mode in the running game, driven by mouse: in developer
// mode ScrollLock switches it on over the main menu, its key bar along the
// window's bottom, and a button dragged
// there moves and presses nothing: "Options" opens no options, "Quit" quits
// nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/AdventureSteps.h"
#include "app/tests/CanvasPixels.h"
#include "engine/image/ImageData.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;

// A developer's screen with a window manager: the 1024 x 768 game window in
// front, the control panel behind it in the screen's corner.
class ScreenEditModeEndToEnd : public SizedScreenGameTest {
 protected:
  ScreenEditModeEndToEnd() : SizedScreenGameTest("1600x1200x24") {}
};

TEST_F(ScreenEditModeEndToEnd, ADraggedButtonMovesAndPressesNothing) {
  const fs::path data = program.parent_path() / "data";
  DrivenGame game(program, DrivenGame::WithStackKey({"-Developer", "1", "-PlayCinematics", "0"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.NameTheFirstPlayer("Cleo")) << game.LastStack() << "\n" << game.Output();
  game.Keys("Scroll_Lock");
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack();
  // The key bar shows along the window's bottom: red text on a dark band.
  {
    ImageData picture;
    ASSERT_TRUE(game.Picture(&picture));
    const int width = picture.GetWidth(), height = picture.GetHeight();
    int red = 0;
    for (int y = height - height / 16; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgba c = picture.GetPixelColor(x, y);
        if (c.r > 180 && c.g < 60 && c.b < 60) ++red;
      }
    }
    EXPECT_GT(red, 500) << "no key bar at the bottom of the window";
  }

  for (const char* button : {"Options", "Quit"}) {
    SCOPED_TRACE(button);
    const std::optional<CanvasPoint> at = ButtonOf(data, "MainMenu", button);
    ASSERT_TRUE(at);
    const int x = PixelX(at->x), y = PixelY(at->y);
    const fs::path before = folder / (std::string(button) + "-before.png");
    const fs::path after = folder / (std::string(button) + "-after.png");
    game.MoveMouse(x, y);
    ASSERT_TRUE(game.Screenshot(before));
    // Down on the button, dragged 120 pixels to the right, let go there.
    game.PressButton();
    for (int step = 1; step <= 6; ++step) game.MoveMouseHeld(x + 20 * step, y);
    // The drag shows before the button is let go: the start of its white
    // label is gone from where it was. Pictures taken without asking the
    // game: a key would let the button go.
    bool moved = false;
    for (const auto end = std::chrono::steady_clock::now() + DrivenGame::kPatience;
         !moved && std::chrono::steady_clock::now() < end;) {
      moved = game.ScreenshotNow(after) && game.DifferingPixels(before, after, x - 50, y - 12, x - 15, y + 12) > 15;
    }
    game.ReleaseButton();
    EXPECT_TRUE(moved) << "the drag did not move " << button << ": " << after;
    // Three reports later, each taken a frame after the last, nothing was
    // pressed: no options over the menu, and the game still answers.
    for (int report = 0; report < 3; ++report) ASSERT_TRUE(game.Stack()) << game.Output();
    EXPECT_EQ(game.LastStackNames(), std::vector<std::string>{"MainMenu"}) << game.LastStack();
  }
  game.Keys("Scroll_Lock");
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(DrivenGame::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
