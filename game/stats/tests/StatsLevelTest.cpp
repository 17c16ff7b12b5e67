// A level as the level session and the scene report it, reaching a manager
// that subscribed its handlers: which statistics count in which mode and
// map, what a completed level folds into the totals, the run of matches,
// and the read-only queries the scenes, shops and level data use.

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/UnicodeString.h"
#include "engine/data/LocalizedString.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/playfield/Players.h"
#include "game/scenes/StatsLink.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatTestSupport.h"
#include "game/stats/tests/StatsManagerTestPeer.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using stattests::Bag;
using stattests::Fire;
using Names = std::vector<std::string>;

NamedParams LevelBag(const std::string& mode, const std::string& map) {
  NamedParams params;
  params.Set("Mode", mode);
  params.Set("MapName", map);
  return params;
}

// Every event of the given names with the integer parameters it carried,
// as "Event Score=1500 AnkhCoins=12".
class SpiedEvents {
 public:
  SpiedEvents(const Names& names, const Names& intParams, const Names& uintParams = {}) {
    for (const std::string& name : names) {
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [=, this](const NamedParams& p) {
        std::string line = name;
        Players player = PLAYER_NONE;
        if (p.Get("Player", &player) == NamedParams::kFound) line += " Player=" + std::to_string(player);
        for (const std::string& key : intParams) {
          std::int32_t value = 0;
          if (p.Get(key, &value) == NamedParams::kFound) line += " " + key + "=" + std::to_string(value);
        }
        for (const std::string& key : uintParams) {
          std::uint32_t value = 0;
          if (p.Get(key, &value) == NamedParams::kFound) line += " " + key + "=" + std::to_string(value);
        }
        seen.push_back(line);
      }));
    }
  }
  Names seen;

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
};

class StatsLevelTest : public ::testing::Test {
 protected:
  StatsLevelTest() : peer(manager) {
    manager.ResetStats();
    peer.Subscribe();
  }

  void Repeat(const char* event, int times, NamedParams params = {}) {
    for (int i = 0; i < times; ++i) Fire(event, params);
  }
  std::uint32_t MapRecord(const std::string& map, std::size_t index, const std::string& mode = "Classic") {
    return manager.GetOrCreateMapStats(MapRecordsName(map, mode))[index]->GetValue();
  }

  CampaignDataManager campaignData;
  StatsManager manager;
  StatsManagerTestPeer peer;
};

// The scripted level: 20 shots, 3 of them misses, 1500 points and 12 coins;
// completing it folds score and coins into the totals, once, and the level
// starts from zero again.
TEST_F(StatsLevelTest, ACompletedLevelFoldsItsScoreAndCoinsIntoTheTotals) {
  SpiedEvents spy({"AddToScore", "AddToAnkhCoins", "AddToTotalAnkhCoins"}, {"Score", "AnkhCoins"});
  Fire("NewLevel", LevelBag("Classic", "Vale01"));
  Repeat("OnShot", 20);
  Repeat("OnShotAccuracyMiss", 3);
  Fire("AddToLevelScore", Bag("Score", std::int32_t{1000}));
  Fire("AddToLevelScore", Bag("Score", std::int32_t{500}));
  Repeat("OnCatchAnkhCoin", 12);
  EXPECT_EQ(manager.GetLevelStat(kLevelScore), 1500u);
  EXPECT_EQ(manager.GetLevelStat(kLevelShotsMissed), 3u);
  EXPECT_EQ(manager.GetAnkhCoinCount(), 12u) << "coins caught in the level count before it completes";
  EXPECT_EQ(manager.GetCampaignScore("classic"), 1500u);

  Fire("LevelComplete", Bag("MapName", std::string("Vale01")));
  EXPECT_EQ(spy.seen, (Names{"AddToScore Score=1500", "AddToAnkhCoins Score=1500 AnkhCoins=12",
                             "AddToTotalAnkhCoins Score=1500 AnkhCoins=12"}));
  EXPECT_EQ(manager.GetLevelsPlayed(), 1);
  EXPECT_EQ(manager.GetGlobalStat(kGlobalTotalScore), 1500u);
  EXPECT_EQ(manager.GetGlobalStat(kGlobalAnkhCoins), 12u);
  EXPECT_EQ(manager.GetGlobalStat(kGlobalShots), 20u);
  EXPECT_EQ(manager.GetAnkhCoinCount(), 12u) << "the level's coins moved to the owned ones";
  for (std::size_t i = 0; i < kLevelSecondsToWin; ++i) EXPECT_EQ(manager.GetLevelStat(i), 0u) << i;

  // A second level adds to the totals, it does not replace them.
  Fire("NewLevel", LevelBag("Classic", "Vale01"));
  Fire("AddToLevelScore", Bag("Score", std::int32_t{250}));
  Fire("OnCatchAnkhCoin");
  Fire("LevelComplete", Bag("MapName", std::string("Vale01")));
  EXPECT_EQ(manager.GetGlobalStat(kGlobalTotalScore), 1750u);
  EXPECT_EQ(manager.GetAnkhCoinCount(), 13u);
  EXPECT_EQ(manager.GetLevelsPlayed(), 2);
}

// "Ankh coins caught" counts the coins that reach the purse: those of a
// level lost (and played again) never do.
TEST_F(StatsLevelTest, TheCoinsCaughtCountOnlyThoseOfCompletedLevels) {
  Fire("NewLevel", LevelBag("Classic", "Vale01"));
  Repeat("OnCatchAnkhCoin", 4);
  Fire("OnGameLostEnd", Bag("SecondsLasted", 30u));
  Fire("NewLevel", LevelBag("Classic", "Vale01"));
  Repeat("OnCatchAnkhCoin", 3);
  Fire("LevelComplete", Bag("MapName", std::string("Vale01")));
  EXPECT_EQ(manager.GetGlobalStat(kGlobalAnkhCoins), 3u);
  EXPECT_EQ(manager.GetGlobalStat(kGlobalAnkhCoinsCaught), 3u);
}

TEST_F(StatsLevelTest, ASkippedLevelAddsNothingAndIsNotPlayed) {
  Fire("NewLevel", LevelBag("Classic", "Vale01"));
  Fire("AddToLevelScore", Bag("Score", std::int32_t{900}));
  Repeat("OnCatchAnkhCoin", 4);
  Fire("SkipLevel");
  EXPECT_EQ(manager.GetLevelStat(kLevelScore), 0u);
  EXPECT_EQ(manager.GetAnkhCoinCount(), 0u);
  EXPECT_EQ(manager.GetGlobalStat(kGlobalTotalScore), 0u);
  EXPECT_EQ(manager.GetLevelsPlayed(), 0);
}

// The coin display follows each caught coin, after the coin was counted, and
// the level's start and end.
TEST_F(StatsLevelTest, TheCoinCountIsShownAfterEachCoinAndAtTheLevelsEnds) {
  std::vector<std::string> texts;
  boost::signals2::scoped_connection display =
      EventSystem::Get().RegisterHandler("UIDisplayAnkhCoinCount", [&](const NamedParams& p) {
        LocalizedString text;
        p.Get("Text", &text);
        texts.push_back(UnicodeToUtf8(text));
      });
  Fire("NewLevel", LevelBag("Classic", "Vale01"));
  Repeat("OnCatchAnkhCoin", 2);
  Fire("LevelComplete", Bag("MapName", std::string("Vale01")));
  EXPECT_EQ(texts, (Names{"0", "1", "2", "2"}));
}

// Which counters listen in which mode. The mode is compared ignoring case.
TEST_F(StatsLevelTest, TheModeDecidesWhichCountersCount) {
  struct Case {
    const char* mode;
    bool globalCounters;    // shots, misses, catchables, records (global 9..14)
    bool adventureRecords;  // adventure 8..10, achievements 4 and 6
  } cases[] = {
      {"Classic", true, true},  {"sUrViVaL", true, true},  {"Puzzle", false, false},
      {"puzzle", false, false}, {"Onslaught", true, false}, {"CrossingTheNile", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Fire("NewLevel", LevelBag(c.mode, "Vale01"));
    for (std::size_t i = kGlobalShots; i <= kGlobalLongestChain; ++i)
      EXPECT_EQ(manager.GetGlobalStats()[i]->IsConnected(), c.globalCounters) << "global " << i;
    for (std::size_t i = kAdventureLongestChain; i <= kAdventureReflectorMatches; ++i)
      EXPECT_EQ(peer.adventureStats()[i]->IsConnected(), c.adventureRecords) << "adventure " << i;
    for (std::size_t i : {kAchievementHumanNet, kAchievementPerfectAccuracy})
      EXPECT_EQ(peer.achievements()[i]->IsConnected(), c.adventureRecords) << "achievement " << i;
  }
}

// A puzzle level leaves the lifetime shot counters alone; the next classic
// level counts them again.
TEST_F(StatsLevelTest, APuzzleLevelsShotsStayOutOfTheLifetimeCounters) {
  Fire("NewLevel", LevelBag("Classic", "A"));
  Repeat("OnShot", 4);
  Fire("NewLevel", LevelBag("Puzzle", "B"));
  Repeat("OnShot", 7);
  EXPECT_EQ(manager.GetLevelStat(kLevelShots), 7u) << "the level itself still counts them";
  EXPECT_EQ(manager.GetGlobalStat(kGlobalShots), 4u);
  Fire("NewLevel", LevelBag("Classic", "A"));
  Repeat("OnShot", 2);
  EXPECT_EQ(manager.GetGlobalStat(kGlobalShots), 6u);
}

// Only the map being played keeps records: another map's start, or a skip,
// ends the counting of one that was left without completing.
TEST_F(StatsLevelTest, OnlyTheMapBeingPlayedKeepsRecords) {
  Fire("NewLevel", LevelBag("Classic", "A"));
  Fire("OnGameLostEnd", Bag("SecondsLasted", std::uint32_t{40}));
  // Lost and left: the next level is of another map.
  Fire("NewLevel", LevelBag("Classic", "B"));
  Fire("OnGameWon");
  EXPECT_EQ(MapRecord("A", kMapLosses), 1u);
  EXPECT_EQ(MapRecord("A", kMapWins), 0u) << "B's win counted for A";
  EXPECT_EQ(MapRecord("B", kMapWins), 1u);

  Fire("SkipLevel");
  Fire("OnGameWon");
  EXPECT_EQ(MapRecord("B", kMapWins), 1u) << "a skipped map went on counting";

  // The same map again counts again, once per event.
  Fire("NewLevel", LevelBag("Classic", "B"));
  Fire("NewLevel", LevelBag("Classic", "B"));
  Fire("OnGameWon");
  EXPECT_EQ(MapRecord("B", kMapWins), 2u);
  Fire("LevelComplete", Bag("MapName", std::string("B")));
  Fire("OnGameWon");
  EXPECT_EQ(MapRecord("B", kMapWins), 2u) << "a completed map's records stop";
}

TEST_F(StatsLevelTest, ANewLevelShowsItsMapsWinsAndLosses) {
  SpiedEvents spy({"UIDisplayLevelWins", "UIDisplayLevelLosses"}, {});
  std::vector<std::string> texts;
  boost::signals2::scoped_connection wins = EventSystem::Get().RegisterHandler(
      "UIDisplayLevelWins", [&](const NamedParams& p) {
        LocalizedString text;
        p.Get("Text", &text);
        texts.push_back(UnicodeToUtf8(text));
      });
  Fire("NewLevel", LevelBag("Classic", "Never"));
  Fire("OnGameWon");
  Fire("NewLevel", LevelBag("Classic", "Never"));
  EXPECT_EQ(spy.seen, (Names{"UIDisplayLevelWins", "UIDisplayLevelLosses", "UIDisplayLevelWins",
                             "UIDisplayLevelLosses"}));
  EXPECT_EQ(texts, (Names{"0", "1"}));
}

// Ten matches in a row in an adventure classic level: the run is announced
// after each match with the count that holds it, and the tenth earns the
// achievement; a shot matching nothing starts the run again.
TEST_F(StatsLevelTest, RunsOfMatchesAreAnnouncedAndEarnTheirAchievement) {
  Fire("NewCampaign", Bag("CampaignName", std::string("Adventure")));
  Fire("NewLevel", LevelBag("Classic", "Vale01"));
  SpiedEvents runs({"NumMatchesInARow"}, {}, {"NumMatches"});
  stattests::FiredEvents unlocked({"AchievementUnlocked"});
  Repeat("OnShotMatch", 9, Bag("Player", PLAYER_1));
  EXPECT_TRUE(unlocked.Take().empty());
  Fire("OnShotMatch", Bag("Player", PLAYER_1));
  EXPECT_EQ(runs.seen.back(), "NumMatchesInARow Player=1 NumMatches=10");
  EXPECT_EQ(runs.seen.size(), 10u);
  EXPECT_EQ(manager.GetMatchStreak(), 10u);
  EXPECT_EQ(unlocked.Take().size(), 1u);
  EXPECT_NE(peer.achievements()[kAchievementConsecutiveMatches]->GetValue(), 0u);

  Fire("OnShotNoMatch", Bag("Player", PLAYER_1));
  EXPECT_EQ(manager.GetMatchStreak(), 0u);
  Fire("OnShotMatch", Bag("Player", PLAYER_1));
  EXPECT_EQ(runs.seen.back(), "NumMatchesInARow Player=1 NumMatches=1");
  EXPECT_EQ(manager.GetLevelStat(kLevelLongestMatchRun), 10u) << "the level's longest run stays";
}

TEST_F(StatsLevelTest, OnlyTheFirstPlayersOrNoPlayersMatchesAreAnnounced) {
  SpiedEvents runs({"NumMatchesInARow"}, {}, {"NumMatches"});
  struct Case {
    NamedParams params;
    const char* expected;
  } cases[] = {
      {Bag("Player", PLAYER_1), "NumMatchesInARow Player=1 NumMatches=1"},
      {Bag("Player", PLAYER_NONE), "NumMatchesInARow Player=0 NumMatches=2"},
      {Bag("Player", PLAYER_2), nullptr},
      {Bag(), "NumMatchesInARow Player=0 NumMatches=3"},
  };
  for (Case& c : cases) {
    runs.seen.clear();
    Fire("OnShotMatch", c.params);
    EXPECT_EQ(runs.seen, c.expected ? Names{c.expected} : Names{});
  }
}

// The misses answered never exceed the shots: the lightning bolt counts a
// miss without a shot, and an accuracy must stay within 0..100.
TEST_F(StatsLevelTest, MissesAreAnsweredClampedToTheShots) {
  Fire("NewLevel", LevelBag("Classic", "Vale01"));
  Repeat("OnShot", 2);
  Repeat("OnShotAccuracyMiss", 5);
  EXPECT_EQ(manager.GetLevelStat(kLevelShotsMissed), 2u);
  EXPECT_EQ(manager.GetGlobalStat(kGlobalShotsMissed), 2u);
  EXPECT_EQ(manager.GetLevelStat(kLevelShots), 2u);
  Repeat("OnShot", 10);
  EXPECT_EQ(manager.GetLevelStat(kLevelShotsMissed), 5u);
  EXPECT_EQ(manager.GetGlobalStat(kGlobalShotsMissed), 5u);
}

TEST_F(StatsLevelTest, AnIndexBeyondAListAnswersZero) {
  Fire("AddToScore", Bag("Score", std::int32_t{5}));
  EXPECT_EQ(manager.GetGlobalStat(kGlobalTotalScore), 5u);
  EXPECT_EQ(manager.GetGlobalStat(kGlobalStatCount), 0u);
  EXPECT_EQ(manager.GetLevelStat(kLevelStatCount), 0u);
  EXPECT_EQ(manager.GetAdventureCampaignStat(kAdventureStatCount), 0u);
  EXPECT_EQ(manager.GetPuzzleCampaignStat(kPuzzleStatCount), 0u);
  EXPECT_EQ(manager.GetGlobalStat(static_cast<std::size_t>(-1)), 0u);
}

// The score the heads-up display shows: the level's, plus the running
// campaign's for the adventure and the puzzle campaigns. A level of another
// campaign played with the adventure's rules (the linear campaign, a level
// loaded alone) shows its own score only, whatever the adventure holds.
TEST_F(StatsLevelTest, TheCampaignScoreAddsTheCampaignsOwnTotalOnlyWhileItIsPlayed) {
  Fire("NewCampaign", Bag("CampaignName", std::string("adventure")));
  Fire("AddToScore", Bag("Score", std::int32_t{1000}));  // an adventure level completed before
  Fire("NewCampaign", Bag("CampaignName", std::string("puzzle")));
  Fire("AddToScore", Bag("Score", std::int32_t{300}));  // a puzzle completed before
  struct Case {
    const char* campaign;  // the one played ("NewCampaign")
    const char* kind;      // its level's behaviour
    std::uint32_t score;
  } cases[] = {
      {"adventure", "Adventure", 1070}, {"adventure", "aDvEnTuRe", 1070}, {"puzzle", "PUZZLE", 370},
      {"linear", "adventure", 70},      {"singlelevel", "adventure", 70}, {"freeplay", "freeplay", 70},
      {"puzzle", "adventure", 70},      {"adventure", "", 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.campaign) + " " + c.kind);
    Fire("NewCampaign", Bag("CampaignName", std::string(c.campaign)));
    Fire("NewLevel", LevelBag("Classic", "Vale01"));
    Fire("AddToLevelScore", Bag("Score", std::int32_t{70}));
    EXPECT_EQ(manager.GetCampaignScore(c.kind), c.score);
  }
}

// What a tally shows as its campaign's score so far: the campaign being
// played keeps its own (the adventure's, a linear campaign's since it began,
// the puzzle campaign's), a level of no campaign has none. A puzzle of the
// puzzle campaign solved before is played for itself: its score joins
// neither the campaign's total nor what the heads-up display counts from,
// in any order of play and in a later puzzle campaign too.
TEST_F(StatsLevelTest, EachCampaignKeepsItsOwnScoreAndASolvedPuzzlePlayedAgainAddsNothingToIt) {
  const auto campaign = [](const char* name) { Fire("NewCampaign", Bag("CampaignName", std::string(name))); };
  const auto start = [](const char* mode, const char* map) { Fire("NewLevel", LevelBag(mode, map)); };
  const auto complete = [](const char* map, std::int32_t score) {
    Fire("AddToLevelScore", Bag("Score", score));
    Fire("OnGameWon");
    Fire("LevelComplete", Bag("MapName", std::string(map)));
  };
  using Score = std::optional<StatsManager::CampaignScore>;
  const auto before = [this](const char* rules) {
    const Score score = manager.GetRunningCampaignScore(rules);
    return score ? std::to_string(score->before) + (score->levelJoins ? "" : " (not joined)") : std::string("none");
  };

  campaign("adventure");
  start("Classic", "Vale01");
  complete("Vale01", 37000);
  EXPECT_EQ(before("Adventure"), "37000");

  campaign("linear");
  start("Classic", "Vale01");
  EXPECT_EQ(before("adventure"), "0") << "the linear campaign's own, not the adventure's";
  complete("Vale01", 23000);
  start("Classic", "Vale02");
  EXPECT_EQ(before("adventure"), "23000");
  Fire("AddToLevelScore", Bag("Score", std::int32_t{70}));
  EXPECT_EQ(manager.GetCampaignScore("adventure"), 70u) << "the heads-up display counts a linear level from 0";

  for (const char* none : {"singlelevel", "freeplay"}) {
    campaign(none);
    start("Classic", "Vale01");
    EXPECT_EQ(before("adventure"), "none") << none;
    EXPECT_EQ(before("freeplay"), "none") << none;
  }

  campaign("puzzle");
  start("Puzzle", "Ledge B");
  complete("Ledge B", 400);  // solved before the first
  start("Puzzle", "Ledge A");
  EXPECT_EQ(before("puzzle"), "400");
  complete("Ledge A", 300);
  start("Puzzle", "Ledge B");  // played again: for itself
  EXPECT_EQ(before("puzzle"), "700 (not joined)");
  Fire("AddToLevelScore", Bag("Score", std::int32_t{90}));
  EXPECT_EQ(manager.GetCampaignScore("puzzle"), 90u) << "the heads-up display counts the level alone";
  complete("Ledge B", 0);
  EXPECT_EQ(manager.GetPuzzleCampaignStat(kPuzzleScore), 700u);
  // Lost, then played again: not solved before, so it joins.
  start("Puzzle", "Ledge C");
  Fire("OnGameLostEnd", Bag("SecondsLasted", 12u));
  start("Puzzle", "Ledge C");
  EXPECT_EQ(before("puzzle"), "700");
  complete("Ledge C", 250);
  EXPECT_EQ(manager.GetPuzzleCampaignStat(kPuzzleScore), 950u);
  // A later puzzle campaign: a solved puzzle stays solved.
  campaign("puzzle");
  start("Puzzle", "Ledge A");
  complete("Ledge A", 500);
  EXPECT_EQ(manager.GetPuzzleCampaignStat(kPuzzleScore), 950u);
  EXPECT_EQ(manager.GetGlobalStat(kGlobalTotalScore), 37000u + 23000u + 400 + 300 + 250 + 500 + 90)
      << "every level completed counts toward the rank";

  campaign("adventure");
  start("Classic", "Vale03");
  EXPECT_EQ(before("Adventure"), "37000");
  EXPECT_EQ(before("puzzle"), "none") << "a level of other rules";
}

TEST(StatsLevelsPlayedTierTest, TheFirstProgressionLevelNotPassedAnswers) {
  using List = std::vector<std::uint32_t>;
  constexpr std::uint32_t kInvalid = 4294967295u;
  struct Case {
    List list;
    std::uint32_t played;
    std::int32_t tier;
  } cases[] = {
      {{5, 10, 20}, 3, 1},   {{5, 10, 20}, 7, 1},  {{5, 10, 20}, 10, 1}, {{5, 10, 20}, 15, 2},
      {{5, 10, 20}, 20, 2},  {{5, 10, 20}, 25, 2}, {{5}, 3, -1},         {{5}, 5, 0},
      {{5}, 9, 0},           {{}, 0, -1},          {{}, 7, -1},
      // An invalid line stands as the largest threshold.
      {{0, kInvalid, 30}, 3, 1},
      // Positions past 10 are no progression levels.
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100}, 50, -1},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100}, 100, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatsManager::LevelsPlayedTier(c.list, c.played), c.tier)
        << c.list.size() << " entries, " << c.played << " played";
  }
}

TEST_F(StatsLevelTest, TheTierReadsTheCampaignDatasProgressionList) {
  EXPECT_EQ(manager.GetLevelsPlayedTier(), 1) << "no list loaded: the first progression level";
  campaignData.SetProgressionLevels({5, 10, 20});
  for (int i = 0; i < 12; ++i) {
    Fire("NewLevel", LevelBag("Classic", "Vale01"));
    Fire("LevelComplete", Bag("MapName", std::string("Vale01")));
  }
  EXPECT_EQ(manager.GetLevelsPlayedTier(), 2);
  campaignData.SetProgressionLevels({100});
  EXPECT_EQ(manager.GetLevelsPlayedTier(), -1);
}

TEST(StatsLevelNoCampaignDataTest, WithoutCampaignDataTheTierIsTheFirst) {
  ASSERT_EQ(GetCampaignDataManager(), nullptr);
  StatsManager manager;
  manager.ResetStats();
  EXPECT_EQ(manager.GetLevelsPlayedTier(), 1);
}

// The milestones: a cliffhanger is counted from once, the flags only rise.
TEST_F(StatsLevelTest, TheCliffhangerIsCountedFromItsFirstPlay) {
  peer.levelsPlayed() = 3;
  Fire("CliffhangerPlayed");
  peer.levelsPlayed() = 7;
  Fire("CliffhangerPlayed");
  EXPECT_EQ(peer.levelsPlayedAtCliffhanger(), 3);
  EXPECT_EQ(manager.GetLevelsPlayedSinceCliffhanger(), 4);
  Fire("PathCompleted");
  Fire("PathCompleted");
  EXPECT_EQ(manager.GetPathsCompleted(), 2);
  for (const char* event : {"HasSeenHiddenPathRevealed", "ViewedFinalCinematicPart1", "ViewedFinalCinematicPart2"})
    Fire(event);
  EXPECT_TRUE(manager.HasSeenHiddenPathRevealed());
  EXPECT_TRUE(manager.HasViewedFinalCinematicPart1());
  EXPECT_TRUE(manager.HasViewedFinalCinematicPart2());
}

TEST_F(StatsLevelTest, ASavedAdventureCanBeContinued) {
  EXPECT_FALSE(manager.CanContinueGame());
  peer.savedAdventureDifficulty() = "Medium";
  EXPECT_TRUE(manager.CanContinueGame());
  peer.capturedThieves() = {"Set", "Apep"};
  EXPECT_EQ(manager.GetLastCapturedThief(), "Apep");
}

// Started, the statistics answer the scenes and the level data; stopped,
// the fresh player's answers come back.
TEST_F(StatsLevelTest, TheScenesReadTheStatisticsWhileTheyRun) {
  {
    StatsManager running;
    running.ResetStats();
    running.Startup();
    Fire("NewLevel", LevelBag("Classic", "Vale01"));
    Fire("AddToLevelScore", Bag("Score", std::int32_t{40}));
    Repeat("OnShotMatch", 3, Bag("Player", PLAYER_1));
    EXPECT_EQ(StatsLink::GetCampaignScore("Classic"), 40);
    EXPECT_EQ(StatsLink::GetMatchStreak(), 3);
    campaignData.SetProgressionLevels({100});
    EXPECT_EQ(StatsLink::GetLevelsPlayedTier(), -1);
  }
  EXPECT_EQ(StatsLink::GetCampaignScore("Classic"), 0);
  EXPECT_EQ(StatsLink::GetLevelsPlayedTier(), 1);
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

using stattests::Bag;
using stattests::Fire;

// The level's figures as "Event Text", in firing order.
class ShownTexts {
 public:
  explicit ShownTexts(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& p) {
        std::string text;
        LocalizedString localized;
        if (p.Get("Text", &text) == NamedParams::kFound) {
          seen.push_back(name + " " + text);
        } else if (p.Get("Text", &localized) == NamedParams::kFound) {
          seen.push_back(name + " " + UnicodeToUtf8(localized));
        } else {
          seen.push_back(name);
        }
      }));
    }
  }
  std::vector<std::string> seen;

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
};

// A map's records belong to the mode it is played in: the endless level on
// the survival's map shows no win of the survival, and every level, won or
// lost, counts for the longest stay.
TEST_F(StatsLevelTest, RecordsBelongToTheirModeAndTheLongestStayCountsWins) {
  const std::string map = "maps/ValeSurvival";
  const auto end = [&](bool won, std::uint32_t seconds) {
    NamedParams over;
    over.Set("Campaign", std::string("FreePlay"));
    over.Set("WonGame", won);
    over.Set("Time", static_cast<double>(seconds));
    over.Set("SecondsLasted", seconds);
    if (won) {
      Fire("OnGameWonBegin", over);
      Fire("GameWonBeginFanfare", over);
      Fire("OnGameWon", over);
      Fire("LevelComplete", Bag("MapName", map));
    } else {
      Fire("OnGameLostEnd", over);
    }
  };
  ShownTexts shown({"UIDisplayBestSurvivalTime", "UIDisplayBestWinTime", "UIDisplayLevelWins"});
  Fire("NewLevel", LevelBag("Survival", map));
  end(false, 49);
  Fire("NewLevel", LevelBag("Survival", map));
  end(true, 60);
  EXPECT_EQ(shown.seen, (Names{"UIDisplayLevelWins 0", "UIDisplayBestSurvivalTime 0:49",
                               "UIDisplayBestWinTime --:--", "UIDisplayLevelWins 0",
                               "UIDisplayBestSurvivalTime 01:00", "UIDisplayBestWinTime 01:00"}));
  shown.seen.clear();
  Fire("NewLevel", LevelBag("Endless", map));
  end(false, 30);
  EXPECT_EQ(shown.seen, (Names{"UIDisplayLevelWins 0", "UIDisplayBestSurvivalTime 0:30",
                               "UIDisplayBestWinTime --:--"}));
  EXPECT_EQ(MapRecord(map, kMapWins, "Survival"), 1u);
  EXPECT_EQ(MapRecord(map, kMapLosses, "Survival"), 1u);
  EXPECT_EQ(MapRecord(map, kMapLongestLasted, "Survival"), 60u);
  EXPECT_EQ(MapRecord(map, kMapLosses, "Endless"), 1u);
  EXPECT_EQ(MapRecord(map, kMapFastestWin, "Endless"), 0xFFFFFFFFu);
}

const std::vector<std::string> kLevelOverEvents = {
    "UIDisplayResetEndOfLevel",  "UIDisplayShowStage",           "SetRankText",
    "UIDisplayLevelScore",       "UIDisplayLevelShotsFired",     "UIDisplayLevelAccuracy",
    "PerfectAccuracyForALevel",  "UIDisplayLevelAnkhCoins",      "UIDisplayLevelTreasuresCaught",
    "UIDisplayLevelMaxCombo",    "UIDisplayLevelMaxChain",       "UIDisplayCanopicJars",
    "UIDisplayLevelTime",        "UIDisplayBestSurvivalTime",    "UIDisplayBestWinTime"};

NamedParams OverBag(const char* campaign, bool won, double seconds) {
  NamedParams params;
  params.Set("Campaign", std::string(campaign));
  params.Set("Mode", std::string("Classic"));
  params.Set("WonGame", won);
  params.Set("Time", seconds);
  const std::uint32_t whole = static_cast<std::uint32_t>(seconds);
  params.Set("SecondsLasted", whole);
  return params;
}

class StatsLevelOverTest : public ::testing::Test {
 protected:
  StatsLevelOverTest() : peer(manager) {
    manager.ResetStats();
    peer.Subscribe();
    NamedParams level;
    level.Set("Mode", std::string("Classic"));
    level.Set("MapName", std::string("Vale01"));
    Fire("NewLevel", level);
  }
  void Repeat(const char* event, int times, NamedParams params = {}) {
    for (int i = 0; i < times; ++i) Fire(event, params);
  }

  CampaignDataManager campaignData;
  StatsManager manager;
  StatsManagerTestPeer peer;
};

// A won adventure level: every figure, in the order the results page lists
// them; the map's best win time is the one just set.
TEST_F(StatsLevelOverTest, AWonLevelShowsItsFiguresInOrder) {
  Repeat("OnShot", 20);
  Repeat("OnShotAccuracyMiss", 3);
  Fire("AddToLevelScore", Bag("Score", std::int32_t{5250}));
  Repeat("OnCatchAnkhCoin", 4);
  Fire("OnCatchTreasure", Bag("Points", std::int32_t{100}));
  Fire("NumMatchesInARow", Bag("NumMatches", std::uint32_t{6}));
  Fire("OnChainReactionMatch", Bag("NumChainReactions", std::uint32_t{3}));
  peer.canopicJars() = {"JarOfHapi", "JarOfAmset"};
  Fire("NewCampaign", Bag("CampaignName", std::string("adventure")));
  Fire("OnGameWonBegin", Bag("SecondsLasted", std::uint32_t{75}));
  ShownTexts shown(kLevelOverEvents);
  Fire("GameWonBeginFanfare", OverBag("adventure", true, 75.9));
  EXPECT_EQ(shown.seen, (std::vector<std::string>{
                            "UIDisplayResetEndOfLevel", "UIDisplayShowStage", "SetRankText ",
                            "UIDisplayLevelScore " + UnicodeToUtf8(FormatLocalizedUnsigned(5250, "%u")),
                            "UIDisplayLevelShotsFired 20", "UIDisplayLevelAccuracy 85%",
                            "UIDisplayLevelAnkhCoins 4", "UIDisplayLevelTreasuresCaught 1",
                            "UIDisplayLevelMaxCombo 6", "UIDisplayLevelMaxChain 3", "UIDisplayCanopicJars 2 / 4",
                            "UIDisplayLevelTime 01:15", "UIDisplayBestSurvivalTime 01:15",
                            "UIDisplayBestWinTime 01:15"}));
}

// The box leaves out what a mode has not: an endless level is never won, a
// puzzle's time is no stay, and the puzzle campaign holds no canopic jars.
// The stage and the jars are the adventure's: a level played with its rules
// in another campaign (a puzzle loaded alone, the linear campaign) shows
// neither.
TEST_F(StatsLevelOverTest, FiguresAModeOrCampaignHasNotAreHidden) {
  struct Case {
    const char* mode;
    const char* campaign;  // the level's behaviour
    const char* played;    // the campaign played ("NewCampaign")
    Names shown;
  } cases[] = {
      {"Classic", "FreePlay", "freeplay", {}},
      {"Survival", "Adventure", "adventure", {"UIDisplayShowStage"}},
      {"Endless", "FreePlay", "freeplay", {"UIHideBestWinTime"}},
      {"Puzzle", "Puzzle", "puzzle", {"UIDisplayShowStage", "UIHideBestSurvivalTime", "UIHideCanopicJars"}},
      {"Puzzle", "Adventure", "adventure", {"UIDisplayShowStage", "UIHideBestSurvivalTime"}},
      {"Puzzle", "Adventure", "singlelevel", {"UIHideBestSurvivalTime"}},
      {"Classic", "Adventure", "linear", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.campaign + " " + c.played);
    Fire("NewCampaign", Bag("CampaignName", std::string(c.played)));
    NamedParams level;
    level.Set("Mode", std::string(c.mode));
    level.Set("MapName", std::string("Vale01"));
    Fire("NewLevel", level);
    ShownTexts shown({"UIDisplayShowStage", "UIHideBestWinTime", "UIHideBestSurvivalTime", "UIHideCanopicJars"});
    Fire("OnGameLostEnd", OverBag(c.campaign, false, 12.0));
    EXPECT_EQ(shown.seen, c.shown);
  }
}

// Accuracy and the perfect-accuracy achievement: only a won level of 100 %
// earns it; misses reported without shots (the lightning bolt's) never lift
// the figure out of 0..100.
TEST_F(StatsLevelOverTest, OnlyAWonLevelOfPerfectAccuracyEarnsTheAchievement) {
  struct Case {
    const char* name;
    int shots, misses;
    bool won;
    const char* accuracy;
    bool perfect;
  } cases[] = {
      {"no shots", 0, 0, true, "0%", false},
      {"perfect, won", 20, 0, true, "100%", true},
      {"perfect, lost", 20, 0, false, "100%", false},
      {"37 of 40", 40, 3, true, "92%", false},
      {"more misses than shots", 2, 5, true, "0%", false},
      {"misses without shots", 0, 4, true, "0%", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NamedParams level;
    level.Set("Mode", std::string("Classic"));
    level.Set("MapName", std::string("Vale01"));
    Fire("NewLevel", level);
    Repeat("OnShot", c.shots);
    Repeat("OnShotAccuracyMiss", c.misses);
    testing::LogCapture log;
    ShownTexts shown({"UIDisplayLevelAccuracy", "PerfectAccuracyForALevel"});
    Fire(c.won ? "GameWonBeginFanfare" : "OnGameLostEnd", OverBag("FreePlay", c.won, 30.0));
    std::vector<std::string> expected = {std::string("UIDisplayLevelAccuracy ") + c.accuracy};
    if (c.perfect) expected.push_back("PerfectAccuracyForALevel");
    EXPECT_EQ(shown.seen, expected);
    EXPECT_FALSE(log.Contains("Accuracy is"));
  }
}

// A lost free-play level on a map never won: no stage line, no jars, the
// time truncated, and a blank best win time instead of the record's
// "never" value.
TEST_F(StatsLevelOverTest, ALostLevelOnANeverWonMapShowsABlankBestWinTime) {
  Fire("OnGameLostEnd", Bag("SecondsLasted", std::uint32_t{42}));
  ShownTexts shown({"UIDisplayShowStage", "UIDisplayCanopicJars", "UIDisplayLevelTime",
                    "UIDisplayBestSurvivalTime", "UIDisplayBestWinTime"});
  Fire("OnGameLostEnd", OverBag("FreePlay", false, 42.99));
  EXPECT_EQ(shown.seen, (std::vector<std::string>{"UIDisplayCanopicJars 0 / 4", "UIDisplayLevelTime 0:42",
                                                  "UIDisplayBestSurvivalTime 0:42", "UIDisplayBestWinTime --:--"}));
}

}  // namespace
}  // namespace tesk
