/*
 * Implements the timed effects, each with its own static live count that its constructor adds to
 * and its destructor removes from. Reverse, Slow, Stop and MatchHighlighter switch their behaviour
 * off only when no effect of their class is live for any player, and they post the reset without a
 * "Player" key. SpeedShot and Net check the count for their own player, so they reset that player
 * alone. The anonymous helpers build and post the track-speed and centre-effect events that
 * several constructors share.
 */
#include "game/powerups/PowerupEffectsTimed.h"

#include <boost/bind/bind.hpp>

#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/shooter/ShooterServices.h"

namespace tesk {

using boost::placeholders::_1;

PowerupLiveCount PowerupEffectReverse::s_live;
PowerupLiveCount PowerupEffectSlow::s_live;
PowerupLiveCount PowerupEffectStop::s_live;
PowerupLiveCount PowerupEffectSpeedShot::s_live;
PowerupLiveCount PowerupEffectMatchHighlighter::s_live;
PowerupLiveCount PowerupEffectNet::s_live;
// Shared by every highlighter; whichever highlighter updates first in a frame zeroes it.
int PowerupEffectMatchHighlighter::s_refreshedThisFrame = 0;

namespace {

void Fire(const char* name, NamedParams& params) { EventSystem::Get().FireEvent(name, &params); }

// A null player leaves out the "Player" key; the destructors use this form to reset the speed for
// every player.
void PostTrackSpeed(float modifier, const Players* player) {
  NamedParams params;
  params.Set("SpeedModifier", modifier);
  if (player) params.Set("Player", *player);
  Fire("SetTrackSpeedModifier", params);
}

// The named effect in the middle of the play field.
void PlayCentreEffect(const char* name, const Players* player) {
  NamedParams params;
  params.Set("Position", GetShooterServices().GetPlayfieldRect().GetCenter());
  params.Set("EffectName", std::string(name));
  if (player) params.Set("Player", *player);
  Fire("PlayEffect", params);
}

}  // namespace

// --- Reverse -------------------------------------------------------------------

PowerupEffectReverse::PowerupEffectReverse(float duration, Players player) : PowerupEffect("Reverse", duration) {
  // Both the base constructor and SetRemaining receive the duration.
  SetRemaining(duration);
  SetPlayer(player);
  NamedParams params;
  params.Set("Reverse", true);
  params.Set("Player", player);
  Fire("SetTrackReverse", params);
  s_live.Add(player);
  EventSystem::Get().RegisterHandler("OnAllTrainsOffStart",
                                     boost::bind(&PowerupEffectReverse::OnAllTrainsOffStart, this, _1));
  // The centre effect is posted with no player, unlike Slow and Stop.
  PlayCentreEffect("Reverse_center", nullptr);
}

PowerupEffectReverse::~PowerupEffectReverse() {
  s_live.Remove(GetPlayer());
  // The reverse is switched on for one player but switched off without a player, and only after
  // the last Reverse of any player ends.
  if (s_live.Total() != 0) return;
  NamedParams params;
  params.Set("Reverse", false);
  Fire("SetTrackReverse", params);
}

void PowerupEffectReverse::OnAllTrainsOffStart(const NamedParams&) {
  // The countdown and the duration kept under "Reverse" both go to zero.
  SetRemaining(0.0);
  SetDuration("Reverse", 0.0);
}

// --- Slow ------------------------------------------------------------------------

PowerupEffectSlow::PowerupEffectSlow(float duration, float speedModifier, Players player)
    : PowerupEffect("Slow", duration), m_speedModifier(speedModifier) {
  SetRemaining(duration);
  SetPlayer(player);
  // Stop posts the same event with 0, so a later Slow or Stop replaces the factor that the earlier
  // one set.
  PostTrackSpeed(speedModifier, &player);
  s_live.Add(player);
  EventSystem::Get().RegisterHandler("OnAllTrainsOffStart",
                                     boost::bind(&PowerupEffectSlow::OnAllTrainsOffStart, this, _1));
  // A second notice, with the player: the display renews the entry the
  // first one made.
  NamedParams notice;
  notice.Set("Name", std::string("Slow"));
  // GetRemaining holds the duration set just above.
  notice.Set("Duration", GetRemaining());
  notice.Set("Player", player);
  Fire("OnPowerupEffectTimeChange", notice);
  PlayCentreEffect("Slow_center", &player);
}

PowerupEffectSlow::~PowerupEffectSlow() {
  s_live.Remove(GetPlayer());
  // Resets to normal speed for every player, since the player is omitted.
  if (s_live.Total() == 0) PostTrackSpeed(1.0f, nullptr);
}

void PowerupEffectSlow::OnAllTrainsOffStart(const NamedParams&) {
  SetRemaining(0.0);
  SetDuration("Slow", 0.0);
}

// --- Stop ------------------------------------------------------------------------

PowerupEffectStop::PowerupEffectStop(float duration, Players player) : PowerupEffect("Stop", duration) {
  SetRemaining(duration);
  SetPlayer(player);
  PostTrackSpeed(0.0f, &player);
  s_live.Add(player);
  EventSystem::Get().RegisterHandler("OnAllTrainsOffStart",
                                     boost::bind(&PowerupEffectStop::OnAllTrainsOffStart, this, _1));
  PlayCentreEffect("Stop_center", &player);
}

PowerupEffectStop::~PowerupEffectStop() {
  s_live.Remove(GetPlayer());
  if (s_live.Total() == 0) PostTrackSpeed(1.0f, nullptr);
}

// Same early end as Reverse and Slow when every train is back before its start.
void PowerupEffectStop::OnAllTrainsOffStart(const NamedParams&) {
  SetRemaining(0.0);
  SetDuration("Stop", 0.0);
}

// --- SpeedShot -------------------------------------------------------------------

PowerupEffectSpeedShot::PowerupEffectSpeedShot(float duration, float speedModifier, Players player)
    : PowerupEffect("SpeedShot", duration), m_speedModifier(speedModifier) {
  SetRemaining(duration);
  SetPlayer(player);
  NamedParams params;
  params.Set("SpeedModifier", speedModifier);
  params.Set("Player", player);
  Fire("SetShooterSpeedModifier", params);
  s_live.Add(player);
}

PowerupEffectSpeedShot::~PowerupEffectSpeedShot() {
  const Players player = GetPlayer();
  s_live.Remove(player);
  // The other player's SpeedShot effects are not counted here, so ending one player's effect
  // leaves the other player's shots fast.
  if (s_live.Of(player) != 0) return;
  NamedParams params;
  params.Set("SpeedModifier", 1.0f);
  params.Set("Player", player);
  Fire("SetShooterSpeedModifier", params);
}

// --- MatchHighlighter --------------------------------------------------------------

PowerupEffectMatchHighlighter::PowerupEffectMatchHighlighter(float duration, Players player)
    : PowerupEffect("MatchHighlighter", duration) {
  SetRemaining(duration);
  SetPlayer(player);
  EventSystem& events = EventSystem::Get();
  // Every highlighter registers both handlers, so with two highlighters live each notice reaches
  // both of them.
  events.RegisterHandler("OnPrimaryAmmoReplaced", boost::bind(&PowerupEffectMatchHighlighter::Refresh, this, _1));
  events.RegisterHandler(
      "RefreshPotentialMatchHighlighting",
      boost::bind(&PowerupEffectMatchHighlighter::RefreshPotentialMatchHighlighting, this, _1));
  // Marking starts at once rather than waiting for the next ammunition change.
  events.FireEvent("BeginHighlightOfPotentialMatches");
  s_live.Add(player);
}

PowerupEffectMatchHighlighter::~PowerupEffectMatchHighlighter() {
  s_live.Remove(GetPlayer());
  if (s_live.Total() == 0) EventSystem::Get().FireEvent("ClearMatchHighlighting");
}

void PowerupEffectMatchHighlighter::Update(double step) {
  PowerupEffect::Update(step);
  // Re-arms Refresh for the next ammunition change.
  s_refreshedThisFrame = 0;
}

void PowerupEffectMatchHighlighter::Refresh(const NamedParams& params) {
  // With two highlighters live, the first Refresh after an update marks and the second returns
  // here.
  if (s_refreshedThisFrame != 0) return;
  GamePieceFlavor flavor;
  // A missing "Flavor" leaves the default-constructed flavour, and a missing "Player" leaves
  // PLAYER_NONE.
  params.Get("Flavor", &flavor);
  Players player = PLAYER_NONE;
  params.Get("Player", &player);
  NamedParams highlight;
  highlight.Set("Flavor", flavor);
  highlight.Set("Player", player);
  Fire("HighlightPotentialMatches", highlight);
  ++s_refreshedThisFrame;
}

void PowerupEffectMatchHighlighter::RefreshPotentialMatchHighlighting(const NamedParams&) {
  // Posted once per live highlighter, since each one registered this handler.
  EventSystem::Get().FireEvent("BeginHighlightOfPotentialMatches");
}

// --- Net ---------------------------------------------------------------------------

PowerupEffectNet::PowerupEffectNet(float duration, Players player) : PowerupEffect("Net", duration) {
  SetRemaining(duration);
  SetPlayer(player);
  // Read before Add; a second net for the same player only adds to the count.
  const bool first = s_live.Of(player) == 0;
  s_live.Add(player);
  if (!first) return;
  const PowerupEffectSounds& sounds = GetPowerupEffectSounds();
  // The loop sound is shared by both players, so it is left running when the other player's net
  // started it.
  if (!sounds.IsPlaying(kSound)) sounds.Play(kSound);
  NamedParams params;
  params.Set("Enabled", true);
  params.Set("Player", player);
  Fire("SetShooterNetEffect", params);
}

PowerupEffectNet::~PowerupEffectNet() {
  const Players player = GetPlayer();
  s_live.Remove(player);
  if (s_live.Of(player) != 0) return;
  // The loop sounds while either player's net is out.
  const PowerupEffectSounds& sounds = GetPowerupEffectSounds();
  // The shared loop stops only when no net of either player is live, but this player's net is
  // switched off either way.
  if (s_live.Total() == 0 && sounds.IsPlaying(kSound)) sounds.Stop(kSound);
  NamedParams params;
  params.Set("Enabled", false);
  params.Set("Player", player);
  Fire("SetShooterNetEffect", params);
}

}  // namespace tesk
