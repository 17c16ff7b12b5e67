#pragma once
// Puts the campaign map into the game: installs the map and minigame makers
// into AdventureMapLink (the adventure campaign then makes a CampaignMap for
// its map name and an ArtifactMinigame for a completed artifact) together
// with the game's answers the map asks for (CampaignMapLinks). The game calls it when it starts its subsystems and
// RemoveCampaignMap when it shuts down, on the main thread while no loader
// runs.
//
//   InstallCampaignMap({.isGamePaused = [] { return game->IsGamePaused(); },
//                       .hasViewedMapHelp = [] { ... }});
#include "game/campaignmap/CampaignMapLinks.h"

namespace tesk {

void InstallCampaignMap(CampaignMapLinks links);
void RemoveCampaignMap();

}  // namespace tesk
