#pragma once
// LevelScoreCount: the level score the heads-up display shows, counted
// without the statistics: the sum of the "Score" of every
// "AddToLevelScore" of the level being played, from 0 again at "NewLevel",
// "LevelComplete" and "SkipLevel". While it lives it is StatsLink's answer
// for the campaign score (no campaign keeps a total of its own yet), so
// the scene's "UIDisplayScore" shows the points scored, and for the match
// streak: the first player's (or no player's) "OnShotMatch" in a row,
// back to 0 at "OnShotNoMatch" and "NewLevel". The game's statistics
// answer for themselves; a test or a tool that plays levels without them
// keeps one of these instead.
//
//   auto count = std::make_unique<LevelScoreCount>();   // answers at once
//   int shown = StatsLink::GetCampaignScore("adventure");
//
// Main thread only.

#include <vector>

#include "engine/core/EventSystem.h"

namespace tesk {

class LevelScoreCount {
 public:
  LevelScoreCount();
  // Gives StatsLink its default answers back.
  ~LevelScoreCount();
  LevelScoreCount(const LevelScoreCount&) = delete;
  LevelScoreCount& operator=(const LevelScoreCount&) = delete;

  int Get() const { return m_score; }
  int GetMatchStreak() const { return m_matchStreak; }

 private:
  int m_score = 0;
  int m_matchStreak = 0;
  std::vector<EventConnection> m_connections;
};

}  // namespace tesk
