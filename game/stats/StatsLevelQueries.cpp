// StatsManager's read-only queries of the statistics by index, the campaign
// score the heads-up display shows, and the progression level the level
// data is tuned by.

#include <algorithm>

#include "engine/core/NoCaseString.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/scenes/GameDifficulty.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"

namespace tesk {
namespace {

std::uint32_t ValueAt(const StatsManager::StatList& list, std::size_t index) {
  return index < list.size() && list[index] ? list[index]->GetValue() : 0;
}

// A miss may come without a shot (the lightning bolt counts one): the
// misses answered never exceed the shots, so an accuracy stays in 0..100.
std::uint32_t ValueWithMissesClamped(const StatsManager::StatList& list, std::size_t index,
                                     std::size_t missesIndex, std::size_t shotsIndex) {
  const std::uint32_t value = ValueAt(list, index);
  return index == missesIndex ? std::min(value, ValueAt(list, shotsIndex)) : value;
}

}  // namespace

std::uint32_t StatsManager::GetGlobalStat(std::size_t index) const {
  return ValueWithMissesClamped(m_globalStats, index, kGlobalShotsMissed, kGlobalShots);
}

std::uint32_t StatsManager::GetLevelStat(std::size_t index) const {
  return ValueWithMissesClamped(m_levelStats, index, kLevelShotsMissed, kLevelShots);
}

std::uint32_t StatsManager::GetAdventureCampaignStat(std::size_t index) const {
  return ValueAt(m_adventureStats, index);
}

std::uint32_t StatsManager::GetPuzzleCampaignStat(std::size_t index) const { return ValueAt(m_puzzleStats, index); }

std::uint32_t StatsManager::GetMatchStreak() const { return GetLevelStat(kLevelMatchRun); }

std::optional<StatsManager::CampaignScore> StatsManager::GetRunningCampaignScore(const std::string& rules) const {
  CampaignScore score;
  score.levelJoins = m_levelJoinsCampaign;
  const NoCaseString campaign(m_campaignPlayed);
  if (campaign == NoCaseString("adventure") || campaign == NoCaseString("puzzle")) {
    // Their totals are those of the levels played with their own rules.
    if (NoCaseString(rules) != campaign) return std::nullopt;
    score.before = campaign == NoCaseString("adventure") ? GetAdventureCampaignStat(kAdventureScore)
                                                         : GetPuzzleCampaignStat(kPuzzleScore);
    return score;
  }
  if (campaign == NoCaseString("linear")) {
    score.before = m_campaignRunScore;
    return score;
  }
  return std::nullopt;
}

std::uint32_t StatsManager::GetCampaignScore(const std::string& campaignKind) const {
  const std::uint32_t score = GetLevelStat(kLevelScore);
  // The heads-up display counts on from the adventure's and the puzzle
  // campaign's totals; every other level, a linear campaign's too, starts
  // at 0 (its tally shows that campaign's score so far).
  if (NoCaseString(m_campaignPlayed) == NoCaseString("linear")) return score;
  const std::optional<CampaignScore> campaign = GetRunningCampaignScore(campaignKind);
  return campaign && campaign->levelJoins ? score + campaign->before : score;
}

std::uint32_t StatsManager::GetMapWins(const std::string& mapName, const std::string& mode) const {
  const auto found = m_mapStats.find(MapRecordsName(mapName, mode));
  return found == m_mapStats.end() ? 0 : ValueAt(found->second, kMapWins);
}

std::int32_t StatsManager::GetLevelsPlayedTier() const {
  const CampaignDataManager* data = GetCampaignDataManager();
  // Without a progression list (no adventure file read) every player is at
  // the first level.
  if (!data || data->GetProgressionLevels().empty()) return 1;
  // The thresholds compare unsigned: a line outside 1..10 (-1) is never passed.
  const std::vector<std::int32_t>& levels = data->GetProgressionLevels();
  const std::vector<std::uint32_t> thresholds(levels.begin(), levels.end());
  return LevelsPlayedTier(thresholds, static_cast<std::uint32_t>(m_levelsPlayed));
}

std::int32_t StatsManager::LevelsPlayedTier(const std::vector<std::uint32_t>& thresholds,
                                            std::uint32_t levelsPlayed) {
  // The first listed progression level whose threshold the levels played
  // have not passed; past the last threshold, the last position.
  for (std::size_t i = 0; i < thresholds.size(); ++i) {
    if (thresholds[i] >= levelsPlayed && GameDifficulty::IsValidProgressionLevel(static_cast<int>(i))) {
      return static_cast<std::int32_t>(i);
    }
  }
  if (!thresholds.empty() && thresholds.back() <= levelsPlayed) {
    return static_cast<std::int32_t>(thresholds.size() - 1);
  }
  return -1;
}

}  // namespace tesk
