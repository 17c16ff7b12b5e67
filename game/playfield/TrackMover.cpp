/*
 * Implements a track-riding object whose animation time is driven by the distance it moves rather
 * than by the clock. SetTrackPosition is the hub: it measures the signed track distance from the
 * old place to the new one and advances the frozen animation by that distance over (scale × roll
 * factor × radius). It then turns the heading through UpdateOrientation, and UpdateSectionLook
 * samples the section flags around the mover to set occlusion, shootability, shadow and draw pass;
 * a pass change restarts the effect. EnqueueDraw queues the effect and one or two render commands
 * that call back into Draw. Update only carries the emitter one step ahead of the mover.
 */
#include "game/playfield/TrackMover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/StringHelpers.h"
#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/core/app/Subsystem.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/render/PlatformRenderer.h"
#include "game/playfield/ObjectRenderer.h"
#include "engine/render/Texture.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {

namespace {
// Shared by every mover and set through SetLookClock; while it is null, each call looks up the
// application clock by name again.
Clock* g_lookClock = nullptr;

// Answers 0 when no clock can be found; UpdateSectionLook then gets a blend factor of 0, so the
// smoothed occlusion and shadow hold still for that frame.
double LookFrameStep() {
  if (g_lookClock) return g_lookClock->GetLastStep();
  // The time system is found by its name: the platform layer makes it.
  SubsystemBaseParent* time = SubsystemBaseParent::FindObjectByName("Time System");
  auto* system = time ? dynamic_cast<PlatformTimeSystem*>(time->GetImplementation()) : nullptr;
  Clock* clock = system ? system->GetApplicationClock() : nullptr;
  return clock ? clock->GetLastStep() : 0.0;
}

// Draws the mover's sprite (or its reflection) in one pass; grouped as
// "Pieces" so the debug view can switch the pieces off.
class TrackMoverAnimRenderCommand : public RenderQueue::RenderCommand {
 public:
  // Holds a raw mover pointer, so the mover must stay alive until the queue executes the command.
  TrackMoverAnimRenderCommand(TrackMover* mover, SceneRenderPass pass) : m_mover(mover), m_pass(pass) {}
  void Execute() override { m_mover->Draw(m_pass); }
  SceneRenderPass GetPass() const override { return m_pass; }
  // Sorts by the mover's z, the same depth its effect call is queued with.
  float GetDepth() const override { return m_mover->GetDepth(); }
  const char* GetGroup() const override { return "Pieces"; }

 private:
  TrackMover* m_mover;
  SceneRenderPass m_pass;
};
}  // namespace

void TrackMover::SetLookClock(Clock* clock) { g_lookClock = clock; }

// The cosmetic scale is read once here, so later changes to the game var do not reach existing
// movers. The emitter stays at the origin until the first Update.
TrackMover::TrackMover(const std::string& effectName)
    : m_cosmeticScale(CosmeticScale.Get()), m_effectName(effectName),
      m_emitter(std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f), 0.0)) {}

TrackMover::~TrackMover() {
  // The instance is destroyed only through the anim system that created it, and only while that
  // system is still the current one.
  if (m_animation && m_animSystem && GetAnimSystem() == m_animSystem) m_animSystem->DestroyAnimInstance(m_animation);
  m_animation = nullptr;
  StopEffect();
}

void TrackMover::Update(double step) {
  TrackPosition ahead = m_position;
  // The emitter is placed where the mover will be after this step at its current velocity, e.g.
  // velocity 120 and step 0.5 put it 60 units ahead. Off the track it sits at the stored point.
  if (ahead.GetSection()) ahead.Advance(static_cast<float>(m_velocity * step));
  m_emitter->SetPosition(ahead.GetPoint2D());
  m_emitter->Update(step);
}

void TrackMover::SetTrackPosition(const TrackPosition& position) {
  if (m_animation && m_animation->sequence) {
    // kNotConnected, for example after a jump to an unlinked section, skips both rolling and
    // turning.
    const float distance = m_position.DistanceTo(position);
    if (distance != TrackPosition::kNotConnected) {
      AnimSequence* sequence = m_animation->sequence;
      // The frame before the roll is kept so that a drop in frame index can be detected
      // afterwards.
      const unsigned before = sequence->GetFrameIndexAtTime(m_animation->time);
      // A mover without size, scale or roll factor does not roll.
      const float perUnit = position.GetScale() * GetRollFactor() * m_radius;
      if (perUnit > 0.0f && std::isfinite(perUnit)) {
        double time = m_animation->time + distance / perUnit;
        // A looping roll stays within one period, so rolling backwards past
        // the start keeps turning the same way.
        const double period = sequence->GetPlaybackRate() > 0.0f
                                  ? sequence->GetFrameCount() / static_cast<double>(sequence->GetPlaybackRate())
                                  : 0.0;
        // Example: with a period of 2, a time of -0.5 gives fmod -0.5, and adding the period gives
        // 1.5.
        if (sequence->IsLooping() && period > 0.0 && std::isfinite(time) && (time < 0.0 || time >= period)) {
          time = std::fmod(time, period);
          if (time < 0.0) time += period;
        }
        // A non-finite time is discarded and the old time is kept.
        if (std::isfinite(time)) m_animation->time = time;
      }
      // The index drops on a forward wrap, and also when a backward roll lands on an earlier
      // frame.
      if (sequence->GetFrameIndexAtTime(m_animation->time) < before) OnAnimationWrapped();
      UpdateOrientation(distance);
    }
  }
  m_position = position;
  // Only the first placement folds the heading; fmod keeps the sign, so a negative heading stays
  // negative.
  if (!m_headingSet) {
    m_headingSet = true;
    m_heading = std::fmod(m_heading, 360.0f);
  }
  UpdateSectionLook();
}

// Turns by the shortest way. Example: heading 350 and target 10 give diff -340; amount becomes 20
// and direction flips to +1.
void TrackMover::UpdateOrientation(float distance) {
  const float target = m_position.GetAngle();
  float diff = target - m_heading;
  float amount = std::fabs(diff);
  float direction = diff < 0.0f ? -1.0f : 1.0f;
  if (amount > 180.0f) {
    amount = 360.0f - amount;
    direction = -direction;
  }
  const float maxAngle = AngleSpeedMultiplierMaxAngle.Get();
  // Larger misalignment turns faster, reaching full speed at maxAngle. A maxAngle of 0 or less
  // always turns at full speed.
  const float f = maxAngle > 0.0f ? std::clamp(amount / maxAngle, 0.0f, 1.0f) : 1.0f;
  const float normal = VelocityTurnSpeedMultiplierNormalSpeed.Get();
  // Example: distance 10, normal speed 100, f 0.222 and 360 degrees give a step of 8 degrees. A
  // mover that does not move does not turn.
  const float step =
      normal > 0.0f ? std::fabs(distance) / normal * f * MaxTurnSpeedInDegreesPerSecond.Get() : 0.0f;
  // It snaps to the target when the remaining gap is smaller than one step, so it never
  // overshoots.
  if (amount < step) {
    m_heading = target;
  } else {
    // Keeps the heading in [0, 360) after a partial turn.
    m_heading = std::fmod(m_heading + direction * step, 360.0f);
    if (m_heading < 0.0f) m_heading += 360.0f;
  }
}

void TrackMover::UpdateSectionLook() {
  if (TrackSection* here = m_position.GetSection()) {
    // Samples one draw-scaled radius ahead and behind, so each flag is weighted 0, 1/3, 2/3 or 1.
    const float reach = GetDrawScale() * m_radius;
    TrackPosition ahead = m_position;
    ahead.Advance(reach);
    TrackPosition behind = m_position;
    behind.Advance(-reach);
    const TrackSection* sections[3] = {ahead.GetSection(), here, behind.GetSection()};
    int occluded = 0, unshootable = 0, shadowed = 0;
    for (const TrackSection* s : sections) {
      // A missing neighbour, past either end, counts as the current section.
      if (!s) s = here;
      occluded += s->m_occluded ? 1 : 0;
      unshootable += s->m_unshootable ? 1 : 0;
      shadowed += s->m_shadowed ? 1 : 0;
    }
    m_underwater = here->m_underwater;
    m_occlusion = occluded / 3.0f;
    // The mover stays shootable unless all three samples are unshootable.
    SetShootable(unshootable < 3);
    const float shadow = shadowed / 3.0f;

    // Blend over the time the mover takes to cover a quarter of its reach;
    // a mover without reach takes the new look at once.
    float t = 0.0f;
    const float speed = std::fabs(m_velocity);
    if (speed > 0.0f) {
      // Example: reach 32 at speed 64 gives a quarter of 0.125 s; a 1/60 s frame blends t ≈ 0.133,
      // and a frame of 0.125 s or longer takes the new look fully.
      const double quarter = (reach / 4.0) / speed;
      const double dt = LookFrameStep();
      t = quarter > 0.0 ? static_cast<float>(std::min(std::max(dt, 0.0), quarter) / quarter) : 1.0f;
    }
    m_smoothedOcclusion = m_smoothedOcclusion * (1.0f - t) + m_occlusion * t;
    m_smoothedShadow = m_smoothedShadow * (1.0f - t) + shadow * t;
  }
  // Chosen from the raw, unsmoothed occlusion. The -1 check keeps the first placement from
  // restarting the effect.
  const int pass = m_underwater ? BackgroundBalls : (m_occlusion > 0.0f ? MidgroundBalls : ForegroundBalls);
  const bool changed = pass != m_pass && m_pass != -1;
  m_pass = pass;
  if (changed) StartEffect();
}

bool TrackMover::IsInDangerSection() const {
  const TrackSection* section = m_position.GetSection();
  return section && section->m_danger;
}

void TrackMover::NormalizeAngle() { m_heading = std::fmod(m_heading, 360.0f); }

void TrackMover::GetShadowColor(Rgba& out, bool forReflection) const {
  // Example: smoothed shadow 0.5 and ShadowPower 0.6 give 0.7 × 255 = 178.5, truncated to 178.
  const float value = (1.0f - m_smoothedShadow * ShadowPower.Get()) * 255.0f;
  const auto grey = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
  out = Rgba(grey, grey, grey, forReflection ? 128 : 255);
}

Texture* TrackMover::GetCurrentFrame() const {
  if (!m_animation || !m_animation->sequence) return nullptr;
  return m_animation->sequence->GetFrameAtTime(m_animation->time);
}

float TrackMover::GetAnimRadius() const {
  Texture* frame = GetCurrentFrame();
  return frame ? frame->GetWidth() * 0.5f : 0.0f;
}

float TrackMover::GetDrawAngle() const { return std::fmod(m_heading + 90.0f + m_angleOffset, 360.0f); }

void TrackMover::SetAnimation(const std::string& name) {
  AnimSystem* anims = GetAnimSystem();
  if (!anims) return;
  // A new instance is created when there is none or the anim system changed. Otherwise only the
  // sequence is swapped, and an unknown name leaves the old sequence in place.
  if (!m_animation || m_animSystem != anims) {
    m_animation = anims->CreateAnimInstance(name, nullptr);
    m_animSystem = anims;
    if (m_animation) m_animation->RandomizeStartTime();
  } else if (AnimSequence* sequence = anims->FindSequence(name)) {
    m_animation->sequence = sequence;  // the time, and so the rolling phase, stays
  }
  if (!m_animation) return;
  // Frozen: its time advances only in SetTrackPosition.
  m_animation->playing = false;
  if (m_animation->sequence) m_animation->sequence->TagFramesWithLoadingChannel();
  // The radius, which drives rolling and look reach, follows the new sequence's current frame.
  m_radius = GetAnimRadius();
}

void TrackMover::EnqueueDraw(RenderQueue& queue) {
  // Nothing is drawn before the start of the track (negative distance) or past its end.
  if (m_position.GetDistance() < 0.0f || m_position.IsPastEnd()) return;
  // The pass is still -1 before the first look update; such a mover draws in the foreground.
  const SceneRenderPass pass = GetPass() < 0 ? ForegroundBalls : GetPass();
  if (!m_effectName.empty()) queue.AddCall(this, &TrackMover::DrawEffect, pass, GetDepth());
  if (!m_animation) return;
  // The reflection is queued before the main sprite, and only above water when the subclass
  // supplies an image.
  if (!m_underwater && GetReflectionImage()) {
    queue.Add(std::make_unique<TrackMoverAnimRenderCommand>(this, Reflections));
  }
  queue.Add(std::make_unique<TrackMoverAnimRenderCommand>(this, pass));
}

void TrackMover::Draw(SceneRenderPass pass) {
  const bool reflection = pass == Reflections;
  Texture* picture = reflection ? GetReflectionImage() : GetCurrentFrame();
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!picture || !renderer) return;
  const float s = GetDrawScale();
  const float size = m_radius * 2.0f * s;
  Rgba colour;
  GetShadowColor(colour, false);
  Vector2 offset(0.0f, 0.0f);
  if (reflection) {
    // GetShadowColor was called with false, so its alpha of 255 is replaced here by the reflection
    // alpha.
    colour.a = static_cast<std::uint8_t>(std::clamp(BallReflectionAlpha.Get() * 255.0f, 0.0f, 255.0f));
    offset.y = BallReflectionOffset.Get() * size;
  }
  const Vector2 centre = GetPosition() + GetDrawOffset() + offset;
  Vector2 drawSize = picture->GetSize() * (m_cosmeticScale * s);
  // The negated size flips the reflection picture on both axes.
  if (reflection) drawSize = drawSize * -1.0f;
  renderer->DrawTexturedRectCentered2d(picture, centre, drawSize, GetDrawAngle(), Vector2(1.0f, 1.0f), colour);
  if (ShowMoverDebug) {
    renderer->DrawTextWithCurrentFont(GetPosition() - Vector2(m_radius, m_radius),
                                      FormatWideString("%.1f", m_velocity), Rgba(255, 255, 255, 255), 16.0f, 0.0f);
    DrawDebugExtra();
  }
}

void TrackMover::DrawPlayerDebug() {
  if (PlatformRenderer* renderer = GetObjectRenderer()) {
    renderer->DrawTextWithCurrentFont(GetPosition() + GetDrawOffset() - Vector2(0.0f, 30.0f),
                                      FormatWideString("%i", static_cast<int>(GetPlayer())),
                                      Rgba(255, 255, 0, 255), 12.0f, 0.0f);
  }
}

void TrackMover::StartEffect() {
  // Stopping first clears m_effectStarted; without it, RestartEffect would skip an effect that is
  // already running.
  StopEffect();
  RestartEffect();
}

void TrackMover::RestartEffect() {
  if (!m_effectName.empty() && !m_effectStarted) {
    m_emitter->PlayEffect(m_effectName);
    m_effectStarted = true;
  }
}

void TrackMover::StopEffect() {
  if (m_effectName.empty()) return;
  m_effectStarted = false;
  m_emitter->StopEffects();
  // After the emitter stops, it is passed under the key "EffectEmitter" to handlers of
  // "TakeEffect".
  NamedParams params;
  params.Set("EffectEmitter", m_emitter.get());
  EventSystem::Get().FireEvent("TakeEffect", &params);
}

void TrackMover::DrawEffect() { m_emitter->Draw(); }

}  // namespace tesk
