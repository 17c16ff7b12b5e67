// A quit request while the game loads ends it in order: a termination
// request that arrives while the start-up loading reads a data file stops the
// loader at the file's next entry; shutdown waits for it, and the game exits
// with 0 (left running, the loader used the subsystems shut down under it).
//
// The game's own data loads in a few hundredths of a second, so the game
// here reads more, within the data's limits: an artifact catalogue far
// larger than the game's (10,000 artifacts of 99 fragments, 1.9 MB; all but
// the first that fit are left out) and a level list naming as many levels
// as a list may (4,096, one block each: each costs a level file). The request
// is sent once the loader has begun the campaign data, and the game's output
// shows whether it arrived while the list was read: the loader reports the
// line it stopped at, and never reaches the subsystems after it.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/GameProcess.h"

namespace tesk::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The resident memory of a running process, in bytes; 0 when unknown.
std::uint64_t ResidentBytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  std::uint64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

class QuitWhileLoadingEndToEnd : public GameTest {
 protected:
  // A copy of the installed game under folder/game whose language folder
  // holds the given files (relative names) in front of the data's; answers
  // the copied program.
  fs::path GameCopyWith(const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path game = folder / "game";
    fs::create_directories(game / "Locales" / "English");
    std::error_code error;
    fs::create_hard_link(program, game / "zemti", error);
    if (error) fs::copy_file(program, game / "zemti");
    fs::create_directory_symlink(program.parent_path() / "data", game / "data");
    for (const auto& [name, text] : files) {
      const fs::path path = game / "Locales" / "English" / name;
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << text;
    }
    return game / "zemti";
  }
};

TEST_F(QuitWhileLoadingEndToEnd, ALongLevelListStopsAtTheNextEntryAndTheGameEndsInOrder) {
  std::string artifacts;
  for (int i = 0; i < 10000; ++i) {
    artifacts += "Artifact A" + std::to_string(i) +
                 " { DisplayName \"A\" NumberOfFragments 99 TexturePath \"gfx/none/\" TextureFragmentPrefix \"p\" "
                 "TextureNormal \"n\" TextureHighlight \"h\" TextureGlow \"g\" }\n";
  }
  std::string levels = "LinearCampaign\n";
  for (int i = 0; i < 4096; ++i) levels += "Progression { LevelType Classic { Levels { \"Vale01\" } } }\n";
  const std::string list = "levels/alllevels.campaign";
  const fs::path game = GameCopyWith({{"Artifacts.txt", artifacts}, {list, levels}});

  const std::string listBegun = "Starting threaded startup loading for subsystem \"CampaignData System\"";
  const std::string shutdownBegun = "::: Shutdown : Application (starting)";
  // A machine that holds the game's main thread back long enough lets the
  // loader finish the list before the request is handled: that run shows
  // nothing either way and the game is started again.
  constexpr int kRuns = 5;
  bool arrivedWhileLoading = false;
  for (int attempt = 1; attempt <= kRuns && !arrivedWhileLoading; ++attempt) {
    SCOPED_TRACE("run " + std::to_string(attempt));
    const fs::path runFolder = folder / ("run" + std::to_string(attempt));
    GameProcess run(game, {"-PlayCinematics", "0"}, GameEnvironment(runFolder), runFolder / "cwd",
                      runFolder / "out.txt");
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitForOutput(listBegun, 1, 240s)) << run.Output();
    run.Signal(SIGTERM);
    EXPECT_LT(ResidentBytes(run.Pid()), std::uint64_t{1} << 30);
    // Generous: a loaded machine is slow; the game acts on the request at
    // the loader's next entry.
    ASSERT_TRUE(run.Wait(240s)) << run.Output();
    const std::string out = run.Output();
    EXPECT_EQ(run.TermSignal(), 0) << out;
    EXPECT_EQ(run.ExitCode(), 0) << out;
    EXPECT_NE(out.find("::: Shutdown : Application (finished)"), std::string::npos) << out;
    EXPECT_EQ(out.find("is still running; it is left to finish"), std::string::npos) << out;

    const std::size_t begun = out.find(listBegun);
    const std::size_t shutdown = out.find(shutdownBegun);
    ASSERT_NE(shutdown, std::string::npos) << out;
    ASSERT_LT(begun, shutdown) << out;
    // Past the list before the shutdown began: the loader went on to the
    // next subsystem (or finished) first.
    const std::string beforeShutdown = out.substr(begun + listBegun.size(), shutdown - begun - listBegun.size());
    if (beforeShutdown.find("Starting threaded startup loading for subsystem") != std::string::npos ||
        beforeShutdown.find("Completed threaded startup loading") != std::string::npos)
      continue;
    arrivedWhileLoading = true;
    EXPECT_NE(out.find(list + ": reading stopped at line "), std::string::npos) << out;
    EXPECT_EQ(out.find("Completed threaded startup loading for all subsystems."), std::string::npos) << out;
  }
  EXPECT_TRUE(arrivedWhileLoading) << "in " << kRuns << " runs the loader read the whole level list before the "
                                      "quit request was handled";
}

}  // namespace
}  // namespace tesk::testing
