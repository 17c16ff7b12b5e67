// A quit request while the game loads ends it in order: with an artifact
// catalogue far larger than the game's (10,000 artifacts of 99 fragments,
// 1.9 MB), a termination request during the start-up loading stops the
// loader at its next entry; shutdown waits for it, and the game exits with
// 0 (left running, the loader used the subsystems shut down under it).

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
  // holds `name` in front of the data's; answers the copied program.
  fs::path GameCopyWith(const std::string& name, const std::string& text) {
    const fs::path game = folder / "game";
    fs::create_directories(game / "Locales" / "English");
    std::error_code error;
    fs::create_hard_link(program, game / "zemti", error);
    if (error) fs::copy_file(program, game / "zemti");
    fs::create_directory_symlink(program.parent_path() / "data", game / "data");
    std::ofstream(game / "Locales" / "English" / name, std::ios::binary) << text;
    return game / "zemti";
  }
};

TEST_F(QuitWhileLoadingEndToEnd, AHugeArtifactCatalogueStopsAtTheNextEntryAndTheGameEndsInOrder) {
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    text += "Artifact A" + std::to_string(i) +
            " { DisplayName \"A\" NumberOfFragments 99 TexturePath \"gfx/none/\" TextureFragmentPrefix \"p\" "
            "TextureNormal \"n\" TextureHighlight \"h\" TextureGlow \"g\" }\n";
  }
  const fs::path game = GameCopyWith("Artifacts.txt", text);
  GameProcess run(game, {"-PlayCinematics", "0"}, GameEnvironment(folder), folder / "cwd", folder / "out.txt");
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitForOutput("Application Startup complete in main thread.", 1, 240s)) << run.Output();
  EXPECT_LT(ResidentBytes(run.Pid()), std::uint64_t{1} << 30);
  run.Signal(SIGTERM);
  // Generous: a loaded machine under the sanitizers is slow; the game acts
  // on the request at its next entry.
  ASSERT_TRUE(run.Wait(240s)) << run.Output();
  EXPECT_EQ(run.TermSignal(), 0) << run.Output();
  EXPECT_EQ(run.ExitCode(), 0) << run.Output();
  EXPECT_NE(run.Output().find("::: Shutdown : Application (finished)"), std::string::npos) << run.Output();
  EXPECT_EQ(run.Output().find("is still running; it is left to finish"), std::string::npos) << run.Output();
}

}  // namespace
}  // namespace tesk::testing
