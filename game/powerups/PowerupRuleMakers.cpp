// What each powerup kind makes when its pickup is caught: a timed effect
// (PowerupEffect...) or a special shot that replaces the held ball. The
// scene asks for the effect first and for the shot when there is none.

#include "game/playfield/GameObject.h"
#include "game/powerups/PowerupEffectSandstorm.h"
#include "game/powerups/PowerupEffectTrainBlocker.h"
#include "game/powerups/PowerupEffectsTimed.h"
#include "game/powerups/PowerupRuleKinds.h"
#include "game/powerups/SpecialShots.h"
#include "game/shooter/ShooterAmmo.h"

namespace tesk {

// --- effects -------------------------------------------------------------------------

std::unique_ptr<GameObject> PowerupRuleReverse::CreateEffect(Players player) {
  // Reverse and Stop build their effect from GetDuration and the player alone, and the caller owns
  // the returned object.
  return std::make_unique<PowerupEffectReverse>(GetDuration(), player);
}
std::unique_ptr<GameObject> PowerupRuleSlow::CreateEffect(Players player) {
  // Slow and SpeedShot are the only effects here that get a speed modifier as well as a duration.
  return std::make_unique<PowerupEffectSlow>(GetDuration(), GetSpeedModifier(), player);
}
std::unique_ptr<GameObject> PowerupRuleStop::CreateEffect(Players player) {
  return std::make_unique<PowerupEffectStop>(GetDuration(), player);
}
// A null effect means this kind does not act through an effect. Colour bomb, colour sort and
// scorpion return null from both functions in this file, so they produce neither an effect nor a
// shot here.
std::unique_ptr<GameObject> PowerupRuleWild::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleColorBomb::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleColorSort::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleFireball::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleColorCloud::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleSpeedShot::CreateEffect(Players player) {
  return std::make_unique<PowerupEffectSpeedShot>(GetDuration(), GetSpeedModifier(), player);
}
std::unique_ptr<GameObject> PowerupRuleLightningBolt::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleMatchHighlighter::CreateEffect(Players player) {
  return std::make_unique<PowerupEffectMatchHighlighter>(GetDuration(), player);
}
std::unique_ptr<GameObject> PowerupRuleNet::CreateEffect(Players player) {
  return std::make_unique<PowerupEffectNet>(GetDuration(), player);
}
std::unique_ptr<GameObject> PowerupRuleScorpion::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleColorReplacer::CreateEffect(Players) { return nullptr; }
std::unique_ptr<GameObject> PowerupRuleSandstorm::CreateEffect(Players player) {
  return std::make_unique<PowerupEffectSandstorm>(GetDuration(), player);
}
// The duration counts the balls the blocker breaks.
std::unique_ptr<GameObject> PowerupRuleTrainBlocker::CreateEffect(Players player) {
  // This is the only kind that passes GetDurationCount instead of GetDuration to its effect.
  return std::make_unique<PowerupEffectTrainBlocker>(GetDurationCount(), player);
}

// --- special shots ---------------------------------------------------------------------

std::unique_ptr<ShooterAmmo> PowerupRuleReverse::CreateProjectile() { return nullptr; }
// Every kind that returns an effect above returns no shot here, and every kind with a shot returns
// no effect, so each kind yields at most one of the two.
std::unique_ptr<ShooterAmmo> PowerupRuleSlow::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleStop::CreateProjectile() { return nullptr; }
// A ball of the first player's "Wild" flavour.
std::unique_ptr<ShooterAmmo> PowerupRuleWild::CreateProjectile() {
  // The flavour is looked up in the first player's ball set whichever player caught the pickup,
  // because CreateProjectile takes no player. The lookup result is passed on as it comes.
  return BallProjectile::Make(GamePieceFlavor::FromName("Wild", PLAYER_1));
}
std::unique_ptr<ShooterAmmo> PowerupRuleColorBomb::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleColorSort::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleFireball::CreateProjectile() {
  // Fireball, colour cloud and lightning bolt each pass GetCurrentLevel along with a size (a
  // radius or a width), so the shot reflects the rule's level at the moment it is made.
  return std::make_unique<FireballProjectile>(GetRadius(), GetCurrentLevel());
}
// In the colour last set (the caught pickup's, or the puzzle queue's).
std::unique_ptr<ShooterAmmo> PowerupRuleColorCloud::CreateProjectile() {
  // GetShotFlavor returns the flavour stored by the last SetFlavor call. Before any such call it
  // is a default-constructed GamePieceFlavor.
  return std::make_unique<ColorCloudProjectile>(GetShotFlavor(), GetRadius(), GetCurrentLevel());
}
std::unique_ptr<ShooterAmmo> PowerupRuleSpeedShot::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleLightningBolt::CreateProjectile() {
  return std::make_unique<LightningBoltProjectile>(GetWidth(), GetCurrentLevel());
}
std::unique_ptr<ShooterAmmo> PowerupRuleMatchHighlighter::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleNet::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleScorpion::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleColorReplacer::CreateProjectile() {
  // The replacer shot takes only the colour, with no radius and no level.
  return std::make_unique<ColorReplacerProjectile>(GetShotFlavor());
}
std::unique_ptr<ShooterAmmo> PowerupRuleSandstorm::CreateProjectile() { return nullptr; }
std::unique_ptr<ShooterAmmo> PowerupRuleTrainBlocker::CreateProjectile() { return nullptr; }

}  // namespace tesk
