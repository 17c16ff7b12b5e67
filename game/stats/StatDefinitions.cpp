/*
 * Builds each statistics list through its own builder, each appending heap objects in a fixed
 * order that matches the index enums of the header. Add forwards constructor arguments into a new
 * statistic; AddAtLeast wraps a counter in an achievement check on the counter's own event. The
 * requirement event names passed to those checks are the same strings kAchievements gives the
 * achievement flags that AddAchievements builds, which links each check to its flag.
 */
#include "game/stats/StatDefinitions.h"

#include <string>
#include <utility>

#include "engine/core/engineCommon.h"
#include "game/stats/EventStatKinds.h"
#include "game/stats/EventStatWrappers.h"

namespace tesk {
namespace {

template <class T, class... Args>
void Add(StatList& stats, Args&&... args) {
  stats.push_back(std::make_unique<T>(std::forward<Args>(args)...));
}

// An achievement check over a counter of the same event.
void AddAtLeast(StatList& stats, std::unique_ptr<EventStat> inner, std::uint32_t threshold,
                const char* requirementEvent) {
  // Copied into a local before inner is moved into the achievement, so the name no longer depends
  // on inner.
  std::string event = inner->GetEventName();
  Add<EventStatAchievement>(stats, std::move(inner), std::move(event), threshold, requirementEvent,
                            StatCompareGreaterOrEqual);
}

struct AchievementDefinition {
  const char* requirementEvent;
  const char* displayKey;
  const char* acquiredEvent;
};

// Rows follow AchievementIndex: AddAchievements builds the flags in this order and
// GetAchievementAcquiredEventName looks rows up by that index. The array size fixes the row count
// at kAchievementCount.
constexpr AchievementDefinition kAchievements[kAchievementCount] = {
    {"AchievementBonusUnlockRequirement", "#AchievementAllBonusLevels", "AchievementBonusLevelsAcquired"},
    {"AchievementNumMatchesInARowRequirement", "#AchievementConsecutiveMatches",
     "AchievementMatchesInARowAcquired"},
    {"AchievementChainReactionRequirement", "#AchievementChainReactions", "AchievementChainCollapseAcquired"},
    {"AchievementReflectorMatchesRequirement", "#AchievementReflectorMatches",
     "AchievementReflectorMatchesAcquired"},
    {"AchievementCatchEverythingRequirement", "#AchievementHumanNet", "AchievementHumanNetAcquired"},
    {"AchievementAnkhCoinCollectorRequirement", "#AchievementAnkhCoinCollector",
     "AchievementAnkhCoinCollectorAcquired"},
    {"PerfectAccuracyForALevel", "#AchievementPerfectAccuracy", "AchievementDeadEyeAcquired"},
    {"AdventureCampaignComplete", "#AchievementAdventureComplete", "AchievementAdventureCompleteAcquired"},
    {"PuzzleCampaignComplete", "#AchievementPuzzleComplete", "AchievementPuzzleCompleteAcquired"},
    {"AllCitiesVisited", "#AchievementTraveler", "AchievementAllCitiesVisitedAcquired"},
    {"AllPowerupsUpgradedToMax", "#AchievementAllPowerupsUpgraded", "AchievementPowerupUpgraderAcquired"},
    {"AchievementAllNileLevelsRequirement", "#AchievementAllNileLevelsBeaten",
     "AchievementAllNileLevelsAcquired"},
    {"AchievementAllOnslaughtLevelsRequirement", "#AchievementAllOnslaughtLevelsBeaten",
     "AchievementAllOnslaughtLevelsAcquired"},
};

}  // namespace

void AddGlobalStats(StatList& stats) {
  Add<EventStatAdd>(stats, "AddToAnkhCoins", "AnkhCoins");
  // The coins caught in completed levels, those that reach the purse: a
  // lost level's coins are lost.
  AddAtLeast(stats, std::make_unique<EventStatAdd>("AddToTotalAnkhCoins", "AnkhCoins"), 1000,
             "AchievementAnkhCoinCollectorRequirement");
  Add<EventStatAdd>(stats, "AddToScore", "Score");
  Add<EventStatAdd>(stats, "LevelOver", "SecondsLasted");
  // Four statistics, indices 4 to 7 in the order Easy, Medium, Hard, Insane, differing only in the
  // difficulty each is given.
  for (const char* difficulty : {"Easy", "Medium", "Hard", "Insane"})
    Add<EventStatCountIf>(stats, "AdventureCampaignComplete", "Difficulty", difficulty);
  Add<EventStatCount>(stats, "PuzzleCampaignComplete");
  Add<EventStatCount>(stats, "OnShot");
  Add<EventStatCount>(stats, "OnShotAccuracyMiss");
  Add<EventStatCount>(stats, "CatchableSpawned");
  Add<EventStatCount>(stats, "CatchableCaught");
  Add<EventStatMax>(stats, "NumMatchesInARow", "NumMatches");
  Add<EventStatMax>(stats, "OnChainReactionMatch", "NumChainReactions");
  Add<EventStatAdd>(stats, "AddTotalGameTime", "Seconds");
  Add<EventStatBool>(stats, "PlayCliffhangerStory", "", "");
}

void AddLevelStats(StatList& stats) {
  Add<EventStatAdd>(stats, "AddToLevelScore", "Score");
  Add<EventStatCount>(stats, "OnCatchAnkhCoin");
  Add<EventStatCount>(stats, "OnShot");
  Add<EventStatCount>(stats, "OnShotAccuracyMiss");
  Add<EventStatCount>(stats, "OnDestroyedBall");
  // The same event feeds two statistics: this one counts treasures, the next sums their Points.
  Add<EventStatCount>(stats, "OnCatchTreasure");
  Add<EventStatAdd>(stats, "OnCatchTreasure", "Points");
  Add<EventStatMax>(stats, "OnChainReactionMatch", "NumChainReactions");
  // The current run of matching shots: every match counts, a shot matching
  // nothing starts it again.
  Add<EventStatReset>(stats, std::make_unique<EventStatCount>("OnShotMatch"), "OnShotNoMatch");
  Add<EventStatMax>(stats, "NumMatchesInARow", "NumMatches");
  Add<EventStatCount>(stats, "OnShotGoldenScarab");
  Add<EventStatCount>(stats, "OnShotArtifact");
  // Set by a missed catchable; at the win fanfare, a clear flag earns the
  // catch-everything achievement.
  Add<EventStatAchievement>(stats, std::make_unique<EventStatBool>("MissCatchable", "", ""), "GameWonBeginFanfare",
                            0, "AchievementCatchEverythingRequirement", StatCompareEqual);
  Add<EventStatMin>(stats, "OnGameWonBegin", "SecondsLasted");
}

void AddAdventureCampaignStats(StatList& stats) {
  // StageNum and LevelNum are each kept twice from the same event: the Set pair (indices 0 and 1)
  // holds the latest, the Max pair (2 and 3) the highest.
  Add<EventStatSet>(stats, "LevelAdvanced", "StageNum");
  Add<EventStatSet>(stats, "LevelAdvanced", "LevelNum");
  Add<EventStatMax>(stats, "LevelAdvanced", "StageNum");
  Add<EventStatMax>(stats, "LevelAdvanced", "LevelNum");
  Add<EventStatAdd>(stats, "AddToScore", "Score");
  // Thresholds of these checks: 11 bonus levels, 9 Nile levels, 4 onslaught levels, a chain of 5,
  // a run of 10 matches and 25 reflector matches; each requirement event matches a row of
  // kAchievements.
  AddAtLeast(stats, std::make_unique<EventStatCount>("BonusLevelUnlocked"), 11, "AchievementBonusUnlockRequirement");
  AddAtLeast(stats, std::make_unique<EventStatCount>("CrossingTheNileLevelBeaten"), 9,
             "AchievementAllNileLevelsRequirement");
  AddAtLeast(stats, std::make_unique<EventStatCount>("OnslaughtLevelBeaten"), 4,
             "AchievementAllOnslaughtLevelsRequirement");
  AddAtLeast(stats, std::make_unique<EventStatMax>("OnChainReactionMatch", "NumChainReactions"), 5,
             "AchievementChainReactionRequirement");
  AddAtLeast(stats, std::make_unique<EventStatMax>("NumMatchesInARow", "NumMatches"), 10,
             "AchievementNumMatchesInARowRequirement");
  AddAtLeast(stats, std::make_unique<EventStatCount>("OnShotMatchFromReflector"), 25,
             "AchievementReflectorMatchesRequirement");
  Add<EventStatBool>(stats, "AdventureCampaignComplete", "", "");
}

// The same events as the adventure's highest stage, highest level and score entries, here at
// indices 0 to 2.
void AddPuzzleCampaignStats(StatList& stats) {
  Add<EventStatMax>(stats, "LevelAdvanced", "StageNum");
  Add<EventStatMax>(stats, "LevelAdvanced", "LevelNum");
  Add<EventStatAdd>(stats, "AddToScore", "Score");
}

void AddMapStats(StatList& stats) {
  // Indices follow MapStatIndex: wins, losses, longest lasted, fastest win.
  Add<EventStatCount>(stats, "OnGameWon");
  Add<EventStatCount>(stats, "OnGameLostEnd");
  // A won survival lasted its whole time: the longest stay counts it too.
  Add<EventStatAlsoOn>(stats, std::make_unique<EventStatMax>("OnGameLostEnd", "SecondsLasted"), "OnGameWonBegin");
  Add<EventStatMin>(stats, "OnGameWonBegin", "SecondsLasted");
}

std::string MapRecordsName(const std::string& mapName, const std::string& mode) {
  // Only the mode is lowered: "maps/ValeSurvival" with "Endless" gives
  // "maps/ValeSurvival|endless", and the map name keeps its case.
  return mode.empty() ? mapName : mapName + "|" + ToLower(mode);
}

void AddAchievements(StatList& stats) {
  // One flag per row, in row order, so flag i is AchievementIndex i.
  for (const AchievementDefinition& achievement : kAchievements)
    Add<EventStatBool>(stats, achievement.requirementEvent, "AchievementUnlocked", achievement.displayKey);
}

const char* GetAchievementAcquiredEventName(std::size_t achievement) {
  // Out of range, an empty literal rather than null, so callers may use the result as a string.
  return achievement < kAchievementCount ? kAchievements[achievement].acquiredEvent : "";
}

}  // namespace tesk
