#pragma once
// CampaignMapLinks: what the campaign map asks of the game above it (the
// game flow installs the answers with the map's makers, see
// CampaignMapInstall.h): whether the game is paused (clicks are not taken
// then) and whether the player's profile has viewed the map help (the
// city-navigation help is then no longer shown). Without answers: not
// paused, help not viewed.
#include <functional>

namespace tesk {

struct CampaignMapLinks {
  std::function<bool()> isGamePaused;
  std::function<bool()> hasViewedMapHelp;
};

CampaignMapLinks& GetCampaignMapLinks();

inline bool IsCampaignMapGamePaused() {
  const CampaignMapLinks& links = GetCampaignMapLinks();
  return links.isGamePaused && links.isGamePaused();
}
inline bool HasViewedMapHelp() {
  const CampaignMapLinks& links = GetCampaignMapLinks();
  return links.hasViewedMapHelp && links.hasViewedMapHelp();
}

}  // namespace tesk
