#pragma once
// What each statistics list of a player holds, position by position: the
// builders create the statistics on the heap, in list order, and append
// them to the given list (which owns them). They neither clear the list nor
// connect anything: the owner (StatsManager) empties the list first and
// connects afterwards.
//
//   StatList global;
//   AddGlobalStats(global);                          // 17 statistics
//   for (auto& stat : global) stat->Connect();
//   global[kGlobalTotalScore]->GetValue();
//
// A statistic's position is its identity: the profile chunk stores the
// values in list order and reads them back by position, and the rest of the
// game reads them by the indices below. Never reorder; add at the end only
// with a new chunk version.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tesk {

class EventStat;
using StatList = std::vector<std::unique_ptr<EventStat>>;

void AddGlobalStats(StatList& stats);
void AddLevelStats(StatList& stats);
void AddAdventureCampaignStats(StatList& stats);
void AddPuzzleCampaignStats(StatList& stats);
void AddMapStats(StatList& stats);
void AddAchievements(StatList& stats);

// The name a map's records in one mode are kept under: the map's name, "|"
// and the mode in lower case ("maps/ValeSurvival|endless"), so that a mode
// never shows another's records (an endless level no survival's win). Without
// a mode, the map's name alone: the records a player's file kept for a whole
// map before they were kept per mode stay there, unread by the game.
std::string MapRecordsName(const std::string& mapName, const std::string& mode);

// The event announcing an achievement already owned (index 0..12; another
// index answers an empty name).
const char* GetAchievementAcquiredEventName(std::size_t achievement);

// Global statistics: the player's lifetime totals.
enum GlobalStatIndex : std::size_t {
  kGlobalAnkhCoins = 0,            // owned ankh coins
  kGlobalAnkhCoinsCaught = 1,      // in completed levels; achievement over the sum
  kGlobalTotalScore = 2,           // the rank follows from it
  kGlobalSecondsInLevels = 3,
  kGlobalAdventuresEasy = 4,
  kGlobalAdventuresMedium = 5,
  kGlobalAdventuresHard = 6,
  kGlobalAdventuresInsane = 7,
  kGlobalPuzzleCampaigns = 8,
  kGlobalShots = 9,
  kGlobalShotsMissed = 10,
  kGlobalCatchablesSpawned = 11,
  kGlobalCatchablesCaught = 12,
  kGlobalLongestMatchRun = 13,
  kGlobalLongestChain = 14,
  kGlobalGameTime = 15,
  kGlobalCliffhangerStarted = 16,
  kGlobalStatCount = 17,
};

// Level statistics: the level being played, reset when a level starts.
enum LevelStatIndex : std::size_t {
  kLevelScore = 0,
  kLevelAnkhCoins = 1,
  kLevelShots = 2,
  kLevelShotsMissed = 3,
  kLevelBallsDestroyed = 4,
  kLevelTreasures = 5,
  kLevelTreasurePoints = 6,
  kLevelLongestChain = 7,
  kLevelMatchRun = 8,          // the current run of matching shots
  kLevelLongestMatchRun = 9,
  kLevelGoldenScarabs = 10,
  kLevelArtifactsShot = 11,
  kLevelCatchableMissed = 12,  // achievement over the "missed" flag
  kLevelSecondsToWin = 13,     // 4294967295 while not won
  kLevelStatCount = 14,
};

// Adventure-campaign statistics.
enum AdventureStatIndex : std::size_t {
  kAdventureStage = 0,
  kAdventureLevel = 1,
  kAdventureHighestStage = 2,
  kAdventureHighestLevel = 3,
  kAdventureScore = 4,
  kAdventureBonusLevels = 5,
  kAdventureNileLevels = 6,
  kAdventureOnslaughtLevels = 7,
  kAdventureLongestChain = 8,
  kAdventureLongestMatchRun = 9,
  kAdventureReflectorMatches = 10,
  kAdventureComplete = 11,
  kAdventureStatCount = 12,
};

// Puzzle-campaign statistics.
enum PuzzleStatIndex : std::size_t {
  kPuzzleHighestStage = 0,
  kPuzzleHighestLevel = 1,
  kPuzzleScore = 2,
  kPuzzleStatCount = 3,
};

// Per-map records, kept for each mode a map is played in (MapRecordsName).
enum MapStatIndex : std::size_t {
  kMapWins = 0,
  kMapLosses = 1,
  kMapLongestLasted = 2,  // seconds of the longest level, lost or won
  kMapFastestWin = 3,     // 4294967295 while never won
  kMapStatCount = 4,
};

// Achievements: flags firing "AchievementUnlocked" with their display key.
enum AchievementIndex : std::size_t {
  kAchievementAllBonusLevels = 0,
  kAchievementConsecutiveMatches = 1,
  kAchievementChainReactions = 2,
  kAchievementReflectorMatches = 3,
  kAchievementHumanNet = 4,
  kAchievementAnkhCoinCollector = 5,
  kAchievementPerfectAccuracy = 6,
  kAchievementAdventureComplete = 7,
  kAchievementPuzzleComplete = 8,
  kAchievementTraveler = 9,
  kAchievementAllPowerupsUpgraded = 10,
  kAchievementAllNileLevels = 11,
  kAchievementAllOnslaughtLevels = 12,
  kAchievementCount = 13,
};

}  // namespace tesk
