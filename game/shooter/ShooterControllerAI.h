#pragma once
// ShooterControllerAI: the computer opponent of battle mode on the top
// (player-2) shooter. It waits out a delay, then aims: every frame it
// scores the field for its held colour (each matching ball on the track
// votes for its side with the length of its run) and slides that way,
// while each train its straight-down shot would strike raises the
// shooter's shot probability. When the score balances out or flips sign it
// decides: a roll of 1 to 100 fires when the probability reaches it, and
// it drifts left, right or not at all until the delay has passed again.
// Pace, weights and patience are the "AI..." console variables scaled by
// the difficulty's multipliers.
//
//   ShooterControllerAI ai;
//   ai.Attach(std::make_unique<MyField>(scene), &topShooter, &scene);
//   each frame: ai.Update(dt);
//
// It does nothing while the game-wide two-shooter flag is off (every mode
// but battle), while it has no shooter, or while the shooter's primary
// place is empty. The rolls draw from the game's generator (Random).

#include <cstddef>
#include <memory>

#include "game/shooter/ShooterController.h"

namespace tesk {

class Train;

// The difficulty's scaling of the controller's variables (1 when unknown).
struct ShooterAIMultipliers {
  float minProbability = 1.0f;
  float velocity = 1.0f;
  float weightPerMatchingBall = 1.0f;
  float minDelay = 1.0f;
};

// What the controller asks of the scene it plays in. The train scene's
// answer is in game/scenes (SceneComputerPlayer.h).
class ShooterAIField {
 public:
  virtual ~ShooterAIField() = default;
  virtual std::size_t GetTrainCount() const = 0;
  // The playfield train at that place; null for a train of another kind.
  virtual const Train* GetTrain(std::size_t index) const = 0;
  virtual ShooterAIMultipliers GetMultipliers() const { return {}; }
};

class ShooterControllerAI : public ShooterController {
 public:
  enum State : int { kWaiting = 0, kAiming = 1, kDriftingLeft = 2, kDriftingRight = 3, kDeciding = 4 };

  ShooterControllerAI() = default;

  // Takes the field, the shooter it drives and where its shots go; any may
  // be null (then it stays idle).
  void Attach(std::unique_ptr<ShooterAIField> field, Shooter* shooter, ShotSink* sink);
  void Detach() { Attach(nullptr, nullptr, nullptr); }

  // The per-frame state machine.
  void Update(double dt) override;
  // Fires into the sink unless "AIOff" is set or no sink is attached.
  void Fire();
  // Positive to move right, negative to move left; raises the shooter's
  // shot probability as it goes. Recomputes the bounds.
  int ComputeMoveDirection();

  int GetState() const { return m_state; }
  void SetState(int state) { m_state = state; }
  double GetTimer() const { return m_timer; }
  int GetMoveStep() const { return m_moveStep; }
  int GetDirection() const { return m_direction; }
  int GetLastDirection() const { return m_lastDirection; }
  int GetLeftBound() const { return m_leftBound; }
  int GetRightBound() const { return m_rightBound; }
  const ShooterAIField* GetField() const { return m_field.get(); }

 private:
  ShooterAIMultipliers Multipliers() const;

  std::unique_ptr<ShooterAIField> m_field;
  int m_moveStep = 0;
  int m_lastDirection = 0;
  int m_direction = 0;
  double m_timer = 0.0;
  int m_leftBound = 0;
  int m_rightBound = 0;
  int m_state = kWaiting;
};

}  // namespace tesk
