/*
 * Runs the pusher's animation state machine. Each living state picks an animation named from its
 * kind and state, and moves between states pass through Transition, which compares the animation
 * frame with the sign of the velocity. PushedBack1 and Recovering start a transition as soon as
 * they are entered. The Die event sent by OnRemoved leads to Dying, then Dead.
 */
#include "game/playfield/TrainPusher.h"

#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "game/playfield/PlayfieldGameVars.h"

namespace tesk {

namespace {
// Indexed 0..4 and prefixed with the kind name: Red in slot 1 gives RedPusherBack1.
const char* const kStateAnimations[] = {"PusherWalk", "PusherBack1", "PusherBack2", "PusherBack3", "PusherDeath"};
}

const char* TrainPusher::GetKindName(TrainPusherKind kind) {
  switch (kind) {
    case PUSHER_RED:
      return "Red";
    case PUSHER_GREEN:
      return "Green";
    case PUSHER_FINAL:
      return "Final";
    case PUSHER_NORMAL:
      break;
  }
  return "Normal";
}

TrainPusher::TrainPusher(bool final, Players player, TrainPusherKind kind) { InitFields(final, player, kind); }

// Starts uninserted, with an offset from its track place back to the shot, so it slides in from
// where the shot hit.
TrainPusher::TrainPusher(bool final, Players player, TrainPusherKind kind, const InsertedShot& shot,
                         const TrackPosition& position, int reflectorsHit, float velocity) {
  InitFields(final, player, kind);
  m_insertionProgress = 0.0f;
  m_reflectorsHit = reflectorsHit;
  m_velocity = velocity;
  m_matchCheck = shot.matchCheck;
  TrackMover::SetTrackPosition(position);
  m_insertionOffset = shot.position - GetPosition();
}

// m_kind is set first because IsSpecialKind, the mass and SetKind all read it; a final pusher is
// always of the Final kind.
void TrainPusher::InitFields(bool final, Players player, TrainPusherKind kind) {
  m_final = final;
  m_kind = final ? PUSHER_FINAL : kind;
  m_matchCheck = 0;  // a check queued on a pusher is dropped
  SetPlayer(player);
  m_mass = IsSpecialKind() ? ForceBallMass.Get() : 1.0f;
  BuildStateMachine();
  SetKind(m_kind);
}

void TrainPusher::SetKind(TrainPusherKind kind) {
  if (kind == PUSHER_RED) SetEffectName("battlered");
  if (kind == PUSHER_GREEN) SetEffectName("battlegreen");
}

// The argument indexes the animation table, not State: 4 is the death animation, and values
// outside 0..4 are ignored.
void TrainPusher::SetAnimationForState(int state) {
  if (state < 0 || state > 4) return;
  m_animationName = std::string(GetKindName(m_kind)) + kStateAnimations[state];
  SetAnimation(m_animationName);
}

void TrainPusher::SetAnimationFromStart(int state) {
  SetAnimationForState(state);
  if (AnimPlayback* playback = GetAnimation()) playback->time = 0.0;
}

// Zero without a playback or sequence, as is LastFrameIndex.
int TrainPusher::CurrentFrame() const {
  AnimPlayback* playback = GetAnimation();
  if (!playback || !playback->sequence) return 0;
  return static_cast<int>(playback->sequence->GetFrameIndexAtTime(playback->time));
}

int TrainPusher::LastFrameIndex() const {
  AnimPlayback* playback = GetAnimation();
  if (!playback || !playback->sequence) return 0;
  return static_cast<int>(playback->sequence->GetFrameCount()) - 1;
}

void TrainPusher::BuildStateMachine() {
  m_machine.AddEnterCallback(Walking, &TrainPusher::EnterWalking);
  m_machine.AddUpdateCallback(Walking, &TrainPusher::UpdateWalking);
  m_machine.AddEnterCallback(PushedBack1, &TrainPusher::EnterPushedBack1);
  m_machine.AddEnterCallback(PushedBack2, &TrainPusher::EnterPushedBack2);
  m_machine.AddUpdateCallback(PushedBack2, &TrainPusher::UpdatePushedBack2);
  m_machine.AddEnterCallback(Recovering, &TrainPusher::EnterRecovering);
  m_machine.AddEnterCallback(Transition, &TrainPusher::EnterTransition);
  m_machine.AddUpdateCallback(Transition, &TrainPusher::UpdateTransition);
  m_machine.AddEnterCallback(Dying, &TrainPusher::EnterDying);
  m_machine.AddUpdateCallback(Dying, &TrainPusher::UpdateDying);

  // Every living state and Transition can Die; Dead has no way out.
  m_machine.AddTransition(Transition, ToWalking, Walking);
  m_machine.AddTransition(Transition, ToPushedBack1, PushedBack1);
  m_machine.AddTransition(Transition, ToPushedBack2, PushedBack2);
  m_machine.AddTransition(Transition, ToRecovering, Recovering);
  for (int state : {Walking, PushedBack1, PushedBack2, Recovering, Transition}) {
    m_machine.AddTransition(state, Die, Dying);
  }
  m_machine.AddTransition(Dying, DeathFinished, Dead);
  for (int state : {Walking, PushedBack1, PushedBack2, Recovering}) {
    m_machine.AddTransition(state, StartTransition, Transition);
  }

  // Every animation once, so all are loaded now; the walk comes last.
  SetAnimationForState(4);
  SetAnimationForState(3);
  SetAnimationForState(2);
  SetAnimationForState(1);
  SetAnimationForState(0);
}

void TrainPusher::OnAnimationWrapped() {
  if (GetState() != Walking) return;
  if (AnimPlayback* playback = GetAnimation()) playback->time = 0.0;
  SetAnimationForState(0);
}

void TrainPusher::EnterWalking() { SetAnimationForState(0); }

// Backward motion starts a transition that ends in PushedBack1 if it continues, or back in Walking
// if the motion turns forward.
void TrainPusher::UpdateWalking() {
  if (m_velocity < 0.0f) {
    m_backTarget = PushedBack1;
    m_forwardTarget = Walking;
    HandleEvent(StartTransition);
  }
}

void TrainPusher::EnterPushedBack1() {
  SetAnimationForState(1);
  if (AnimPlayback* playback = GetAnimation(); playback && playback->sequence &&
                                               playback->sequence->GetPlaybackRate() > 0.0f) {
    // Placed at its end time, the frame count over the playback rate (12 frames at 24 per second
    // give 0.5), so that moving back counts its frames down toward 0.
    playback->time = playback->sequence->GetFrameCount() / static_cast<double>(playback->sequence->GetPlaybackRate());
  }
  m_backTarget = PushedBack2;
  m_forwardTarget = Walking;
  HandleEvent(StartTransition);
}

void TrainPusher::EnterPushedBack2() { SetAnimationFromStart(2); }

void TrainPusher::UpdatePushedBack2() {
  if (m_velocity > 0.0f) {
    m_backTarget = PushedBack2;
    m_forwardTarget = Recovering;
    HandleEvent(StartTransition);
  }
}

void TrainPusher::EnterRecovering() {
  SetAnimationFromStart(3);
  m_backTarget = PushedBack2;
  m_forwardTarget = Walking;
  HandleEvent(StartTransition);
}

void TrainPusher::EnterTransition() { m_lastFrame = CurrentFrame(); }

// Moving back, it ends in the back target at frame 0 or when the frame jumps above the last one
// seen. Otherwise, zero velocity included, it ends in the forward target at the last frame or when
// the frame drops below the last one seen. Frames 5, 4, 3 while moving back only update
// m_lastFrame.
void TrainPusher::UpdateTransition() {
  const int frame = CurrentFrame();
  if (m_velocity < 0.0f) {
    if (frame == 0 || frame > m_lastFrame) {
      HandleEvent(m_backTarget);
      return;
    }
  } else if (frame == LastFrameIndex() || frame < m_lastFrame) {
    HandleEvent(m_forwardTarget);
    return;
  }
  m_lastFrame = frame;
}

// Forced to play from its first frame; UpdateDying ends it on the last frame, or at once when
// there is no animation.
void TrainPusher::EnterDying() {
  SetAnimationFromStart(4);
  if (AnimPlayback* playback = GetAnimation()) playback->playing = true;
}

void TrainPusher::UpdateDying() {
  AnimPlayback* playback = GetAnimation();
  if (!playback || !playback->sequence || playback->sequence->IsOnLastFrame(playback->time)) {
    HandleEvent(DeathFinished);
  }
}

}  // namespace tesk
