// The score tally of the end-of-level results: values from the level's
// statistics, the bonuses added to the level score, the tally events and
// the count-ups.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/LocalizedString.h"
#include "game/scenes/CrossingTheNileLevelData.h"
#include "game/scenes/PuzzleLevelData.h"
#include "game/scenes/ScenePuzzle.h"
#include "game/scenes/TimeText.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/tests/EndOfLevelTestSupport.h"

namespace tesk::eoltests {
namespace {

using Strings = std::vector<std::string>;

std::string Number(unsigned value) { return UnicodeToUtf8(FormatLocalizedUnsigned(value, "%u")); }

void ConnectAll(StatsManager::StatList& list) {
  for (auto& stat : list) stat->Connect();
}

using EndOfLevelTally = EndOfLevelTest;

TEST_F(EndOfLevelTally, BonusesJoinTheLevelScoreBeforeItIsRead) {
  // 7 matches in a row at multiplier 1.0: 750 a combo.
  Fire("NumMatchesInARow", "NumMatches", 7u);
  Fire("AddToLevelScore", "Score", 1000);
  EventSpy spy({"AddToLevelScore"});
  Show("Classic");
  EXPECT_EQ(spy.seen, (Strings{"AddToLevelScore=5250", "AddToLevelScore=0", "AddToLevelScore=0"}))
      << "combo, chain and accuracy bonuses, each fired even when 0";
  EXPECT_EQ(results.GetTally().pointsPerCombo, 750u);
  EXPECT_EQ(results.GetTally().comboBonus, 5250u);
  EXPECT_EQ(results.GetTally().levelScore, 6250u);
  EXPECT_EQ(stats.GetLevelStats()[kLevelScore]->GetValue(), 6250u);
}

TEST_F(EndOfLevelTally, PricesFollowTheDifficultysMultiplierTruncated) {
  FireTimes("OnShot", 8);
  FireTimes("OnShotAccuracyMiss", 2);
  EventSpy spy({"UISetAccuracyValue", "UISetAccuracyPointsPer", "AddToLevelScore"});
  Show("Classic", "FreePlay", /*medium, 1.5*/ 1);
  EXPECT_EQ(results.GetTally().pointsPerPercent, 22u);
  EXPECT_EQ(results.GetTally().accuracy, 75);
  EXPECT_EQ(results.GetTally().accuracyBonus, 1650u);
  EXPECT_EQ(spy.Last("UISetAccuracyValue"), "75%");
  EXPECT_EQ(spy.Last("UISetAccuracyPointsPer"), " x 22");
  EXPECT_EQ(spy.Last("AddToLevelScore"), "1650");
  EXPECT_EQ(results.GetTally().pointsPerCoin, 375u);  // 250 x 1.5
}

// Misses can outnumber shots (the lightning bolt misses without a shot):
// the accuracy stays within 0 to 100 and its bonus never wraps.
TEST_F(EndOfLevelTally, AccuracyStaysWithinZeroAndAHundred) {
  struct Case {
    unsigned shots, misses;
    int percent;
  };
  const Case cases[] = {{0, 0, 0}, {0, 3, 0}, {8, 2, 75}, {3, 1, 66}, {10, 0, 100}, {3, 5, 0}, {4, 4, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeAccuracyPercent(c.shots, c.misses), c.percent) << c.shots << " shots, " << c.misses << " misses";
  }
  FireTimes("OnShot", 2);
  FireTimes("OnShotAccuracyMiss", 5);
  EventSpy spy({"UISetAccuracyValue", "UISetAccuracyScore"});
  Show("Classic");
  EXPECT_EQ(spy.Last("UISetAccuracyValue"), "0%");
  EXPECT_EQ(spy.Last("UISetAccuracyScore"), "0");
}

TEST_F(EndOfLevelTally, TreasureHunterLevelsCountNoChains) {
  Fire("OnChainReactionMatch", "NumChainReactions", 3u);
  EventSpy spy({"AddToLevelScore", "UISetChainsValue"});
  Show("TreasureHunter", "Adventure");
  EXPECT_EQ(spy.seen[1], "AddToLevelScore=0");
  EXPECT_EQ(spy.Last("UISetChainsValue"), "0");
}

// The time line pays what the level score gets: the bonus joins the level
// score (and so the totals it is folded into), and the balls keep their
// own points. A win after the bonus time pays nothing, still on its line.
// A bonus time of a level file far past any play pays the most one bonus
// can carry, never a wrapped product (a loss, or a little).
TEST_F(EndOfLevelTally, ANileWinUnderTheBonusTimeAddsItsBonusToTheLevelScore) {
  struct Case {
    unsigned seconds;
    int bonusTime;
    unsigned bonus;
  };
  for (const Case c : {Case{90, 120, 1500}, Case{120, 120, 0}, Case{150, 120, 0},
                       Case{90, 2000000000, 2147483647u}, Case{90, 85899436, 2147483647u},
                       Case{90, -2147483647 - 1, 0}}) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s of " + std::to_string(c.bonusTime));
    stats.ResetStats();
    CrossingTheNileLevelData nile(TeskPath("GameDataPath", "levels/CrossingTheNile/none.lvl"));
    nile.BonusTime = c.bonusTime;
    sceneLevel = &nile;
    Fire("OnGameWonBegin", "SecondsLasted", c.seconds);
    FireTimes("OnDestroyedBall", 20);
    Fire("AddToLevelScore", "Score", 2000);
    EventSpy spy({"UISetTimeValue", "UISetTimeScore", "UISetBallsScore", "UISetLevelScore", "AddToLevelScore"});
    EndOfLevelStatsManager fresh(&stats, &screens);
    fresh.ShowResults(EndBag("FreePlay", "CrossingTheNile"), MakeScene("CrossingTheNile"));
    EXPECT_EQ(fresh.GetTally().timeBonus, c.bonus);
    EXPECT_EQ(spy.Last("UISetTimeScore"), Number(c.bonus));
    EXPECT_EQ(spy.Last("UISetTimeValue"), FormatMinutesSeconds(c.seconds));
    EXPECT_EQ(spy.Last("AddToLevelScore"), std::to_string(c.bonus)) << "the time bonus comes last";
    EXPECT_EQ(fresh.GetTally().levelScore, 2000u + c.bonus);
    EXPECT_EQ(stats.GetLevelStats()[kLevelScore]->GetValue(), 2000u + c.bonus);
    EXPECT_EQ(spy.Last("UISetBallsScore"), Number(2000)) << "the balls' own points";
    Fire("TallyLevelScore");
    fresh.Update(1.0);
    EXPECT_EQ(spy.Last("UISetLevelScore"), Number(2000 + c.bonus));
    scene.reset();
    sceneLevel = nullptr;
  }
}

// The balls earned what the level score holds besides every other line of
// the tally, the artifacts included; it never wraps below 0.
TEST_F(EndOfLevelTally, TheBallsScoreIsWhatTheLevelScoreHoldsBesidesTheOtherLines) {
  FireTimes("OnCatchAnkhCoin", 2);
  Fire("AddToLevelScore", "Score", 500);
  NamedParams treasure;
  treasure.Set("Points", 300);
  Fire("OnCatchTreasure", treasure);
  Fire("AddToLevelScore", "Score", 300);
  Fire("OnShotGoldenScarab");
  Fire("AddToLevelScore", "Score", 500);
  Fire("OnShotArtifact");
  Fire("AddToLevelScore", "Score", 500);
  Fire("AddToLevelScore", "Score", 700);
  FireTimes("OnDestroyedBall", 14);
  Show("Classic");
  EXPECT_EQ(results.GetTally().ballsScore, 700u);
  EXPECT_EQ(results.GetTally().balls, 14u);
}

TEST_F(EndOfLevelTally, ABallsScoreBelowZeroShowsZero) {
  FireTimes("OnCatchAnkhCoin", 3);  // caught, but the level score never got them
  EventSpy spy({"UISetBallsScore"});
  Show("Classic");
  EXPECT_EQ(results.GetTally().ballsScore, 0u);
  EXPECT_EQ(spy.Last("UISetBallsScore"), "0");
}

TEST_F(EndOfLevelTally, PuzzleLevelsCountTheBallsNotFiredAndThePuzzleCampaignsScore) {
  ConnectAll(peer.puzzleStats());
  Fire("AddToScore", "Score", 4000);  // earlier puzzle levels
  PuzzleLevelData puzzle(TeskPath("GameDataPath", "levels/Puzzle/none.lvl"), false);
  puzzle.Ammo() = {"red", "blue", "red", "green", "blue"};
  behaviour = std::make_unique<GameCampaignBehavior>("Puzzle");
  behaviour->GetDifficulty().SetDifficulty(0);
  scene = std::make_unique<ScenePuzzle>(&puzzle, behaviour.get());
  FireTimes("OnDestroyedBall", 12);
  FireTimes("OnShot", 5);
  Fire("AddToLevelScore", "Score", 600);
  EventSpy spy({"AddToLevelScore", "UISetScoreWithoutLevel"});
  EventSpy accuracy({"UISetAccuracyValue", "UISetAccuracyPointsPer", "UISetAccuracyScore"});
  results.ShowResults(EndBag("Puzzle", "Puzzle"), *scene);
  EXPECT_EQ(spy.seen, (Strings{"AddToLevelScore=0", "AddToLevelScore=0", "UISetScoreWithoutLevel=" + Number(4000)}))
      << "no accuracy bonus in puzzles";
  // Every shot matched: the line reads 100% x 0 = 0, not a price it is not paid.
  EXPECT_EQ(accuracy.seen, (Strings{"UISetAccuracyValue=100%", "UISetAccuracyPointsPer= x 0", "UISetAccuracyScore=0"}));
  EXPECT_EQ(results.GetTally().balls, 7u) << "12 destroyed less the 5 fired";
  EXPECT_EQ(results.GetTally().totalScore, 4600u);
  scene.reset();
}

TEST_F(EndOfLevelTally, FreePlayLevelsHaveNoTotalHoweverHighTheLevelScore) {
  Fire("AddToLevelScore", "Score", 90000);
  Show("Classic");
  EventSpy spy({"UISetScoreWithoutLevel", "UISetTotalScore", "UISetLevelScore"});
  Fire("TallyLevelScore");
  Fire("TallyTotalScore");
  results.Update(1.0);
  EXPECT_EQ(spy.Last("UISetScoreWithoutLevel"), "0");
  EXPECT_EQ(spy.Last("UISetTotalScore"), "0");
  EXPECT_EQ(spy.Last("UISetLevelScore"), Number(90000));
}

// The jars' row counts the jars held, a jar received and not yet handed
// over on the map among them (once); it says a jar was caught only where the
// level caught one (a thief's battle: EndOfLevelAdventure).
TEST_F(EndOfLevelTally, CanopicJarsAndTheBonusLevelButton) {
  struct Case {
    const char* name;
    int held;
    const char* received;
    const char* mode;
    const char* campaign;
    Strings expected;
  };
  const Case cases[] = {
      {"all four in an adventure survival level", 4, "", "Survival", "Adventure",
       {"UIShowBonusLevelButton", "UISetJarsDesc= ", "UISetTotalJars= ", "UISetGotAllJars=#AllJarsCollected"}},
      {"two, the third waiting for the map", 2, "CanopicJar03", "Survival", "Adventure",
       {"UIHideBonusLevelButton", "UISetGotAllJars= ", "UISetJarsDesc= ", "UISetTotalJars=#TotalJars 3"}},
      {"three, the third also waiting for the map", 3, "canopicjar03", "Survival", "Adventure",
       {"UIHideBonusLevelButton", "UISetGotAllJars= ", "UISetJarsDesc= ", "UISetTotalJars=#TotalJars 3"}},
      {"three, the fourth waiting: all four", 3, "CanopicJar04", "Survival", "Adventure",
       {"UIShowBonusLevelButton", "UISetJarsDesc= ", "UISetTotalJars= ", "UISetGotAllJars=#AllJarsCollected"}},
      {"none in a free-play level", 0, "", "Classic", "FreePlay",
       {"UISetGotAllJars= ", "UISetJarsDesc= ", "UISetTotalJars=#TotalJars 0"}},
  };
  const char* const kJars[] = {"CanopicJar01", "CanopicJar02", "CanopicJar03", "CanopicJar04"};
  for (const Case& c : cases) {
    peer.canopicJars().assign(kJars, kJars + c.held);
    peer.receivedCanopicJar() = c.received;
    EndOfLevelStatsManager fresh(&stats, &screens);
    EventSpy spy({"UIShowBonusLevelButton", "UIHideBonusLevelButton", "UISetJarsDesc", "UISetTotalJars",
                  "UISetGotAllJars"});
    Scene& s = MakeScene(c.mode, c.campaign);
    fresh.ShowResults(EndBag(c.campaign, c.mode), s);
    EXPECT_EQ(spy.seen, c.expected) << c.name;
    EXPECT_FALSE(fresh.GetTally().jarReceived) << c.name;
  }
}

// The next rank's row: the points it needs, or at the top rank the rank
// held (reached with this level's score too), blank only without ranks.
TEST_F(EndOfLevelTally, TheNextRankRowNamesThePointsOrTheTopRankHeld) {
  const auto row = [] {
    return Strings{"UISetPointsRequiredForNextRankDescription", "UISetPointsRequiredForNextRank"};
  };
  {
    EventSpy spy(row());
    Show("Classic");
    EXPECT_EQ(spy.seen,
              (Strings{"UISetPointsRequiredForNextRankDescription= ", "UISetPointsRequiredForNextRank=  "}))
        << "no ranks";
  }
  UseRanks("0 Wanderer\n5000 Scout\n");
  {
    EventSpy spy(row());
    results.TallyScores();
    EXPECT_EQ(spy.seen, (Strings{"UISetPointsRequiredForNextRankDescription=#NextRankAt",
                                 "UISetPointsRequiredForNextRank=" + Number(5000)}));
  }
  Fire("AddToLevelScore", "Score", 6000);  // the level won passes the last rank
  EventSpy spy(row());
  Show("Classic");
  EXPECT_EQ(spy.seen, (Strings{"UISetPointsRequiredForNextRankDescription=#HighestRankHeld",
                               "UISetPointsRequiredForNextRank=Scout"}));
}

TEST_F(EndOfLevelTally, TheScoresCountUpOverHalfASecondAndThenRest) {
  ConnectAll(peer.adventureStats());
  Fire("AddToScore", "Score", 2000);  // the adventure so far
  Fire("AddToLevelScore", "Score", 1000);
  Show("Classic", "Adventure");
  EventSpy spy({"UISetLevelScore", "UISetTotalScore"});
  results.Update(0.2);
  EXPECT_TRUE(spy.seen.empty()) << "idle until the screen asks";
  Fire("TallyLevelScore");
  Fire("TallyTotalScore");
  const Strings expected[] = {{"UISetLevelScore=400", "UISetTotalScore=" + Number(1200)},
                              {"UISetLevelScore=800", "UISetTotalScore=" + Number(2400)},
                              {"UISetLevelScore=" + Number(1000), "UISetTotalScore=" + Number(3000)}};
  for (const Strings& frame : expected) {
    spy.seen.clear();
    results.Update(0.2);
    EXPECT_EQ(spy.seen, frame);
  }
  EXPECT_FALSE(results.IsLevelCountUpRunning());
  EXPECT_FALSE(results.IsTotalCountUpRunning());
  spy.seen.clear();
  results.Update(0.2);
  EXPECT_TRUE(spy.seen.empty());
  // Asked again, it counts from 0 again.
  Fire("TallyLevelScore");
  results.Update(0.1);
  EXPECT_EQ(spy.Last("UISetLevelScore"), "200");
}

TEST_F(EndOfLevelTally, BattleScarabCountsAppearOnTheNextTally) {
  Show("Battle");
  NamedParams counts;
  counts.Set("BattleNumScarabsCPU", 3u);
  counts.Set("BattleNumScarabsPlayer", 5);  // another type counts as 0
  Fire("TallyBattleModeStats", counts);
  EventSpy spy({"UISetOpponentsScarabCount", "UISetPlayerScarabCount"});
  results.TallyScores();
  EXPECT_EQ(spy.seen, (Strings{"UISetOpponentsScarabCount=3", "UISetPlayerScarabCount=0"}));
}

TEST_F(EndOfLevelTally, NewItemsShowWhenTheTotalUnlocksMoreOrAPowerupWasUnlocked) {
  {
    EventSpy spy({"UIShowNewItemsUnlocked", "UIHideNewItemsUnlocked"});
    Show("Classic");
    EXPECT_EQ(spy.seen, (Strings{"UIHideNewItemsUnlocked"}));
  }
  Fire("NewPowerupUnlocked");
  EventSpy spy({"UIShowNewItemsUnlocked", "UIHideNewItemsUnlocked"});
  results.ComputeLevelResults();
  EXPECT_EQ(spy.seen, (Strings{"UIShowNewItemsUnlocked"}));
}

}  // namespace
}  // namespace tesk::eoltests
