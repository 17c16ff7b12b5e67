// The game under X: a key bound on the command line runs its console line
// when the key is pressed (keys sent with xdotool), the binding is kept in
// "Binds.cfg" at shutdown and works again at the next start.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/GameProcess.h"
#include "testing/PrivateDisplay.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tesk::testing::CountOccurrences;
using tesk::testing::GameProcess;
using tesk::testing::RunTool;
using tesk::testing::ReadWholeFile;

// The game on the X display, with its user data under `folder`.
class Game : public GameProcess {
 public:
  Game(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder,
       const std::string& name)
      : GameProcess(program, arguments, Environment(folder), folder / "cwd", folder / name),
        m_folder(folder) {}

  // The game's window, focused so that it receives the keys.
  std::string FocusWindow() {
    const std::string pid = std::to_string(Pid());
    std::string found = RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--pid", pid}, m_folder);
    const std::string window = found.substr(0, found.find('\n'));
    if (window.empty()) return window;
    RunTool({"xdotool", "windowfocus", "--sync", window}, m_folder, 10s);
    return window;
  }

  void Keys(const std::string& keys) {
    RunTool({"xdotool", "key", "--clearmodifiers", "--delay", "50", keys}, m_folder);
  }

 private:
  static std::vector<std::string> Environment(const fs::path& folder) {
    std::vector<std::string> env = tesk::testing::GameEnvironment(folder, "x11");
    // Under the leak checker: the desktop-bus library SDL's X11 video loads
    // keeps a buffer to the end of the process.
    const fs::path suppressions = folder / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    std::string lsan = "suppressions=" + suppressions.string();
    if (const char* old = std::getenv("LSAN_OPTIONS")) lsan = std::string(old) + ":" + lsan;
    env.push_back("LSAN_OPTIONS=" + lsan);
    return env;
  }

  fs::path m_folder;
};

class BindingsEndToEnd : public tesk::testing::GameTest {
 protected:
  void SetUp() override {
    if (RunTool({"xdotool", "version"}, fs::temp_directory_path()).empty()) GTEST_SKIP() << "needs xdotool";
    // A display of its own: other tests' windows never take its keys.
    if (!display.Use() && !std::getenv("DISPLAY")) GTEST_SKIP() << "needs Xvfb or an X display";
    GameTest::SetUp();
  }

  tesk::testing::PrivateDisplay display;

  fs::path BindsFile() const {
    for (const auto& entry : fs::recursive_directory_iterator(folder / "data")) {
      if (entry.path().filename() == "Binds.cfg") return entry.path();
    }
    return {};
  }

  // Presses F1 once the game runs and expects one more "hi", then closes the
  // window with Alt+F4.
  void PressF1AndClose(Game& game) {
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, 60s)) << game.Output();
    ASSERT_FALSE(game.FocusWindow().empty()) << "no game window\n" << game.Output();
    const std::size_t before = CountOccurrences(game.Output(), "CONSOLE: hi\n");
    game.Keys("F1");
    EXPECT_TRUE(game.WaitForOutput("CONSOLE: hi\n", before + 1, 20s)) << game.Output();
    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(60s)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  }
};

TEST_F(BindingsEndToEnd, KeyBoundOnTheCommandLineRunsAndIsKeptForTheNextStart) {
  {
    Game first(program, {"-bind", "F1", "Echo hi"}, folder, "first.txt");
    PressF1AndClose(first);
  }
  const fs::path binds = BindsFile();
  ASSERT_FALSE(binds.empty()) << "Binds.cfg written under XDG_DATA_HOME";
  EXPECT_EQ(ReadWholeFile(binds), "bind F1 \"Echo hi\"\n");

  Game second(program, {}, folder, "second.txt");
  PressF1AndClose(second);
  EXPECT_EQ(ReadWholeFile(binds), "bind F1 \"Echo hi\"\n");
}

}  // namespace
