// What each powerup kind makes when its pickup is caught: a timed effect
// (PowerupEffect...) or a special shot that replaces the held ball. The
// scene asks for the effect first and for the shot when there is none.

#include "game/powerups/PowerupRuleKinds.h"
#include "game/playfield/GameObject.h"
#include "game/shooter/ShooterAmmo.h"

namespace tesk {

// --- effects -------------------------------------------------------------------------

// PowerupEffectReverse (duration, player).
std::unique_ptr<GameObject> PowerupRuleReverse::CreateEffect(Players) { return nullptr; }
// PowerupEffectSlow (duration, speed modifier, player).
std::unique_ptr<GameObject> PowerupRuleSlow::CreateEffect(Players) { return nullptr; }
// PowerupEffectStop (duration, player).
std::unique_ptr<GameObject> PowerupRuleStop::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleWild::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleColorBomb::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleColorSort::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleFireball::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleColorCloud::CreateEffect(Players) { return nullptr; }
// PowerupEffectSpeedShot (duration, speed modifier, player).
std::unique_ptr<GameObject> PowerupRuleSpeedShot::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleLightningBolt::CreateEffect(Players) { return nullptr; }
// PowerupEffectMatchHighlighter (duration, player).
std::unique_ptr<GameObject> PowerupRuleMatchHighlighter::CreateEffect(Players) { return nullptr; }
// PowerupEffectNet (duration, player).
std::unique_ptr<GameObject> PowerupRuleNet::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleScorpion::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleColorReplacer::CreateEffect(Players) { return nullptr; }
// PowerupEffectSandstorm (duration, player).
std::unique_ptr<GameObject> PowerupRuleSandstorm::CreateEffect(Players) { return nullptr; }
// PowerupEffectTrainBlocker (GetDurationCount(), player).
std::unique_ptr<GameObject> PowerupRuleTrainBlocker::CreateEffect(Players) { return nullptr; }

// --- special shots ---------------------------------------------------------------------

std::unique_ptr<ShooterAmmo> PowerupRuleReverse::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleSlow::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleStop::CreateProjectile() { return nullptr; }
// A ball of the first player's "Wild" flavour.
std::unique_ptr<ShooterAmmo> PowerupRuleWild::CreateProjectile() {
  return BallProjectile::Make(GamePieceFlavor::FromName("Wild", PLAYER_1));
}
std::unique_ptr<ShooterAmmo> PowerupRuleColorBomb::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleColorSort::CreateProjectile() { return nullptr; }
// FireballProjectile (radius, current level).
std::unique_ptr<ShooterAmmo> PowerupRuleFireball::CreateProjectile() { return nullptr; }
// ColorCloudProjectile (shot flavour, radius, current level).
std::unique_ptr<ShooterAmmo> PowerupRuleColorCloud::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleSpeedShot::CreateProjectile() { return nullptr; }
// LightningBoltProjectile (width, current level).
std::unique_ptr<ShooterAmmo> PowerupRuleLightningBolt::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleMatchHighlighter::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleNet::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleScorpion::CreateProjectile() { return nullptr; }
// ColorReplacerProjectile (shot flavour).
std::unique_ptr<ShooterAmmo> PowerupRuleColorReplacer::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleSandstorm::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleTrainBlocker::CreateProjectile() { return nullptr; }

}  // namespace tesk
