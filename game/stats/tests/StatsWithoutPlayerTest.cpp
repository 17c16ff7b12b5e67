// The statistics of a game started before any player is chosen, as a level
// loaded from the command line plays: they count from a fresh player's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/NamedParams.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/scenes/StatsLink.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatTestSupport.h"

namespace tesk {
namespace {

using stattests::Bag;
using stattests::Fire;

TEST(StatsWithoutPlayer, ALevelPlayedBeforeAnyProfileCountsItsScoreAndCoins) {
  CampaignDataManager campaignData;
  StatsManager manager;
  manager.Startup();  // no profile read, no defaults set
  NamedParams level;
  level.Set("Mode", std::string("Classic"));
  level.Set("MapName", std::string("Vale01"));
  Fire("NewLevel", level);
  Fire("AddToLevelScore", Bag("Score", std::int32_t{450}));
  Fire("OnCatchAnkhCoin");
  EXPECT_EQ(manager.GetLevelStat(kLevelScore), 450u);
  EXPECT_EQ(StatsLink::GetCampaignScore("Adventure"), 450) << "the HUD's score";
  EXPECT_EQ(manager.GetAnkhCoinCount(), 1u);
  Fire("LevelComplete", Bag("MapName", std::string("Vale01")));
  EXPECT_EQ(manager.GetGlobalStat(kGlobalTotalScore), 450u);
}

}  // namespace
}  // namespace tesk
