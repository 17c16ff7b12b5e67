// A level picked on the freeplay level-select screen becomes the game's
// campaign; one that cannot be built sends the game back to the menus with
// the reason; a puzzle pick makes the puzzle campaign, which leaves for the
// menus on "EndPuzzleMode".

#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/core/MessageBox.h"
#include "engine/ui/tests/UITestSupport.h"
#include "game/campaigns/FreeplayCampaign.h"
#include "game/campaigns/PuzzleCampaign.h"
#include "game/flow/GameVars.h"
#include "game/flow/TheGame.h"

namespace tesk {
namespace {

class CampaignSelectionTest : public uitests::UITest {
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
    game->RaiseGameEvent(TheGame::kLoadCompleted);
    Build(
        "screen MainMenu { widget Button Play { mins 10 10 size 50 20 } }\n"
        "screen MessageBox {\n"
        "  widget Label DisplayText { mins 280 170 size 350 100 }\n"
        "  widget Button Ok { mins 300 295 size 140 40 }\n"
        "}\n");
    game->RegisterEventHandlers();
    Frames(1);
  }
  void TearDown() override {
    game.reset();
    PlayCinematics = true;
    UITest::TearDown();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      game->UpdateFrame(0.016);
      Step(0.016);
    }
  }
  static void Pick(const char* event, std::initializer_list<std::pair<const char*, const char*>> values) {
    NamedParams params;
    for (const auto& [name, value] : values) params.Set(name, value);
    EventSystem::Get().FireEvent(event, &params);
  }

  std::unique_ptr<TheGame> game;
};

TEST_F(CampaignSelectionTest, AFreeplayPickMakesTheFreeplayCampaignFromItsParameters) {
  ASSERT_EQ(game->GetGameState(), TheGame::kMenus);
  struct Case {
    std::initializer_list<std::pair<const char*, const char*>> values;
    const char* level;
    const char* mode;
    const char* difficulty;
  } cases[] = {
      {{{"LevelName", "Vale01"}, {"LevelMode", "classic"}, {"Difficulty", "hard"}}, "Vale01", "classic", "hard"},
      // Missing parameters are empty.
      {{{"LevelName", "Dunes01"}}, "Dunes01", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Pick("OnSelectedFreeplayCampaignLevel", c.values);
    auto* campaign = dynamic_cast<FreeplayCampaign*>(game->GetCurrentCampaign());
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(game->GetGameState(), TheGame::kPlayingCampaign);
    EXPECT_EQ(campaign->GetLevelName(), c.level);
    EXPECT_EQ(campaign->GetLevelMode(), c.mode);
    EXPECT_EQ(campaign->GetDifficulty(), c.difficulty);
    // There is no such level here: the campaign finishes with its reason and
    // the game goes back to the menus.
    for (int i = 0; i < 200 && game->GetGameState() != TheGame::kMenus; ++i) Frames(1);
    EXPECT_EQ(game->GetGameState(), TheGame::kMenus);
    EXPECT_EQ(game->GetCurrentCampaign(), nullptr);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainMenu", "MessageBox"}));
    Run("PopDialog");
    Frames(2);
  }
}

TEST_F(CampaignSelectionTest, APickWhileALevelLoadsReplacesTheLoadingCampaign) {
  Pick("OnSelectedFreeplayCampaignLevel", {{"LevelName", "Vale01"}, {"LevelMode", "classic"}});
  // At once, before the first loader was polled: the first campaign waits for
  // its loader before it goes.
  Pick("OnSelectedFreeplayCampaignLevel", {{"LevelName", "Dunes01"}, {"LevelMode", "endless"}});
  auto* campaign = dynamic_cast<FreeplayCampaign*>(game->GetCurrentCampaign());
  ASSERT_NE(campaign, nullptr);
  EXPECT_EQ(campaign->GetLevelName(), "Dunes01");
  for (int i = 0; i < 200 && game->GetGameState() != TheGame::kMenus; ++i) Frames(1);
  EXPECT_EQ(game->GetGameState(), TheGame::kMenus);
}

TEST_F(CampaignSelectionTest, APuzzlePickMakesThePuzzleCampaignWhichAnEmptyListEnds) {
  // No campaign data here: no puzzles to play.
  Pick("OnSelectedPuzzleCampaignLevel", {{"LevelName", "Vale02"}});
  auto* campaign = dynamic_cast<PuzzleCampaign*>(game->GetCurrentCampaign());
  ASSERT_NE(campaign, nullptr);
  EXPECT_EQ(campaign->GetLevelName(), "Vale02");
  EXPECT_EQ(campaign->GetFailureText(), PuzzleCampaign::kNoPuzzlesText);
  Frames(2);
  EXPECT_EQ(game->GetGameState(), TheGame::kMenus);
  EXPECT_EQ(game->GetCurrentCampaign(), nullptr);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainMenu", "MessageBox"}));
}

TEST_F(CampaignSelectionTest, EndPuzzleModeEndsTheCampaignThroughTheWayBackToTheMenus) {
  for (const char* level : {"Vale02", ""}) {
    SCOPED_TRACE(level);
    Pick("OnSelectedPuzzleCampaignLevel", {{"LevelName", level}});
    ASSERT_EQ(game->GetGameState(), TheGame::kPlayingCampaign);
    // The campaign is ended and deleted while its own handler runs.
    EventSystem::Get().FireEvent("EndPuzzleMode", nullptr);
    EXPECT_NE(game->GetGameState(), TheGame::kPlayingCampaign);
    EXPECT_EQ(game->GetCurrentCampaign(), nullptr);
    for (int i = 0; i < 200 && game->GetGameState() != TheGame::kMenus; ++i) Frames(1);
    ASSERT_EQ(game->GetGameState(), TheGame::kMenus);
    EventSystem::Get().FireEvent("EndPuzzleMode", nullptr);  // no campaign: nothing
    EXPECT_EQ(game->GetGameState(), TheGame::kMenus);
  }
}

}  // namespace
}  // namespace tesk
