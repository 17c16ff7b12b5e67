/*
 * Runs a shootable bonus object through its life cycle: new, waiting invisibly, fading in,
 * visible, then fading out. UpdateActions stores the frame step, and the current state's update
 * callback counts m_timer down and fires the next event. m_timer holds seconds left while waiting
 * or visible and an alpha rate per second while fading. When m_timer reaches 0 the object is
 * finished: a hit sets it to 0 directly, and a game end sends the machine into fading out.
 */
#include "game/playfield/MapShootable.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/fx/effects/EffectEmitter.h"

namespace tesk {

// These timings in seconds are shared by both kinds. A new visible time is drawn between the min
// and max each time a fade-in ends.
GameVarStreamableType<float> CanopicJarSpawnWaitTimeUntilFadingIn("CanopicJarSpawnWaitTimeUntilFadingIn", 1.0f,
                                                                  true, "(No description)");
GameVarStreamableType<float> CanopicJarMinTimeLasts("CanopicJarMinTimeLasts", 8.0f, true, "(No description)");
GameVarStreamableType<float> CanopicJarMaxTimeLasts("CanopicJarMaxTimeLasts", 10.0f, true, "(No description)");
GameVarStreamableType<float> CanopicJarFadeInTime("CanopicJarFadeInTime", 1.0f, true, "(No description)");
GameVarStreamableType<float> CanopicJarFadeOutTime("CanopicJarFadeOutTime", 1.0f, true, "(No description)");

namespace {

// The shortest wait or fade the object takes: a time of 0 or below (set at
// the console) neither divides by 0 nor lets the object report finished
// while it is still to be seen.
constexpr double kShortestSeconds = 1.0e-3;

// The side the discs are sized by when the animation has no frame (its
// pictures are missing): the object stays shootable.
constexpr float kDefaultFrameSide = 64.0f;

const char* const kPersistentEffect = "Golden_Scarab_Persistent";

// Fires a PlaySound event that carries the sound's name under "Name".
void PlaySoundNamed(const char* name) {
  NamedParams params;
  params.Set("Name", std::string(name));
  EventSystem::Get().FireEvent("PlaySound", &params);
}

}  // namespace

// Alpha starts at 0, so nothing shows before the fade-in. m_timer starts at 1, so the object is
// not finished before its first update. kGameOver is added only from waiting, fading in and
// visible.
MapShootable::MapShootable(const PlaceableDefinition& definition)
    : Placeable(definition, {}, ""), m_timer(1.0), m_machine(kNew, "<<Not Set>>") {
  m_definition.tint.a = 0;
  m_machine.AddTransition(kNew, kBegin, kWaiting);
  m_machine.AddTransition(kWaiting, kWaitOver, kFadingIn);
  m_machine.AddTransition(kFadingIn, kFadeInComplete, kVisible);
  m_machine.AddTransition(kVisible, kVisibleTimeOver, kFadingOut);
  m_machine.AddTransition(kWaiting, kGameOver, kFadingOut);
  m_machine.AddTransition(kFadingIn, kGameOver, kFadingOut);
  m_machine.AddTransition(kVisible, kGameOver, kFadingOut);
  m_machine.AddEnterCallback(kWaiting, &MapShootable::Waiting_Enter);
  m_machine.AddEnterCallback(kFadingIn, &MapShootable::FadingIn_Enter);
  m_machine.AddEnterCallback(kFadingOut, &MapShootable::FadingOut_Enter);
  m_machine.AddUpdateCallback(kNew, &MapShootable::New_Update);
  m_machine.AddUpdateCallback(kWaiting, &MapShootable::Waiting_Update);
  m_machine.AddUpdateCallback(kFadingIn, &MapShootable::FadingIn_Update);
  m_machine.AddUpdateCallback(kVisible, &MapShootable::Visible_Update);
  m_machine.AddUpdateCallback(kFadingOut, &MapShootable::FadingOut_Update);

  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("OnGameWonBegin", boost::bind(&MapShootable::OnGameEnd, this, _1));
  events.RegisterHandler("OnGameLostBegin", boost::bind(&MapShootable::OnGameEnd, this, _1));
}

MapShootable::~MapShootable() = default;

// This runs from the kind's constructor, so the virtual timings already resolve to
// MapShootableKind. Both discs are a quarter of the frame's longer side: a 128-pixel frame gives
// 32 each.
void MapShootable::SetUpKind(const char* spawnSound) {
  m_timer = std::max(GetSpawnWaitTime(), kShortestSeconds);
  PlaySoundNamed(spawnSound);
  PlayEffect("Golden_Scarab_Spawn");
  float side = GetFrameMaxDimension();
  if (!(side > 0.0f)) side = kDefaultFrameSide;
  AddCollisionDisc(0.25f * side, Vector2(0.0f, 10.0f));
  AddCollisionDisc(0.25f * side, Vector2(0.0f, -5.0f));
}

void MapShootable::UpdateActions(double step) {
  // The step is stored before the finished check because the state callbacks take no argument and
  // read it from here.
  m_frameSeconds = step;
  // Once finished (hit, or faded out) it stays so until the scene removes it.
  if (IsFinished()) return;
  m_machine.Update(this);
}

void MapShootable::OnGameEnd(const NamedParams&) {
  if (!IsFinished()) m_machine.HandleEvent(kGameOver, this);
}

// An owned object accepts hits only from its owner. Zeroing m_timer finishes the object at once,
// so a second hit in the same frame is refused by the first check.
bool MapShootable::HitBy(Players player) {
  if (IsFinished()) return false;
  if (player != GetPlayer() && GetPlayer() != PLAYER_NONE) return false;
  m_timer = 0.0;
  const Vector2 position = GetPosition();
  NamedParams shot;
  shot.Set("Position", position);
  shot.Set("Player", player);
  EventSystem::Get().FireEvent(GetShotEventName(), &shot);
  NamedParams effect;
  effect.Set("Position", position);
  effect.Set("EffectName", std::string("Golden_Scarab_explode"));
  effect.Set("Player", player);
  EventSystem::Get().FireEvent("PlayEffect", &effect);
  PlaySoundNamed("GoldenScarabExplode");
  return true;
}

// --- the life cycle ----------------------------------------------------------------

void MapShootable::Waiting_Enter() { m_timer = std::max(GetSpawnWaitTime(), kShortestSeconds); }

void MapShootable::FadingIn_Enter() {
  m_alphaFraction = m_definition.tint.a / 255.0;
  OnFadeInStarted();
}

// Alpha starts from its current value. With a 1 s fade-out, a game end during fade-in at alpha 127
// starts near 0.5 and fades out in about half a second.
void MapShootable::FadingOut_Enter() {
  m_alphaFraction = m_definition.tint.a / 255.0;
  // The fade rate also when the game ends while the timer still counts the
  // wait or the visible time: the object fades out at its usual pace.
  m_timer = 1.0 / std::max(GetFadeOutTime(), kShortestSeconds);
  OnFadeOutStarted();
}

void MapShootable::New_Update() { m_machine.HandleEvent(kBegin, this); }

// When the wait runs out, m_timer becomes the fade-in rate before the transition fires. A 2 s
// fade-in gives 0.5 per second.
void MapShootable::Waiting_Update() {
  m_timer -= m_frameSeconds;
  if (m_timer > 0.0) return;
  m_timer = 1.0 / std::max(GetFadeInTime(), kShortestSeconds);
  m_machine.HandleEvent(kWaitOver, this);
}

// The clamp maps a fraction that overshoots 1 or drops below 0 on a fade's last frame to 255 or 0
// instead of wrapping the byte.
void MapShootable::SetAlphaFromFraction() {
  m_definition.tint.a = static_cast<unsigned char>(std::clamp(static_cast<int>(m_alphaFraction * 255.0), 0, 255));
}

// Example with rate 1 and 0.25 s steps: alpha goes 63, 127, 191, then 255 at fraction 1, which
// also draws the visible time.
void MapShootable::FadingIn_Update() {
  m_alphaFraction += m_frameSeconds * m_timer;
  SetAlphaFromFraction();
  if (m_alphaFraction < 1.0) return;
  m_definition.tint.a = 255;
  m_timer = std::max(GetVisibleTime(), kShortestSeconds);
  m_machine.HandleEvent(kFadeInComplete, this);
}

void MapShootable::Visible_Update() {
  m_timer -= m_frameSeconds;
  if (m_timer > 0.0) return;
  m_timer = 1.0 / std::max(GetFadeOutTime(), kShortestSeconds);
  m_machine.HandleEvent(kVisibleTimeOver, this);
}

// Setting m_timer to 0 finishes the object, and UpdateActions stops calling the machine from then
// on.
void MapShootable::FadingOut_Update() {
  m_alphaFraction -= m_frameSeconds * m_timer;
  SetAlphaFromFraction();
  if (m_alphaFraction > 0.0) return;
  m_definition.tint.a = 0;
  m_timer = 0.0;
}

// --- the two kinds -------------------------------------------------------------------

double MapShootableKind::GetSpawnWaitTime() const { return CanopicJarSpawnWaitTimeUntilFadingIn.value; }

// The time is uniform between min and max. With the defaults 8 and 10 and a random value at half
// of kRandomMax, it is 9 seconds.
double MapShootableKind::GetVisibleTime() const {
  const float low = CanopicJarMinTimeLasts.value, high = CanopicJarMaxTimeLasts.value;
  return low + (static_cast<float>(Random()) / static_cast<float>(kRandomMax)) * (high - low);
}

double MapShootableKind::GetFadeInTime() const { return CanopicJarFadeInTime.value; }
double MapShootableKind::GetFadeOutTime() const { return CanopicJarFadeOutTime.value; }
void MapShootableKind::OnFadeInStarted() { PlayEffect(kPersistentEffect); }
void MapShootableKind::OnFadeOutStarted() { GetEmitter().KillEffect(kPersistentEffect); }

GoldenScarab::GoldenScarab(const PlaceableDefinition& definition) : MapShootableKind(definition) {
  SetUpKind("GoldenScarabSpawn");
}

ShootableArtifact::ShootableArtifact(const PlaceableDefinition& definition) : MapShootableKind(definition) {
  SetUpKind("ShootableArtifactSpawn");
}

}  // namespace tesk
