// The game under X: a key bound on the command line runs its console line
// when the key is pressed (keys sent with xdotool), the binding is kept in
// "Binds.cfg" at shutdown and works again at the next start.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Starts a program with an argument vector, output (both streams) to a file.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const fs::path& output, const fs::path& cwd) {
  std::vector<std::string> a = argv, e = env;
  std::vector<char*> argp, envp;
  for (auto& s : a) argp.push_back(s.data());
  argp.push_back(nullptr);
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  return env;
}

// Runs a tool to its end (at most `limit`); its output.
std::string Tool(const std::vector<std::string>& argv, const fs::path& folder,
                 std::chrono::seconds limit = 20s) {
  const fs::path out = folder / "tool.txt";
  const pid_t pid = Spawn(argv, Environment(), out, folder);
  if (pid <= 0) return "";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  return ReadFile(out);
}

class Game {
 public:
  Game(const std::vector<std::string>& arguments, const fs::path& folder, const std::string& name)
      : m_folder(folder), m_output(folder / name) {
    std::vector<std::string> env = {"XDG_DATA_HOME=" + (folder / "data").string(),
                                    "XDG_RUNTIME_DIR=" + (folder / "run").string(),
                                    "HOME=" + folder.string(), "SDL_VIDEODRIVER=x11",
                                    "SDL_AUDIODRIVER=dummy", "ZEMTI_MSGBOX_POLICY=safe"};
    // Under the leak checker: the desktop-bus library SDL's X11 video loads
    // keeps a buffer to the end of the process.
    const fs::path suppressions = folder / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    std::string lsan = "suppressions=" + suppressions.string();
    for (const std::string& entry : Environment()) {
      const std::string var = entry.substr(0, entry.find('='));
      if (var == "XDG_DATA_HOME" || var == "XDG_RUNTIME_DIR" || var == "HOME" ||
          var == "SDL_VIDEODRIVER" || var == "SDL_AUDIODRIVER" || var == "ZEMTI_MSGBOX_POLICY") {
        continue;
      }
      if (var == "LSAN_OPTIONS") {
        lsan = entry.substr(entry.find('=') + 1) + ":" + lsan;
        continue;
      }
      env.push_back(entry);
    }
    env.push_back("LSAN_OPTIONS=" + lsan);
    std::vector<std::string> argv = {Executable()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_pid = Spawn(argv, env, m_output, folder / "cwd");
  }
  ~Game() {
    if (m_pid > 0 && !m_done) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &m_status, 0);
    }
  }

  // The tests run in the build folder.
  static std::string Executable() {
    const char* dir = std::getenv("ZEMTI_BINARY_DIR");
    return (dir ? fs::path(dir) : fs::current_path()) / "bin" / "zemti";
  }

  bool Started() const { return m_pid > 0; }
  std::string Output() const { return ReadFile(m_output); }

  bool WaitFor(const std::string& text, std::size_t count = 1, std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Count(Output(), text) >= count) return true;
      if (!m_done && waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_done = true;
      if (m_done) return Count(Output(), text) >= count;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  bool WaitForExit(std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_done) {
      if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
        m_done = true;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  int ExitCode() const { return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }

  // The game's window, focused so that it receives the keys.
  std::string FocusWindow() {
    const std::string pid = std::to_string(m_pid);
    std::string found = Tool({"xdotool", "search", "--sync", "--onlyvisible", "--pid", pid}, m_folder);
    const std::string window = found.substr(0, found.find('\n'));
    if (window.empty()) return window;
    Tool({"xdotool", "windowfocus", "--sync", window}, m_folder, 10s);
    return window;
  }

  void Keys(const std::string& keys) {
    Tool({"xdotool", "key", "--clearmodifiers", "--delay", "50", keys}, m_folder);
  }

 private:
  fs::path m_folder;
  fs::path m_output;
  pid_t m_pid = -1;
  int m_status = 0;
  bool m_done = false;
};

class BindingsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (test.sh runs the tests under Xvfb)";
    if (Tool({"xdotool", "version"}, fs::temp_directory_path()).empty()) GTEST_SKIP() << "needs xdotool";
    if (!fs::exists(Game::Executable())) GTEST_SKIP() << "the game is not built: " << Game::Executable();
    char pattern[] = "/tmp/zemti-binds-e2e-XXXXXX";
    m_folder = mkdtemp(pattern);
    for (const char* sub : {"data", "run", "cwd"}) fs::create_directories(m_folder / sub);
  }
  void TearDown() override {
    if (!m_folder.empty() && !HasFailure()) fs::remove_all(m_folder);
  }

  fs::path BindsFile() const {
    for (const auto& entry : fs::recursive_directory_iterator(m_folder / "data")) {
      if (entry.path().filename() == "Binds.cfg") return entry.path();
    }
    return {};
  }

  // Presses F1 once the game runs and expects one more "hi", then closes the
  // window with Alt+F4.
  void PressF1AndClose(Game& game) {
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitFor("Finished starting up")) << game.Output();
    ASSERT_FALSE(game.FocusWindow().empty()) << "no game window\n" << game.Output();
    const std::size_t before = Count(game.Output(), "CONSOLE: hi\n");
    game.Keys("F1");
    EXPECT_TRUE(game.WaitFor("CONSOLE: hi\n", before + 1, 20s)) << game.Output();
    game.Keys("alt+F4");
    ASSERT_TRUE(game.WaitForExit()) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  }

  fs::path m_folder;
};

TEST_F(BindingsEndToEnd, KeyBoundOnTheCommandLineRunsAndIsKeptForTheNextStart) {
  {
    Game first({"-bind", "F1", "Echo hi"}, m_folder, "first.txt");
    PressF1AndClose(first);
  }
  const fs::path binds = BindsFile();
  ASSERT_FALSE(binds.empty()) << "Binds.cfg written under XDG_DATA_HOME";
  EXPECT_EQ(ReadFile(binds), "bind F1 \"Echo hi\"\n");

  Game second({}, m_folder, "second.txt");
  PressF1AndClose(second);
  EXPECT_EQ(ReadFile(binds), "bind F1 \"Echo hi\"\n");
}

}  // namespace
