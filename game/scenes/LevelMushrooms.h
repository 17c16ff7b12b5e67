#pragma once
// InstallLevelMushrooms: lets the centipede scene grow and break the map's
// real mushrooms (the playfield's Mushroom placeables, weighed by their
// MushroomData row as their place along the track). The game installs it
// once at start-up with the map maker.

#include <memory>

#include "game/scenes/SceneTrainLinks.h"

namespace tesk {

void InstallLevelMushrooms();

// The centipede scene's view of a collideable that is a Mushroom, or null.
std::unique_ptr<SceneMushroom> ViewMushroom(GameObjectCollideable& object);

}  // namespace tesk
