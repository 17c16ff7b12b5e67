// The statistics lists a player keeps: what a fresh player holds, and the
// achievements earned through the lists' chains.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/playfield/Players.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/tests/StatTestSupport.h"

namespace tesk {
namespace {

using namespace stattests;

// Gathers each statistic's current value in list order, so a whole list can be compared with one
// expected vector; the position of each value is the index the k-constants use, such as
// kLevelSecondsToWin into the level list.
std::vector<std::uint32_t> Values(const StatList& stats) {
  std::vector<std::uint32_t> values;
  for (const auto& stat : stats) values.push_back(stat->GetValue());
  return values;
}

// The builders leave every statistic unconnected, so without this call no statistic in the list
// reacts to a fired event.
void ConnectAll(StatList& stats) {
  for (auto& stat : stats) stat->Connect();
}

// The lists of one player, built and connected the way a fresh profile is
// (the campaign lists too, as while an adventure is played).
struct Player {
  // Builds the six lists and only then connects each one. Connecting happens after every list
  // exists, so a chain that runs from one list into another, such as a requirement unlocking an
  // entry of the achievements list, finds its target already in place.
  Player() {
    AddGlobalStats(global);
    AddAchievements(achievements);
    AddLevelStats(level);
    AddAdventureCampaignStats(adventure);
    AddPuzzleCampaignStats(puzzle);
    AddMapStats(map);
    for (StatList* list : {&global, &achievements, &level, &adventure, &puzzle, &map}) ConnectAll(*list);
  }
  // Each list is indexed by its own k-constants, for example player.global[kGlobalAnkhCoinsCaught]
  // or player.level[kLevelMatchRun].
  StatList global, achievements, level, adventure, puzzle, map;
};

TEST(StatDefinitionsTest, AFreshPlayerHoldsEveryListAtItsStartValues) {
  StatList global, achievements, level, adventure, puzzle, map;
  AddGlobalStats(global);
  AddAchievements(achievements);
  AddLevelStats(level);
  AddAdventureCampaignStats(adventure);
  AddPuzzleCampaignStats(puzzle);
  AddMapStats(map);
  // The largest 32-bit value. The level's seconds to win and the map's fourth value start here, so
  // the first real time is smaller and replaces it as a minimum does (a win at 90 seconds gives
  // 90, then one at 70 gives 70).
  constexpr std::uint32_t kNone = 4294967295u;
  // The list sizes are fixed: 17 global, 13 achievements, 14 level, 12 adventure, 3 puzzle and 4
  // map values.
  EXPECT_EQ(Values(global), std::vector<std::uint32_t>(17, 0));
  EXPECT_EQ(Values(achievements), std::vector<std::uint32_t>(13, 0));
  std::vector<std::uint32_t> levelStart(14, 0);
  levelStart[kLevelSecondsToWin] = kNone;
  EXPECT_EQ(Values(level), levelStart);
  EXPECT_EQ(Values(adventure), std::vector<std::uint32_t>(12, 0));
  EXPECT_EQ(Values(puzzle), std::vector<std::uint32_t>(3, 0));
  EXPECT_EQ(Values(map), (std::vector<std::uint32_t>{0, 0, 0, kNone}));
  // The builders append and leave everything unconnected.
  AddMapStats(map);
  // 4 + 4: a second call appends another four map statistics instead of replacing the first four.
  EXPECT_EQ(map.size(), 8u);
  // Checks every statistic, the appended ones included. No list here was ever connected.
  for (const StatList* list : {&global, &achievements, &level, &adventure, &puzzle, &map})
    for (const auto& stat : *list) EXPECT_FALSE(stat->IsConnected());
}

// The coins caught count as they reach the purse, with a completed level
// ("AddToTotalAnkhCoins"): a coin caught in a level that is then lost never
// does.
TEST(StatDefinitionsTest, TheThousandthAnkhCoinOfCompletedLevelsUnlocksTheCollectorOnce) {
  Player player;
  // Only these two event names are recorded; "AchievementUnlocked" also carries the achievement's
  // key from the bag's "Name".
  FiredEvents fired({"AchievementAnkhCoinCollectorRequirement", "AchievementUnlocked"});
  Fire("AddToTotalAnkhCoins", Bag("AnkhCoins", std::int32_t{990}));
  // Thirty catches leave the count at 990, because only AddToTotalAnkhCoins adds to it.
  for (int i = 0; i < 30; ++i) Fire("OnCatchAnkhCoin", Bag("Player", PLAYER_1));  // a level not completed
  EXPECT_EQ(player.global[kGlobalAnkhCoinsCaught]->GetValue(), 990u);
  // At 990 the threshold is not reached, so neither the requirement nor an unlock fires.
  EXPECT_TRUE(fired.Take().empty());
  // 990 + 10 = 1000 reaches the threshold exactly: the requirement fires, and through it the
  // collector achievement unlocks.
  Fire("AddToTotalAnkhCoins", Bag("AnkhCoins", std::int32_t{10}));
  EXPECT_EQ(fired.Take(), (std::vector<std::string>{"AchievementAnkhCoinCollectorRequirement",
                                                    "AchievementUnlocked #AchievementAnkhCoinCollector"}));
  EXPECT_EQ(player.global[kGlobalAnkhCoinsCaught]->GetValue(), 1000u);
  EXPECT_EQ(player.achievements[kAchievementAnkhCoinCollector]->GetValue(), 1u);
  // At 1002 the requirement fires again, but the achievement, already at 1, is not announced a
  // second time.
  Fire("AddToTotalAnkhCoins", Bag("AnkhCoins", std::int32_t{2}));
  EXPECT_EQ(fired.Take(), std::vector<std::string>{"AchievementAnkhCoinCollectorRequirement"});
  EXPECT_EQ(player.global[kGlobalAnkhCoinsCaught]->GetValue(), 1002u);
}

TEST(StatDefinitionsTest, AnAdventureCompletedOnHardInAnyCaseCountsOnceAndUnlocksItsAchievement) {
  Player player;
  FiredEvents fired({"AchievementUnlocked"});
  // The mixed spelling "hArD" counts as hard, so the difficulty is matched without regard to case.
  Fire("AdventureCampaignComplete", Bag("Difficulty", "hArD"));
  EXPECT_EQ(player.global[kGlobalAdventuresHard]->GetValue(), 1u);
  for (std::size_t other : {kGlobalAdventuresEasy, kGlobalAdventuresMedium, kGlobalAdventuresInsane})
    EXPECT_EQ(player.global[other]->GetValue(), 0u) << other;
  EXPECT_EQ(player.adventure[kAdventureComplete]->GetValue(), 1u);
  EXPECT_EQ(player.achievements[kAchievementAdventureComplete]->GetValue(), 1u);
  EXPECT_EQ(fired.Take(), std::vector<std::string>{"AchievementUnlocked #AchievementAdventureComplete"});
}

TEST(StatDefinitionsTest, AMapNeverWonKeepsNoWinAndNoFastestTime) {
  Player player;
  // After two losses the map holds 0 wins, 2 losses, a longest stay of 40 (the larger of 40 and
  // 25), and still no fastest win.
  Fire("OnGameLostEnd", Bag("SecondsLasted", 40u));
  Fire("OnGameLostEnd", Bag("SecondsLasted", 25u));
  EXPECT_EQ(Values(player.map), (std::vector<std::uint32_t>{0, 2, 40, 4294967295u}));
  // The win lasted longest of the three: the longest stay counts it too.
  Fire("OnGameWonBegin", Bag("SecondsLasted", 90u));
  Fire("OnGameWon");
  EXPECT_EQ(Values(player.map), (std::vector<std::uint32_t>{1, 2, 90, 90}));
  // A second OnGameWonBegin without OnGameWon lowers the fastest time to 70 but leaves the wins at
  // 1. The times follow OnGameWonBegin, and the win count follows OnGameWon.
  Fire("OnGameWonBegin", Bag("SecondsLasted", 70u));
  EXPECT_EQ(Values(player.map), (std::vector<std::uint32_t>{1, 2, 90, 70}));
}

TEST(StatDefinitionsTest, ALevelWonWithoutAMissedCatchableEarnsTheHumanNetAndTheNextLevelStartsClean) {
  Player player;
  FiredEvents fired({"AchievementCatchEverythingRequirement"});
  // A missed catchable during the level keeps the fanfare from firing the requirement.
  Fire("MissCatchable");
  Fire("GameWonBeginFanfare");
  EXPECT_TRUE(fired.Take().empty());
  for (auto& stat : player.level) stat->Reset();  // a new level
  // With the miss cleared by the reset, the fanfare fires the requirement, and the connected
  // achievements list turns it into the human net achievement.
  Fire("GameWonBeginFanfare");
  EXPECT_EQ(fired.Take(), std::vector<std::string>{"AchievementCatchEverythingRequirement"});
  EXPECT_EQ(player.achievements[kAchievementHumanNet]->GetValue(), 1u);
}

TEST(StatDefinitionsTest, TenMatchesInARowCountTheRunAndAMissRestartsOnlyTheCurrentRun) {
  Player player;
  FiredEvents fired({"AchievementUnlocked"});
  for (std::uint32_t i = 1; i <= 10; ++i) {
    // Each match by player 1 raises the level's current run by one, so after the tenth it holds
    // 10.
    Fire("OnShotMatch", Bag("Player", PLAYER_1));
    // What the manager fires after each match, with the run so far.
    Fire("NumMatchesInARow", Bag("NumMatches", player.level[kLevelMatchRun]->GetValue()));
  }
  EXPECT_EQ(player.level[kLevelMatchRun]->GetValue(), 10u);
  // The runs of 1 through 9 unlock nothing. Only a run of 10 announces the achievement, and it
  // does so once.
  EXPECT_EQ(fired.Take(), std::vector<std::string>{"AchievementUnlocked #AchievementConsecutiveMatches"});
  // A miss sets the current run back to 0. The longest runs of the global, level and adventure
  // lists keep the 10 they reached.
  Fire("OnShotNoMatch");
  EXPECT_EQ(player.level[kLevelMatchRun]->GetValue(), 0u);
  EXPECT_EQ(player.global[kGlobalLongestMatchRun]->GetValue(), 10u);
  EXPECT_EQ(player.level[kLevelLongestMatchRun]->GetValue(), 10u);
  EXPECT_EQ(player.adventure[kAdventureLongestMatchRun]->GetValue(), 10u);
}

TEST(StatDefinitionsTest, EveryAchievementUnlocksFromItsRequirementWithAKeyTheStringsDefine) {
  // The test reads the English strings from the source tree; without the variable, or without the
  // file, the assertions end it.
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream file(std::string(source) + "/data/locale/strings/English.txt", std::ios::binary);
  ASSERT_TRUE(file);
  std::stringstream strings;
  strings << file.rdbuf();

  struct Case {
    const char* requirement;
    const char* key;
  };
  // The cases follow the order of AddAchievements: the case at position i must unlock
  // achievements[i], because the index is checked alongside the key. There are 13 cases, matching
  // the list's 13 entries.
  const Case cases[] = {
      {"AchievementBonusUnlockRequirement", "#AchievementAllBonusLevels"},
      {"AchievementNumMatchesInARowRequirement", "#AchievementConsecutiveMatches"},
      {"AchievementChainReactionRequirement", "#AchievementChainReactions"},
      {"AchievementReflectorMatchesRequirement", "#AchievementReflectorMatches"},
      {"AchievementCatchEverythingRequirement", "#AchievementHumanNet"},
      {"AchievementAnkhCoinCollectorRequirement", "#AchievementAnkhCoinCollector"},
      {"PerfectAccuracyForALevel", "#AchievementPerfectAccuracy"},
      {"AdventureCampaignComplete", "#AchievementAdventureComplete"},
      {"PuzzleCampaignComplete", "#AchievementPuzzleComplete"},
      {"AllCitiesVisited", "#AchievementTraveler"},
      {"AllPowerupsUpgradedToMax", "#AchievementAllPowerupsUpgraded"},
      {"AchievementAllNileLevelsRequirement", "#AchievementAllNileLevelsBeaten"},
      {"AchievementAllOnslaughtLevelsRequirement", "#AchievementAllOnslaughtLevelsBeaten"},
  };
  StatList achievements;
  AddAchievements(achievements);
  ConnectAll(achievements);
  FiredEvents fired({"AchievementUnlocked"});
  std::size_t index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requirement);
    // Each requirement is fired twice, yet exactly one unlock is expected, so a repeated
    // requirement never announces again.
    Fire(c.requirement);
    Fire(c.requirement);
    EXPECT_EQ(fired.Take(), std::vector<std::string>{std::string("AchievementUnlocked ") + c.key});
    EXPECT_EQ(achievements[index++]->GetValue(), 1u);
    // The key has a text in the English strings (a line "Key<blank>...").
    EXPECT_NE(strings.str().find(std::string("\n") + c.key + " "), std::string::npos) << c.key;
  }
}

TEST(StatDefinitionsTest, OwnedAchievementsAreAnnouncedByTheirOwnEvents) {
  EXPECT_STREQ(GetAchievementAcquiredEventName(kAchievementAllBonusLevels), "AchievementBonusLevelsAcquired");
  EXPECT_STREQ(GetAchievementAcquiredEventName(kAchievementPerfectAccuracy), "AchievementDeadEyeAcquired");
  EXPECT_STREQ(GetAchievementAcquiredEventName(kAchievementTraveler), "AchievementAllCitiesVisitedAcquired");
  EXPECT_STREQ(GetAchievementAcquiredEventName(kAchievementAllOnslaughtLevels),
               "AchievementAllOnslaughtLevelsAcquired");
  // kAchievementCount, one past the last achievement, gives an empty name rather than an event.
  EXPECT_STREQ(GetAchievementAcquiredEventName(kAchievementCount), "");
}

}  // namespace
}  // namespace tesk
