// The developer console in the running game, on an X display of the test's
// own and driven by real key presses: with "-Developer 1" the grave key
// opens it over the bottom of the window, a typed line runs and is echoed
// into the log, Tab completes a command name; without developer mode the
// grave key leaves the game as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/DrivenGame.h"
#include "testing/WindowCapture.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;

class DevConsoleEndToEnd : public tesk::testing::DrivenGameTest {};

// Fractions of the pixels of the console's title and input rows (just
// inside the boxes' right half, clear of the text) that show its blue.
struct ConsoleRows {
    double title = 0.0, input = 0.0;
};

ConsoleRows BlueRows(const fs::path& png) {
    const tesk::ImageData shot = tesk::testing::ReadPicture(png);
    ConsoleRows rows;
    if (shot.IsEmpty()) return rows;
    const int w = shot.GetWidth(), h = shot.GetHeight();
    auto fraction = [&](int y) {
        int blue = 0, all = 0;
        for (int x = w / 2; x < w - 8; x += 3, ++all) {
            const tesk::Rgba c = shot.GetPixelColor(x, y);
            blue += c.b > 140 && c.b > c.r + 60 && c.b > c.g + 60;
        }
        return all ? static_cast<double>(blue) / all : 0.0;
    };
    rows.title = fraction((h - 1) - 26);  // title box: (h-1)-34 .. (h-1)-18
    rows.input = fraction((h - 1) - 10);  // input box: (h-1)-18 .. (h-1)-2
    return rows;
}

// Waits until the player's file has been written below the user folder.
bool WaitForPlayerFile(const fs::path& folder, const std::string& name) {
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience; std::chrono::steady_clock::now() < end;) {
        if (!tesk::testing::FindFileBelow(folder, name + ".prf").empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void Finish(Game& game) {
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

TEST_F(DevConsoleEndToEnd, GraveKeyOpensTheConsoleWhichRunsLinesAndCompletesNames) {
    Game game(program, Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0"}), folder, "console.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
    const bool hasControlPanel = game.Output().find("Starting up subsystem 'wxTeskControlPanel'") != std::string::npos;

    const fs::path shot = folder / "console.png";
    game.Keys("grave");
    // While open the console takes every key, the stack key too: the
    // window is read directly until the console's boxes are on it.
    ConsoleRows open;
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience; std::chrono::steady_clock::now() < end;) {
        if (tesk::testing::CaptureWindow(std::stoul(game.Window()), shot)) {
            open = BlueRows(shot);
            if (open.title > 0.9 && open.input > 0.9) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(open.title, 0.9) << "no title box";
    EXPECT_GT(open.input, 0.9) << "no input box";

    // The grave key's own character stays out of the line: the echo is exact.
    game.Type("Echo hi");
    game.Keys("Return");
    EXPECT_TRUE(game.WaitForOutput("CONSOLE: > Echo hi\n", 1, Game::kPatience)) << game.Output();
    EXPECT_TRUE(game.WaitForOutput("CONSOLE: hi\n", 1, Game::kPatience)) << game.Output();

    // A value the console refuses is named with what the variable takes,
    // and the value in force stays; no prefix of a value is taken. A truth
    // value reads as everywhere else in the console, in any case.
    const struct {
        const char* line;
        const char* answer;
    } answers[] = {
        {"ShowFPS maybe", "CONSOLE: ShowFPS stays false: \"maybe\" was refused, it takes true, false, 1 or 0.\n"},
        {"CommandHistoryDepth -5",
         "CONSOLE: CommandHistoryDepth stays 20: \"-5\" was refused, it takes a whole number from 1 to 1000.\n"},
        {"CommandHistoryDepth 3.5",
         "CONSOLE: CommandHistoryDepth stays 20: \"3.5\" was refused, it takes a whole number from 1 to 1000.\n"},
        {"ConsoleMouseWheelScrollIncrement 0",
         "CONSOLE: ConsoleMouseWheelScrollIncrement stays 4: \"0\" was refused, it takes a whole number from 1 to "
         "1000.\n"},
        {"ApplicationTimescale -3",
         "CONSOLE: ApplicationTimescale stays 1x: \"-3\" was refused, it takes a number from 0 to 100.\n"},
        {"ApplicationTimescale 1e30",
         "CONSOLE: ApplicationTimescale stays 1x: \"1e30\" was refused, it takes a number from 0 to 100.\n"},
        {"ApplicationTimescale 2x",
         "CONSOLE: ApplicationTimescale stays 1x: \"2x\" was refused, it takes a number from 0 to 100.\n"},
        {"ShowFPS TRUE", "CONSOLE: ShowFPS true \n"},
        {"ShowFPS False", "CONSOLE: ShowFPS false \n"},
    };
    for (const auto& answer : answers) {
        game.Type(answer.line);
        game.Keys("Return");
        EXPECT_TRUE(game.WaitForOutput(answer.answer, 1, Game::kPatience)) << game.Output();
    }

    // Tab completes the only command that begins so; the completed line runs.
    game.Type("ShowCon");
    game.Keys("Tab");
    game.Keys("Return");
    const std::string completed = hasControlPanel ? "CONSOLE: > ShowControlPanel \n" : "CONSOLE: > ShowCon\n";
    EXPECT_TRUE(game.WaitForOutput(completed, 1, Game::kPatience)) << game.Output();

    // The same key closes it again; the game's screens are as they were.
    game.Keys("grave");
    ASSERT_TRUE(game.Screenshot(shot)) << game.Output();
    const ConsoleRows closed = BlueRows(shot);
    EXPECT_LT(closed.input, 0.5);
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack();
    // Neither toggle typed its grave into the name box under the console.
    ASSERT_TRUE(game.NameTheFirstPlayer("Ann")) << game.LastStack() << "\n" << game.Output();
    EXPECT_TRUE(WaitForPlayerFile(folder, "Ann")) << "no player \"Ann\"";
    Finish(game);
}

TEST_F(DevConsoleEndToEnd, GraveKeyDoesNothingOutsideDeveloperMode) {
    Game game(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder, "player.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
    const fs::path shot = folder / "player.png";
    game.Keys("grave");
    ASSERT_TRUE(game.Screenshot(shot)) << game.Output();
    const ConsoleRows rows = BlueRows(shot);
    EXPECT_LT(rows.title, 0.5);
    EXPECT_LT(rows.input, 0.5);
    // The keys that would have run a line reach the game instead: nothing
    // is echoed, and the name box takes them as the player's name, without
    // the grave key's character.
    ASSERT_TRUE(game.NameTheFirstPlayer("Echo hi")) << game.LastStack() << "\n" << game.Output();
    EXPECT_EQ(game.Output().find("CONSOLE: > "), std::string::npos) << game.Output();
    EXPECT_TRUE(WaitForPlayerFile(folder, "Echo hi")) << "no player \"Echo hi\"";
    EXPECT_TRUE(tesk::testing::FindFileBelow(folder, "`Echo hi.prf").empty());
    Finish(game);
}

}  // namespace
