/*
 * Runs one sandstorm effect: it keeps its full duration in m_total and reports a moving edge of
 * the play field every frame. The first storm alive registers the ball-destruction handler, and
 * only that storm accumulates the counts; storms made while one lives share the static live count
 * but do not subscribe. The constructor plays the main storm effect at the horizontal centre of
 * the field's maxs.y edge. Update derives the edge from the remaining fraction, and
 * SandstormDestroyedBalls zeroes the remaining time once both tuning thresholds are met.
 */
#include "game/powerups/PowerupEffectSandstorm.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "game/shooter/ShooterServices.h"

namespace tesk {

GameVarStreamableType<float> PercentBallsSandstormDestroys("PercentBallsSandstormDestroys", 0.5f, true);
GameVarStreamableType<int> MinBallsSandstormDestroys("MinBallsSandstormDestroys", 10, true);

PowerupLiveCount PowerupEffectSandstorm::s_live;

PowerupEffectSandstorm::PowerupEffectSandstorm(float duration, Players player)
    : PowerupEffect("Sandstorm", 0.0), m_total(duration) {
  SetRemaining(duration);
  SetPlayer(player);
  // Read before Add, so it is true only when no storm of either player is live.
  const bool first = s_live.Total() == 0;
  s_live.Add(player);
  if (first) {
    EventSystem::Get().RegisterHandler(
        "SandstormDestroyedBalls",
        boost::bind(&PowerupEffectSandstorm::SandstormDestroyedBalls, this, boost::placeholders::_1));
  }
  const AABB2d field = GetShooterServices().GetPlayfieldRect();
  LogSystem::Get().LogLevel(kLogLevelTrace, "POWERUP: a sandstorm rises from y %.0f to %.0f over %.1f s\n",
                            field.maxs.y, field.mins.y, duration);
  NamedParams params;
  params.Set("Position", Vector2(field.mins.x + field.GetWidth() * 0.5f, field.maxs.y));
  params.Set("EffectName", std::string("Sandstorm_main"));
  params.Set("Player", player);
  EventSystem::Get().FireEvent("PlayEffect", &params);
}

PowerupEffectSandstorm::~PowerupEffectSandstorm() { s_live.Remove(GetPlayer()); }

void PowerupEffectSandstorm::Update(double step) {
  PowerupEffect::Update(step);
  const AABB2d field = GetShooterServices().GetPlayfieldRect();
  // A storm without a duration stays at the bottom for its one frame.
  const double fraction = m_total > 0.0 ? std::clamp(GetRemaining() / m_total, 0.0, 1.0) : 1.0;
  const double top = field.mins.y + (field.maxs.y - field.mins.y) * fraction;
  NamedParams params;
  params.Set("TopPosition", static_cast<float>(top));
  params.Set("Player", GetPlayer());
  EventSystem::Get().FireEvent("OnPowerupSandstormUpdate", &params);
}

void PowerupEffectSandstorm::SandstormDestroyedBalls(const NamedParams& params) {
  int before = 0;
  int destroyed = 0;
  // Return values are unchecked; a missing key leaves its count at 0.
  params.Get("NumBallsBeforeDestruction", &before);
  params.Get("NumBallsDestroyed", &destroyed);
  // The ratio uses the largest count ever reported, not the latest: reports (40 before, 12
  // destroyed) then (30, 10) give 22/40 = 0.55, which meets 0.5 and the minimum of 10, so the
  // storm ends.
  m_largestBallCount = std::max(m_largestBallCount, before);
  m_ballsDestroyed += destroyed;
  const float ratio = static_cast<float>(m_ballsDestroyed) / static_cast<float>(m_largestBallCount);
  if (PercentBallsSandstormDestroys.Get() <= ratio && m_ballsDestroyed >= MinBallsSandstormDestroys.Get()) {
    SetRemaining(0.0);
  }
}

}  // namespace tesk
