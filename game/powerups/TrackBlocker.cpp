/*
 * Sets a spiked ball on a track section that rolls back toward a fixed stop point and stays there.
 * While it is placed, each Update asks the train source for trains and calls HitTrackBlocker on
 * each; the trains report kills back through BallDestroyed. The constructor registers event
 * handlers bound to this: two drive a red blink in GetShadowColor, and the expire handler makes
 * the blocker explode and marks it finished. The spikes are a separate effect emitter that follows
 * the ball and is drawn after it.
 */
#include "game/powerups/TrackBlocker.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cstdint>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/Train.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {

namespace {

// Starting 20 units in and rolling back 28 puts the rest point 8 units before the section's start.
constexpr float kStartInto = 20.0f;
constexpr float kRollBack = 28.0f;
// This is in units per second. At -30 the 28-unit roll takes about 0.93 s.
constexpr float kRollSpeed = -30.0f;
constexpr float kExplosionRadius = 100.0f;

}  // namespace

TrackBlocker::TrackBlocker(TrackSection* section, TrainSource trains, Players player)
    : m_emitter(std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f))), m_trains(std::move(trains)) {
  SetPlayer(player);
  SetAngleOffset(180.0f);
  SetAnimation("trainblocker");
  if (section) {
    TrackPosition start(section);
    start.AdvanceWithinSection(kStartInto);
    m_stop = start;
    // A negative advance can cross into the preceding section, so m_stop may lie outside
    // `section`.
    m_stop.Advance(-kRollBack);
    SetTrackPosition(start);
    m_placed = true;
    LogSystem::Get().LogLevel(kLogLevelTrace, "POWERUP: a track blocker at (%.0f, %.0f)\n", GetPosition().x,
                              GetPosition().y);
  }
  // An unplaced blocker never moves, so its emitter stays wherever GetPosition reports.
  m_emitter->SetPosition(GetPosition());
  m_emitter->PlayEffect("TrackBlocker_SpikeyBall");
  m_velocity = kRollSpeed;

  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("OnPowerupTrainBlockerExpire",
                         boost::bind(&TrackBlocker::OnPowerupTrainBlockerExpire, this, _1));
  events.RegisterHandler("SetTrainBlockerBlinkRate", boost::bind(&TrackBlocker::SetTrainBlockerBlinkRate, this, _1));
  events.RegisterHandler("TrainBlockerStopBlinking", boost::bind(&TrackBlocker::TrainBlockerStopBlinking, this, _1));
}

TrackBlocker::~TrackBlocker() { m_emitter.reset(); }

void TrackBlocker::Update(double step) {
  if (m_placed) {
    TrackPosition next = m_position;
    next.Advance(static_cast<float>(m_velocity * step));
    // At (or past) the resting place it stays there.
    const float ahead = m_stop.DistanceTo(next);
    // If the two points are not connected, the ball keeps rolling.
    if (ahead != TrackPosition::kNotConnected && ahead <= 0.0f) next = m_stop;
    SetTrackPosition(next);
  }
  m_emitter->SetPosition(GetPosition());
  m_emitter->Update(step);
  TrackMover::Update(step);
  if (m_blinking) {
    m_blinkTimer -= step;
    // When a phase runs out, the colour flips and the timer reloads. With on 0.2 and off 0.3, red
    // lasts 0.2 s and grey 0.3 s.
    if (m_blinkTimer <= 0.0) {
      m_red = !m_red;
      m_blinkTimer = m_red ? m_blinkOnTime : m_blinkOffTime;
    }
  }
  // An unplaced blocker, or one without a source, never tests trains.
  if (!m_placed || !m_trains) return;
  for (Train* train : m_trains()) {
    if (train) train->HitTrackBlocker(*this);
  }
}

void TrackBlocker::EnqueueDraw(RenderQueue& queue) {
  if (!m_placed) return;
  TrackMover::EnqueueDraw(queue);
  // When GetPass is negative, the spikes fall back to the ForegroundBalls pass.
  const SceneRenderPass pass = GetPass() < 0 ? ForegroundBalls : GetPass();
  queue.AddCall(this, &TrackBlocker::DrawSpikes, pass, GetDepth());
}

void TrackBlocker::DrawSpikes() { m_emitter->Draw(); }

void TrackBlocker::GetShadowColor(Rgba& out, bool) const {
  if (m_red) {
    out = Rgba(255, 0, 0, 255);
    return;
  }
  // For example, a smoothed shadow of 0.5 with ShadowPower 1 gives 127.5, which becomes grey 127.
  // The clamp keeps stronger shadows at 0.
  const float value = (1.0f - GetSmoothedShadow() * ShadowPower.Get()) * 255.0f;
  const auto grey = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
  out = Rgba(grey, grey, grey, 255);
}

void TrackBlocker::BallDestroyed() {
  LogSystem::Get().LogLevel(kLogLevelTrace, "POWERUP: a track blocker broke a ball at (%.0f, %.0f)\n", GetPosition().x,
                            GetPosition().y);
  // Every kill is logged. Only the first player's blocker plays the sound and fires the event.
  if (GetPlayer() != PLAYER_1) return;
  NamedParams sound;
  sound.Set("Name", std::string("Collapse1"));
  EventSystem::Get().FireEvent("PlaySound", &sound);
  EventSystem::Get().FireEvent("OnPowerupTrainBlockerDestroyedBall");
}

void TrackBlocker::SetTrainBlockerBlinkRate(const NamedParams& params) {
  params.Get("BlinkOnTime", &m_blinkOnTime);
  params.Get("BlinkOffTime", &m_blinkOffTime);
  // Blinking turns on whether or not both times were given. The timer is not reloaded, so the
  // first flip happens once the current timer reaches zero.
  m_blinking = true;
}

void TrackBlocker::TrainBlockerStopBlinking(const NamedParams&) {
  // Zeroing the timer makes the next blink flip on its first Update.
  m_blinkTimer = 0.0;
  m_blinking = false;
  m_red = false;
}

void TrackBlocker::OnPowerupTrainBlockerExpire(const NamedParams&) {
  // Repeated expire events are ignored, so the explosion happens at most once.
  if (m_finished) return;
  m_velocity = 0.0f;
  m_finished = true;
  // One that never stood on the track has nothing around it to blow up.
  if (!m_placed) return;
  const Vector2 point = GetPosition();
  NamedParams effect;
  effect.Set("Position", point);
  effect.Set("EffectName", std::string("TrackBlocker_explode"));
  EventSystem::Get().FireEvent("PlayEffect", &effect);
  NamedParams sound;
  sound.Set("Name", std::string("CollapseFireball"));
  EventSystem::Get().FireEvent("PlaySound", &sound);
  if (!m_trains) return;
  for (Train* train : m_trains()) {
    // Every train from the source loses the balls within 100 units, whatever their player.
    if (train) train->DestroyBallsNearPoint(point, kExplosionRadius);
  }
}

}  // namespace tesk
