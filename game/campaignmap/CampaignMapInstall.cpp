#include "game/campaignmap/CampaignMapInstall.h"

#include <memory>

#include "game/campaignmap/CampaignMap.h"
#include "game/campaignmap/CanopicJarAwardManager.h"
#include "game/campaigns/AdventureMapLink.h"

namespace tesk {

void InstallCampaignMap(CampaignMapLinks links) {
  GetCampaignMapLinks() = std::move(links);
  AdventureMapLink::Install({.makeMap = [](const std::string& mapName) -> std::unique_ptr<AdventureMapView> {
                               return std::make_unique<CampaignMap>(mapName);
                             },
                             // The assembly table is built and tested on its own; until the
                             // adventure's journey drags its pieces end to end, a completed
                             // artifact is still given at once.
                             .makeMinigame = {}});
  InstallCanopicJarAwards();
}

void RemoveCampaignMap() {
  RemoveCanopicJarAwards();
  AdventureMapLink::Remove();
  GetCampaignMapLinks() = CampaignMapLinks();
}

}  // namespace tesk
