// The game window of the built program driven from outside on an X display
// (an Xvfb server of the test's own, with a window manager as on a desktop):
// a centred 1024 x 768 window titled with the application's name, Alt+Enter
// to fullscreen and back to the window's size and place, closed through the window manager (Alt+F4) with the
// console variables saved; a player who quits in fullscreen finds the window
// at its own size again after the next start. Skipped without a display, xdotool, xwininfo or
// the window manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/DrivenGame.h"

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
    int frameX = 0, frameY = 0;   // the client area's offset inside the window manager's frame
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
    g.frameX = std::max(0, field("Relative upper-left X:"));
    g.frameY = std::max(0, field("Relative upper-left Y:"));
    return g;
}

// True while the window manager shows the window fullscreen.
bool ShownFullscreen(const std::string& window) {
    return Shell("xprop -id " + window + " _NET_WM_STATE 2>/dev/null").find("_NET_WM_STATE_FULLSCREEN") !=
           std::string::npos;
}

class WindowEndToEnd : public tesk::testing::DrivenGameTest {
protected:
    void SetUp() override {
        if (Shell("command -v xwininfo").empty()) GTEST_SKIP() << "xwininfo missing";
        DrivenGameTest::SetUp();
        if (IsSkipped()) return;
        if (!display.StartWindowManager()) GTEST_SKIP() << "no window manager (openbox) on the test's display";
    }
};

TEST_F(WindowEndToEnd, CentredWindowTogglesFullscreenAndQuitsSavingVariables) {
    using Game = tesk::testing::DrivenGame;
    // SDL chooses the display's own video driver.
    Game game(program, {}, folder, "output.txt", "");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << "no window appeared\n" << game.Output();
    const std::string window = game.Window();

    // Titled with the application's name, which also names its user data
    // folder (made while the game starts).
    const std::string title = Shell("xdotool getwindowname " + window);
    std::string appFolder;
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience;
         appFolder.empty() && std::chrono::steady_clock::now() < end;) {
        std::error_code error;
        for (const auto& company : fs::directory_iterator(folder / "data", error))
            for (const auto& app : fs::directory_iterator(company.path(), error))
                appFolder = app.path().filename().string();
        if (appFolder.empty()) std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title, appFolder);

    const std::string screen = Shell("xdotool getdisplaygeometry");
    const int screenW = std::atoi(screen.c_str());
    const int screenH = std::atoi(screen.c_str() + screen.find(' ') + 1);
    const Geometry windowed = WindowGeometry(window);
    EXPECT_EQ(windowed.w, 1024);
    EXPECT_EQ(windowed.h, 768);
    // Centred: the client area, inside the frame the window manager put
    // around it (which stands wholly on the screen).
    EXPECT_EQ(windowed.x, (screenW - 1024) / 2);
    EXPECT_EQ(windowed.y, (screenH - 768) / 2);
    EXPECT_GT(windowed.frameY, 0) << "framed by the window manager";
    EXPECT_GE(windowed.x - windowed.frameX, 0);
    EXPECT_GE(windowed.y - windowed.frameY, 0);
    EXPECT_FALSE(ShownFullscreen(window));

    // Polls the window's geometry until it passes the test or time runs out.
    auto waitFor = [&](auto done) {
        Geometry g = WindowGeometry(window);
        for (auto end = std::chrono::steady_clock::now() + Game::kPatience;
             !done(g) && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(50ms);
            g = WindowGeometry(window);
        }
        return g;
    };
    // One press each way: the window is mapped and focused, so a slow switch
    // is only slow (a second press would switch back).
    auto toggle = [&](auto done) {
        game.Keys("alt+Return");
        return waitFor(done);
    };
    const Geometry full =
        toggle([&](const Geometry& g) { return g.w == screenW && g.x == 0 && ShownFullscreen(window); });
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.w, screenW);
    EXPECT_EQ(full.h, screenH);
    EXPECT_TRUE(ShownFullscreen(window));

    // Back in a frame at the window's own size and place, on the screen,
    // although the display offers no 1024 x 768 mode.
    const Geometry back = toggle([&](const Geometry& g) {
        return !ShownFullscreen(window) && g.w == 1024 && g.h == 768 && g.x == windowed.x && g.y == windowed.y;
    });
    EXPECT_FALSE(ShownFullscreen(window)) << "back to a framed window";
    EXPECT_EQ(back.w, 1024);
    EXPECT_EQ(back.h, 768);
    EXPECT_EQ(back.x, windowed.x);
    EXPECT_EQ(back.y, windowed.y);
    EXPECT_GE(back.x - back.frameX, 0);
    EXPECT_GE(back.y - back.frameY, 0);
    EXPECT_LE(back.x + back.w, screenW);
    EXPECT_LE(back.y + back.h, screenH);

    // Closed as a desktop closes it: the window manager's own Alt+F4 on the
    // focused window sends it WM_DELETE_WINDOW.
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << "the program did not quit\n" << game.Output();
    EXPECT_EQ(game.ExitCode(), 0);
    bool saved = false;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "data"))
        if (entry.path().filename() == "GameVars.txt") saved = true;
    EXPECT_TRUE(saved) << "GameVars.txt written at shutdown";

}

TEST_F(WindowEndToEnd, QuittingInFullscreenKeepsTheWindowsOwnSizeForTheNextStart) {
    using Game = tesk::testing::DrivenGame;
    {
        // A player, so that the window's settings are saved with it.
        Game game(program, Game::WithStackKey({}), folder);
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(game.FindWindow()) << game.Output();
        ASSERT_TRUE(game.WaitForStack({"IntroCinematic"})) << game.LastStack() << "\n" << game.Output();
        game.Keys("Return");
        ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
        game.Type("Ann");
        game.Keys("Return");
        ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"}))
            << game.LastStack() << "\n" << game.Output();
        game.Keys("Return");
        ASSERT_TRUE(game.WaitForMenuAfterThankYou()) << game.LastStack() << "\n" << game.Output();
        // Fullscreen in the display's only mode, 1280 x 1024; quit from there.
        game.Keys("alt+Return");
        const std::string window = game.Window();
        for (auto end = std::chrono::steady_clock::now() + Game::kPatience;
             !ShownFullscreen(window) && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(50ms);
        // Should the window manager never show it fullscreen, the message
        // tells a game that stopped (it no longer answers) from a switch
        // that never reached a window manager (none runs any more: the
        // request is lost without a word) or that it did not carry out.
        ASSERT_TRUE(ShownFullscreen(window))
            << "the window manager shows: " << Shell("xprop -id " + window + " _NET_WM_STATE WM_STATE 2>&1")
            << "\na window manager " << (display.WindowManagerRuns() ? "still runs" : "no longer runs")
            << "\nthe game " << (game.Stack(30s) ? "still answers" : "no longer answers") << "\n"
            << game.Output();
        ASSERT_TRUE(game.RequestClose());
        ASSERT_TRUE(game.Wait(Game::kPatience)) << "the program did not quit\n" << game.Output();
        EXPECT_EQ(game.ExitCode(), 0);
    }
    // Started in a window (the command line wins over the player's
    // fullscreen flag), it has the size the player's settings keep.
    Game again(program, {"-RenderFullscreen", "0"}, folder, "again.txt");
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
    ASSERT_TRUE(again.FindWindow()) << again.Output();
    const Geometry g = WindowGeometry(again.Window());
    EXPECT_FALSE(ShownFullscreen(again.Window()));
    EXPECT_EQ(g.w, 1024);
    EXPECT_EQ(g.h, 768);
    EXPECT_GE(g.x - g.frameX, 0);
    EXPECT_GE(g.y - g.frameY, 0);
    again.Keys("alt+F4");
    ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
}

}  // namespace
