// The game window of the built program driven from outside on an X display
// (an Xvfb server of the test's own): a centred 1024 x 768 window titled with the
// application's name, Alt+Enter to fullscreen and back, Alt+F4 to quit with
// the console variables saved. Skipped without a display, xdotool or
// xwininfo.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/GameProcess.h"
#include "testing/PrivateDisplay.h"

namespace {

namespace fs = std::filesystem;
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

struct Geometry {
    int x = -1, y = -1, w = -1, h = -1;
};

Geometry WindowGeometry(const std::string& window) {
    Geometry g;
    const std::string info = Shell("xwininfo -id " + window + " 2>/dev/null");
    auto field = [&](const std::string& name) {
        const auto at = info.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
    };
    g.x = field("Absolute upper-left X:");
    g.y = field("Absolute upper-left Y:");
    g.w = field("Width:");
    g.h = field("Height:");
    return g;
}

class WindowEndToEnd : public tesk::testing::GameTest {
protected:
    void SetUp() override {
        if (Shell("command -v xdotool").empty() || Shell("command -v xwininfo").empty())
            GTEST_SKIP() << "xdotool or xwininfo missing";
        // A display of its own: other tests' windows never take its keys.
        if (!display.Use()) {
            const char* shared = std::getenv("DISPLAY");
            if (!shared || !*shared) GTEST_SKIP() << "no X display";
        }
        GameTest::SetUp();
    }

    tesk::testing::PrivateDisplay display;
};

TEST_F(WindowEndToEnd, CentredWindowTogglesFullscreenAndQuitsSavingVariables) {
    // SDL chooses the display's own video driver.
    tesk::testing::GameProcess game(program, {}, tesk::testing::GameEnvironment(folder, ""),
                                    program.parent_path(), folder / "output.txt");
    ASSERT_TRUE(game.Started());

    std::string window;
    for (int i = 0; i < 600 && window.empty(); ++i) {
        window = Shell("xdotool search --pid " + std::to_string(game.Pid()) + " 2>/dev/null | tail -1");
        if (window.empty()) std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(window.empty()) << "no window appeared";
    std::this_thread::sleep_for(500ms);

    // Titled with the application's name, which also names its user data folder.
    const std::string title = Shell("xdotool getwindowname " + window);
    std::string appFolder;
    for (const auto& company : fs::directory_iterator(folder / "data"))
        for (const auto& app : fs::directory_iterator(company.path())) appFolder = app.path().filename().string();
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title, appFolder);

    const std::string screen = Shell("xdotool getdisplaygeometry");
    const int screenW = std::atoi(screen.c_str());
    const int screenH = std::atoi(screen.c_str() + screen.find(' ') + 1);
    const Geometry windowed = WindowGeometry(window);
    EXPECT_EQ(windowed.w, 1024);
    EXPECT_EQ(windowed.h, 768);
    EXPECT_EQ(windowed.x, (screenW - 1024) / 2);
    EXPECT_EQ(windowed.y, (screenH - 768) / 2);

    // Polls the window's geometry until it passes the test or time runs out.
    auto waitFor = [&](auto done) {
        Geometry g = WindowGeometry(window);
        for (int i = 0; i < 200 && !done(g); ++i) {
            std::this_thread::sleep_for(50ms);
            g = WindowGeometry(window);
        }
        return g;
    };
    // A key sent while the window is still being mapped can be lost: sent
    // again only when nothing changed.
    auto toggle = [&](auto done) {
        Shell("xdotool key --window " + window + " alt+Return");
        Geometry g = waitFor(done);
        if (!done(g)) {
            Shell("xdotool key --window " + window + " alt+Return");
            g = waitFor(done);
        }
        return g;
    };
    const Geometry full = toggle([&](const Geometry& g) { return g.w == screenW && g.x == 0; });
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.w, screenW);
    EXPECT_EQ(full.h, screenH);

    std::this_thread::sleep_for(1s);   // the switched window settles before the next key
    EXPECT_NE(toggle([](const Geometry& g) { return g.x != 0; }).x, 0) << "back to a framed window";

    std::this_thread::sleep_for(1s);
    Shell("xdotool key --window " + window + " alt+F4");
    ASSERT_TRUE(game.Wait(30s)) << "the program did not quit";
    EXPECT_EQ(game.ExitCode(), 0);
    bool saved = false;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "data"))
        if (entry.path().filename() == "GameVars.txt") saved = true;
    EXPECT_TRUE(saved) << "GameVars.txt written at shutdown";
}

}  // namespace
