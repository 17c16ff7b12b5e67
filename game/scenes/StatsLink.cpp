/*
 * Holds the installed answers in one function-local static, built on first use, and answers each
 * question through the matching function, or with 1, 0 and 0 while that function is empty.
 */
#include "game/scenes/StatsLink.h"

namespace tesk {
namespace {

StatsLink::Answers& Current() {
  static StatsLink::Answers answers;
  return answers;
}

}  // namespace

void StatsLink::Install(Answers answers) { Current() = std::move(answers); }

int StatsLink::GetLevelsPlayedTier() {
  return Current().levelsPlayedTier ? Current().levelsPlayedTier() : 1;
}

int StatsLink::GetCampaignScore(const std::string& campaign) {
  return Current().campaignScore ? Current().campaignScore(campaign) : 0;
}

int StatsLink::GetMatchStreak() { return Current().matchStreak ? Current().matchStreak() : 0; }

}  // namespace tesk
