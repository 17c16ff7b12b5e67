// Runs the built program the way a player would, headless, and reads what it
// logs and leaves behind.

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
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One run of the program with its output in a file.
class ProgramRun {
 public:
  ProgramRun(const std::vector<std::string>& arguments, const fs::path& folder, const fs::path& cwd,
      const std::string& outputName) {
    m_output = folder / outputName;
    std::vector<std::string> env = {"XDG_DATA_HOME=" + (folder / "data").string(),
                                    "XDG_RUNTIME_DIR=" + (folder / "run").string(),
                                    "HOME=" + folder.string(), "SDL_VIDEODRIVER=offscreen",
                                    "SDL_AUDIODRIVER=dummy", "ZEMTI_MSGBOX_POLICY=safe"};
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      if (name == "XDG_DATA_HOME" || name == "XDG_RUNTIME_DIR" || name == "HOME" ||
          name == "SDL_VIDEODRIVER" || name == "SDL_AUDIODRIVER" || name == "ZEMTI_MSGBOX_POLICY") {
        continue;
      }
      env.push_back(entry);
    }
    std::vector<std::string> argv = {ZEMTI_EXECUTABLE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    int error = posix_spawn(&m_pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) m_pid = -1;
  }
  ~ProgramRun() {
    if (m_pid > 0 && !m_done) {
      kill(m_pid, SIGKILL);
      Wait(10s);
    }
  }

  bool Started() const { return m_pid > 0; }
  // Waits for the end (killing the program after the limit); false on timeout.
  bool Wait(std::chrono::seconds limit = 120s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_done) {
      pid_t r = waitpid(m_pid, &m_status, WNOHANG);
      if (r == m_pid) {
        m_done = true;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
        m_done = true;
        return false;
      }
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  bool WaitForOutput(const std::string& text, std::chrono::seconds limit = 120s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Output().find(text) != std::string::npos) return true;
      if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
        m_done = true;
        return Output().find(text) != std::string::npos;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  void Signal(int signal) { kill(m_pid, signal); }
  int ExitCode() const { return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }
  int TermSignal() const { return WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0; }
  std::string Output() const { return ReadFile(m_output); }

 private:
  fs::path m_output;
  pid_t m_pid = -1;
  int m_status = 0;
  bool m_done = false;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zemti-e2e-XXXXXX";
    m_folder = mkdtemp(pattern);
    fs::create_directories(m_folder / "data");
    fs::create_directories(m_folder / "run");
    fs::create_directories(m_folder / "cwd");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(m_folder);
  }
  fs::path m_folder;
};

// The names in the "Starting up subsystem" lines, in order.
std::vector<std::string> StartedSubsystems(const std::string& output) {
  std::vector<std::string> names;
  std::regex line("Starting up subsystem '([^']*)'");
  for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

std::size_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) - names.begin();
}

TEST_F(EndToEndTest, StartsRunsTheCommandLineAndQuitsInFull) {
  ProgramRun run({"-SleepMSPerFrame", "5", "-Echo", "hi", "-Quit"}, m_folder, m_folder / "cwd", "out.txt");
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.Wait()) << run.Output();
  const std::string output = run.Output();
  EXPECT_EQ(run.ExitCode(), 0) << output;

  std::vector<std::string> started = StartedSubsystems(output);
  ASSERT_FALSE(started.empty()) << output;
  EXPECT_NE(IndexOf(started, "TheGame"), started.size());
  EXPECT_NE(IndexOf(started, "Time System"), started.size());
  // The program's start order; the subsystems of this build start in it.
  const std::vector<std::string> programOrder = {
      "TheThreadSystem", "GameVarManager", "CommandSystem", "FileSystem",
      "GameVar/Command .cfg file loader", "The Profile System", "Video System", "Input System",
      "Renderer System", "Texture System", "Animation System", "Effect System", "Time System",
      "FmodExSoundSystem", "UI System", "Cursor System", "Bind System",
      "Developer Console System", "Font System", "SoundSystem2D", "GameRenderWindow", "TheGame",
      "Zemti4 Profile Data", "Artifacts Manager", "Stats system", "Powerups",
      "CampaignData System", "WxWidgets System", "wxTeskControlPanel", "Zemti4 Level Editor"};
  std::vector<std::string> expected;
  for (const std::string& name : programOrder) {
    if (IndexOf(started, name) != started.size()) expected.push_back(name);
  }
  EXPECT_EQ(started, expected);

  std::smatch finished;
  ASSERT_TRUE(std::regex_search(output, finished,
                                std::regex(R"(Finished starting up (\d+) requested subsystems\.)")));
  EXPECT_EQ(std::stoul(finished[1]), started.size());
  std::size_t finishedAt = output.find(finished[0]);
  std::size_t hiAt = output.find("hi\n", finishedAt);
  std::size_t quitAt = output.find("Executing QUIT command...");
  EXPECT_NE(hiAt, std::string::npos) << output;
  EXPECT_NE(quitAt, std::string::npos);
  EXPECT_LT(hiAt, quitAt);
  // The shutdown asked for during start-up still runs in full.
  EXPECT_NE(output.find("::: Shutdown : Application (starting)", quitAt), std::string::npos);
  EXPECT_NE(output.find("Shutting down subsystem 'TheThreadSystem'"), std::string::npos);

  fs::path gameVars;
  for (const auto& entry : fs::recursive_directory_iterator(m_folder / "data")) {
    if (entry.path().filename() == "GameVars.txt") gameVars = entry.path();
  }
  ASSERT_FALSE(gameVars.empty()) << "GameVars.txt written under XDG_DATA_HOME\n" << output;
  EXPECT_EQ(gameVars.parent_path().filename(), "Zemti - Trail Of The Ember Vale");
  EXPECT_EQ(gameVars.parent_path().parent_path().filename(), "Hollowmere");
}

TEST_F(EndToEndTest, SecondCopyExitsWithOneWhileTheFirstRuns) {
  ProgramRun first({"-SleepMSPerFrame", "5"}, m_folder, m_folder / "cwd", "first.txt");
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(first.WaitForOutput("Application Startup complete in main thread.")) << first.Output();

  ProgramRun second({"-Echo", "second"}, m_folder, m_folder / "cwd", "second.txt");
  ASSERT_TRUE(second.Wait());
  EXPECT_EQ(second.ExitCode(), 1) << second.Output();
  EXPECT_EQ(second.Output().find("Starting up subsystem"), std::string::npos);
  // The running copy was asked to come to the front.
  EXPECT_TRUE(first.WaitForOutput("bringing the game window to the front", 30s)) << first.Output();

  // A termination request reaches the running copy as the quit message.
  first.Signal(SIGTERM);
  ASSERT_TRUE(first.Wait(60s));
  EXPECT_EQ(first.ExitCode(), 0) << first.Output();
  EXPECT_NE(first.Output().find("::: Shutdown : Application (finished)"), std::string::npos);

  // With the first copy gone the program starts again.
  ProgramRun third({"-Quit"}, m_folder, m_folder / "cwd", "third.txt");
  ASSERT_TRUE(third.Wait());
  EXPECT_EQ(third.ExitCode(), 0) << third.Output();
}

TEST_F(EndToEndTest, CrashLeavesOneReportAndDiesByTheSignal) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers report the fault themselves and exit";
#endif
  ProgramRun run({"-Crash"}, m_folder, m_folder / "cwd", "out.txt");
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.Wait());
  EXPECT_EQ(run.TermSignal(), SIGSEGV) << run.Output();
  std::vector<std::string> reports;
  for (const auto& entry : fs::directory_iterator(m_folder / "cwd")) {
    reports.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(std::regex_match(reports[0], std::regex(R"(Build82-\d{5,8}-\d{3,6}-\d+-\d+\.mdmp)")))
      << reports[0];
  EXPECT_NE(ReadFile(m_folder / "cwd" / reports[0]).find("Backtrace:"), std::string::npos);
}

}  // namespace
