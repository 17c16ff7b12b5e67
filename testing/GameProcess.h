#pragma once
// Running the built game (or any program) from a test, the way a player
// starts it: its own user data, runtime and current folders under a
// temporary folder, no audio device, message boxes answered by policy, both
// output streams kept in a file the test reads while it runs.
//
//   class MyEndToEnd : public tesk::testing::GameTest {};
//   TEST_F(MyEndToEnd, Quits) {
//     GameProcess game(program, {"-Quit"}, GameEnvironment(folder), folder / "cwd",
//                      folder / "out.txt");
//     ASSERT_TRUE(game.Wait()) << game.Output();
//     EXPECT_EQ(game.ExitCode(), 0);
//   }
//
// The game is $ZEMTI_BINARY_DIR/bin/zemti (CTest always sets the variable);
// a build that lacks it fails the test rather than skipping it.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tesk::testing {

// A copy of the installed game in `game`: the program hard-linked (copied
// where a link cannot be made) as `game/zemti`, its data folder rebuilt of
// links to the installed files, so that a test or benchmark can replace a
// few data files of its own without touching the build. Answers the copy's
// program.
std::filesystem::path LinkedGameCopy(const std::filesystem::path& program, const std::filesystem::path& game);

// A whole file's bytes; "" when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// How often `what` stands in `text` (overlapping places counted).
std::size_t CountOccurrences(const std::string& text, const std::string& what);

// Where the built game is: $ZEMTI_BINARY_DIR/bin/zemti, or without the
// variable the build folder above this test program's folder.
std::filesystem::path GameExecutable();

// GameExecutable(), checked: when it is missing the running test fails (a
// build named by ZEMTI_BINARY_DIR must have it) or, run by hand without the
// variable, is skipped; the path is empty then and the caller returns.
std::filesystem::path RequireGame();

// Makes folder/data (XDG_DATA_HOME), folder/run (XDG_RUNTIME_DIR, owner only)
// and folder/cwd, and answers the environment for a run of the game there:
// those two, HOME=folder, SDL_AUDIODRIVER=dummy, ZEMTI_MSGBOX_POLICY=safe and
// SDL_VIDEODRIVER=videoDriver (with "" the variable is removed, so that SDL
// chooses).
// Under the leak checker it also names the project's suppressions
// (scripts/lsan-suppressions.txt: the window toolkit and drivers keep memory
// for the life of the process) unless LSAN_OPTIONS already names a file.
std::vector<std::string> GameEnvironment(const std::filesystem::path& folder,
                                         const std::string& videoDriver = "offscreen");

// The leak checker's options for a game run: `inherited` as it is when it
// names a suppressions file or no source folder is known, else with the
// source folder's scripts/lsan-suppressions.txt added.
std::string LeakCheckOptions(const std::string& inherited, const std::string& sourceDir);

// One started program. Its environment is this process's with `overrides`
// applied ("NAME=value" replaces NAME, a bare "NAME" removes it); a program
// named without a folder is looked up in PATH. A program still running when
// the object goes is killed. The game itself ("zemti") is given
// "-SleepMSPerFrame 10" first unless the arguments name that variable, so that
// where no display refresh paces it, it does not take whole cores from the
// tests running beside it.
class GameProcess {
 public:
  GameProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& overrides, const std::filesystem::path& cwd,
              const std::filesystem::path& output);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  // True once the program has ended (it is reaped then).
  bool Ended();
  pid_t Pid() const { return m_pid; }
  // Waits for the end; after `limit` kills the program and answers false.
  bool Wait(std::chrono::seconds limit = std::chrono::seconds(120));
  // Waits until the output holds `text` at least `count` times; false when
  // the program ends or `limit` passes first.
  bool WaitForOutput(const std::string& text, std::size_t count = 1,
                     std::chrono::seconds limit = std::chrono::seconds(120));
  void Signal(int signal);
  // The exit status once ended normally, else -1.
  int ExitCode() const;
  // The signal that ended it, else 0.
  int TermSignal() const;
  // Both output streams so far.
  std::string Output() const { return ReadWholeFile(m_output); }

 private:
  std::filesystem::path m_output;
  pid_t m_pid = -1;
  int m_status = 0;
  bool m_done = false;
};

// Runs a tool (xdotool, xprop, ...) in `folder` to its end, at most `limit`;
// both its output streams ("" when it could not start).
std::string RunTool(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                    std::chrono::seconds limit = std::chrono::seconds(20));

// A test that runs the game: `program` is the built game (the test fails or
// is skipped before its body when there is none) and `folder` a fresh
// temporary folder, removed afterwards unless the test failed.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A copy of the installed game under folder/game: the program linked (or
  // copied) and its data folder linked; nothing else of the build (the
  // developer tools' module) comes along. Answers the copied program.
  std::filesystem::path GameCopy();

  std::filesystem::path program;
  std::filesystem::path folder;
};

}  // namespace tesk::testing
