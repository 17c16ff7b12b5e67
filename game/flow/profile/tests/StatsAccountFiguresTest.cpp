// The shops' points and coins as the statistics keep them: what a level
// adds while it is played and after it completes, what a purchase takes,
// and the stand-in's figures while no statistics run.
#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/UnicodeString.h"
#include "engine/data/LocalizedString.h"
#include "game/flow/profile/StatsAccountFigures.h"
#include "game/playfield/BallSetShop.h"
#include "game/stats/StatsManager.h"

namespace tesk {
namespace {

void Fire(const char* event, const char* key = nullptr, std::int32_t value = 0, const std::string& text = {}) {
  NamedParams params;
  if (key) params.Set(key, value);
  if (!text.empty()) {
    params.Set("Mode", std::string("Classic"));
    params.Set("MapName", text);
  }
  EventSystem::Get().FireEvent(event, &params);
}

class StatsAccountFiguresTest : public ::testing::Test {
 protected:
  StatsAccountFiguresTest() {
    stats.ResetStats();
    stats.Startup();
  }
  StatsManager stats;
};

TEST_F(StatsAccountFiguresTest, PointsAreTheLevelScorePlusTheTotalAndCoinsIncludeTheLevels) {
  Fire("NewLevel", nullptr, 0, "Vale01");
  Fire("AddToLevelScore", "Score", 1200);
  Fire("OnCatchAnkhCoin");
  Fire("OnCatchAnkhCoin");
  EXPECT_EQ(StatsAccountFigures::GetPointTotal(&stats), 1200);
  EXPECT_EQ(StatsAccountFigures::GetAnkhCoinCount(&stats), 2);
  NamedParams done;
  done.Set("MapName", std::string("Vale01"));
  EventSystem::Get().FireEvent("LevelComplete", &done);
  // Folded into the totals: the same figures, not twice.
  EXPECT_EQ(StatsAccountFigures::GetPointTotal(&stats), 1200);
  EXPECT_EQ(StatsAccountFigures::GetAnkhCoinCount(&stats), 2);
  Fire("NewLevel", nullptr, 0, "Vale01");
  Fire("AddToLevelScore", "Score", 300);
  EXPECT_EQ(StatsAccountFigures::GetPointTotal(&stats), 1500);
}

// A purchase takes its price with a negative "AddToAnkhCoins" (as the shops
// and the powerup upgrades fire it); the display shows what is left.
TEST_F(StatsAccountFiguresTest, APurchaseTakesItsPriceFromTheOwnedCoins) {
  Fire("AddToAnkhCoins", "AnkhCoins", 120);
  Fire("AddToAnkhCoins", "AnkhCoins", -50);
  EXPECT_EQ(StatsAccountFigures::GetAnkhCoinCount(&stats), 70);
  std::string shown;
  boost::signals2::scoped_connection display =
      EventSystem::Get().RegisterHandler("UIDisplayAnkhCoinCount", [&](const NamedParams& p) {
        LocalizedString text;
        p.Get("Text", &text);
        shown = UnicodeToUtf8(text);
      });
  StatsAccountFigures::DisplayAnkhCoinCount(&stats);
  EXPECT_EQ(shown, "70");
}

// Totals beyond the shops' signed figures are answered as the largest one,
// never as a negative price check.
TEST_F(StatsAccountFiguresTest, FiguresBeyondTheSignedRangeStayPositive) {
  Fire("AddToScore", "Score", 2000000000);
  Fire("AddToScore", "Score", 2000000000);
  EXPECT_EQ(StatsAccountFigures::GetPointTotal(&stats), 2147483647);
}

TEST(StatsAccountFiguresStandInTest, WithoutStatisticsTheStandInAnswers) {
  LocalBallSetAccount& local = GetLocalBallSetAccount();
  local.SetPointTotal(40);
  local.SetAnkhCoinCount(9);
  EXPECT_EQ(StatsAccountFigures::GetPointTotal(nullptr), 40);
  EXPECT_EQ(StatsAccountFigures::GetAnkhCoinCount(nullptr), 9);
  local.SetPointTotal(0);
  local.SetAnkhCoinCount(0);
}

}  // namespace
}  // namespace tesk
