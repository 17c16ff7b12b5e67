// The built game whose window goes away from outside the program, on an X
// server of the test's own: another client destroying the window
// ("xdotool windowclose", XDestroyWindow) or cutting the game's connection
// ("xdotool windowkill", XKillClient), during the splash pictures, in the
// main menu and in a level. Each time the game ends as closing its window
// ends it: exit code 0, "GameVars.txt" and the bindings saved. Skipped
// without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "testing/GameProcess.h"
#include "testing/PrivateDisplay.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tesk::testing::CountOccurrences;
using tesk::testing::GameProcess;
using tesk::testing::RunTool;

enum class Stage { Splash, MainMenu, Level };

struct Case {
    const char* name;
    Stage stage;
    const char* xdotoolCommand;   // what the other client does to the window
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class WindowDestroyedEndToEnd : public tesk::testing::GameTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        if (RunTool({"xdotool", "version"}, fs::temp_directory_path()).empty()) GTEST_SKIP() << "needs xdotool";
        if (!display.Use()) GTEST_SKIP() << "needs Xvfb";
        GameTest::SetUp();
    }

    // The game's visible window, polled for (the start-up may be slow).
    std::string WaitForWindow(const GameProcess& game) {
        for (int attempt = 0; attempt < 120; ++attempt) {
            const std::string found =
                RunTool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(game.Pid())}, folder);
            const std::string window = found.substr(0, found.find('\n'));
            if (!window.empty() && window.find_first_not_of("0123456789") == std::string::npos) return window;
            std::this_thread::sleep_for(500ms);
        }
        return {};
    }

    // Asks for the screen stack (F5) until the main menu is on it; each
    // question waits for its answer before the next is asked.
    bool WaitForMainMenu(GameProcess& game, const std::string& window) {
        RunTool({"xdotool", "windowfocus", "--sync", window}, folder, 10s);
        for (int attempt = 0; attempt < 60; ++attempt) {
            const std::size_t answers = CountOccurrences(game.Output(), "CONSOLE: >>>");
            RunTool({"xdotool", "key", "--clearmodifiers", "F5"}, folder);
            game.WaitForOutput("CONSOLE: >>>", answers + 1, 10s);
            if (game.Output().find("CONSOLE: >>>MainMenu") != std::string::npos) return true;
            std::this_thread::sleep_for(1s);
        }
        return false;
    }

    fs::path SavedFile(const std::string& name) const {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(folder / "data", error))
            if (entry.path().filename() == name) return entry.path();
        return {};
    }

    tesk::testing::PrivateDisplay display;
};

TEST_P(WindowDestroyedEndToEnd, EndsLikeClosingTheWindowWithSettingsAndBindingsSaved) {
    const Case& c = GetParam();
    std::vector<std::string> arguments = {"-PlayCinematics", "0", "-bind", "F5", "ShowScreenStack"};
    if (c.stage == Stage::Level) arguments.insert(arguments.end(), {"-Load", "Vale01", "classic", "hard"});
    GameProcess game(program, arguments, tesk::testing::GameEnvironment(folder, "x11"), folder / "cwd",
                     folder / "output.txt");
    ASSERT_TRUE(game.Started());
    const std::string window = WaitForWindow(game);
    ASSERT_FALSE(window.empty()) << "no window appeared\n" << game.Output();
    switch (c.stage) {
        case Stage::Splash:
            break;
        case Stage::MainMenu:
            ASSERT_TRUE(game.WaitForOutput("Loading done after", 1, 120s)) << game.Output();
            ASSERT_TRUE(WaitForMainMenu(game, window)) << game.Output();
            break;
        case Stage::Level:
            ASSERT_TRUE(game.WaitForOutput("Playing the level 'Vale01'", 1, 120s)) << game.Output();
            break;
    }

    RunTool({"xdotool", c.xdotoolCommand, window}, folder);
    ASSERT_TRUE(game.Wait(60s)) << "the game went on without its window\n" << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    EXPECT_FALSE(SavedFile("GameVars.txt").empty()) << game.Output();
    const fs::path binds = SavedFile("Binds.cfg");
    ASSERT_FALSE(binds.empty()) << game.Output();
    EXPECT_NE(tesk::testing::ReadWholeFile(binds).find("ShowScreenStack"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, WindowDestroyedEndToEnd,
    ::testing::Values(Case{"DestroyedAtTheSplash", Stage::Splash, "windowclose"},
                      Case{"ConnectionCutAtTheSplash", Stage::Splash, "windowkill"},
                      Case{"DestroyedInTheMainMenu", Stage::MainMenu, "windowclose"},
                      Case{"ConnectionCutInTheMainMenu", Stage::MainMenu, "windowkill"},
                      Case{"DestroyedInALevel", Stage::Level, "windowclose"},
                      Case{"ConnectionCutInALevel", Stage::Level, "windowkill"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
