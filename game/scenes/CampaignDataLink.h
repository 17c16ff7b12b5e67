#pragma once
// CampaignDataLink: what the scenes ask of the adventure campaign's data
// (the artifacts the player owns). The campaign data sits above the scenes,
// so it installs its answer here when it starts and removes it when it
// ends; until then, and in tests that install nothing, each question
// answers no:
//
//   CampaignDataLink::SetHasScarab([] { return true; });   // golden scarabs on
//   if (CampaignDataLink::HasScarab()) ...
//   CampaignDataLink::SetHasScarab(nullptr);                // back to no
//
// Installed and removed on the main thread while no scene runs.

#include <functional>

namespace tesk {

class CampaignDataLink {
 public:
  // Whether the player owns the scarab artifact (golden scarabs appear).
  static bool HasScarab();
  static void SetHasScarab(std::function<bool()> answer);
};

}  // namespace tesk
