/*
 * Looks up progression entries keyed by the player's levels-played tier, either exactly or by
 * falling back to the nearest lower tier, and it is instantiated for classic and battle entries.
 */
#include "engine/core/Log.h"
#include "game/scenes/BattleLevelData.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/StatsLink.h"

namespace tesk {

template <class Entry>
const Entry* ProgressionTable<Entry>::FindExact() const {
  auto it = m_entries.find(StatsLink::GetLevelsPlayedTier());
  return it == m_entries.end() ? nullptr : &it->second;
}

template <class Entry>
const Entry* ProgressionTable<Entry>::FindTolerant(const std::string& levelName) const {
  const int tier = StatsLink::GetLevelsPlayedTier();
  auto it = m_entries.find(tier);
  if (it != m_entries.end()) return &it->second;
  // No exact entry exists here, so lower_bound lands on the first key above the tier, and the
  // entry before it is the nearest lower one. With keys 1, 3 and 5, tier 4 uses 3, and tier 0
  // finds nothing and returns null.
  auto below = m_entries.lower_bound(tier);
  const Entry* found = nullptr;
  if (below != m_entries.begin()) found = &std::prev(below)->second;
  // m_reported holds the tiers already logged, so each missing tier is reported once per table.
  if (m_reported.insert(tier).second) {
    if (found) {
      LogSystem::Get().LogColored(
          Rgba::kRed, "Level %s has no data for progression level %d; using progression level %d.",
          levelName.c_str(), tier, std::prev(below)->first);
    } else {
      LogSystem::Get().LogColored(
          Rgba::kRed, "Level %s has no data for progression level %d; using defaults.",
          levelName.c_str(), tier);
    }
  }
  return found;
}

template class ProgressionTable<ClassicProgressionData>;
template class ProgressionTable<BattleProgressionData>;

}  // namespace tesk
