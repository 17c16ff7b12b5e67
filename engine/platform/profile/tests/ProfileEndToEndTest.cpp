// The built program with a player already on disk: the selected profile is
// read at start-up, the render window takes its chunk, and both files are
// left complete. Skipped when the executable has not been built.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/platform/profile/ProfileFile.h"
#include "engine/platform/profile/tests/ProfileTestSupport.h"
#include "engine/platform/window/RenderWindowProfileChunk.h"

extern char** environ;

namespace tesk::profiletest {
namespace {

// One run of the program with its standard output and error in a file.
class ProgramRun {
 public:
  ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& overrides, const std::filesystem::path& cwd,
             std::filesystem::path outputFile)
      : m_output(std::move(outputFile)) {
    std::vector<std::string> env = overrides;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('=') + 1);
      bool overridden = false;
      for (const std::string& o : overrides) overridden |= o.compare(0, name.size(), name) == 0;
      if (!overridden) env.push_back(entry);
    }
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
      const int out = ::open(m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execve(argp[0], argp.data(), envp.data());
      ::_exit(127);
    }
  }
  ~ProgramRun() {
    if (m_pid > 0 && !m_done) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, &m_status, 0);
    }
  }
  // Waits for the end, killing the program after two minutes; false then.
  bool Wait() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!Ended()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &m_status, 0);
        m_done = true;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  bool WaitForOutput(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Output().find(text) != std::string::npos) return true;
      if (Ended()) return Output().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void Signal(int signal) { ::kill(m_pid, signal); }
  int ExitCode() const { return m_done && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }
  std::string Output() const { return ReadFileBytes(m_output); }

 private:
  bool Ended() {
    if (!m_done && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_done = true;
    return m_done;
  }
  std::filesystem::path m_output;
  pid_t m_pid = -1;
  int m_status = 0;
  bool m_done = false;
};

using ProfileEndToEnd = ProfileFixture;

TEST_F(ProfileEndToEnd, TheProgramReadsTheSelectedProfileAtStartupAndKeepsBothFiles) {
  const char* binaryDir = std::getenv("ZEMTI_BINARY_DIR");
  const std::filesystem::path program =
      std::filesystem::path(binaryDir ? binaryDir : "") / "bin" / "zemti";
  if (!binaryDir || !std::filesystem::exists(program)) GTEST_SKIP() << "no built program";

  const std::filesystem::path profiles =
      folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
  std::filesystem::create_directories(profiles);
  std::filesystem::create_directories(folder / "run");
  std::filesystem::create_directories(folder / "cwd");

  RenderWindowProfileSettings window;
  window.width = 800;
  window.height = 600;
  window.safeRegionZoom = 0.25f;
  ProfileOutput windowData;
  WriteRenderWindowProfileSettings(windowData, window);
  const std::string list = "Kim\nKim\nLee\n";
  const std::string kim = U32(1) + Chunk("Left Behind", 1, "xyz") +
                          Chunk("GameRenderWindow", 2, windowData.Bytes());
  WriteFileBytes(profiles / "Profiles.dat", list);
  WriteFileBytes(profiles / "Kim.prf", kim);

  const std::vector<std::string> env = {
      "XDG_DATA_HOME=" + (folder / "data").string(), "XDG_RUNTIME_DIR=" + (folder / "run").string(),
      "HOME=" + folder.string(), "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
      "ZEMTI_MSGBOX_POLICY=safe"};
  const char* const problems[] = {"not open for reading", "could not be read", "set aside",
                                  "Could not save profile", "Duplicate profile chunk"};

  // Quitting at once: the window is made at the size the profile holds.
  {
    ProgramRun run(program.string(), {"-Quit"}, env, folder / "cwd", folder / "quit.txt");
    ASSERT_TRUE(run.Wait()) << run.Output();
    const std::string log = run.Output();
    ASSERT_EQ(run.ExitCode(), 0) << log;
    EXPECT_NE(log.find("(800x600)"), std::string::npos) << log;
    for (const char* bad : problems) EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
  }
  // Running through the preload phase: only the unknown chunk is left unread.
  {
    ProgramRun run(program.string(), {"-SleepMSPerFrame", "5"}, env, folder / "cwd",
                   folder / "run.txt");
    ASSERT_TRUE(
        run.WaitForOutput("Chunk data found for subsystem 'Left Behind' which was not read."))
        << run.Output();
    run.Signal(SIGTERM);
    ASSERT_TRUE(run.Wait());
    const std::string log = run.Output();
    EXPECT_EQ(run.ExitCode(), 0) << log;
    EXPECT_EQ(log.find("'GameRenderWindow' which was not read"), std::string::npos) << log;
    for (const char* bad : problems) EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
  }

  // Both files are complete and readable afterwards.
  EXPECT_EQ(ReadFileBytes(profiles / "Profiles.dat"), list);
  const std::string after = ReadFileBytes(profiles / "Kim.prf");
  const ProfileFileLayout layout = ParseProfileFile(after);
  EXPECT_TRUE(layout.damage.empty()) << layout.damage;
  EXPECT_EQ(layout.version, 1u);
  ASSERT_EQ(layout.chunks.count("GameRenderWindow"), 1u);
  const ProfileChunkHeader& header = layout.chunks.at("GameRenderWindow");
  ProfileInput in(std::string_view(after).substr(header.position, header.size));
  RenderWindowProfileSettings back;
  EXPECT_TRUE(ReadRenderWindowProfileSettings(in, &back));
}

}  // namespace
}  // namespace tesk::profiletest
