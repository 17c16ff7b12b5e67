/*
 * Runs the scripted placeable actions; each changes its owner's definition directly (position,
 * rotation, animation), so the placeable's own drawing shows the change. A PlaceableActionList
 * starts its first action on construction, updates only the current one each frame and, once it
 * reports done, starts the next, wrapping to the first. Random values come from RandomBetween and
 * are drawn again at every Start.
 */
#include "game/playfield/PlaceableActions.h"

#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/fx/anim/AnimSequence.h"
#include "game/playfield/Placeable.h"
#include "game/playfield/TrackSection.h"

namespace tesk {

float RandomBetween(float a, float b) {
  // The limits may come in either order: RandomBetween(30, 10) with r = 16384 gives about 20.
  return a + (static_cast<float>(Random()) / 32767.0f) * (b - a);
}

namespace {

// A random point of the disc of that radius around the origin.
Vector2 RandomOffsetWithin(float radius) {
  // The distance is drawn uniformly, so points gather nearer the centre than a spread even over
  // the disc's area.
  const float angle = RandomBetween(0.0f, 6.2831855f);
  const float distance = RandomBetween(0.0f, radius);
  return Vector2(distance * std::cos(angle), distance * std::sin(angle));
}

}  // namespace

// --- Wait ---------------------------------------------------------------------

void PlaceableActionWait::Start() { m_remaining = RandomBetween(m_minTime, m_maxTime); }

// --- WalkPath -----------------------------------------------------------------

PlaceableActionMoveTrack::PlaceableActionMoveTrack(Placeable* owner, TrackSection* path, bool backward,
                                                   float randomOffset, float minSpeedModifier,
                                                   float maxSpeedModifier)
    : PlaceableAction(owner), m_start(path), m_randomOffset(randomOffset), m_backward(backward),
      m_minSpeedModifier(minSpeedModifier), m_maxSpeedModifier(maxSpeedModifier) {
  // Walking backward begins at the section's far end, reached by advancing the section's length.
  if (backward && path) m_start.AdvanceWithinSection(path->m_length);
  // The walk runs to the track's end (or back to its start), so this whole distance sets the
  // fraction scale.
  const float length = backward ? m_start.GetDistanceFromStart() : m_start.GetDistanceToEnd();
  // A path of no length (or whose links loop) walks in one step.
  m_inversePathLength = length > 0.0f ? 1.0f / length : 0.0f;
}

float PlaceableActionMoveTrack::RemainingFraction() const {
  const float left = m_backward ? m_current.GetDistanceFromStart() : m_current.GetDistanceToEnd();
  // 1 at the starting point, falling to 0 at the walk's end.
  return left > 0.0f ? left * m_inversePathLength : 0.0f;
}

void PlaceableActionMoveTrack::Start() {
  m_current = m_start;
  Vector2& position = m_owner->GetDefinition().position;
  const Vector2 point = m_current.GetPoint2D();
  // An owner within randomOffset of the path's start keeps that gap as its starting offset (6
  // units off with randomOffset 10 is kept); one farther away starts on the path itself.
  if (position != Vector2(0.0f, 0.0f)) {
    const Vector2 d = position - point;
    m_startOffset = d.LengthSquared() <= m_randomOffset * m_randomOffset ? d : Vector2(0.0f, 0.0f);
  }
  position = point + m_startOffset;
  if (m_randomOffset > 0.0f) m_randomOffsetVector = RandomOffsetWithin(m_randomOffset);
  m_speedModifier = RandomBetween(m_minSpeedModifier, m_maxSpeedModifier);
}

void PlaceableActionMoveTrack::Update(double step) {
  // Distance per frame is the step times the track position's value times the drawn modifier.
  float distance = static_cast<float>(step) * m_current.GetValue() * m_speedModifier;
  if (m_backward) distance = -distance;
  m_current.Advance(distance);
  const float f = RemainingFraction();
  // The start offset fades as the walk goes on and the random offset grows in: halfway (f = 0.5)
  // the owner stands on the path point plus half of each.
  m_owner->GetDefinition().position =
      m_current.GetPoint2D() + m_startOffset * f + m_randomOffsetVector * (1.0f - f);
}

bool PlaceableActionMoveTrack::IsDone() const {
  return m_current.GetDistance() < 0.0f || m_current.IsOffTrack();
}

// --- Rotate ---------------------------------------------------------------------

void PlaceableActionRotate::Start() {
  // Each run starts from the rotation the owner has now, so repeated runs add up.
  m_startAngle = m_fromAngle = m_owner->GetDefinition().rotationDegrees;
  m_phase = 0;
  m_targetAngle = m_fromAngle + RandomBetween(m_minDegrees, m_maxDegrees);
}

void PlaceableActionRotate::Update(double step) {
  float& rotation = m_owner->GetDefinition().rotationDegrees;
  const float span = std::fabs(m_targetAngle - m_fromAngle);
  // Progress is measured from the owner's current rotation: from 0 toward 90 at 45 degrees per
  // second, standing at 45, a 0.5 s step gives covered 67.5, c = 0.75 and rotation 67.5.
  const float covered = std::fabs(rotation - m_fromAngle) + m_degreesPerSecond * static_cast<float>(step);
  // A span of 0 is reached at once.
  const float c = span > 0.0f ? covered / span : 1.0f;
  if (c < 1.0f) {
    rotation = m_fromAngle * (1.0f - c) + m_targetAngle * c;
    return;
  }
  const float reached = m_targetAngle;
  // Phases: 0 first swing, 1 swing past the start to the other side, 2 back to the start, 3 done;
  // a non-oscillating turn goes from 0 straight to 3.
  if (m_phase == 0 && m_oscillate) {
    m_fromAngle = m_targetAngle;
    m_targetAngle = m_startAngle - RandomBetween(m_minDegrees, m_maxDegrees);
    m_phase = 1;
  } else if (m_phase == 1) {
    m_fromAngle = m_targetAngle;
    m_targetAngle = m_startAngle;
    m_phase = 2;
  } else {
    m_phase = 3;
  }
  // At each phase end the rotation snaps to the target just reached.
  rotation = reached;
}

bool PlaceableActionRotate::IsDone() const {
  return m_phase == 3 && m_targetAngle <= m_owner->GetDefinition().rotationDegrees;
}

// --- Translate ------------------------------------------------------------------

void PlaceableActionTranslate::Start() {
  m_start = m_owner->GetDefinition().position;
  m_actualDestination = m_destination;
  if (m_randomOffset > 0.0f) m_actualDestination += RandomOffsetWithin(m_randomOffset);
  float travel = RandomBetween(m_minTravelTime, m_maxTravelTime);
  // A zero or negative travel time becomes a tiny positive one, avoiding a division by zero and
  // finishing the move on the next update.
  if (travel <= 0.0f) travel = 1.0000000116860974e-7f;
  m_remaining = travel;
  m_inverseTravelTime = 1.0f / travel;
}

void PlaceableActionTranslate::Update(double step) {
  m_remaining -= step;
  // f runs from 1 down to 0: with a travel time of 2, after 0.5 s f = 0.75, so the owner is a
  // quarter of the way there.
  float f = static_cast<float>(m_remaining) * m_inverseTravelTime;
  if (f <= 0.0f) f = 0.0f;
  m_owner->GetDefinition().position = m_start * f + m_actualDestination * (1.0f - f);
}

// --- PlayAnim -------------------------------------------------------------------

void PlaceableActionPlayAnim::Start() {
  m_savedSequence = m_owner->GetAnimSequence();
  // An owner with no sequence of its own makes the action done at once, though the new sequence is
  // still set.
  m_playing = m_savedSequence != nullptr;
  m_owner->SetAnimSequence(m_sequence);
  if (m_maxSecondsToPlay >= 0.0f || !m_sequence || m_sequence->GetPlaybackRate() <= 0.0f) {
    m_remaining = m_maxSecondsToPlay;
  } else {
    // E.g. 12 frames at 24 per second give 0.5 seconds.
    m_remaining = m_sequence->GetFrameCount() / m_sequence->GetPlaybackRate();
  }
}

void PlaceableActionPlayAnim::Update(double step) {
  m_remaining -= step;
  if (!m_playing) return;
  // The saved sequence comes back when the animation ends or the time runs out, whichever is
  // first.
  if (m_owner->IsAnimFinished() || m_remaining <= 0.0) {
    m_owner->SetAnimSequence(m_savedSequence);
    m_savedSequence = nullptr;
    m_playing = false;
  }
}

// --- PlayEffect -----------------------------------------------------------------

void PlaceableActionPlayEffect::Start() {
  NamedParams params;
  // The definition's position as stored, relative to the parent for a child.
  params.Set("Position", m_owner->GetPosition());
  params.Set("EffectName", m_effectName);
  EventSystem::Get().FireEvent("PlayEffect", &params);
}

// --- the Main list ----------------------------------------------------------------

PlaceableActionList::PlaceableActionList(PlaceableActions actions) : m_actions(std::move(actions)) {
  // Only the first action starts here; each other one starts when the one before it is done.
  if (!m_actions.empty()) m_actions.front()->Start();
}

void PlaceableActionList::Update(double step) {
  if (m_actions.empty()) return;
  PlaceableAction& current = *m_actions[m_index];
  current.Update(step);
  if (current.IsDone()) {
    // A single action restarts itself; the next action starts in this frame but is first updated
    // in the next.
    m_index = (m_index + 1) % m_actions.size();
    m_actions[m_index]->Start();
  }
}

}  // namespace tesk
