/*
 * The constructor fires one "PlayEffect" at the field's centre. Each Update counts the time down
 * and asks for every ball in the stored rectangle to be destroyed.
 */
#include "game/playfield/EffectSandstorm.h"

#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"

namespace tesk {

EffectSandstorm::EffectSandstorm(double seconds, const Vector2& fieldMin, const Vector2& fieldMax)
    : m_remaining(seconds), m_min(fieldMin), m_max(fieldMax) {
  NamedParams params;
  params.Set("Position", (fieldMin + fieldMax) * 0.5f);
  params.Set("EffectName", std::string("CloudStorm"));
  EventSystem::Get().FireEvent("PlayEffect", &params);
}

void EffectSandstorm::Update(double step) {
  // The destroy request is still sent on the step that takes the time to zero or below; IsFinished
  // reports the end only after that.
  m_remaining -= step;
  NamedParams params;
  params.Set("RectMins", m_min);
  params.Set("RectMaxs", m_max);
  params.Set("DestroyEffect", std::string("cloudstorm_ball_burst"));
  params.Set("ShouldReportToStats", false);
  EventSystem::Get().FireEvent("DestroyBallsInRect", &params);
}

}  // namespace tesk
