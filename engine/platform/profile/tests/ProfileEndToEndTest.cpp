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

// Runs the program with the given arguments and environment overrides;
// answers the exit status (-1 when it did not end within the limit) and
// leaves its standard output and error in outputFile.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& overrides, const std::filesystem::path& cwd,
               const std::filesystem::path& outputFile) {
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
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(out, 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
  if (pid < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using ProfileEndToEnd = ProfileFixture;

TEST_F(ProfileEndToEnd, QuittingProgramReadsTheSelectedProfileAndKeepsBothFiles) {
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

  const std::filesystem::path output = folder / "out.txt";
  const int exitCode = RunProgram(
      program.string(), {"-Quit"},
      {"XDG_DATA_HOME=" + (folder / "data").string(), "XDG_RUNTIME_DIR=" + (folder / "run").string(),
       "HOME=" + folder.string(), "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
       "ZEMTI_MSGBOX_POLICY=safe"},
      folder / "cwd", output);
  const std::string log = ReadFileBytes(output);
  ASSERT_EQ(exitCode, 0) << log;

  // The profile was open during start-up, the window asked for its chunk,
  // and the preload phase ended with only the unknown chunk unread.
  EXPECT_NE(log.find("Chunk data found for subsystem 'Left Behind' which was not read."),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("'GameRenderWindow' which was not read"), std::string::npos) << log;
  for (const char* bad : {"not open for reading", "could not be read", "set aside",
                          "Could not save profile", "Duplicate profile chunk"})
    EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;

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
