/*
 * Implements each pickup kind's catch. A catch builds a NamedParams bag from the rule's current
 * values, falling back to 0 or null when the pickup has no rule, then fires the kind's events and
 * plays its sound. Most kinds go through AnnounceCatch, which fires the general "OnCatchPowerup"
 * ahead of the kind's own event. Colour bomb, colour sort and scorpion fire only their own event,
 * and their bags carry no "Rule". Colour cloud and colour replacer first set the rule's flavour to
 * the pickup's, so the rule carries that colour by the time the events go out.
 */
#include "game/powerups/FallingCatchablePowerups.h"

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/powerups/PowerupRule.h"
#include "game/shooter/ShooterServices.h"

namespace tesk {

namespace {

// With no params the event is fired bare.
void Post(const char* name, NamedParams* params = nullptr) { EventSystem::Get().FireEvent(name, params); }

// "Player" then "Rule", the bag of most kinds.
NamedParams PlayerAndRule(Players player, PowerupRule* rule) {
  // Used by the kinds whose bag needs nothing beyond the player and the rule; the rule may be
  // null.
  NamedParams params;
  params.Set("Player", player);
  params.Set("Rule", rule);
  return params;
}

// The common catch of the kinds that make an effect or a shot: "OnCatchPowerup",
// the kind's event (with the bag or bare), the sound.
void AnnounceCatch(NamedParams& params, const char* kindEvent, bool kindEventCarriesBag, const char* sound) {
  // The order is fixed: general event, kind event, then sound. When kindEventCarriesBag is false,
  // as for Slow, Stop, Wild and SpeedShot, the kind event gets no bag although "OnCatchPowerup"
  // still does.
  Post("OnCatchPowerup", &params);
  if (kindEventCarriesBag) {
    Post(kindEvent, &params);
  } else {
    Post(kindEvent);
  }
  PlayShooterSound(sound);
}

// Truncated toward zero; a value no int holds counts as none.
int TruncatedCount(float value) {
  // NaN fails both comparisons and gives 0. For example, 3.7 becomes 3, -2.5 becomes -2, and 3e9
  // becomes 0, which keeps the cast within int range.
  if (!(value > -2147483648.0f && value < 2147483647.0f)) return 0;
  return static_cast<int>(value);
}

}  // namespace

FallingCatchablePowerupColored::FallingCatchablePowerupColored(const GamePieceFlavor& flavor, PowerupRule* rule,
                                                               const Vector2& position, const Vector2& velocity,
                                                               Players player)
    : FallingCatchablePowerup(rule, position, velocity, player), m_pickupFlavor(flavor) {
  // Keeps the text the base constructor set from the rule but redraws it in the pickup's ball
  // colour.
  SetCatchText(GetCatchText(), flavor.GetTint());
}

void FallingCatchablePowerupReverse::OnCaught(Players player) {
  NamedParams params = PlayerAndRule(player, GetRule());
  AnnounceCatch(params, "OnCatchPowerupReverse", true, "CatchPowerupReverse");
}

void FallingCatchablePowerupSlow::OnCaught(Players player) {
  NamedParams params = PlayerAndRule(player, GetRule());
  AnnounceCatch(params, "OnCatchPowerupSlow", false, "CatchPowerupSlow");
}

void FallingCatchablePowerupStop::OnCaught(Players player) {
  NamedParams params = PlayerAndRule(player, GetRule());
  AnnounceCatch(params, "OnCatchPowerupStop", false, "CatchPowerupStop");
}

void FallingCatchablePowerupWild::OnCaught(Players player) {
  NamedParams params = PlayerAndRule(player, GetRule());
  AnnounceCatch(params, "OnCatchPowerupWild", false, "CatchPowerupWild");
}

void FallingCatchablePowerupColorBomb::OnCaught(Players player) {
  // Skips AnnounceCatch, so no "OnCatchPowerup" goes out and the bag carries the flavour and train
  // count but no rule.
  NamedParams params;
  params.Set("Flavor", m_pickupFlavor);
  // A pickup without a rule asks for 0 trains.
  params.Set("NumTrainsToEffect", GetRule() ? GetRule()->GetNumTrains() : 0);
  params.Set("Player", player);
  Post("OnCatchPowerupColorBomb", &params);
  PlayShooterSound("CatchPowerupColorBomb");
}

void FallingCatchablePowerupColorSort::OnCaught(Players player) {
  // Like the colour bomb, it fires only its own event, with the train count and player.
  NamedParams params;
  params.Set("NumTrainsToEffect", GetRule() ? GetRule()->GetNumTrains() : 0);
  params.Set("Player", player);
  Post("OnCatchPowerupColorSort", &params);
  PlayShooterSound("CatchPowerupColorSort");
}

void FallingCatchablePowerupFireball::OnCaught(Players player) {
  NamedParams params;
  // A radius of 0 is sent when there is no rule.
  params.Set("ExplosionRadius", GetRule() ? GetRule()->GetRadius() : 0.0f);
  params.Set("Rule", GetRule());
  params.Set("Player", player);
  AnnounceCatch(params, "OnCatchPowerupFireball", true, "CatchPowerupFireball");
}

void FallingCatchablePowerupColorCloud::OnCaught(Players player) {
  NamedParams params;
  params.Set("Flavor", m_pickupFlavor);
  params.Set("EffectRadius", GetRule() ? GetRule()->GetRadius() : 0.0f);
  params.Set("Player", player);
  params.Set("Rule", GetRule());
  // Done before announcing, so listeners that read the rule see the pickup's colour; skipped
  // without a rule.
  if (GetRule()) GetRule()->SetFlavor(m_pickupFlavor);
  AnnounceCatch(params, "OnCatchPowerupColorCloud", true, "CatchPowerupColorCloud");
}

void FallingCatchablePowerupSpeedShot::OnCaught(Players player) {
  NamedParams params = PlayerAndRule(player, GetRule());
  AnnounceCatch(params, "OnCatchPowerupSpeedShot", false, "CatchPowerupSpeedShot");
}

void FallingCatchablePowerupLightningBolt::OnCaught(Players player) {
  NamedParams params;
  // A width of 0 is sent when there is no rule.
  params.Set("BoltWidth", GetRule() ? GetRule()->GetWidth() : 0.0f);
  params.Set("Player", player);
  params.Set("Rule", GetRule());
  AnnounceCatch(params, "OnCatchPowerupLightningBolt", true, "CatchPowerupLightning");
}

void FallingCatchablePowerupMatchHighlighter::OnCaught(Players player) {
  NamedParams params;
  // A duration of 0 is sent when there is no rule.
  params.Set("Duration", GetRule() ? GetRule()->GetDuration() : 0.0f);
  params.Set("Player", player);
  params.Set("Rule", GetRule());
  // The event's name is spelt so by everything that listens to it.
  AnnounceCatch(params, "OnCatchPowerupMatchHiglighter", true, "CatchPowerupMatchHighlighter");
}

void FallingCatchablePowerupNet::OnCaught(Players player) {
  NamedParams params;
  params.Set("Duration", GetRule() ? GetRule()->GetDuration() : 0.0f);
  params.Set("Player", player);
  params.Set("Rule", GetRule());
  AnnounceCatch(params, "OnCatchPowerupNet", true, "CatchPowerupNet");
}

void FallingCatchablePowerupScorpion::OnCaught(Players player) {
  NamedParams params;
  params.Set("Player", player);
  // The rule's ball count is a float and is truncated here; an out-of-range value or no rule gives
  // 0.
  params.Set("NumBalls", GetRule() ? TruncatedCount(GetRule()->GetNumBalls()) : 0);
  Post("OnCatchPowerupScorpion", &params);
  PlayShooterSound("CatchPowerupScorpion");
}

void FallingCatchablePowerupColorReplacer::OnCaught(Players player) {
  NamedParams params;
  params.Set("Flavor", m_pickupFlavor);
  params.Set("Player", player);
  params.Set("Rule", GetRule());
  // As with the colour cloud, the rule takes the pickup's colour before the catch is announced.
  if (GetRule()) GetRule()->SetFlavor(m_pickupFlavor);
  AnnounceCatch(params, "OnCatchPowerupColorReplacer", true, "CatchPowerupColorReplacer");
}

void FallingCatchablePowerupSandstorm::OnCaught(Players player) {
  NamedParams params = PlayerAndRule(player, GetRule());
  AnnounceCatch(params, "OnCatchPowerupSandstorm", true, "CatchPowerupSandstorm");
}

void FallingCatchablePowerupTrainBlocker::OnCaught(Players player) {
  NamedParams params = PlayerAndRule(player, GetRule());
  AnnounceCatch(params, "OnCatchPowerupTrainBlocker", true, "CatchPowerupTrainBlocker");
}

}  // namespace tesk
