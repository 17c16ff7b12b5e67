#include <gtest/gtest.h>

#include "engine/core/app/Application.h"
#include "engine/core/app/SubsystemManager.h"

namespace tesk {
namespace {

// An application whose frame pacing the test watches.
class TestApplication : public Application {
 public:
  bool CanStart() override { return canStart; }
  int MainLoop() override {
    while (!IsStopped()) RunFrame();
    return 0;
  }
  void PaceFrame() override {
    ++paced;
    if (stopInPacing) RequestShutdown(false);
  }
  bool canStart = true;
  bool stopInPacing = false;
  int paced = 0;
};

TEST(ApplicationTest, IsReachableAndCarriesTheIdentity) {
  TestApplication app;
  EXPECT_EQ(GetApplication(), &app);
  EXPECT_EQ(app.GetName(), "_Undefined_");
  EXPECT_EQ(app.GetCompany(), "Hollowmere");
  EXPECT_EQ(app.GetVersion(), "0.0");
  EXPECT_STREQ(app.GetBuildName(), "Release");
  app.SetApplicationInfo("Game", "Maker", "1.2 (Build #7)", 7);
  EXPECT_EQ(app.GetName(), "Game");
  EXPECT_EQ(*app.GetBuildNumberAddress(), 7);
  EXPECT_TRUE(app.HasFocus());
  app.LoseFocus();
  EXPECT_FALSE(app.HasFocus());
}

TEST(ApplicationTest, RefusedStartReturnsOneAndStartsNothing) {
  TestApplication app;
  app.canStart = false;
  EXPECT_EQ(app.Run({"Echo", "x"}), 1);
  EXPECT_FALSE(Application::IsInitialized());
  EXPECT_TRUE(GetSubsystemManager().GetStartList().empty());
}

TEST(ApplicationTest, ShutdownAskedForDuringAFrameHappensAtTheEndOfThatFrame) {
  TestApplication app;
  app.stopInPacing = true;
  app.RunFrame();
  EXPECT_TRUE(app.IsStopped());
  EXPECT_EQ(app.paced, 1);
  app.RunFrame();  // a stopped application runs no more frames
  EXPECT_EQ(app.paced, 1);
}

TEST(ApplicationTest, PauseReasons) {
  TestApplication app;
  EXPECT_EQ(app.GetFirstPauseReason(), nullptr);
  auto* menu = new PauseReason{u"Menu", false};
  auto* dialog = new PauseReason{u"Dialog", false};
  auto* menuAgain = new PauseReason{u"Menu", false};
  app.AddPauseReason(menu);
  app.AddPauseReason(dialog);
  app.AddPauseReason(menuAgain);
  app.SetPauseReasonFlags();
  EXPECT_TRUE(menu->flag && dialog->flag && menuAgain->flag);
  app.ClearPauseReasonFlags();
  EXPECT_FALSE(menu->flag || dialog->flag || menuAgain->flag);

  app.RemovePauseReasonByText(u"menu");  // exact text only
  EXPECT_EQ(app.GetFirstPauseReason(), menu);
  app.RemovePauseReasonByText(u"Menu");  // the first match, not deleted
  EXPECT_EQ(app.GetFirstPauseReason(), dialog);
  delete menu;
  app.RemovePauseReason(PauseReason{u"Dialog", true});
  EXPECT_EQ(app.GetFirstPauseReason(), menuAgain);
  delete dialog;
  // menuAgain is still listed: the application deletes it.
}

}  // namespace
}  // namespace tesk
