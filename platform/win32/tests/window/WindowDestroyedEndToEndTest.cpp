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
#include <vector>

#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tesk::testing::DrivenGame;
using tesk::testing::FindFileBelow;
using tesk::testing::RunTool;

enum class Stage { Splash, MainMenu, Level };

struct Case {
    const char* name;
    Stage stage;
    const char* xdotoolCommand;   // what the other client does to the window
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class WindowDestroyedEndToEnd : public tesk::testing::DrivenGameTest, public ::testing::WithParamInterface<Case> {};

TEST_P(WindowDestroyedEndToEnd, EndsLikeClosingTheWindowWithSettingsAndBindingsSaved) {
    const Case& c = GetParam();
    std::vector<std::string> arguments = {"-PlayCinematics", "0"};
    if (c.stage == Stage::Level) arguments.insert(arguments.end(), {"-Load", "Vale01", "classic", "hard"});
    DrivenGame game(program, DrivenGame::WithStackKey(arguments), folder);
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << "no window appeared\n" << game.Output();
    switch (c.stage) {
        case Stage::Splash:
            // Once the command line has run (its binding is there to save);
            // the splash pictures show until the loading ends.
            ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, 120s)) << game.Output();
            break;
        case Stage::MainMenu:
            ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"}, 120s)) << game.LastStack() << game.Output();
            break;
        case Stage::Level:
            ASSERT_TRUE(game.WaitForOutput("Playing the level 'Vale01'", 1, 120s)) << game.Output();
            break;
    }

    RunTool({"xdotool", c.xdotoolCommand, game.Window()}, folder);
    ASSERT_TRUE(game.Wait(60s)) << "the game went on without its window\n" << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    EXPECT_FALSE(FindFileBelow(folder / "data", "GameVars.txt").empty()) << game.Output();
    const fs::path binds = FindFileBelow(folder / "data", "Binds.cfg");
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
