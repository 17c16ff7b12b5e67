// The game's own text and cursor on an X display of the test's own: the
// frame-rate read-out of "-ShowFPS 1" in the window's top-right corner, and
// the drawn arrow cursor following the mouse. Read from screenshots of the
// window taken once the game says it presented a frame after the motion.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "testing/DrivenGame.h"
#include "testing/WindowCapture.h"

namespace {

using Game = tesk::testing::DrivenGame;

class TextAndCursorEndToEnd : public tesk::testing::DrivenGameTest {};

// How many pixels of the arrow's sand body lie just below and right of its
// tip at (x, y).
int SandBelowTip(const tesk::ImageData& shot, int x, int y) {
    int sand = 0;
    for (int dy = 6; dy < 16; ++dy)
        for (int dx = 2; dx < 8; ++dx) {
            const tesk::Rgba c = shot.GetPixelColor(x + dx, y + dy);
            sand += c.r > 120 && c.r > c.g && c.g > c.b;
        }
    return sand;
}

TEST_F(TextAndCursorEndToEnd, FrameRateReadOutAndDrawnArrowFollowingTheMouse) {
    // SDL chooses the display's own video driver.
    Game game(program, Game::WithStackKey({"-ShowFPS", "1", "-SetCursor", "arrow"}), folder, "output.txt", "");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << "no window appeared\n" << game.Output();
    ASSERT_TRUE(game.WaitForOutput("Application Startup complete", 1, Game::kPatience)) << game.Output();

    const std::filesystem::path file = folder / "shot.png";
    tesk::ImageData shot;
    bool first = true;
    for (const auto& [mx, my] : {std::pair{300, 300}, {600, 420}}) {
        game.MoveMouse(mx, my);
        // The cursor's pictures load with the rest of the start-up: the
        // first arrow may take a while to appear; later ones follow at once.
        for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
            ASSERT_TRUE(game.Screenshot(file)) << game.Output();
            shot = tesk::testing::ReadPicture(file);
            ASSERT_FALSE(shot.IsEmpty());
            if (!first || SandBelowTip(shot, mx, my) > 10 || std::chrono::steady_clock::now() > end) break;
        }
        first = false;
        EXPECT_GT(SandBelowTip(shot, mx, my), 10) << "no arrow at " << mx << "," << my;
    }
    // Light text in the top-right corner: "FPS: ..." at (width - 70, 32), 16 high.
    int white = 0;
    const int width = shot.GetWidth();
    for (int y = 32; y < 48; ++y)
        for (int x = width - 70; x < width; ++x) {
            const tesk::Rgba c = shot.GetPixelColor(x, y);
            white += c.r > 0xA0 && c.g > 0xA0 && c.b > 0xA0;
        }
    EXPECT_GT(white, 10) << "no frame-rate read-out";
    game.Keys("alt+F4");
    EXPECT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

}  // namespace
