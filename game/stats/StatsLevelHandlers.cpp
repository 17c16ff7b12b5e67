// StatsManager around a level: which statistics count when a level starts
// (by game mode and map), folding the level's score and coins into the
// player's totals when it completes, the run of matches, the coin display,
// a skipped level, and the adventure milestones.
//
// The statistics themselves count in handler groups 1 and 2; "OnShotMatch"
// (group 100), "OnCatchAnkhCoin" and "LevelComplete" (group 10000) run here
// after them, so they read values that already hold the event.

#include <string>

#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/LocalizedString.h"
#include "game/playfield/Players.h"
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

  // Only the map being played keeps records: a map left without completing
  // (lost and left, or skipped) stops counting when another one starts.
  StatList& records = GetOrCreateMapStats(TextParam(params, "MapName"));
  if (m_currentMapStats && m_currentMapStats != &records) DisconnectAll(*m_currentMapStats);
  m_currentMapStats = &records;
  for (auto& stat : records) ConnectUnconnected(*stat);

  DisplayLevelWinsAndLosses();
}

void StatsManager::OnLevelComplete(const NamedParams& params) {
  ++m_levelsPlayed;

  NamedParams totals;
  totals.Set("Score", static_cast<std::int32_t>(GetLevelStat(kLevelScore)));
  Fire("AddToScore", &totals);
  totals.Set("AnkhCoins", static_cast<std::int32_t>(GetLevelStat(kLevelAnkhCoins)));
  Fire("AddToAnkhCoins", &totals);
  Fire("AddToTotalAnkhCoins", &totals);

  StatList& records = GetOrCreateMapStats(TextParam(params, "MapName"));
  if (m_currentMapStats && m_currentMapStats != &records) DisconnectAll(*m_currentMapStats);
  m_currentMapStats = &records;
  DisconnectAll(records);

  m_lastGivenFragment.clear();
  ResetAll(m_levelStats);
  DisplayAnkhCoinCount();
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

void StatsManager::DisplayLevelWinsAndLosses() {
  const auto shown = [this](std::size_t index) {
    const std::uint32_t value =
        m_currentMapStats && index < m_currentMapStats->size() ? (*m_currentMapStats)[index]->GetValue() : 0;
    LocalizedString text;
    static_cast<UnicodeString&>(text) = FormatLocalizedUnsigned(value, "%u");
    NamedParams params;
    params.Set("Text", text);
    return params;
  };
  NamedParams wins = shown(kMapWins);
  Fire("UIDisplayLevelWins", &wins);
  NamedParams losses = shown(kMapLosses);
  Fire("UIDisplayLevelLosses", &losses);
}

}  // namespace tesk
