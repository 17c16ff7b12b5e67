// What the player sees when something could not be loaded: a campaign that
// finished because its level could not be read, or a menu loader that
// failed, sends the game back to the menus and shows the reason there, once,
// in the interface's message box (or the system's box without one).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/MessageBox.h"
#include "engine/core/PlayerNotices.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/files/PlainFolderTree.h"
#include "engine/ui/tests/UITestSupport.h"
#include "testing/TempFolder.h"
#include "game/campaigns/CampaignBase.h"
#include "game/flow/GameVars.h"
#include "game/flow/TheGame.h"

namespace tesk {
namespace {

class BrokenCampaign : public CampaignBase {
 public:
  explicit BrokenCampaign(std::string failure) : m_failure(std::move(failure)) {}
  void Start() override {}
  void Update() override {}
  void End() override {}
  bool IsFinished() const override { return true; }
  std::string GetName() const override { return "broken"; }
  std::string GetFailureText() const override { return m_failure; }

 private:
  std::string m_failure;
};

// Records the system boxes instead of showing them.
class SystemBoxes {
 public:
  SystemBoxes()
      : m_previous(SetMessageBoxHandler([this](const MessageBoxRequest& request) {
          shown.push_back(request);
          return MessageBoxResult::Ok;
        })) {}
  ~SystemBoxes() { SetMessageBoxHandler(m_previous); }
  std::vector<MessageBoxRequest> shown;

 private:
  MessageBoxHandler m_previous;
};

class LoadingErrorsTest : public uitests::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    PlayCinematics = false;
    game = std::make_unique<TheGame>();
    game->SetReady(true);
    for (int event : {TheGame::kShowSplashScreensAndStartLoading, TheGame::kSplashScreensShown,
                      TheGame::kLoadingEnd, TheGame::kLoadingScreenFaded}) {
      game->RaiseMainEvent(event);
    }
    game->RaiseGameEvent(TheGame::kLoadCompleted);  // no intro: straight to loading the menus
  }
  void TearDown() override {
    game.reset();
    PlayCinematics = true;
    UITest::TearDown();
  }
  void WithMessageBoxScreen() {
    Build(
        "screen MainMenu { widget Button Play { mins 10 10 size 50 20 } }\n"
        "screen MessageBox {\n"
        "  widget Label DisplayText { mins 280 170 size 350 100 }\n"
        "  widget Button Ok { mins 300 295 size 140 40 }\n"
        "  widget Button Cancel { mins 470 295 size 140 40 hidden }\n"
        "}\n");
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      game->UpdateFrame(0.016);
      Step(0.016);
    }
  }
  std::string MessageText() {
    UIWidget* text = Widget("MessageBox", "DisplayText");
    return text ? UnicodeToUtf8(text->GetText()) : std::string();
  }

  std::unique_ptr<TheGame> game;
};

TEST_F(LoadingErrorsTest, ACampaignThatCouldNotLoadItsLevelReturnsToTheMenusWithItsReason) {
  WithMessageBoxScreen();
  SystemBoxes system;
  Frames(1);
  ASSERT_EQ(game->GetGameState(), TheGame::kMenus);
  game->SetCurrentCampaign(std::make_unique<BrokenCampaign>("The level is damaged."));
  Frames(3);
  EXPECT_EQ(game->GetGameState(), TheGame::kMenus);
  EXPECT_EQ(game->GetCurrentCampaign(), nullptr);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainMenu", "MessageBox"}));
  EXPECT_EQ(MessageText(), "The level is damaged.");
  EXPECT_TRUE(game->GetPendingLoadingError().empty());
  EXPECT_TRUE(system.shown.empty());
  // Confirming the box closes it; it is not shown again.
  Run("PopDialog");
  Frames(3);
  EXPECT_EQ(StackNames(), std::vector<std::string>{"MainMenu"});
}

TEST_F(LoadingErrorsTest, ACampaignThatEndsNormallyShowsNothing) {
  WithMessageBoxScreen();
  SystemBoxes system;
  Frames(1);
  game->SetCurrentCampaign(std::make_unique<BrokenCampaign>(""));
  Frames(3);
  EXPECT_EQ(game->GetGameState(), TheGame::kMenus);
  EXPECT_EQ(StackNames(), std::vector<std::string>{"MainMenu"});
  EXPECT_TRUE(system.shown.empty());
}

TEST_F(LoadingErrorsTest, AFailedMenuLoaderStillReachesTheMenusAndSaysSo) {
  WithMessageBoxScreen();
  // The loader ends (it always reports its end), with a failure.
  game->SetLoadingDone(false);
  Frames(1);
  EXPECT_EQ(game->GetGameState(), TheGame::kMenus);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainMenu", "MessageBox"}));
  EXPECT_NE(MessageText(), "");
  // The next load of the menus that succeeds shows nothing.
  Run("PopDialog");
  Frames(2);
  game->RaiseGameEvent(TheGame::kRequestCampaign);  // the intro is skipped: back to loading the menus
  Frames(2);
  EXPECT_EQ(game->GetGameState(), TheGame::kMenus);
  EXPECT_EQ(StackNames(), std::vector<std::string>{"MainMenu"});
}

TEST_F(LoadingErrorsTest, WithoutTheInterfacesBoxTheSystemBoxShowsTheReason) {
  Build("screen MainMenu { widget Button Play { mins 10 10 size 50 20 } }\n");
  SystemBoxes system;
  Frames(1);
  game->SetCurrentCampaign(std::make_unique<BrokenCampaign>("The level is damaged."));
  Frames(3);
  ASSERT_EQ(system.shown.size(), 1u);
  EXPECT_EQ(system.shown[0].text, "The level is damaged.");
  EXPECT_EQ(system.shown[0].caption, TheGame::kTitle);
  EXPECT_EQ(system.shown[0].buttons, MessageBoxButtons::Ok);
  // Reported while on the menus: shown at once.
  game->ReportLoadingError(u"Again.");
  ASSERT_EQ(system.shown.size(), 2u);
  EXPECT_EQ(system.shown[1].text, "Again.");
}

// An earlier session's note and a notice left for the menus, whose values
// (a player's name, a place, a line of the note) hold text keys, with the
// strings that would expand them.
class NoticesHoldingKeys {
 public:
  NoticesHoldingKeys() {
    m_files.AddMemoryTree("GameDataPath")
        .SetFile("locale/strings/English.txt",
                 "#ProfileNotSavedWhenEnded \"The progress of %s was not saved: %s (%s).\"\n"
                 "#UserFolderNotLocked \"The lock %s cannot be taken.\"\n"
                 "#CreditsText \"The credits\"\n#Points \"Points\"\n");
    m_files.AddTree("UserDataPath",
                    std::make_unique<PlainFolderTree>("UserDataPath", m_user.Path().string(), true));
    LoadLocalizedStringFiles("English", "GameDataPath");
    std::ofstream(m_user.Path() / "NotSaved.txt") << "#CreditsText\n/p/#Points.prf\nNo space left on device\n";
    LeavePlayerNotice({"#UserFolderNotLocked", {"#CreditsText"}});
  }
  ~NoticesHoldingKeys() { DeleteLocalizedStringTable(); }

  // Both, in one box, as written.
  static constexpr const char* kTold =
      "The lock #CreditsText cannot be taken.\n\nThe progress of #CreditsText was not saved: /p/#Points.prf "
      "(No space left on device).";

 private:
  tesk::testing::TempFolder m_user;
  MemoryFileSystem m_files;
};

// What the notices hold is shown as written: a text key in it is no key,
// and two notices told in one box stay as written too.
TEST_F(LoadingErrorsTest, WhatNoticesHoldIsShownAsWritten) {
  NoticesHoldingKeys notices;
  WithMessageBoxScreen();
  SystemBoxes system;
  Frames(1);
  ASSERT_EQ(game->GetGameState(), TheGame::kMenus);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainMenu", "MessageBox"}));
  EXPECT_EQ(MessageText(), NoticesHoldingKeys::kTold);
  EXPECT_TRUE(system.shown.empty());
}

TEST_F(LoadingErrorsTest, WhatNoticesHoldIsShownAsWrittenInTheSystemsBox) {
  NoticesHoldingKeys notices;
  Build("screen MainMenu { widget Button Play { mins 10 10 size 50 20 } }\n");
  SystemBoxes system;
  Frames(1);
  ASSERT_EQ(system.shown.size(), 1u);
  EXPECT_EQ(system.shown[0].text, NoticesHoldingKeys::kTold);
}

}  // namespace
}  // namespace tesk
