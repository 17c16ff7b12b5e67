/*
 * Runs the computer shooter's per-frame state machine. Update acts only when the two-player flag
 * is exactly 1 and the shooter has ammo and a primary ball; then it adds dt to the timer and acts
 * on m_state. Aiming moves by the signed score from ComputeMoveDirection and turns to Deciding
 * once that score is zero or flips sign. Deciding rolls to fire and picks a drift. The waiting and
 * drifting states keep moving until the scaled delay passes, then reset the shot probability and
 * go back to Aiming. Every tuning value is multiplied by the field's multipliers, which are 1
 * without a field.
 */
#include "game/shooter/ShooterControllerAI.h"

#include <cmath>

#include "engine/core/Random.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainGameVars.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterGameVars.h"
#include "game/shooter/ShooterServices.h"

namespace tesk {

namespace {

// Steps and bounds are truncated toward zero. Tuning values come from the
// console and from level files, so a huge or non-finite product is held to
// a step no field is wider than instead of overflowing the conversion.
int Truncate(float value) {
  // The limit keeps the cast inside int's range, where converting a float such as 3e9 is
  // undefined; here it becomes 1000000. Examples: 2.7 gives 2, -2.7 gives -2, and NaN gives 0.
  constexpr float kLimit = 1.0e6f;
  if (!std::isfinite(value)) return 0;
  if (value > kLimit) return static_cast<int>(kLimit);
  if (value < -kLimit) return -static_cast<int>(kLimit);
  return static_cast<int>(value);
}

}  // namespace

// Takes ownership of the field, destroying any earlier one, then sets the shooter and the sink
// through the base.
void ShooterControllerAI::Attach(std::unique_ptr<ShooterAIField> field, Shooter* shooter, ShotSink* sink) {
  m_field = std::move(field);
  ShooterController::Attach(shooter, sink);
}

ShooterAIMultipliers ShooterControllerAI::Multipliers() const {
  return m_field ? m_field->GetMultipliers() : ShooterAIMultipliers();
}

void ShooterControllerAI::Fire() {
  // AIOff is checked at each shot, so setting it at the console stops firing at once while
  // movement goes on.
  if (AIOff || !m_scene || !m_shooter) return;
  m_shooter->Fire(*m_scene);
}

int ShooterControllerAI::ComputeMoveDirection() {
  const AABB2d field = GetShooterServices().GetPlayfieldRect();
  // The bounds are refreshed before the early return, so they stay current even when no scoring
  // happens.
  m_leftBound = Truncate(field.mins.x + Shooter::kMoveMargin);
  m_rightBound = Truncate(field.maxs.x - Shooter::kMoveMargin);
  if (!m_shooter || !m_field || m_field->GetTrainCount() == 0) return 0;

  int score = 0;
  const ShooterAmmo* primary = m_shooter->GetPrimaryShooterAmmo();
  const GamePieceFlavor* flavor = primary ? primary->GetFlavor() : nullptr;
  if (m_shooter->GetPlayerNumber() == PLAYER_2 && flavor) {
    // A Wild ball raises the probability by AISpecialAmmoModifier and returns 0 before the bound
    // checks. Aiming therefore ends this frame, and Deciding rolls with the raised odds.
    if (flavor->IsWild()) {
      m_shooter->SetAiShotProbability(m_shooter->GetAiShotProbability() + AISpecialAmmoModifier.Get());
      return 0;
    }
    const float weight = Multipliers().weightPerMatchingBall;
    const Vector2 position = m_shooter->GetPosition();
    float probability = m_shooter->GetAiShotProbability();
    // Null trains are skipped. The probability goes through every train's evaluation and is
    // written back once, after the loop.
    for (std::size_t i = 0, n = m_field->GetTrainCount(); i < n; ++i) {
      if (const Train* train = m_field->GetTrain(i)) {
        score += train->EvaluateShotForAI(*flavor, position, primary->GetRadius(), weight, probability);
      }
    }
    m_shooter->SetAiShotProbability(probability);
  }

  const float x = m_shooter->GetPosition().x;
  // At or past a bound, a fixed push of 2 inward replaces the score. At the left bound the result
  // is 2 even if the trains voted left.
  if (static_cast<float>(m_leftBound) >= x) return 2;
  if (static_cast<float>(m_rightBound) <= x) return -2;
  return score;
}

void ShooterControllerAI::Update(double dt) {
  if (s_isTwoPlayerGame != 1 || !m_shooter) return;
  if (m_shooter->GetAmmoCount() == 0 || !m_shooter->GetPrimaryShooterAmmo()) return;

  m_timer += dt;
  const ShooterAIMultipliers scale = Multipliers();
  const float velocity = AIVelocityModifier.Get() * scale.velocity;
  switch (m_state) {
    case kAiming: {
      m_direction = ComputeMoveDirection();
      // A sign flip counts as balance. If the last direction was -3 and the new one is 4, the
      // direction becomes 0, so the shooter decides instead of swinging back and forth.
      if ((m_direction > 0 && m_lastDirection < 0) || (m_direction < 0 && m_lastDirection > 0)) m_direction = 0;
      if (m_direction == 0) m_state = kDeciding;
      m_lastDirection = m_direction;
      // Velocity 1, multiplier 1 and direction 3 move the shooter by 3. A product of 0.6 truncates
      // to 0, so Move(0) is called.
      m_moveStep = Truncate(AIVelocityModifier.Get() * static_cast<float>(m_direction) * scale.velocity);
      m_shooter->Move(m_moveStep);
      break;
    }
    case kDeciding: {
      // For a non-negative Random() the roll runs from 1 to 100. A probability of 10 fires on 10
      // of those values; 100 or more always fires.
      const int roll = Random() % 100 + 1;
      if (m_shooter->GetAiShotProbability() >= static_cast<float>(roll)) Fire();
      // Equal thirds: 0 drifts left, 2 drifts right, and 1 waits in place. The chosen step repeats
      // every frame until the delay passes.
      switch (Random() % 3) {
        case 0:
          m_state = kDriftingLeft;
          m_moveStep = Truncate(-velocity);
          break;
        case 2:
          m_state = kDriftingRight;
          m_moveStep = Truncate(velocity);
          break;
        default:
          m_state = kWaiting;
          m_moveStep = 0;
          break;
      }
      break;
    }
    case kWaiting:
    case kDriftingLeft:
    case kDriftingRight:
      // The timer is reset only here, so time spent aiming counts toward the delay. With
      // AIMinDelay 2.1 and a multiplier of 1, aiming resumes on the first frame whose timer
      // exceeds 2.1 seconds.
      if (static_cast<double>(AIMinDelay.Get() * scale.minDelay) < m_timer) {
        // Aiming's raised probability is dropped and the scaled minimum starts each cycle.
        m_shooter->SetAiShotProbability(AIMinProbability.Get() * scale.minProbability);
        m_lastDirection = 0;
        m_direction = 0;
        m_timer = 0.0;
        m_state = kAiming;
      } else {
        m_shooter->Move(m_moveStep);
      }
      break;
    default:
      break;
  }
}

}  // namespace tesk
