#pragma once
// TrainWedge: the battle mode's treasure holder, a heavy mover on the track
// between two opposing trains. The scene moves it by its velocity every
// frame and, when a train's lead runs into it, first pushes the train back
// out of it and then lets the two share momentum (an inelastic collision),
// so both sides push it to and fro. With `PushBackForce` of 1 or more it
// also fights back, its push changing direction every `PushBackSeconds`.
//
//   TrainWedge holder("BattleDefault");
//   holder.SetSize(24.0f);
//   holder.SetTrackPosition(halfway);
//   holder.MoveBy(dt);                        // once per train, each frame
//   TrainSegment lead(train, train.LeadIndex());
//   holder.PushSegment(lead);                 // after the train was pushed back
//
// Main thread only.

#include <string>

#include "engine/core/console/GameVar.h"
#include "game/playfield/TrackMover.h"

namespace tesk {

class TrainSegment;

extern GameVarStreamableType<float> WedgeMass;
extern GameVarStreamableType<float> PushBackForce;
extern GameVarStreamableType<float> PushBackSeconds;

class TrainWedge : public TrackMover {
 public:
  explicit TrainWedge(const std::string& animationName);

  void Update(double step) override;
  bool IsFinished() const override { return false; }
  float GetRollFactor() const override { return 2.0f; }
  // The reach along the track, in units; the scene sets it.
  float GetSize() const override { return m_size; }
  float GetDrawScale() const override { return m_drawScale; }

  void SetSize(float size) { m_size = size; }
  void SetDrawScale(float scale) { m_drawScale = scale; }
  // The difficulty's additions to the fight-back force and phase.
  void SetPushBackIncrements(float force, float seconds) {
    m_forceIncrement = force;
    m_secondsIncrement = seconds;
  }

  // Moves along the track by velocity x seconds.
  void MoveBy(double seconds);
  // Shares momentum with the segment a train pushes it with (the segment
  // takes the common velocity too); on a reversed track it just takes the
  // segment's velocity.
  void PushSegment(TrainSegment& segment);

  void SetAnimationByName(const std::string& name) override {
    m_animationName = name;
    SetAnimation(name);
  }
  // The animation last asked for (whether or not the registry had it).
  const std::string& GetAnimationName() const { return m_animationName; }

  float GetPushForce() const { return m_pushForce; }
  double GetPushTimer() const { return m_pushTimer; }

 private:
  std::string m_animationName;
  float m_pushForce = 0.0f;
  double m_pushTimer = 0.0;
  float m_size = 1.0f;
  float m_drawScale = 1.0f;
  float m_forceIncrement = 0.0f;
  float m_secondsIncrement = 0.0f;
};

}  // namespace tesk
