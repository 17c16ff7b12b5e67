#pragma once
// PuzzleAmmoDisplay: what the heads-up display needs to show one shot of a
// puzzle's queue: its kind, its ball colour (when it has one) and its tint.
// The puzzle queue announces its shots as copies of these ("UIPushAmmoQueue",
// parameter "AmmoQueue", a std::vector<PuzzleAmmoDisplay>), so the display
// never points at ammunition the queue, a shooter or a shot in flight owns:
//
//   std::vector<PuzzleAmmoDisplay> shown = DescribeAmmo(queue);

#include <vector>

#include "engine/core/math/Rgba.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/shooter/ShotLinks.h"

namespace tesk {

class ShooterAmmo;

struct PuzzleAmmoDisplay {
  SceneShot::Kind kind = SceneShot::Kind::Other;
  GamePieceFlavor flavor;  // not set for a shot without colour
  Rgba tint;
};

// One record per entry, in order (null entries are left out).
std::vector<PuzzleAmmoDisplay> DescribeAmmo(const std::vector<ShooterAmmo*>& ammo);

}  // namespace tesk
