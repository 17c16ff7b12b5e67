/*
 * Drives one jar through a four-state machine. Update stores the frame's step and lets the state
 * machine call the current state's callback, which advances m_timer and fires the event that moves
 * to the next state. m_timer first counts the wait down, is reset when the flight starts, and then
 * counts the flight time up; the arrival state watches the animation frame instead. Draw and
 * IsIdle only read the state, position, scale and animation these callbacks leave behind.
 */
#include "game/campaignmap/CanopicJarAward.h"

#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/core/Interpolation.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIServices.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {

GameVarStreamableType<float> CanopicJarAwardSecondsForJarToTravel("CanopicJarAwardSecondsForJarToTravel", 1.0f,
                                                                  true, "(No description)");
GameVarStreamableType<float> CanopicJarAwardHandoffTime("CanopicJarAwardHandoffTime", 0.3f, true,
                                                        "(No description)");

CanopicJarAward::CanopicJarAward(const Vector2& start, const Vector2& target, float startScale, float endScale,
                                 const std::string& jarName, float travelSeconds, Clock* animClock)
    : m_start(start),
      m_target(target),
      m_startScale(startScale),
      m_endScale(endScale),
      m_travelSeconds(travelSeconds),
      m_position(start),
      m_scale(startScale),
      m_jarName(jarName) {
  // With no anim system, or no sequence of that name, m_anim stays null; the jar still runs
  // through its states, but Draw and the destructor skip it.
  if (AnimSystem* anims = GetAnimSystem()) m_anim = anims->CreateAnimInstance(jarName, animClock);
  if (m_anim) {
    m_anim->time = 0.0;
  } else {
    LogSystem::Get().LogColored(Rgba::kYellow, "Canopic jar award: no animation sequence '%s'; the jar is not shown.\n",
                                jarName.c_str());
  }

  // The puff plays at the start position as soon as the jar is made, not when it begins to fly.
  NamedParams params;
  params.Set("Position", start);
  params.Set("EffectName", std::string("Canopic_HUD_disappear"));
  EventSystem::Get().FireEvent("PlayEffect", &params);

  // Event 0 ends the wait, 1 the flight and 2 the arrival; these numbers must match the ones
  // passed to HandleEvent in the update callbacks. kFinished has no callback, so a finished jar
  // does nothing on Update.
  m_stateMachine.AddTransition(kWaiting, 0, kFlying);
  m_stateMachine.AddTransition(kFlying, 1, kArrived);
  m_stateMachine.AddTransition(kArrived, 2, kFinished);
  m_stateMachine.AddUpdateCallback(kWaiting, &CanopicJarAward::Waiting_Update);
  m_stateMachine.AddEnterCallback(kFlying, &CanopicJarAward::Flying_Entry);
  m_stateMachine.AddUpdateCallback(kFlying, &CanopicJarAward::Flying_Update);
  m_stateMachine.AddUpdateCallback(kArrived, &CanopicJarAward::Arrived_Update);
}

// Only a jar that got an animation gives it back, and only while the anim system still exists.
CanopicJarAward::~CanopicJarAward() {
  if (m_anim) {
    if (AnimSystem* anims = GetAnimSystem()) anims->DestroyAnimInstance(m_anim);
  }
}

void CanopicJarAward::Update(double seconds) {
  // The step is kept in m_lastDt because the state callbacks take no arguments.
  m_lastDt = seconds;
  m_stateMachine.Update(this);
}

bool CanopicJarAward::IsIdle() const {
  switch (GetState()) {
    case kWaiting:
      return false;
    case kFlying:
      // Here m_timer is flight time, since Flying_Entry reset it to zero; with the default 0.3 the
      // next jar may start after 0.3 s of this jar's flight.
      return m_timer > CanopicJarAwardHandoffTime.Get();
    default:
      return true;
  }
}

void CanopicJarAward::Waiting_Update() {
  m_timer -= m_lastDt;
  // With the 0.5 s wait and steps of 1/60 s, the flight starts after about 30 updates.
  if (m_timer <= 0.0) m_stateMachine.HandleEvent(0, this);
}

void CanopicJarAward::Flying_Entry() {
  m_timer = 0.0;
  if (!m_anim || !m_anim->sequence) return;
  // For a sequence named X the event fired is "UIResetX".
  EventSystem::Get().FireEvent(("UIReset" + m_anim->sequence->GetName()).c_str());
  // The flight shows the second frame; the first is the resting frame the
  // animation comes back to when the jar has landed.
  const float rate = m_anim->sequence->GetPlaybackRate();
  // This is one frame's length at the playback rate, e.g. 1/12 s at 12 frames a second; a rate of
  // zero leaves the time on the first frame.
  m_anim->time = rate > 0.0f ? 1.0 / rate : 0.0;
  // A sequence that does not loop may have stopped on its last frame while
  // the jar waited.
  m_anim->playing = true;
}

void CanopicJarAward::Flying_Update() {
  m_timer += m_lastDt;
  // A zero or negative travel time sends the jar to its target in one update instead of dividing
  // by zero.
  const float t = m_travelSeconds > 0.0f
                      ? std::clamp(static_cast<float>(m_timer / m_travelSeconds), 0.0f, 1.0f)
                      : 1.0f;
  m_position = InterpolateVector2(kInterpolationLinear, m_start, m_target, t, kShapeCosine);
  m_scale = InterpolateScalar(kInterpolationLinear, m_startScale, m_endScale, t, kShapeCosine);
  // t reaches 1 once m_timer passes m_travelSeconds, e.g. after about 60 steps of 1/60 s for a 1 s
  // flight.
  if (t >= 1.0f) m_stateMachine.HandleEvent(1, this);
}

void CanopicJarAward::Arrived_Update() {
  // Without an animation the jar leaves kArrived on its first arrived update, and no sound plays.
  if (m_anim && m_anim->sequence) {
    const AnimSequence& sequence = *m_anim->sequence;
    // A looping jar plays round to its first frame; one that does not loop
    // would never get back there, so it ends on its last frame.
    const bool done = sequence.IsLooping() ? sequence.GetFrameIndexAtTime(m_anim->time) == 0
                                           : sequence.GetFrameCount() <= 1 || sequence.IsOnLastFrame(m_anim->time);
    if (!done) return;
    NamedParams sound;
    sound.Set("Name", std::string("ShooterReload"));
    EventSystem::Get().FireEvent("PlaySound", &sound);
    // Stopping playback freezes the frame it ended on, which Draw keeps showing while the jar is
    // finished.
    m_anim->playing = false;
  }
  m_stateMachine.HandleEvent(2, this);
}

void CanopicJarAward::Draw(const Rgba& tint) const {
  // Nothing is drawn while waiting, so the jar first appears at its start position when the flight
  // begins.
  if (GetState() == kWaiting || !m_anim || !m_anim->sequence) return;
  Texture* frame = m_anim->sequence->GetFrameAtTime(m_anim->time);
  PlatformRenderer* renderer = GetUIRenderer();
  if (!frame || !renderer) return;
  const Vector2 size(static_cast<float>(frame->GetWidth()), static_cast<float>(frame->GetHeight()));
  // The size scales around the centre: a 64 by 64 frame at scale 0.54 covers about 35 by 35.
  renderer->DrawTexturedRectCentered2d(frame, m_position, size, 0.0f, Vector2(m_scale, m_scale), tint);
}

void CanopicJarAward::DrawUntinted() { Draw(Rgba::kWhite); }

void CanopicJarAward::EnqueueDraw(RenderQueue& queue) {
  queue.AddCall(this, &CanopicJarAward::DrawUntinted, AboveEverything, 2.0f);
}

}  // namespace tesk
