// The rank table of the statistics manager, scored by its global statistic
// 2. Apart from RankTable.cpp so that a program using the table alone (the
// tests, the fuzz target) does not need the manager linked in.
#include "game/stats/EventStat.h"
#include "game/stats/RankTable.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"

namespace tesk {

RankTable::RankTable(const StatsManager* owner)
    : m_score([owner]() -> std::uint32_t {
        if (!owner) return 0;
        const auto& global = owner->GetGlobalStats();
        return global.size() > kGlobalTotalScore ? global[kGlobalTotalScore]->GetValue() : 0;
      }) {}

}  // namespace tesk
