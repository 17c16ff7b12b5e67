#pragma once
// EffectSandstorm: the survival mode's closing storm. It plays "CloudStorm"
// in the middle of the play field and, on every update while it lasts, asks
// the scene to destroy every ball in the field ("DestroyBallsInRect" with
// the burst "cloudstorm_ball_burst", not counted for the statistics).
//
//   scene.AddObject(std::make_unique<EffectSandstorm>(2.0, fieldMin, fieldMax));

#include "engine/core/math/Vector2.h"
#include "game/playfield/GameObject.h"

namespace tesk {

class EffectSandstorm : public GameObject {
 public:
  // The play field's rectangle comes from the game.
  EffectSandstorm(double seconds, const Vector2& fieldMin, const Vector2& fieldMax);

  void Update(double step) override;
  // Frame steps summed in doubles leave a rounding rest (120 steps of 1/60 s
  // leave 2e-15 s of a 2 s storm); a rest far below any frame counts as none.
  bool IsFinished() const override { return m_remaining <= kRoundingRest; }
  bool IsIdle() const override { return true; }
  double GetRemaining() const { return m_remaining; }

 private:
  static constexpr double kRoundingRest = 1e-9;

  double m_remaining;
  Vector2 m_min;
  Vector2 m_max;
};

}  // namespace tesk
