// The console's "LoadCampaign" and "StartNewCampaign": a campaign file under
// "levels" becomes the game's campaign; a missing file, a file of another
// kind and a file its reader refuses change nothing and say so.

#include <gtest/gtest.h>

#include "engine/core/console/EngineGameVars.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"
#include "engine/files/MemoryFileTree.h"
#include "game/campaigns/CampaignBase.h"
#include "game/campaigns/CampaignFactory.h"
#include "game/campaigns/LinearCampaign.h"
#include "game/flow/GameVars.h"
#include "game/flow/TheGame.h"

namespace tesk {
namespace {

class LoadCampaignCommandTest : public testing::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    PlayCinematics = false;
    Developer = true;  // failures shown in red
    RegisterLinearCampaignMaker();
    // The adventure stands for a kind without a maker here, whatever an
    // earlier test in the program registered (a started TheGame does).
    RegisterCampaignMaker(kAdventureCampaignKind, {});
    files.SetFile("levels/story.campaign",
                  "LinearCampaign\nProgression {\n  Story { ScreenName \"StoryOne\" }\n"
                  "  Level { LevelName \"Vale01\" LevelType \"Classic\" }\n}\n");
    files.SetFile("levels/empty.campaign", "LinearCampaign\nProgression { }\n");
    files.SetFile("levels/other.campaign", "AdventureCampaign\n");
    files.SetFile("levels/bare.campaign", "LinearCampaign\n");
    files.SetFile("levels/odd.campaign", "SomethingElse Progression { }\n");
    game = std::make_unique<TheGame>();
    game->SetReady(true);
    game->RegisterCommands();
    game->RaiseGameEvent(TheGame::kLoadCompleted);
    game->RaiseGameEvent(TheGame::kBackToMenus);
    game->RaiseGameEvent(TheGame::kMenusLoaded);
    ASSERT_EQ(game->GetGameState(), TheGame::kMenus);
  }
  void TearDown() override {
    game.reset();
    RegisterCampaignMaker(kLinearCampaignKind, {});
    PlayCinematics = true;
    Developer = false;
    ConsoleTest::TearDown();
  }

  MemoryFileSystem fs;
  MemoryFileTree& files = fs.AddMemoryTree("GameDataPath");
  std::unique_ptr<TheGame> game;
};

TEST_F(LoadCampaignCommandTest, FilesThatGiveNoCampaignChangeNothingAndSaySo) {
  const struct {
    const char* command;
    const char* said;  // besides "Could not load campaign"
  } cases[] = {
      {"LoadCampaign nothere", ""},
      {"LoadCampaign other", "cannot play yet"},  // a kind without a maker
      {"LoadCampaign odd", "is not a valid campaign file"},
      {"LoadCampaign empty", "'levels/empty.campaign': The \"Progression\" block at line 2 holds no"},
      {"LoadCampaign bare", "holds no"},
      {"StartNewCampaign empty", "holds no"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    log.Mark();
    commands->ExecuteCommandString(c.command);
    EXPECT_EQ(game->GetCurrentCampaign(), nullptr);
    EXPECT_EQ(game->GetGameState(), TheGame::kMenus);
    const std::string name = std::string(c.command).substr(std::string(c.command).find(' ') + 1);
    EXPECT_TRUE(log.Contains("Error: Could not load campaign '" + name + "'.")) << log.All();
    if (*c.said) EXPECT_TRUE(log.Contains(c.said)) << log.All();
  }
}

TEST_F(LoadCampaignCommandTest, ALinearFileBecomesTheCampaignPlayed) {
  for (const char* command : {"LoadCampaign story", "LoadCampaign /story", "StartNewCampaign story"}) {
    SCOPED_TRACE(command);
    commands->ExecuteCommandString(command);
    CampaignBase* campaign = game->GetCurrentCampaign();
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(campaign->GetName(), "linear");
    EXPECT_EQ(game->GetGameState(), TheGame::kPlayingCampaign);
    auto* linear = dynamic_cast<LinearCampaign*>(campaign);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->GetState(), LinearCampaign::kStory);  // its first step, a story
  }
}

TEST_F(LoadCampaignCommandTest, StartNewCampaignWaitsForTheGame) {
  game->SetReady(false);
  commands->ExecuteCommandString("StartNewCampaign story");
  EXPECT_EQ(game->GetCurrentCampaign(), nullptr);
  commands->ExecuteCommandString("LoadCampaign story");
  EXPECT_NE(game->GetCurrentCampaign(), nullptr);
}

}  // namespace
}  // namespace tesk
