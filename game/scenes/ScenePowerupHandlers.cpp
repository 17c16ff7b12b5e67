// What the powerups do to the trains and the play field's shootable
// objects: the train scene's handlers of the events the powerup effects,
// the special shots and the caught powerups raise (colour bomb and sort,
// lightning bolt, fireball, colour cloud, sandstorm, train blocker, the
// battle's force balls and the survival storm's "DestroyBallsInRect").
#include <boost/bind/bind.hpp>

#include <algorithm>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrackSwitch.h"
#include "game/powerups/PowerupEffectTrainBlocker.h"
#include "game/powerups/TrackBlocker.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneTrackMovers.h"
#include "game/scenes/SceneWithTrains.h"

namespace tesk {

namespace {

// Starts at the fallback and lets Get overwrite it, so a parameter that Get does not fill leaves
// the fallback as the result; for example, a missing "NumTrainsToEffect" gives 0.
template <class T>
T ParamOr(const NamedParams& params, const char* name, T fallback) {
  T value = fallback;
  params.Get(name, &value);
  return value;
}

// A text parameter stored either way.
std::string TextParam(const NamedParams& params, const char* name) {
  // Tries the parameter first as a std::string and then as a C string, because senders store text
  // either way.
  std::string text;
  if (params.Get(name, &text) == NamedParams::kFound) return text;
  const char* chars = nullptr;
  // A parameter stored as a null C string counts as absent, and the result is then empty.
  if (params.Get(name, &chars) == NamedParams::kFound && chars) return chars;
  return std::string();
}

// The strip of a lightning bolt; it reaches below the canvas.
constexpr float kStripBottom = 600.0f;

// A collideable takes part in an area effect of the player when it is that
// player's or nobody's.
bool TakesPart(const GameObjectCollideable& object, Players player) {
  // A collideable owned by the other player is skipped, and one with no owner is hit by either
  // player's effect.
  const Players owner = object.GetPlayer();
  return owner == player || owner == PLAYER_NONE;
}

}  // namespace

// Each event name is bound to a member handler on this scene object, so every raised event calls
// into this instance. Some names differ from their handlers, for example "OnShootLightningBolt"
// goes to OnShootPowerupLightningBolt and "OnPowerupSandstormUpdate" goes to OnSandstormUpdate.
void SceneWithTrains::SubscribePowerupEvents() {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("OnCatchPowerupColorBomb",
                         boost::bind(&SceneWithTrains::OnCatchPowerupColorBomb, this, _1));
  events.RegisterHandler("OnCatchPowerupColorSort",
                         boost::bind(&SceneWithTrains::OnCatchPowerupColorSort, this, _1));
  events.RegisterHandler("OnShootLightningBolt",
                         boost::bind(&SceneWithTrains::OnShootPowerupLightningBolt, this, _1));
  events.RegisterHandler("OnPowerupFireballHit", boost::bind(&SceneWithTrains::OnPowerupFireballHit, this, _1));
  events.RegisterHandler("OnPowerupColorCloudHit",
                         boost::bind(&SceneWithTrains::OnPowerupColorCloudHit, this, _1));
  events.RegisterHandler("OnPowerupSandstormUpdate", boost::bind(&SceneWithTrains::OnSandstormUpdate, this, _1));
  events.RegisterHandler("OnCatchPowerupTrainBlocker",
                         boost::bind(&SceneWithTrains::OnCatchPowerupTrainBlocker, this, _1));
  events.RegisterHandler("OnPowerupTrainBlockerExpire",
                         boost::bind(&SceneWithTrains::OnPowerupTrainBlockerExpire, this, _1));
  events.RegisterHandler("DestroyForceBalls", boost::bind(&SceneWithTrains::OnDestroyForceBalls, this, _1));
  events.RegisterHandler("DestroyBallsInRect", boost::bind(&SceneWithTrains::OnDestroyBallsInRect, this, _1));
}

// --- operations over the train list ----------------------------------------------

int SceneWithTrains::DestroyBallsInRect(const Vector2& mins, const Vector2& maxs, const std::string& effectName,
                                        bool report, Players player) {
  // Only trains owned exactly by the given player take part. PLAYER_NONE here matches only unowned
  // trains, unlike DestroyBallsNearPoint, where it matches every train.
  int count = 0;
  for (auto& train : m_trains) {
    if (train && train->GetPlayer() == player) count += train->DestroyBallsInRect(mins, maxs, effectName, report);
  }
  return count;
}

int SceneWithTrains::DestroyBallsInStrip(const Vector2& centre, float width, Players player) {
  // The strip is centred on the x coordinate and spans from the top of the canvas down to
  // kStripBottom. For example, a centre x of 400 and a width of 100 give the rectangle (350, 0) to
  // (450, 600).
  const Vector2 mins(centre.x - width * 0.5f, 0.0f);
  const Vector2 maxs(centre.x + width * 0.5f, kStripBottom);
  // No destroy effect name is passed, and the destroyed balls are always reported.
  return DestroyBallsInRect(mins, maxs, std::string(), true, player);
}

int SceneWithTrains::DestroyBallsNearPoint(const Vector2& origin, float radius, Players player) {
  // Sums the balls each matching train reports destroyed within the radius. PLAYER_NONE reaches
  // the trains of both players.
  int count = 0;
  for (auto& train : m_trains) {
    if (train && (player == PLAYER_NONE || train->GetPlayer() == player)) {
      count += train->DestroyBallsNearPoint(origin, radius);
    }
  }
  return count;
}

void SceneWithTrains::RecolorBallsNearPoint(const Vector2& origin, const GamePieceFlavor& flavor, float radius,
                                            Players player) {
  // Every train is visited regardless of owner; the player is passed on to the train's own
  // recolouring.
  for (auto& train : m_trains) {
    if (train) train->RecolorBallsNearPoint(flavor, origin, radius, player);
  }
}

void SceneWithTrains::DestroyBallsOfFlavorInTrains(const GamePieceFlavor& flavor, int count, Players player) {
  // The count limits the list places looked at, the other player's trains
  // among them.
  for (int i = 0; i < count && i < static_cast<int>(m_trains.size()); ++i) {
    SceneTrain* train = m_trains[static_cast<std::size_t>(i)].get();
    if (train && (player == PLAYER_NONE || train->GetPlayer() == player)) train->DestroyBallsOfFlavor(flavor);
  }
}

void SceneWithTrains::SortBallsInTrains(int count, Players player) {
  // Unlike the colour bomb, PLAYER_NONE sorts only unowned trains. A count of 0 sorts nothing.
  for (int i = 0; i < count && i < static_cast<int>(m_trains.size()); ++i) {
    SceneTrain* train = m_trains[static_cast<std::size_t>(i)].get();
    if (train && train->GetPlayer() == player) train->SortBallsByColor();
  }
}

int SceneWithTrains::CountBalls() const {
  int count = 0;
  for (const auto& train : m_trains) {
    // One piece per train is left out of the count; for example, a train of 12 pieces adds 11.
    // Null entries are skipped.
    if (train) count += train->GetNumPieces() - 1;
  }
  return count;
}

// --- handlers ----------------------------------------------------------------------

void SceneWithTrains::OnCatchPowerupColorBomb(const NamedParams& params) {
  // With no "NumTrainsToEffect" the count defaults to 0 and nothing is destroyed. With no "Player"
  // it defaults to PLAYER_NONE, which reaches every train within the count.
  DestroyBallsOfFlavorInTrains(ParamOr(params, "Flavor", GamePieceFlavor()), ParamOr(params, "NumTrainsToEffect", 0),
                               ParamOr(params, "Player", PLAYER_NONE));
}

void SceneWithTrains::OnCatchPowerupColorSort(const NamedParams& params) {
  SortBallsInTrains(ParamOr(params, "NumTrainsToEffect", 0), ParamOr(params, "Player", PLAYER_NONE));
}

void SceneWithTrains::OnShootPowerupLightningBolt(const NamedParams& params) {
  // An unset or unknown player is logged but not rejected. The shooter then falls back to the
  // first player's, and only unowned trains lose balls.
  Players player = PLAYER_NONE;
  params.Get("Player", &player);
  if (player != PLAYER_1 && player != PLAYER_2) {
    LogSystem::Get().LogColored(
        Rgba::kRed, "SceneWithTrains::OnShootPowerupLightningBolt - Player not defined or not found in parameters.");
  }
  SceneShooter* shooter = player == PLAYER_2 ? GetShooter2() : GetShooter1();
  // Without a shooter the strip is centred at x 0. A missing "BoltWidth" gives a zero-width strip.
  const Vector2 centre = shooter ? shooter->GetPosition() : Vector2();
  const float width = ParamOr(params, "BoltWidth", 0.0f);
  const int count = DestroyBallsInStrip(centre, width, player);
  // The same rectangle as DestroyBallsInStrip, rebuilt here to test the play field's collideables
  // against it.
  const AABB2d strip(Vector2(centre.x - width * 0.5f, 0.0f), Vector2(centre.x + width * 0.5f, kStripBottom));
  for (const auto& object : GetCollideables()) {
    if (!object || !TakesPart(*object, player)) continue;
    // A strike on the map is the first player's.
    if (object->TestCollisionWithRect(strip, GetLastFrameStep()) < 1.0f) object->OnHitByLightning(PLAYER_1);
  }
  // The accuracy miss is posted only for the first player's or an unowned bolt, and only when no
  // ball was destroyed.
  if ((player == PLAYER_1 || player == PLAYER_NONE) && count == 0) {
    NamedParams miss;
    miss.Set("Player", player);
    EventSystem::Get().FireEvent("OnShotAccuracyMiss", &miss);
  }
}

void SceneWithTrains::OnPowerupFireballHit(const NamedParams& params) {
  const Vector2 origin = ParamOr(params, "Origin", Vector2());
  const float radius = ParamOr(params, "Radius", 0.0f);
  const int level = ParamOr(params, "Level", 0);
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  PlaySceneSound("CollapseFireball");
  // A PLAYER_NONE fireball destroys balls in every train, while the collideables below still
  // filter by TakesPart.
  const int destroyed = DestroyBallsNearPoint(origin, radius, player);
  LogSystem::Get().LogLevel(kLogLevelTrace, "POWERUP: a fireball hit at (%.0f, %.0f), radius %.0f, %d balls\n", origin.x,
                            origin.y, radius, destroyed);
  NamedParams effect;
  effect.Set("Position", origin);
  // The effect name carries the level plus one, padded to two digits; for example, level 0 gives
  // "Fireball_explodeLevel01" and level 9 gives "Fireball_explodeLevel10".
  std::string digits = std::to_string(level + 1);
  if (digits.size() < 2) digits = "0" + digits;
  effect.Set("EffectName", "Fireball_explodeLevel" + digits);
  effect.Set("Player", player);
  EventSystem::Get().FireEvent("PlayEffect", &effect);
  for (const auto& object : GetCollideables()) {
    if (!object || !TakesPart(*object, player)) continue;
    // A zero velocity tests the blast as a still circle; a fraction below 1 means contact within
    // the last frame step.
    if (object->TestCollision(origin, radius, Vector2(), GetLastFrameStep()) < 1.0f) {
      object->OnHitByExplosion(player);
    }
  }
}

void SceneWithTrains::OnPowerupColorCloudHit(const NamedParams& params) {
  const Vector2 origin = ParamOr(params, "Origin", Vector2());
  const float radius = ParamOr(params, "Radius", 0.0f);
  const GamePieceFlavor flavor = ParamOr(params, "Flavor", GamePieceFlavor());
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  PlaySceneSound("CollapseColorCloud");
  // Balls are recoloured first; the tint sent with the effect is the new flavour's, so the cloud
  // shows the colour the balls took.
  RecolorBallsNearPoint(origin, flavor, radius, player);
  NamedParams variables;
  variables.Set("tint", flavor.GetTint());
  NamedParams effect;
  effect.Set("EffectName", std::string("Color_Cloud_Explode"));
  effect.Set("Position", origin);
  effect.Set("EffectVariables", variables);
  effect.Set("Player", player);
  EventSystem::Get().FireEvent("PlayEffect", &effect);
}

void SceneWithTrains::OnSandstormUpdate(const NamedParams& params) {
  const float top = ParamOr(params, "TopPosition", 0.0f);
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  // Counted before destruction, so the answer event can report both the starting total and how
  // many were lost.
  const int before = CountBalls();
  // The storm sweeps the whole width of the play field below its top edge,
  // down past the field's bottom like the lightning strip.
  const AABB2d field = GetSceneLinks().GetPlayfieldRect();
  // The rectangle runs from the storm's top edge to the field's bottom, or to kStripBottom when
  // that lies lower. With the default 910 by 512 field and a top of 300, it spans (0, 300) to
  // (910, 600).
  const Vector2 maxs(field.maxs.x, std::max(field.maxs.y, kStripBottom));
  // Only the first player's or an unowned storm reports its destroyed balls.
  const bool report = player == PLAYER_1 || player == PLAYER_NONE;
  const int destroyed = DestroyBallsInRect(Vector2(field.mins.x, top), maxs, "sandstorm_ball_burst", report, player);
  NamedParams answer;
  answer.Set("NumBallsBeforeDestruction", before);
  answer.Set("NumBallsDestroyed", destroyed);
  answer.Set("Player", player);
  EventSystem::Get().FireEvent("SandstormDestroyedBalls", &answer);
}

void SceneWithTrains::OnCatchPowerupTrainBlocker(const NamedParams& params) {
  // When the effect cannot be activated nothing happens. The activation is attempted before the
  // track is checked.
  if (!PowerupEffectTrainBlocker::TryActivate()) return;
  if (!m_track) return;
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  m_track->ActivateEndOfTrackBlockers();
  for (TrackSwitch* sw : m_track->GetSwitches()) {
    auto* end = dynamic_cast<EndOfTrackBlockerSwitch*>(sw);
    // Only end-of-track switches whose section belongs to the catching player get a blocker;
    // switches of other kinds, or those without a section, are skipped.
    if (!end || !end->GetSection() || end->GetSection()->m_player != player) continue;
    // The blocker gets a callback rather than a list, so each call reads the scene's real trains
    // as they stand at that moment.
    AddObject(std::make_unique<TrackBlocker>(end->GetSection(), [this] { return RealTrainsOf(*this); }, player));
  }
}

void SceneWithTrains::OnPowerupTrainBlockerExpire(const NamedParams&) {
  // Turns off the track's end-of-track blockers; without a track it does nothing.
  if (m_track) m_track->DeactivateEndOfTrackBlockers();
}

void SceneWithTrains::OnDestroyForceBalls(const NamedParams& params) {
  // A missing "NumberOfPieces" gives 0.
  const int count = ParamOr(params, "NumberOfPieces", 0);
  for (auto& train : m_trains) {
    // A train without a lead piece has nothing to lose from its front.
    if (train && train->IsLeadForceBall()) train->DestroyFrontPieces(count);
  }
}

void SceneWithTrains::OnDestroyBallsInRect(const NamedParams& params) {
  // Reporting to the stats defaults to on unless the sender sets "ShouldReportToStats".
  bool report = true;
  params.Get("ShouldReportToStats", &report);
  // Only the first player's trains are affected, whatever the sender.
  DestroyBallsInRect(ParamOr(params, "RectMins", Vector2()), ParamOr(params, "RectMaxs", Vector2()),
                     TextParam(params, "DestroyEffect"), report, PLAYER_1);
}

}  // namespace tesk
