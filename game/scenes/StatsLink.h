#pragma once
// StatsLink: what the scenes and the level data ask of the statistics. The
// statistics sit above the scenes, so they install their answers here when
// they start (and remove them when they stop); until then the answers are
// those of a fresh player: progression level 1, level score 0, no match
// streak.
//
//   StatsLink::Install({[] { return stats.GetLevelsPlayedTier(); }, ...});
//   int tier = StatsLink::GetLevelsPlayedTier();   // 1..10, or -1 for none
//
// Installing and removing happen on the main thread while no level loads.

#include <functional>
#include <string>

namespace tesk {

class StatsLink {
 public:
  struct Answers {
    // The player's current progression level (StatsManager::GetLevelsPlayedTier).
    std::function<int()> levelsPlayedTier;
    // The level score counted for the campaign of that name.
    std::function<int(const std::string& campaign)> campaignScore;
    // Shots in a row that made a match in the current level.
    std::function<int()> matchStreak;
  };

  // Replaces the answers; an empty function answers the default.
  static void Install(Answers answers);
  static void Remove() { Install({}); }

  static int GetLevelsPlayedTier();
  static int GetCampaignScore(const std::string& campaign);
  static int GetMatchStreak();
};

}  // namespace tesk
