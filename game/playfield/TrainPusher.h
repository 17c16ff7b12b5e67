#pragma once
// TrainPusher: the creature at the tail of a train that pushes its balls.
// Its look is a seven-state machine driven by the distance it is moved:
//
//   0 walking  --moving back-->  4 transition --walk rolled back to its start--> 1
//   1 pushed back (first stage, from its end)  --> 4 --> 2
//   2 pushed back, held  --moving forward--> 4 --played to its end--> 3
//   3 recovering  --> 4 --> 0
//   any living state --OnRemoved--> 5 dying --last frame--> 6 dead (IsFinished)
//
// Animations are named by kind and state: "NormalPusherWalk",
// "RedPusherBack1", ... The Red and Green kinds are the force pieces of
// battle mode: force balls for the train, not its pusher.

#include <string>

#include "engine/core/StateMachine.h"
#include "game/playfield/TrainBall.h"

namespace tesk {

enum TrainPusherKind : int { PUSHER_NORMAL = 0, PUSHER_RED = 1, PUSHER_GREEN = 2, PUSHER_FINAL = 3 };

class TrainPusher : public TrainPiece {
 public:
  enum State { Walking = 0, PushedBack1, PushedBack2, Recovering, Transition, Dying, Dead, kNumStates };
  // Events 0..3 end a transition in that state; 4 dies, 5 ends the death,
  // 6 starts a transition.
  enum Event { ToWalking = 0, ToPushedBack1, ToPushedBack2, ToRecovering, Die, DeathFinished, StartTransition,
               kNumEvents };

  TrainPusher(bool final, Players player, TrainPusherKind kind);
  // A battle force piece made from a shot.
  TrainPusher(bool final, Players player, TrainPusherKind kind, const InsertedShot& shot,
              const TrackPosition& position, int reflectorsHit, float velocity);

  static const char* GetKindName(TrainPusherKind kind);

  void SetKind(TrainPusherKind kind);
  TrainPusherKind GetKind() const { return m_kind; }
  bool IsSpecialKind() const { return m_kind == PUSHER_RED || m_kind == PUSHER_GREEN; }
  void SetAnimationForState(int state);
  const std::string& GetAnimationName() const { return m_animationName; }
  int GetState() const { return m_machine.GetCurrentState(); }
  void HandleEvent(int event) { m_machine.HandleEvent(event, this); }

  bool IsFinished() const override { return m_machine.GetCurrentState() == Dead; }
  float GetDrawScale() const override { return 1.0f + m_insertionProgress * (m_position.GetScale() - 1.0f); }
  void GetShadowColor(Rgba& out, bool) const override { out = Rgba(255, 255, 255, 255); }
  float GetAnimRadius() const override { return 16.0f; }
  float GetRollFactor() const override { return 2.0f; }
  void OnAnimationWrapped() override;
  bool IsPusher() const override { return !IsSpecialKind(); }
  bool IsForceBall() const override { return IsSpecialKind(); }
  bool HasSameFlavorAs(const TrainPiece&) const override { return true; }
  void OnRemoved() override { HandleEvent(Die); }
  void UpdateOwnState(double step) override { m_machine.Update(this); }

 private:
  void BuildStateMachine();
  void InitFields(bool final, Players player, TrainPusherKind kind);
  void SetAnimationFromStart(int state);
  int CurrentFrame() const;
  int LastFrameIndex() const;

  void EnterWalking();
  void UpdateWalking();
  void EnterPushedBack1();
  void EnterPushedBack2();
  void UpdatePushedBack2();
  void EnterRecovering();
  void EnterTransition();
  void UpdateTransition();
  void EnterDying();
  void UpdateDying();

  StateMachine<TrainPusher, kNumStates, kNumEvents> m_machine{Walking, "<<Not Set>>"};
  int m_backTarget = 0;
  int m_forwardTarget = 0;
  int m_lastFrame = 0;
  bool m_final = false;
  TrainPusherKind m_kind = PUSHER_NORMAL;
  std::string m_animationName;
};

}  // namespace tesk
