#pragma once
// The shops' figures as the statistics keep them: the points a purchase
// requires (the level score plus the total score, the rank's basis), the
// coins owned (with those caught in the level being played) and their
// display. Both profile accounts answer with these; while the statistics
// are not running they fall back to the stand-in ball-set account.
//
//   int coins = StatsAccountFigures::GetAnkhCoinCount();   // the running statistics'

namespace tesk {

class StatsManager;
StatsManager* GetStatsManager();

struct StatsAccountFigures {
  // Null statistics: the stand-in's figures.
  static int GetPointTotal(const StatsManager* stats = GetStatsManager());
  static int GetAnkhCoinCount(const StatsManager* stats = GetStatsManager());
  static void DisplayAnkhCoinCount(StatsManager* stats = GetStatsManager());
};

}  // namespace tesk
