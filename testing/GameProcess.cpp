/*
 * Starts programs from tests and watches them. Helpers find the built game and prepare a private
 * folder and environment. GameProcess spawns a program with stdout and stderr sent to one file,
 * and Output rereads that file on each call. Ended, Wait and the destructor reap the child with
 * waitpid; m_done records that it has been reaped, and Signal, ExitCode and TermSignal check it.
 * GameTest::SetUp sets `program` and `folder` before a test body can use them.
 */
#include "testing/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace tesk::testing {

namespace fs = std::filesystem;

std::size_t CountOccurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // Searching again from at + 1 counts overlapping places, so "aa" stands in "aaaa" three times.
  // An empty `what` is found at every position, giving text.size() + 1.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

namespace {

// An entry without '=' yields the whole string, so a bare override "NAME" matches the inherited
// "NAME=..." entry.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::filesystem::path LinkedGameCopy(const std::filesystem::path& program, const std::filesystem::path& game) {
  namespace fs = std::filesystem;
  fs::create_directories(game);
  std::error_code error;
  fs::create_hard_link(program, game / "zemti", error);
  if (error) fs::copy_file(program, game / "zemti");
  // The path is made absolute so each symlink below points at an absolute target and resolves from
  // inside `game`.
  const fs::path installed = fs::absolute(program.parent_path() / "data");
  for (const auto& entry : fs::recursive_directory_iterator(installed)) {
    const fs::path copy = game / "data" / fs::relative(entry.path(), installed);
    // Directories become real folders and only files become links, so a test can delete one link
    // and write its own file in its place.
    if (entry.is_directory()) {
      fs::create_directories(copy);
    } else {
      fs::create_directories(copy.parent_path());
      fs::create_symlink(entry.path(), copy);
    }
  }
  return game / "zemti";
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path GameExecutable() {
  if (const char* dir = std::getenv("ZEMTI_BINARY_DIR")) return fs::path(dir) / "bin" / "zemti";
  std::error_code ignored;
  // Test programs are built into <build>/tests/.
  return fs::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() / "bin" / "zemti";
}

fs::path RequireGame() {
  const fs::path game = GameExecutable();
  if (fs::exists(game)) return game;
  if (std::getenv("ZEMTI_BINARY_DIR")) {
    // FAIL and GTEST_SKIP expand to a bare return, so each is wrapped in a void lambda; the test's
    // failed or skipped state still stands and the caller sees the empty path below.
    [&] { FAIL() << "the build named by ZEMTI_BINARY_DIR has no game: " << game; }();
  } else {
    [&] { GTEST_SKIP() << "the game is not built: " << game; }();
  }
  return {};
}

std::vector<std::string> GameEnvironment(const fs::path& folder, const std::string& videoDriver) {
  fs::create_directories(folder / "data");
  fs::create_directories(folder / "run");
  fs::create_directories(folder / "cwd");
  // Replace leaves exactly rwx for the owner, because XDG_RUNTIME_DIR is expected to be private.
  fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
  std::vector<std::string> env = {"XDG_DATA_HOME=" + (folder / "data").string(),
                                  "XDG_RUNTIME_DIR=" + (folder / "run").string(),
                                  "HOME=" + folder.string(),
                                  "SDL_AUDIODRIVER=dummy",
                                  "ZEMTI_MSGBOX_POLICY=safe",
                                  videoDriver.empty() ? std::string("SDL_VIDEODRIVER")
                                                      : "SDL_VIDEODRIVER=" + videoDriver};
  const std::string lsan = LeakCheckOptions(std::getenv("LSAN_OPTIONS") ? std::getenv("LSAN_OPTIONS") : "",
                                            std::getenv("ZEMTI_SOURCE_DIR") ? std::getenv("ZEMTI_SOURCE_DIR") : "");
  if (!lsan.empty()) env.push_back("LSAN_OPTIONS=" + lsan);
  return env;
}

std::string LeakCheckOptions(const std::string& inherited, const std::string& sourceDir) {
  // For inherited "detect_leaks=1" and source folder "/src", this yields
  // "detect_leaks=1:suppressions=/src/scripts/lsan-suppressions.txt".
  if (inherited.find("suppressions=") != std::string::npos || sourceDir.empty()) return inherited;
  const std::string file = "suppressions=" + (fs::path(sourceDir) / "scripts" / "lsan-suppressions.txt").string();
  return inherited.empty() ? file : inherited + ":" + file;
}

GameProcess::GameProcess(const fs::path& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& overrides, const fs::path& cwd,
                         const fs::path& output)
    : m_output(output) {
  std::vector<std::string> env;
  // Overrides with a value go in first; the loop below drops every inherited entry whose name any
  // override shares, so a bare name ends up absent.
  for (const std::string& o : overrides) {
    if (o.find('=') != std::string::npos) env.push_back(o);
  }
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool overridden = false;
    for (const std::string& o : overrides) overridden |= NameOf(o) == NameOf(entry);
    if (!overridden) env.push_back(entry);
  }
  std::vector<std::string> argv = {program.string()};
  // Under Xvfb and the offscreen driver there is no refresh to wait for and
  // the game's loop would run free, taking whole cores from the tests
  // beside it: the game sleeps a little every frame unless the test says
  // how long itself.
  const bool isGame = program.filename() == "zemti";
  bool sleepGiven = false;
  for (const std::string& a : arguments) sleepGiven |= a == "-SleepMSPerFrame";
  // The default is inserted before the test's own arguments, and only an argument equal to
  // "-SleepMSPerFrame" counts as given.
  if (isGame && !sleepGiven) argv.insert(argv.end(), {"-SleepMSPerFrame", "10"});
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> argp, envp;
  // argp and envp point into the strings of argv and env, which stay alive until after
  // posix_spawnp.
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in order, so the output is opened before the chdir below; a relative output
  // path is therefore resolved from this process's folder, not from `cwd`.
  posix_spawn_file_actions_addopen(&actions, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // This comes after the open so that stderr shares the file just opened as stdout.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number rather than setting errno; pid -1 makes Started() false.
  m_pid = error == 0 ? pid : -1;
}

GameProcess::~GameProcess() {
  // A running child is killed and reaped so that it leaves no zombie behind.
  if (Started() && !m_done) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &m_status, 0);
  }
}

bool GameProcess::Ended() {
  // With WNOHANG, waitpid returns 0 while the child runs; m_status is filled only when the pid
  // comes back.
  if (Started() && !m_done && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_done = true;
  return m_done;
}

bool GameProcess::Wait(std::chrono::seconds limit) {
  if (!Started()) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!Ended()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, &m_status, 0);
      // After the kill, TermSignal() answers SIGKILL and ExitCode() answers -1.
      m_done = true;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool GameProcess::WaitForOutput(const std::string& text, std::size_t count, std::chrono::seconds limit) {
  if (!Started()) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (CountOccurrences(Output(), text) >= count) return true;
    // Output is read once more because the program may have written between the check above and
    // its end.
    if (Ended()) return CountOccurrences(Output(), text) >= count;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void GameProcess::Signal(int signal) {
  // Nothing is sent after reaping, because the pid may then belong to another process.
  if (Started() && !m_done) ::kill(m_pid, signal);
}

int GameProcess::ExitCode() const {
  // A child that called exit(3) gives 3; one ended by a signal gives -1.
  return m_done && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

int GameProcess::TermSignal() const { return m_done && WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0; }

void GameTest::SetUp() {
  program = RequireGame();
  if (program.empty()) return;
  std::string pattern = (fs::temp_directory_path() / "zemti-e2e-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why it is given the string's own buffer.
  const char* made = ::mkdtemp(pattern.data());
  // On failure ASSERT returns from SetUp, leaving `folder` empty for TearDown.
  ASSERT_NE(made, nullptr) << "no temporary folder";
  folder = made;
}

void GameTest::TearDown() {
  std::error_code ignored;
  // A failed test keeps its folder for inspection.
  if (!folder.empty() && !HasFailure()) fs::remove_all(folder, ignored);
}

fs::path GameTest::GameCopy() {
  const fs::path game = folder / "game";
  fs::create_directories(game);
  std::error_code error;
  fs::create_hard_link(program, game / "zemti", error);
  if (error) fs::copy_file(program, game / "zemti");
  // Unlike LinkedGameCopy, the whole data folder here is one directory link, so files in it cannot
  // be replaced one by one.
  fs::create_directory_symlink(program.parent_path() / "data", game / "data");
  return game / "zemti";
}

std::string RunTool(const std::vector<std::string>& argv, const fs::path& folder,
                    std::chrono::seconds limit) {
  // Each call truncates folder/tool.txt. The result of Wait is ignored, so a tool killed at the
  // limit still returns its output so far.
  GameProcess tool(argv[0], {argv.begin() + 1, argv.end()}, {}, folder, folder / "tool.txt");
  if (!tool.Started()) return "";
  tool.Wait(limit);
  return tool.Output();
}

}  // namespace tesk::testing
