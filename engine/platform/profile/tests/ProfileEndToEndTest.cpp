// The built program with a player already on disk: the selected profile is
// read at start-up, the render window takes its chunk, and both files are
// left complete.
#include <signal.h>

#include "engine/platform/profile/ProfileFile.h"
#include "engine/platform/profile/tests/ProfileTestSupport.h"
#include "engine/platform/window/RenderWindowProfileChunk.h"
#include "testing/GameProcess.h"

namespace tesk::profiletest {
namespace {

using tesk::testing::GameProcess;

using ProfileEndToEnd = ProfileFixture;

TEST_F(ProfileEndToEnd, TheProgramReadsTheSelectedProfileAtStartupAndKeepsBothFiles) {
  const std::filesystem::path program = tesk::testing::RequireGame();
  if (program.empty()) return;

  const std::filesystem::path profiles =
      folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
  const std::vector<std::string> env = tesk::testing::GameEnvironment(folder);
  std::filesystem::create_directories(profiles);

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

  const char* const problems[] = {"not open for reading", "could not be read", "set aside",
                                  "Could not save profile", "Duplicate profile chunk"};

  // Quitting at once: the window is made at the size the profile holds.
  {
    GameProcess run(program, {"-Quit"}, env, folder / "cwd", folder / "quit.txt");
    ASSERT_TRUE(run.Wait()) << run.Output();
    const std::string log = run.Output();
    ASSERT_EQ(run.ExitCode(), 0) << log;
    EXPECT_NE(log.find("(800x600)"), std::string::npos) << log;
    for (const char* bad : problems) EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
  }
  // Running through the preload phase and the game's loading: only the
  // unknown chunk is left unread, and no subsystem asks the closed file
  // again once the game has loaded.
  {
    GameProcess run(program, {"-SleepMSPerFrame", "5"}, env, folder / "cwd", folder / "run.txt");
    ASSERT_TRUE(
        run.WaitForOutput("Chunk data found for subsystem 'Left Behind' which was not read."))
        << run.Output();
    ASSERT_TRUE(run.WaitForOutput("Loading done after")) << run.Output();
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
