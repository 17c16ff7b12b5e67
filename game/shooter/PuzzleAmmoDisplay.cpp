/*
 * Copies a queue's shots into plain records for the display, one per non-null shot in order,
 * taking the kind, ball flavour and tint.
 */
#include "game/shooter/PuzzleAmmoDisplay.h"

#include "game/shooter/ShooterAmmo.h"

namespace tesk {

std::vector<PuzzleAmmoDisplay> DescribeAmmo(const std::vector<ShooterAmmo*>& ammo) {
  std::vector<PuzzleAmmoDisplay> shown;
  shown.reserve(ammo.size());
  for (const ShooterAmmo* shot : ammo) {
    if (!shot) continue;
    PuzzleAmmoDisplay entry;
    entry.kind = shot->GetKind();
    // A shot without a flavour leaves the default in place.
    if (const GamePieceFlavor* flavor = shot->GetFlavor()) entry.flavor = *flavor;
    entry.tint = shot->GetTint();
    shown.push_back(entry);
  }
  return shown;
}

}  // namespace tesk
