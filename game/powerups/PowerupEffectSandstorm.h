#pragma once
// PowerupEffectSandstorm: a storm that rises from the bottom of the play
// field to its top over its duration. Every frame it posts
// "OnPowerupSandstormUpdate" with the storm's top edge ("TopPosition") and
// its player; the scene destroys that player's balls below the line and
// answers with "SandstormDestroyedBalls", from which the storm counts what
// it destroyed. It ends early once it has destroyed the fraction
// `PercentBallsSandstormDestroys` of the most balls it saw, and at least
// `MinBallsSandstormDestroys`. A storm started while another runs does not
// count and only runs out its time. It shows no duration and does not hold
// the end of a level.
//
//   scene.AddObject(std::make_unique<PowerupEffectSandstorm>(10.0f, PLAYER_1));

#include "engine/core/console/GameVar.h"
#include "game/powerups/PowerupEffect.h"

namespace tesk {

class NamedParams;

extern GameVarStreamableType<float> PercentBallsSandstormDestroys;
extern GameVarStreamableType<int> MinBallsSandstormDestroys;

class PowerupEffectSandstorm : public PowerupEffect {
 public:
  PowerupEffectSandstorm(float duration, Players player);
  ~PowerupEffectSandstorm() override;

  void Update(double step) override;
  bool IsIdle() const override { return true; }
  // "SandstormDestroyedBalls": "NumBallsBeforeDestruction", "NumBallsDestroyed".
  void SandstormDestroyedBalls(const NamedParams& params);

  int GetBallsDestroyed() const { return m_ballsDestroyed; }
  int GetLargestBallCount() const { return m_largestBallCount; }
  static int GetLiveCount() { return s_live.Total(); }

 private:
  static PowerupLiveCount s_live;
  double m_total;
  int m_ballsDestroyed = 0;
  int m_largestBallCount = 0;
};

}  // namespace tesk
