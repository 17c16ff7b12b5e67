// The game's own text and cursor on an X display of the test's own: the
// frame-rate read-out of "-ShowFPS 1" in the window's top-right corner, and
// the drawn arrow cursor following the mouse. Read from a screenshot (xwd).
// Skipped without Xvfb, xdotool, xwininfo or xwd.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/DrivenGame.h"

namespace {

using namespace std::chrono_literals;

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// A screenshot of the root window in xwd's format (24-bit colour).
struct Screenshot {
    int width = 0, height = 0, stride = 0;
    bool lsbFirst = true;
    std::string bytes;
    std::size_t pixels = 0;
    int pixelBytes = 4;

    static std::uint32_t Big32(const std::string& b, std::size_t at) {
        return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint8_t(b[at + 3]);
    }
    bool Take(const std::filesystem::path& file) {
        Shell("xwd -root -silent > '" + file.string() + "'");
        bytes = tesk::testing::ReadWholeFile(file);
        if (bytes.size() < 100) return false;
        const std::uint32_t headerSize = Big32(bytes, 0);
        width = static_cast<int>(Big32(bytes, 16));
        height = static_cast<int>(Big32(bytes, 20));
        lsbFirst = Big32(bytes, 28) == 0;
        stride = static_cast<int>(Big32(bytes, 48));
        const std::uint32_t colours = Big32(bytes, 76);
        pixels = headerSize + static_cast<std::size_t>(colours) * 12;
        pixelBytes = static_cast<int>(Big32(bytes, 44) / 8);
        return (pixelBytes == 3 || pixelBytes == 4) &&
               pixels + static_cast<std::size_t>(stride) * height <= bytes.size();
    }
    // (r, g, b) of a pixel.
    std::uint32_t At(int x, int y) const {
        const std::size_t at =
            pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * pixelBytes;
        const auto b = [&](int k) { return std::uint32_t(std::uint8_t(bytes[at + k])); };
        const int skip = pixelBytes - 3;   // the unused byte of a 4-byte pixel
        return lsbFirst ? (b(2) << 16) | (b(1) << 8) | b(0) : (b(skip) << 16) | (b(skip + 1) << 8) | b(skip + 2);
    }
};

class TextAndCursorEndToEnd : public tesk::testing::DrivenGameTest {
protected:
    void SetUp() override {
        for (const char* tool : {"xwininfo", "xwd"})
            if (Shell(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " missing";
        DrivenGameTest::SetUp();
    }
};

TEST_F(TextAndCursorEndToEnd, FrameRateReadOutAndDrawnArrowFollowingTheMouse) {
    using Game = tesk::testing::DrivenGame;
    // SDL chooses the display's own video driver.
    Game game(program, {"-ShowFPS", "1", "-SetCursor", "arrow"}, folder, "output.txt", "");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << "no window appeared\n" << game.Output();
    const std::string window = game.Window();
    ASSERT_TRUE(game.WaitForOutput("Application Startup complete", 1, Game::kPatience)) << game.Output();
    std::this_thread::sleep_for(1s);

    const std::string info = Shell("xwininfo -id " + window);
    auto field = [&](const std::string& name) { return std::atoi(info.c_str() + info.find(name) + name.size()); };
    const int wx = field("Absolute upper-left X:"), wy = field("Absolute upper-left Y:");
    const int ww = field("Width:");

    Screenshot shot;
    for (const auto& [mx, my] : {std::pair{300, 300}, {600, 420}}) {
        Shell("xdotool mousemove --sync " + std::to_string(wx + mx) + " " + std::to_string(wy + my));
        std::this_thread::sleep_for(600ms);
        ASSERT_TRUE(shot.Take(folder / "shot.xwd")) << shot.bytes.size() << " bytes, " << shot.width << " x "
                                                    << shot.height << ", rows of " << shot.stride;
        // The arrow's sand body just below and right of its tip.
        int sand = 0;
        for (int y = 6; y < 16; ++y)
            for (int x = 2; x < 8; ++x) {
                const std::uint32_t c = shot.At(wx + mx + x, wy + my + y);
                const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
                sand += r > 120 && r > g && g > b;
            }
        EXPECT_GT(sand, 10) << "no arrow at " << mx << "," << my;
    }
    // Light text in the top-right corner: "FPS: ..." at (width - 70, 32), 16 high.
    int white = 0;
    for (int y = 32; y < 48; ++y)
        for (int x = ww - 70; x < ww; ++x) {
            const std::uint32_t c = shot.At(wx + x, wy + y);
            white += (c >> 16) > 0xA0 && ((c >> 8) & 0xFF) > 0xA0 && (c & 0xFF) > 0xA0;
        }
    EXPECT_GT(white, 10) << "no frame-rate read-out";
    game.Keys("alt+F4");
    EXPECT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

}  // namespace
