/*
 * Answers the shops' point and coin questions from a StatsManager, or from the local ball-set
 * account when the pointer is null. Results are capped to fit an int.
 */
#include "game/flow/profile/StatsAccountFigures.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "game/playfield/BallSetShop.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"

namespace tesk {
namespace {

// The statistics count unsigned; the shops compare signed prices.
int Clamped(std::uint64_t value) { return static_cast<int>(std::min<std::uint64_t>(value, INT_MAX)); }

}  // namespace

int StatsAccountFigures::GetPointTotal(const StatsManager* stats) {
  if (!stats) return GetLocalBallSetAccount().GetPointTotal();
  // Widening the level score to 64 bits makes the sum in 64 bits; a total of 3,000,000,000 is then
  // reported as 2,147,483,647.
  return Clamped(std::uint64_t{stats->GetLevelStat(kLevelScore)} + stats->GetGlobalStat(kGlobalTotalScore));
}

int StatsAccountFigures::GetAnkhCoinCount(const StatsManager* stats) {
  if (!stats) return GetLocalBallSetAccount().GetAnkhCoinCount();
  return Clamped(stats->GetAnkhCoinCount());
}

void StatsAccountFigures::DisplayAnkhCoinCount(StatsManager* stats) {
  if (stats) {
    stats->DisplayAnkhCoinCount();
  } else {
    GetLocalBallSetAccount().DisplayAnkhCoinCount();
  }
}

}  // namespace tesk
