#pragma once
// The sixteen falling pickups, one per powerup kind. Caught, each tells the
// game which powerup the player caught, with its rule's values of the
// moment, and plays the kind's catch sound:
//
//   1. a bag of the kind's parameters ("Player", "Rule", and per kind
//      "Flavor", "NumTrainsToEffect", "ExplosionRadius", "EffectRadius",
//      "BoltWidth", "Duration" or "NumBalls");
//   2. colour cloud and colour replacer: the rule's shot colour becomes
//      the pickup's;
//   3. "OnCatchPowerup" with the bag (not for colour bomb, colour sort and
//      scorpion), on which the scene makes the kind's effect or shot;
//   4. the kind's own event ("OnCatchPowerupSlow", ...);
//   5. the catch sound ("CatchPowerupSlow", ...).
//
// The rules make them (PowerupRule::CreateCatchable); the colour bomb,
// colour cloud and colour replacer pickups get a ball colour, in which their
// icon and catch text are drawn.

#include "game/powerups/FallingCatchablePowerup.h"

namespace tesk {

#define TESK_POWERUP_PICKUP(ClassName)                                                                     \
  class ClassName : public FallingCatchablePowerup {                                                       \
   public:                                                                                                 \
    ClassName(PowerupRule* rule, const Vector2& position, const Vector2& velocity, Players player)         \
        : FallingCatchablePowerup(rule, position, velocity, player) {}                                     \
                                                                                                           \
   protected:                                                                                              \
    using FallingCatchablePowerup::OnCaught;                                                               \
    void OnCaught(Players player) override;                                                                \
  };

TESK_POWERUP_PICKUP(FallingCatchablePowerupReverse)
TESK_POWERUP_PICKUP(FallingCatchablePowerupSlow)
TESK_POWERUP_PICKUP(FallingCatchablePowerupStop)
TESK_POWERUP_PICKUP(FallingCatchablePowerupWild)
TESK_POWERUP_PICKUP(FallingCatchablePowerupColorSort)
TESK_POWERUP_PICKUP(FallingCatchablePowerupFireball)
TESK_POWERUP_PICKUP(FallingCatchablePowerupSpeedShot)
TESK_POWERUP_PICKUP(FallingCatchablePowerupLightningBolt)
TESK_POWERUP_PICKUP(FallingCatchablePowerupMatchHighlighter)
TESK_POWERUP_PICKUP(FallingCatchablePowerupNet)
TESK_POWERUP_PICKUP(FallingCatchablePowerupScorpion)
TESK_POWERUP_PICKUP(FallingCatchablePowerupSandstorm)
TESK_POWERUP_PICKUP(FallingCatchablePowerupTrainBlocker)

#undef TESK_POWERUP_PICKUP

// A pickup of a ball colour: its icon and catch text take the colour.
class FallingCatchablePowerupColored : public FallingCatchablePowerup {
 public:
  FallingCatchablePowerupColored(const GamePieceFlavor& flavor, PowerupRule* rule, const Vector2& position,
                                 const Vector2& velocity, Players player);
  Rgba GetIconTint() const override { return m_pickupFlavor.GetTint(); }
  const GamePieceFlavor& GetPickupFlavor() const { return m_pickupFlavor; }

 protected:
  GamePieceFlavor m_pickupFlavor;
};

#define TESK_POWERUP_COLORED_PICKUP(ClassName)                                                             \
  class ClassName : public FallingCatchablePowerupColored {                                                \
   public:                                                                                                 \
    using FallingCatchablePowerupColored::FallingCatchablePowerupColored;                                  \
                                                                                                           \
   protected:                                                                                              \
    using FallingCatchablePowerup::OnCaught;                                                               \
    void OnCaught(Players player) override;                                                                \
  };

TESK_POWERUP_COLORED_PICKUP(FallingCatchablePowerupColorBomb)
TESK_POWERUP_COLORED_PICKUP(FallingCatchablePowerupColorCloud)
TESK_POWERUP_COLORED_PICKUP(FallingCatchablePowerupColorReplacer)

#undef TESK_POWERUP_COLORED_PICKUP

}  // namespace tesk
