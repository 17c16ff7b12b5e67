// A start-up loading that fails (a subsystem's preload throws, the engine has
// shown the error): the game does not wait on its loading screen for ever
// but closes in order, with a non-zero exit code, from the splash pictures or
// the logo alike; a loading that succeeds closes nothing.

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/MessageBox.h"
#include "engine/core/TeskException.h"
#include "engine/core/app/Application.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/app/SubsystemManager.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"
#include "game/flow/TheGame.h"

namespace tesk {
namespace {

class QuietApplication : public Application {
 public:
  bool CanStart() override { return true; }
  int MainLoop() override { return 0; }
  void PaceFrame() override {}
};

class DataSubsystem : public SubsystemImplementation {
 public:
  void Startup() override {}
  void Preload() override {
    if (fails) throw TeskException("Validation error occured on line number 4 in file 'GamePieceFlavors.txt'",
                                   "Validation Error");
  }
  void Shutdown() override {}
  void Update() override {}
  static inline bool fails = true;
};

class StartupLoadingFailureTest : public testing::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    previousBoxes = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
      boxes.push_back(request);
      return MessageBoxResult::Ok;
    });
  }
  void TearDown() override {
    game.reset();
    SubsystemManager& manager = GetSubsystemManager();
    manager.ShutdownAll();
    manager.DestroyAll();
    SetMessageBoxHandler(previousBoxes);
    DataSubsystem::fails = true;
    ConsoleTest::TearDown();
  }
  // The program's manager runs the data subsystem's preload (in place: no
  // thread system here).
  void Preload(bool fails) {
    DataSubsystem::fails = fails;
    SubsystemManager& manager = GetSubsystemManager();
    manager.ResolveDependencies({&data});
    manager.CreateAll();
    manager.StartupAll();
    manager.StartThreadedLoading();
  }
  // A game on its splash pictures (state 1) or its logo (state 2).
  void GameIn(int mainState) {
    game = std::make_unique<TheGame>();
    game->SetReady(true);
    game->RaiseMainEvent(TheGame::kShowSplashScreensAndStartLoading);
    if (mainState == TheGame::kWaitingOnLoadingThread) game->RaiseMainEvent(TheGame::kSplashScreensShown);
    ASSERT_EQ(game->GetMainState(), mainState);
  }

  Subsystem<DataSubsystem> data{"Broken Data", 4};
  std::unique_ptr<TheGame> game;
  std::vector<MessageBoxRequest> boxes;
  MessageBoxHandler previousBoxes;
};

TEST_F(StartupLoadingFailureTest, AFailedPreloadClosesTheGameInOrderWithTheErrorShown) {
  for (int state : {TheGame::kStartLoadingAndShowSplash, TheGame::kWaitingOnLoadingThread}) {
    SCOPED_TRACE(state);
    boxes.clear();
    QuietApplication application;
    Preload(true);
    ASSERT_TRUE(GetSubsystemManager().HasPreloadFailed());
    ASSERT_EQ(boxes.size(), 1u);  // the engine showed the error
    EXPECT_EQ(boxes[0].caption, "Validation Error");
    GameIn(state);
    EXPECT_FALSE(application.IsShutdownRequested());
    game->UpdateFrame(0.016);
    EXPECT_TRUE(application.IsShutdownRequested());
    EXPECT_EQ(application.GetExitCode(), TheGame::kStartupLoadingFailedExitCode);
    EXPECT_NE(application.GetExitCode(), 0);
    EXPECT_TRUE(game->HasLoadingFailed());
    EXPECT_FALSE(game->IsLoadingFinished());
    EXPECT_TRUE(log.Contains("The start-up loading failed; the game closes.")) << log.All();
    // Asked once; no second box from the game.
    game->UpdateFrame(0.016);
    EXPECT_EQ(boxes.size(), 1u);
    // Shutting down after the failure is safe.
    game->BeginShutdown();
    game.reset();
    GetSubsystemManager().ShutdownAll();
    GetSubsystemManager().DestroyAll();
  }
}

TEST_F(StartupLoadingFailureTest, ASucceedingPreloadClosesNothing) {
  QuietApplication application;
  Preload(false);
  EXPECT_FALSE(GetSubsystemManager().HasPreloadFailed());
  GameIn(TheGame::kWaitingOnLoadingThread);
  for (int i = 0; i < 3; ++i) game->UpdateFrame(0.016);
  EXPECT_FALSE(application.IsShutdownRequested());
  EXPECT_FALSE(game->HasLoadingFailed());
  EXPECT_EQ(application.GetExitCode(), 0);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace tesk
