/*
 * Wires the campaign map in and out of the game. Install stores the game's answers, then gives
 * AdventureMapLink makers that build a CampaignMap from a map name and an ArtifactMinigame from an
 * artifact name, and sets up the canopic jar awards. Removal undoes these three steps in reverse
 * order.
 */
#include "game/campaignmap/CampaignMapInstall.h"

#include <memory>

#include "game/campaignmap/ArtifactMinigame.h"
#include "game/campaignmap/CampaignMap.h"
#include "game/campaignmap/CanopicJarAwardManager.h"
#include "game/campaigns/AdventureMapLink.h"

namespace tesk {

void InstallCampaignMap(CampaignMapLinks links) {
  GetCampaignMapLinks() = std::move(links);
  AdventureMapLink::Install({.makeMap = [](const std::string& mapName) -> std::unique_ptr<AdventureMapView> {
                               return std::make_unique<CampaignMap>(mapName);
                             },
                             .makeMinigame = [](const std::string& artifact)
                                 -> std::unique_ptr<ArtifactMinigameView> {
                               return std::make_unique<ArtifactMinigame>(artifact);
                             }});
  InstallCanopicJarAwards();
}

void RemoveCampaignMap() {
  RemoveCanopicJarAwards();
  AdventureMapLink::Remove();
  // An empty CampaignMapLinks makes the inline queries answer not paused and help not viewed,
  // because each checks that its function is set before calling it.
  GetCampaignMapLinks() = CampaignMapLinks();
}

}  // namespace tesk
