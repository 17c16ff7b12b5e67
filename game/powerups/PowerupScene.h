#pragma once
// PowerupScene: what the powerups ask of the scene they spawn into — a ball
// colour for the colour powerups and for wild matches, whether the scene
// has a track, and whether a train is in danger. The scenes' base class
// implements it, so a rule or the Powerups subsystem is handed the scene:
//
//   auto pickup = rule.CreateCatchable(scene, at, velocity, PLAYER_1);
//
// Main thread only.

#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/Players.h"

namespace tesk {

class PowerupScene {
 public:
  virtual ~PowerupScene() = default;
  // A flavour for the player from the scene's ammunition chooser; empty
  // when the scene has none.
  virtual GamePieceFlavor PickFlavor(Players player, bool excludeForceBalls) = 0;
  virtual bool HasTrack() const = 0;
  virtual bool AreTrainsInDanger() const = 0;
};

}  // namespace tesk
