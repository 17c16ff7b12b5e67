// Runs the built program the way a player would, headless, and reads what it
// logs and leaves behind.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "testing/GameProcess.h"
#include "testing/Sanitizers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tesk::testing::GameProcess;
using tesk::testing::ReadWholeFile;

class EndToEndTest : public tesk::testing::GameTest {
 protected:
  // Starts the game in the test's folder with its output in `outputName`.
  GameProcess Start(const std::vector<std::string>& arguments, const std::string& outputName) {
    return GameProcess(program, arguments, tesk::testing::GameEnvironment(folder), folder / "cwd",
                       folder / outputName);
  }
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
  GameProcess run = Start({"-SleepMSPerFrame", "5", "-Echo", "hi", "-Quit"}, "out.txt");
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
      "CampaignData System", "Asset Cooker Launch", "Developer Tools Loader"};
  // "UI System" needs the effect system and so starts it before the time
  // system; without it, TheGame's own list starts "Time System" first.
  std::vector<std::string> order = programOrder;
  if (IndexOf(started, "UI System") == started.size()) {
    std::iter_swap(order.begin() + IndexOf(order, "Effect System"), order.begin() + IndexOf(order, "Time System"));
  }
  // "FmodExSoundSystem" has no dependencies: it takes its place after
  // "Time System" only because "UI System" brings the renderer, the
  // animation, effect and time systems in before it. Until "UI System" is in
  // the build it is only checked to start before "SoundSystem2D".
  const bool partialSoundOrder = IndexOf(started, "UI System") == started.size() &&
                                 IndexOf(started, "FmodExSoundSystem") != started.size();
  std::vector<std::string> ordered = started;
  if (partialSoundOrder) {
    EXPECT_LT(IndexOf(started, "FmodExSoundSystem"), IndexOf(started, "SoundSystem2D"));
    ordered.erase(ordered.begin() + static_cast<long>(IndexOf(ordered, "FmodExSoundSystem")));
  }
  std::vector<std::string> expected;
  for (const std::string& name : order) {
    if (IndexOf(ordered, name) != ordered.size()) expected.push_back(name);
  }
  EXPECT_EQ(ordered, expected);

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
  for (const auto& entry : fs::recursive_directory_iterator(folder / "data")) {
    if (entry.path().filename() == "GameVars.txt") gameVars = entry.path();
  }
  ASSERT_FALSE(gameVars.empty()) << "GameVars.txt written under XDG_DATA_HOME\n" << output;
  EXPECT_EQ(gameVars.parent_path().filename(), "Zemti - Trail Of The Ember Vale");
  EXPECT_EQ(gameVars.parent_path().parent_path().filename(), "Hollowmere");
}

TEST_F(EndToEndTest, SecondCopyExitsWithOneWhileTheFirstRuns) {
  GameProcess first = Start({"-SleepMSPerFrame", "5"}, "first.txt");
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(first.WaitForOutput("Application Startup complete in main thread.")) << first.Output();

  GameProcess second = Start({"-Echo", "second"}, "second.txt");
  ASSERT_TRUE(second.Wait());
  EXPECT_EQ(second.ExitCode(), 1) << second.Output();
  EXPECT_EQ(second.Output().find("Starting up subsystem"), std::string::npos);
  // The running copy was asked to come to the front.
  EXPECT_TRUE(first.WaitForOutput("bringing the game window to the front", 1, 30s)) << first.Output();

  // A termination request reaches the running copy as the quit message.
  first.Signal(SIGTERM);
  ASSERT_TRUE(first.Wait(60s));
  EXPECT_EQ(first.ExitCode(), 0) << first.Output();
  EXPECT_NE(first.Output().find("::: Shutdown : Application (finished)"), std::string::npos);

  // With the first copy gone the program starts again.
  GameProcess third = Start({"-Quit"}, "third.txt");
  ASSERT_TRUE(third.Wait());
  EXPECT_EQ(third.ExitCode(), 0) << third.Output();
}

// A second copy on the same player's data is refused whatever its file
// name or runtime folder (a renamed copy, another login session): both
// would save, and the last would win.
TEST_F(EndToEndTest, ASecondCopyOnTheSameUserDataIsRefusedWhateverItsNameOrSession) {
  GameProcess first = Start({"-SleepMSPerFrame", "5"}, "first.txt");
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(first.WaitForOutput("Application Startup complete in main thread.")) << first.Output();
  // The lock is taken in the game's own user data folder, under the game's
  // name, before anything else of the game starts.
  const fs::path company = folder / "data" / "Hollowmere";
  EXPECT_TRUE(fs::exists(company / "Zemti - Trail Of The Ember Vale" / "Instance.lock"));
  EXPECT_FALSE(fs::exists(company / "_Undefined_")) << "a folder for a game without a name";
  const fs::path renamed = folder / "game" / "zemti-renamed";
  fs::create_directories(renamed.parent_path());
  std::error_code error;
  fs::create_hard_link(program, renamed, error);
  if (error) fs::copy_file(program, renamed);
  fs::create_directory_symlink(program.parent_path() / "data", folder / "game" / "data");
  fs::create_directories(folder / "run2");
  fs::permissions(folder / "run2", fs::perms::owner_all, fs::perm_options::replace);

  const struct {
    const char* what;
    fs::path program;
    const char* runtime;  // the copy's XDG_RUNTIME_DIR below the folder
  } cases[] = {
      {"a copy under another name", renamed, "run"},
      {"another login session", program, "run2"},
  };
  std::size_t asked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> env = tesk::testing::GameEnvironment(folder);
    for (std::string& entry : env)
      if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0) entry = "XDG_RUNTIME_DIR=" + (folder / c.runtime).string();
    const std::string output = std::string(c.runtime) + "-" + c.program.filename().string() + ".txt";
    GameProcess second(c.program, {"-SleepMSPerFrame", "5", "-Echo", "second"}, env, folder / "cwd", folder / output);
    ASSERT_TRUE(second.Wait());
    EXPECT_EQ(second.ExitCode(), 1) << second.Output();
    EXPECT_EQ(second.Output().find("Starting up subsystem"), std::string::npos) << second.Output();
    EXPECT_NE(second.Output().find("Another copy of the game is already running on the user data folder"),
              std::string::npos)
        << second.Output();
    // The running copy was asked to come to the front.
    EXPECT_TRUE(first.WaitForOutput("bringing the game window to the front", ++asked, 30s)) << first.Output();
  }
  first.Signal(SIGTERM);
  ASSERT_TRUE(first.Wait(60s));
  EXPECT_EQ(first.ExitCode(), 0) << first.Output();

  // With the first copy gone the renamed copy starts.
  GameProcess third(renamed, {"-SleepMSPerFrame", "5", "-Quit"}, tesk::testing::GameEnvironment(folder),
                    folder / "cwd", folder / "third.txt");
  ASSERT_TRUE(third.Wait());
  EXPECT_EQ(third.ExitCode(), 0) << third.Output();
}

TEST_F(EndToEndTest, CrashLeavesOneReportAndDiesByTheSignal) {
#if ZEMTI_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizers report the fault themselves and exit";
#endif
  GameProcess run = Start({"-Crash"}, "out.txt");
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.Wait());
  EXPECT_EQ(run.TermSignal(), SIGSEGV) << run.Output();
  std::vector<std::string> reports;
  for (const auto& entry : fs::directory_iterator(folder / "cwd")) {
    reports.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(std::regex_match(reports[0], std::regex(R"(Build82-\d{5,8}-\d{3,6}-\d+-\d+\.mdmp)")))
      << reports[0];
  EXPECT_NE(ReadWholeFile(folder / "cwd" / reports[0]).find("Backtrace:"), std::string::npos);
}

}  // namespace
