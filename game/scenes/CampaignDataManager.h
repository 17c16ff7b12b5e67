#pragma once
// CampaignDataManager: what the scenes ask of the adventure campaign's data
// (the artifacts the player owns). Until the campaign data is kept, each
// question answers no unless the game or a test installs an answer:
//
//   CampaignDataManager::SetHasScarab([] { return true; });   // golden scarabs on
//   if (CampaignDataManager::HasScarab()) ...
//   CampaignDataManager::SetHasScarab(nullptr);                // back to no
//
// Main thread only.

#include <functional>

namespace tesk {

class CampaignDataManager {
 public:
  // Whether the player owns the scarab artifact (golden scarabs appear).
  static bool HasScarab();
  static void SetHasScarab(std::function<bool()> answer);
};

}  // namespace tesk
