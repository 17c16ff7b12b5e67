// The sample screens in the running game under X: the main menu is drawn
// with its styled buttons, Tab and the arrow keys move the selection, Enter
// and a mouse click run the buttons' console lines, and an event given on
// the command line reaches the screen that listens for it. The screen stack
// is read back through a key bound to "ShowScreenStack".

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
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

class Game : public GameProcess {
 public:
  Game(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder,
       const std::string& name)
      : GameProcess(program, arguments, Environment(folder), folder / "cwd", folder / name), m_folder(folder) {}

  bool FocusWindow() {
    const std::string pid = std::to_string(Pid());
    const std::string found = RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--pid", pid}, m_folder);
    m_window = found.substr(0, found.find('\n'));
    if (m_window.empty()) return false;
    RunTool({"xdotool", "windowfocus", "--sync", m_window}, m_folder, 10s);
    return true;
  }
  void Keys(const std::string& keys) { RunTool({"xdotool", "key", "--clearmodifiers", "--delay", "80", keys}, m_folder); }
  void Type(const std::string& text) { RunTool({"xdotool", "type", "--delay", "120", text}, m_folder); }
  // Clicks at a point of the 1024 x 768 client area.
  void Click(int x, int y) {
    RunTool({"xdotool", "mousemove", "--window", m_window, std::to_string(x), std::to_string(y)}, m_folder);
    std::this_thread::sleep_for(300ms);
    RunTool({"xdotool", "click", "1"}, m_folder);
  }
  // The stack as "ShowScreenStack" (bound to F5) prints it, bottom first.
  std::vector<std::string> Stack() {
    const std::size_t before = CountOccurrences(Output(), "CONSOLE: >>>");
    const std::size_t marker = Output().size();
    Keys("F5");
    WaitForOutput("CONSOLE: >>>", before + 1, 10s);
    std::this_thread::sleep_for(300ms);
    std::vector<std::string> names;
    const std::string after = Output().substr(marker);
    std::regex line(R"(CONSOLE: >>>(\S+))");
    for (std::sregex_iterator it(after.begin(), after.end(), line), end; it != end; ++it) names.push_back((*it)[1]);
    return names;
  }
  // The colour of a client pixel, read from a screenshot of the window.
  std::string Pixel(int x, int y, const std::string& shot) {
    RunTool({"sh", "-c", "xwd -silent -id " + m_window + " | convert xwd:- " + (m_folder / shot).string()}, m_folder);
    return RunTool({"convert", (m_folder / shot).string(), "-format",
                 "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.r)] %[fx:int(255*p{" +
                     std::to_string(x) + "," + std::to_string(y) + "}.g)] %[fx:int(255*p{" + std::to_string(x) +
                     "," + std::to_string(y) + "}.b)]",
                 "info:"},
                m_folder);
  }

 private:
  static std::vector<std::string> Environment(const fs::path& folder) {
    std::vector<std::string> env = tesk::testing::GameEnvironment(folder, "x11");
    const fs::path suppressions = folder / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    std::string lsan = "suppressions=" + suppressions.string();
    if (const char* old = std::getenv("LSAN_OPTIONS")) lsan = std::string(old) + ":" + lsan;
    env.push_back("LSAN_OPTIONS=" + lsan);
    return env;
  }

  fs::path m_folder;
  std::string m_window;
};

class ScreensEndToEnd : public tesk::testing::GameTest {
 protected:
  void SetUp() override {
    if (RunTool({"xdotool", "version"}, fs::temp_directory_path()).empty()) GTEST_SKIP() << "needs xdotool";
    if (!display.Use() && !std::getenv("DISPLAY")) GTEST_SKIP() << "needs Xvfb or an X display";
    GameTest::SetUp();
  }
  // Waits until the screens are built and the stack is the expected one.
  static bool WaitForStack(Game& game, const std::vector<std::string>& expected) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      if (game.Stack() == expected) return true;
      std::this_thread::sleep_for(500ms);
    }
    return false;
  }
  // A fresh game ends its start-up on the main menu with the new-player box
  // over it; a player named there is thanked, and OK leaves the main menu
  // alone.
  static bool ReachMainMenu(Game& game) {
    if (!WaitForStack(game, {"MainMenu", "NewPlayer"})) return false;
    game.Type("Tester");
    game.Keys("Return");
    if (!WaitForStack(game, {"MainMenu", "NewPlayer", "ThankYouKindred"})) return false;
    game.Keys("Return");
    return WaitForStack(game, {"MainMenu"});
  }
  tesk::testing::PrivateDisplay display;
};

// Canvas point to client pixel for the 1024 x 768 window, which shows the
// canvas from x = 113.75 to 796.25 at 1.5 pixels per unit.
int PixelX(float x) { return static_cast<int>((x - 113.75f) * 1.5f); }
int PixelY(float y) { return static_cast<int>(y * 1.5f); }

TEST_F(ScreensEndToEnd, TheMainMenuIsDrawnNavigatedAndClicked) {
  // The game reaches its main menu by itself after the splash screens.
  Game game(program, {"-bind", "F5", "ShowScreenStack", "-PlayCinematics", "0"}, folder, "menu.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, 60s)) << game.Output();
  ASSERT_TRUE(game.FocusWindow()) << game.Output();
  ASSERT_TRUE(ReachMainMenu(game)) << game.Output();
  std::this_thread::sleep_for(2s);  // the entrance animation

  // The Play button: a warm sandstone face, not the black of an empty frame.
  const std::string play = game.Pixel(PixelX(370), PixelY(170), "menu.png");
  int r = 0, g = 0, b = 0;
  ASSERT_EQ(std::sscanf(play.c_str(), "%d %d %d", &r, &g, &b), 3) << play;
  EXPECT_GT(r, 150) << play;
  EXPECT_GT(r, b + 40) << play;

  // Down from Play selects the message button; Enter opens the notice.
  game.Keys("Down");
  game.Keys("Return");
  EXPECT_TRUE(WaitForStack(game, {"MainMenu", "Notice"})) << game.Output();
  game.Keys("Escape");
  EXPECT_TRUE(WaitForStack(game, {"MainMenu"})) << game.Output();
  std::this_thread::sleep_for(500ms);
  // Tab twice (to Players, to Quit), Up once (back to Players): the players' screen.
  game.Keys("Tab");
  game.Keys("Tab");
  game.Keys("Up");
  game.Keys("Return");
  EXPECT_TRUE(WaitForStack(game, {"MainMenu", "Profiles"})) << game.Output();
  game.Keys("Escape");
  EXPECT_TRUE(WaitForStack(game, {"MainMenu"})) << game.Output();
  std::this_thread::sleep_for(500ms);

  // A click on Quit runs "Quit".
  game.Click(PixelX(455), PixelY(374));
  ASSERT_TRUE(game.Wait(60s)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

TEST_F(ScreensEndToEnd, AnEventFromTheCommandLineReachesTheScreenThatListens) {
  // Once the game has reached its menus (its handlers are in place), F6
  // shows the level's screen and fires the events: the pause button's
  // event pauses the game.
  Game game(program,
            {"-bind", "F5", "ShowScreenStack", "-PlayCinematics", "0", "-bind", "F6",
             "GotoScreen Playing; Event UIShowPauseMenu enter; Event UIDisplayScore 1,234"},
            folder, "event.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, 60s)) << game.Output();
  ASSERT_TRUE(game.FocusWindow()) << game.Output();
  ASSERT_TRUE(ReachMainMenu(game)) << game.Output();
  game.Keys("F6");
  EXPECT_TRUE(WaitForStack(game, {"Playing", "Paused"})) << game.Output();
  game.Keys("Escape");
  EXPECT_TRUE(WaitForStack(game, {"Playing"})) << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(60s)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
