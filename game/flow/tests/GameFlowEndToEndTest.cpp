// The built game's flow: quitting at every stage of the start-up (during
// the splash pictures, the logo and the menus) ends cleanly with the
// settings saved, closing the window while the first splash picture shows
// too (the menus and a level: LevelEndToEndTest.cpp), and "-Load <level>"
// plays that level once the menus are loaded.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>

#include "testing/DrivenGame.h"
#include "testing/GameProcess.h"

namespace tesk::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class GameFlowEndToEnd : public GameTest {
 protected:
  bool SettingsSaved() const {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "data", error)) {
      if (entry.path().filename() == "GameVars.txt") return true;
    }
    return false;
  }
};

TEST_F(GameFlowEndToEnd, QuittingAtAnyStageOfTheStartUpEndsCleanlyWithTheSettingsSaved) {
  // After the window opens: at once (splash pictures), once the pictures
  // gave way to the logo and loading bar, and once the menus were reached,
  // each stage read from the start-up machine's lines in the log.
  for (const char* stage : {"", "NEW: WaitingOnLoadingThread", "NEW: Main Running"}) {
    SCOPED_TRACE(stage);
    fs::remove_all(folder / "data");
    const std::string name = std::string("quit") + (*stage ? stage + 5 : "AtOnce");
    GameProcess game(program, {"-Developer", "1", "-PlayCinematics", "0"}, GameEnvironment(folder), folder / "cwd",
                     folder / (name + ".txt"));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, 60s)) << game.Output();
    std::string log;
    for (auto end = std::chrono::steady_clock::now() + 120s; *stage && log.find(stage) == std::string::npos;) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << log;
      ASSERT_FALSE(game.Ended()) << game.Output();
      std::this_thread::sleep_for(20ms);
      const fs::path file = FindFileBelow(folder / "data", "application.log");
      log = file.empty() ? std::string() : ReadWholeFile(file);
    }
    game.Signal(SIGTERM);
    ASSERT_TRUE(game.Wait(60s)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    EXPECT_TRUE(SettingsSaved()) << game.Output();
  }
}

class GameFlowWindowEndToEnd : public DrivenGameTest {};

TEST_F(GameFlowWindowEndToEnd, TheSplashPictureShowsAndClosingTheWindowThenEndsCleanlyWithTheSettingsSaved) {
  DrivenGame game(program, {"-Developer", "1", "-PlayCinematics", "0", "-bind", "F9", "Echo kept"}, folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  // On screen: the first splash picture, its blue disc in the middle. The
  // window may show a frame or two before the picture; the picture shows
  // until the start-up machine moves on to the logo.
  std::optional<Rgb> disc;
  for (auto end = std::chrono::steady_clock::now() + DrivenGame::kPatience; std::chrono::steady_clock::now() < end;) {
    disc = game.Pixel(512, 453);
    if (disc && disc->b > 150 && disc->b > disc->r + 60) break;
    if (game.Log().find("NEW: WaitingOnLoadingThread") != std::string::npos) break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(disc);
  EXPECT_GT(disc->b, 150) << disc->r << " " << disc->g << " " << disc->b;
  EXPECT_GT(disc->b, disc->r + 60) << disc->r << " " << disc->g << " " << disc->b;
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(DrivenGame::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  // The splash pictures show for seconds: the start-up never got further.
  EXPECT_NE(game.Log().find("NEW: StartLoadingThreadAndShowSplashScreens"), std::string::npos) << game.Log();
  EXPECT_EQ(game.Log().find("NEW: Main Running"), std::string::npos) << game.Log();
  EXPECT_FALSE(FindFileBelow(folder / "data", "GameVars.txt").empty());
  const fs::path binds = FindFileBelow(folder / "data", "Binds.cfg");
  ASSERT_FALSE(binds.empty());
  EXPECT_EQ(ReadWholeFile(binds), "bind F9 \"Echo kept\"\n");
}

TEST_F(GameFlowEndToEnd, LoadPlaysTheLevelOnceTheMenusAreLoaded) {
  GameProcess game(program, {"-PlayCinematics", "0", "-Load", "Vale01", "classic", "hard"}, GameEnvironment(folder),
                   folder / "cwd", folder / "load.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Playing the level 'Vale01' (classic, hard).", 1, 90s)) << game.Output();
  game.Signal(SIGTERM);
  ASSERT_TRUE(game.Wait(60s)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  EXPECT_EQ(game.Output().find("Unknown command"), std::string::npos) << game.Output();
  EXPECT_EQ(game.Output().find("is not a valid level"), std::string::npos) << game.Output();
}

TEST_F(GameFlowEndToEnd, ALevelNameThatIsAPathIsRefused) {
  GameProcess game(program, {"-PlayCinematics", "0", "-Load", "../Classic/Vale01", "-Quit"}, GameEnvironment(folder),
                   folder / "cwd", folder / "path.txt");
  ASSERT_TRUE(game.Wait(60s)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  EXPECT_NE(game.Output().find("Load a level file. Syntax is load <levelName> [campaignName] [difficulty]"),
            std::string::npos)
      << game.Output();
}

}  // namespace
}  // namespace tesk::testing
