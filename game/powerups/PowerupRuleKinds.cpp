/*
 * Defines CreateCatchable for each of the sixteen powerup rule kinds through two macros, and each
 * one builds that kind's own falling pickup at the given position and velocity for the given
 * player. The plain maker ignores the scene. The coloured maker first asks the scene for a flavour
 * with excludeForceBalls set to true and passes that flavour to the pickup ahead of the other
 * arguments.
 */
#include "game/powerups/PowerupRuleKinds.h"

#include "game/powerups/FallingCatchablePowerups.h"
#include "game/powerups/PowerupScene.h"

namespace tesk {

// The scene parameter is left unnamed because these pickups need nothing from it. The rule passes
// itself as `this` to the pickup it builds, and the caller owns the pickup through the returned
// unique_ptr.
#define TESK_PLAIN_PICKUP_MAKER(RuleClass, PickupClass)                                                      \
  std::unique_ptr<FallingCatchablePowerup> RuleClass::CreateCatchable(PowerupScene&, const Vector2& position, \
                                                                      const Vector2& velocity, Players player) { \
    return std::make_unique<PickupClass>(this, position, velocity, player);                                 \
  }

// The colour kinds' pickups carry a colour the scene picks for the player.
#define TESK_COLORED_PICKUP_MAKER(RuleClass, PickupClass)                                                    \
  std::unique_ptr<FallingCatchablePowerup> RuleClass::CreateCatchable(                                      \
      PowerupScene& scene, const Vector2& position, const Vector2& velocity, Players player) {              \
    const GamePieceFlavor flavor = scene.PickFlavor(player, true);                                          \
    return std::make_unique<PickupClass>(flavor, this, position, velocity, player);                         \
  }

// Only colour bomb, colour cloud and colour replacer use the coloured maker; the other thirteen
// kinds use the plain one. When the scene has no ammunition chooser, the flavour picked is empty
// and it is handed to the pickup unchanged.
TESK_PLAIN_PICKUP_MAKER(PowerupRuleReverse, FallingCatchablePowerupReverse)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleSlow, FallingCatchablePowerupSlow)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleStop, FallingCatchablePowerupStop)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleWild, FallingCatchablePowerupWild)
TESK_COLORED_PICKUP_MAKER(PowerupRuleColorBomb, FallingCatchablePowerupColorBomb)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleColorSort, FallingCatchablePowerupColorSort)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleFireball, FallingCatchablePowerupFireball)
TESK_COLORED_PICKUP_MAKER(PowerupRuleColorCloud, FallingCatchablePowerupColorCloud)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleSpeedShot, FallingCatchablePowerupSpeedShot)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleLightningBolt, FallingCatchablePowerupLightningBolt)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleMatchHighlighter, FallingCatchablePowerupMatchHighlighter)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleNet, FallingCatchablePowerupNet)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleScorpion, FallingCatchablePowerupScorpion)
TESK_COLORED_PICKUP_MAKER(PowerupRuleColorReplacer, FallingCatchablePowerupColorReplacer)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleSandstorm, FallingCatchablePowerupSandstorm)
TESK_PLAIN_PICKUP_MAKER(PowerupRuleTrainBlocker, FallingCatchablePowerupTrainBlocker)

#undef TESK_PLAIN_PICKUP_MAKER
#undef TESK_COLORED_PICKUP_MAKER

}  // namespace tesk
