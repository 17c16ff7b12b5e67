// StatsManager around a level: which statistics count when a level starts
// (by game mode and map), folding the level's score and coins into the
// player's totals when it completes, the level's figures when it is won or
// lost, the run of matches, the coin display, a skipped level, and the
// adventure milestones.
//
// The statistics themselves count in handler groups 1 and 2; "OnShotMatch"
// (group 100), "OnCatchAnkhCoin" and "LevelComplete" (group 10000) run here
// after them, so they read values that already hold the event.

#include <string>

#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/LocalizedString.h"
#include "game/playfield/Players.h"
#include "game/scenes/TimeText.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"

namespace tesk {
namespace {

bool SameNoCase(const std::string& a, const char* b) { return NoCaseString(a) == NoCaseString(b); }

void ResetAll(StatsManager::StatList& list) {
  for (auto& stat : list) stat->Reset();
}

void DisconnectAll(StatsManager::StatList& list) {
  for (auto& stat : list) stat->DisconnectAll();
}

void ConnectUnconnected(EventStat& stat) {
  if (!stat.IsConnected()) stat.Connect();
}

constexpr std::uint32_t kNeverWon = 4294967295u;
constexpr char kNoTimeText[] = "--:--";

std::uint32_t ValueOf(const StatsManager::StatList& list, std::size_t index) {
  return index < list.size() ? list[index]->GetValue() : 0;
}

// Seconds played, truncated toward zero and kept within the clock's range.
std::uint32_t WholeSeconds(double seconds) {
  if (!(seconds > 0.0)) return 0;
  if (seconds >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(seconds);
}

std::string TextParam(const NamedParams& params, const char* name) {
  std::string text;
  params.Get(name, &text);
  return text;
}

}  // namespace

void StatsManager::OnNewLevel(const NamedParams& params) {
  m_lastGivenFragment.clear();
  ResetAll(m_levelStats);
  DisplayAnkhCoinCount();

  const std::string mode = TextParam(params, "Mode");
  const bool classicOrSurvival = SameNoCase(mode, "Classic") || SameNoCase(mode, "Survival");
  const bool puzzle = SameNoCase(mode, "Puzzle");

  // A puzzle's shots, catchables and records are not the player's aim: the
  // lifetime counters leave them out.
  for (std::size_t index = kGlobalShots; index <= kGlobalLongestChain; ++index) {
    if (index >= m_globalStats.size()) break;
    if (puzzle) {
      m_globalStats[index]->DisconnectAll();
    } else {
      ConnectUnconnected(*m_globalStats[index]);
    }
  }
  // The adventure's chain, run and reflector records and two achievements
  // count in the classic and survival modes only.
  for (std::size_t index = kAdventureLongestChain; index <= kAdventureReflectorMatches; ++index) {
    if (index >= m_adventureStats.size()) break;
    m_adventureStats[index]->DisconnectAll();
    if (classicOrSurvival) m_adventureStats[index]->Connect();
  }
  for (std::size_t index : {kAchievementHumanNet, kAchievementPerfectAccuracy}) {
    if (index >= m_achievements.size()) continue;
    m_achievements[index]->DisconnectAll();
    if (classicOrSurvival) m_achievements[index]->Connect();
  }

  // Only the map being played keeps records, those of the mode it is
  // played in: a map left without completing (lost and left, or skipped)
  // stops counting when another one starts.
  m_levelMode = mode;
  StatList& records = GetOrCreateMapStats(MapRecordsName(TextParam(params, "MapName"), mode));
  if (m_currentMapStats && m_currentMapStats != &records) DisconnectAll(*m_currentMapStats);
  m_currentMapStats = &records;

  // A puzzle of the puzzle campaign that the player has solved before (its
  // map won in the puzzle mode) is played for itself: its score stays out
  // of the campaign's total, which holds each puzzle once.
  const bool puzzleCampaign = SameNoCase(m_campaignPlayed, "puzzle");
  m_levelJoinsCampaign = !(puzzle && puzzleCampaign && ValueOf(records, kMapWins) > 0);
  if (puzzleCampaign && kPuzzleScore < m_puzzleStats.size()) {
    m_puzzleStats[kPuzzleScore]->DisconnectAll();
    if (m_levelJoinsCampaign) m_puzzleStats[kPuzzleScore]->Connect();
  }
  for (auto& stat : records) ConnectUnconnected(*stat);

  DisplayLevelWinsAndLosses();
}

void StatsManager::OnLevelComplete(const NamedParams& params) {
  ++m_levelsPlayed;
  if (m_levelJoinsCampaign) m_campaignRunScore += GetLevelStat(kLevelScore);

  NamedParams totals;
  totals.Set("Score", static_cast<std::int32_t>(GetLevelStat(kLevelScore)));
  Fire("AddToScore", &totals);
  totals.Set("AnkhCoins", static_cast<std::int32_t>(GetLevelStat(kLevelAnkhCoins)));
  Fire("AddToAnkhCoins", &totals);
  Fire("AddToTotalAnkhCoins", &totals);

  // The records of the mode the level was started in ("Mode" here is the
  // level file's: a survival level's also when it was played endless).
  StatList& records = GetOrCreateMapStats(MapRecordsName(TextParam(params, "MapName"), m_levelMode));
  if (m_currentMapStats && m_currentMapStats != &records) DisconnectAll(*m_currentMapStats);
  m_currentMapStats = &records;
  DisconnectAll(records);

  m_lastGivenFragment.clear();
  ResetAll(m_levelStats);
  DisplayAnkhCoinCount();
}

void StatsManager::OnLevelOver(const NamedParams& params) {
  Fire("UIDisplayResetEndOfLevel");
  const std::string campaign = TextParam(params, "Campaign");
  // The stage and the canopic jars are the adventure's (and the puzzle
  // campaign's stage): a level played with the adventure's rules outside it
  // (the linear campaign, a level loaded alone) shows neither.
  const bool adventure = SameNoCase(campaign, "Adventure") && SameNoCase(m_campaignPlayed, "adventure");
  if (adventure || SameNoCase(campaign, "Puzzle")) Fire("UIDisplayShowStage");
  PublishRankText();

  DisplayStatValue(GetLevelStat(kLevelScore), "UIDisplayLevelScore", kDisplayNumber);
  DisplayStatValue(GetLevelStat(kLevelShots), "UIDisplayLevelShotsFired", kDisplayNumber);
  const std::int32_t accuracy = DisplayLevelAccuracy(kLevelShotsMissed, kLevelShots, "UIDisplayLevelAccuracy");
  if (accuracy >= 100) {
    if (accuracy > 100) LogSystem::Get().LogColored(Rgba(255, 180, 0, 255), "Accuracy is %d?\n", accuracy);
    bool won = false;
    params.Get("WonGame", &won);
    if (won) Fire("PerfectAccuracyForALevel");
  }
  DisplayStatValue(GetLevelStat(kLevelAnkhCoins), "UIDisplayLevelAnkhCoins", kDisplayNumber);
  DisplayStatValue(GetLevelStat(kLevelTreasures), "UIDisplayLevelTreasuresCaught", kDisplayNumber);
  DisplayStatValue(GetLevelStat(kLevelLongestMatchRun), "UIDisplayLevelMaxCombo", kDisplayNumber);
  DisplayStatValue(GetLevelStat(kLevelLongestChain), "UIDisplayLevelMaxChain", kDisplayNumber);

  NamedParams text;
  text.Set("Text", std::to_string(m_canopicJars.size()) + " / 4");
  Fire("UIDisplayCanopicJars", &text);

  double seconds = 0.0;
  params.Get("Time", &seconds);
  text.Set("Text", FormatMinutesSeconds(WholeSeconds(seconds)));
  Fire("UIDisplayLevelTime", &text);

  if (m_currentMapStats) {
    text.Set("Text", FormatMinutesSeconds(ValueOf(*m_currentMapStats, kMapLongestLasted)));
    Fire("UIDisplayBestSurvivalTime", &text);
    // A map never won has no best win time (its record holds the largest
    // value): the screen shows a blank clock rather than centuries.
    const std::uint32_t bestWin = ValueOf(*m_currentMapStats, kMapFastestWin);
    text.Set("Text", bestWin == kNeverWon ? std::string(kNoTimeText) : FormatMinutesSeconds(bestWin));
    Fire("UIDisplayBestWinTime", &text);
  }

  // Figures that mean nothing for the level leave the box: an endless level
  // is never won, a puzzle is not a stay, and the puzzles hold no jars.
  const std::string mode = m_levelMode.empty() ? TextParam(params, "Mode") : m_levelMode;
  if (SameNoCase(mode, "Endless")) Fire("UIHideBestWinTime");
  if (SameNoCase(mode, "Puzzle")) Fire("UIHideBestSurvivalTime");
  if (SameNoCase(campaign, "Puzzle")) Fire("UIHideCanopicJars");
}

void StatsManager::OnShotMatch(const NamedParams& params) {
  // The train always names the player; a match without one counts as no
  // player's, as the first player's run does.
  Players player = PLAYER_NONE;
  params.Get("Player", &player);
  if (player != PLAYER_NONE && player != PLAYER_1) return;
  NamedParams run;
  run.Set("Player", player);
  run.Set("NumMatches", GetLevelStat(kLevelMatchRun));
  Fire("NumMatchesInARow", &run);
}

void StatsManager::OnCatchAnkhCoin(const NamedParams&) { DisplayAnkhCoinCount(); }

void StatsManager::OnSkipLevel(const NamedParams&) {
  // A skipped level adds nothing and is not played; its map's records stop
  // counting until that map starts again.
  m_lastGivenFragment.clear();
  ResetAll(m_levelStats);
  if (m_currentMapStats) DisconnectAll(*m_currentMapStats);
  DisplayAnkhCoinCount();
}

void StatsManager::OnPathCompleted(const NamedParams&) { ++m_pathsCompleted; }

void StatsManager::OnCliffhangerPlayed(const NamedParams&) {
  if (m_cliffhangerPlayed) return;
  m_cliffhangerPlayed = true;
  m_levelsPlayedAtCliffhanger = m_levelsPlayed;
}

void StatsManager::OnHasSeenHiddenPathRevealed(const NamedParams&) { m_hasSeenHiddenPathRevealed = true; }

void StatsManager::OnViewedFinalCinematicPart1(const NamedParams&) { m_viewedFinalCinematicPart1 = true; }

void StatsManager::OnViewedFinalCinematicPart2(const NamedParams&) { m_viewedFinalCinematicPart2 = true; }

}  // namespace tesk
