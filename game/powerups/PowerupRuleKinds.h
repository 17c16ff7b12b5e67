#pragma once
// The sixteen powerup kinds, one PowerupRule class each. Every kind makes
// its own falling pickup (FallingCatchablePowerups.h); which effect or shot
// it makes is in PowerupRuleMakers.cpp. RegisterPowerupRules
// (PowerupRuleRegistry.h) makes one of each in this order, which is also
// the order of the spawn candidates and of the saved upgrade levels:
//
//   reverse, slow, stop, wild, colorbomb, colorsort, fireball, colorcloud,
//   speedshot, lightningbolt, matchhighlighter, net, scorpion,
//   colorreplacer, sandstorm, trainblocker
//
// The colour bomb, colour cloud and colour replacer pickups carry a ball
// colour the scene picks for the player; the colour cloud and colour
// replacer rules keep the colour of the last such pickup caught (SetFlavor)
// for the shot they make next.

#include "game/powerups/PowerupRule.h"

namespace tesk {

#define TESK_POWERUP_RULE_KIND(ClassName, kindName)                                                            \
  class ClassName : public PowerupRule {                                                                       \
   public:                                                                                                     \
    static constexpr const char* kName = kindName;                                                             \
    std::unique_ptr<FallingCatchablePowerup> CreateCatchable(PowerupScene& scene, const Vector2& position,     \
                                                             const Vector2& velocity, Players player) override; \
    std::unique_ptr<GameObject> CreateEffect(Players player) override;                                         \
    std::unique_ptr<ShooterAmmo> CreateProjectile() override;                                                  \
    const char* GetName() const override { return kName; }                                                     \
  };

TESK_POWERUP_RULE_KIND(PowerupRuleReverse, "reverse")
TESK_POWERUP_RULE_KIND(PowerupRuleSlow, "slow")
TESK_POWERUP_RULE_KIND(PowerupRuleStop, "stop")
TESK_POWERUP_RULE_KIND(PowerupRuleWild, "wild")
TESK_POWERUP_RULE_KIND(PowerupRuleColorBomb, "colorbomb")
TESK_POWERUP_RULE_KIND(PowerupRuleColorSort, "colorsort")
TESK_POWERUP_RULE_KIND(PowerupRuleFireball, "fireball")
TESK_POWERUP_RULE_KIND(PowerupRuleSpeedShot, "speedshot")
TESK_POWERUP_RULE_KIND(PowerupRuleLightningBolt, "lightningbolt")
TESK_POWERUP_RULE_KIND(PowerupRuleMatchHighlighter, "matchhighlighter")
TESK_POWERUP_RULE_KIND(PowerupRuleNet, "net")
TESK_POWERUP_RULE_KIND(PowerupRuleScorpion, "scorpion")
TESK_POWERUP_RULE_KIND(PowerupRuleSandstorm, "sandstorm")
TESK_POWERUP_RULE_KIND(PowerupRuleTrainBlocker, "trainblocker")

#undef TESK_POWERUP_RULE_KIND

// The two kinds whose shot carries a colour set from outside.
#define TESK_POWERUP_RULE_COLORED_KIND(ClassName, kindName)                                                    \
  class ClassName : public PowerupRule {                                                                       \
   public:                                                                                                     \
    static constexpr const char* kName = kindName;                                                             \
    std::unique_ptr<FallingCatchablePowerup> CreateCatchable(PowerupScene& scene, const Vector2& position,     \
                                                             const Vector2& velocity, Players player) override; \
    std::unique_ptr<GameObject> CreateEffect(Players player) override;                                         \
    std::unique_ptr<ShooterAmmo> CreateProjectile() override;                                                  \
    void SetFlavor(const GamePieceFlavor& flavor) override { m_shotFlavor = flavor; }                          \
    const char* GetName() const override { return kName; }                                                     \
    const GamePieceFlavor& GetShotFlavor() const { return m_shotFlavor; }                                      \
                                                                                                               \
   private:                                                                                                    \
    GamePieceFlavor m_shotFlavor;                                                                              \
  };

TESK_POWERUP_RULE_COLORED_KIND(PowerupRuleColorCloud, "colorcloud")
TESK_POWERUP_RULE_COLORED_KIND(PowerupRuleColorReplacer, "colorreplacer")

#undef TESK_POWERUP_RULE_COLORED_KIND

}  // namespace tesk
