#pragma once
// CampaignDataManager: what play asks of the adventure campaign's data —
// which artifacts the player owns. Until the campaign data is read, each
// question answers false unless a hook is installed (tests, or the campaign
// data once it exists):
//
//   CampaignDataManager::hasCowOfHathor = [] { return true; };
//   if (CampaignDataManager::HasCowOfHathor()) ...   // treasure catches pay more
//
// Main thread only.

#include <functional>

namespace tesk {

class CampaignDataManager {
 public:
  // The player owns the artifact "CowOfHathor".
  static bool HasCowOfHathor() { return hasCowOfHathor && hasCowOfHathor(); }

  static inline std::function<bool()> hasCowOfHathor;
};

}  // namespace tesk
