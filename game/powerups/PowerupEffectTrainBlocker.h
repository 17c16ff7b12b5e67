#pragma once
// PowerupEffectTrainBlocker: counts the balls the track blockers at the
// ends of the track destroy and ends them. The scene places the blockers
// when "OnCatchPowerupTrainBlocker" arrives and TryActivate answers true;
// every ball a first player's blocker destroys arrives here as
// "OnPowerupTrainBlockerDestroyedBall". From 9 balls left the blockers
// blink ("SetTrainBlockerBlinkRate"), faster as the count runs down; after
// the last ball the effect ends and its destructor posts
// "OnPowerupTrainBlockerExpire" (the blockers explode) and clears the
// active flag. A blocker caught while one runs refills the running count,
// stops the blinking and ends at once.
//
//   if (PowerupEffectTrainBlocker::TryActivate()) { ...place the blockers... }
//   scene.AddObject(std::make_unique<PowerupEffectTrainBlocker>(20, PLAYER_1));
//
// It has no timer and does not hold the end of a level: the won level's
// clean-up ends the blockers itself, and a blocker waiting for balls that
// will never come must not keep the level from ending.

#include "game/powerups/PowerupEffect.h"

namespace tesk {

class NamedParams;

class PowerupEffectTrainBlocker : public PowerupEffect {
 public:
  PowerupEffectTrainBlocker(int ballCount, Players player);
  ~PowerupEffectTrainBlocker() override;

  void Update(double step) override {}
  bool IsFinished() const override { return m_finished; }
  bool IsIdle() const override { return true; }
  // "OnPowerupTrainBlockerDestroyedBall".
  void SetBlinkRate(const NamedParams& params);

  // False when a train blocker is active already; otherwise marks one
  // active and answers true.
  static bool TryActivate();
  static bool IsActive() { return s_active; }
  // False only while a blocker is active and has not destroyed a ball yet.
  static bool CanSpawnAnother() { return !(s_active && s_ballsLeft == s_startingBalls); }
  static int GetBallsLeft() { return s_ballsLeft; }
  static int GetLiveCount() { return s_live.Total(); }

 private:
  static PowerupLiveCount s_live;
  static bool s_active;
  static int s_ballsLeft;
  static int s_startingBalls;
  bool m_finished = false;
};

}  // namespace tesk
