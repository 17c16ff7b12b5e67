#pragma once
// CreateGameCampaignBehavior: the behaviour a campaign plays its levels
// with. "adventure" (any letter case) gives the adventure behaviour (ankh
// coins, timed survival, played maps recorded), any other name the plain
// one; the name is kept as given. The difficulty is set by name; an unknown
// name warns and falls back to Medium.
//
//   std::unique_ptr<GameCampaignBehavior> behaviour = CreateGameCampaignBehavior("adventure", "hard");

#include <memory>
#include <string>

#include "game/scenes/GameCampaignBehavior.h"

namespace tesk {

std::unique_ptr<GameCampaignBehavior> CreateGameCampaignBehavior(const std::string& name,
                                                                 const std::string& difficulty);

}  // namespace tesk
