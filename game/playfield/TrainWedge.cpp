/*
 * Gives the battle's treasure holder its mass from WedgeMass, moves it along the track by its
 * velocity in MoveBy, and merges its momentum with a train segment's in PushSegment. The
 * fight-back is armed only by PushSegment, and then Update flips its sign whenever the phase timer
 * passes PushBackSeconds. Both steps run only while PushBackForce truncates to 1 or more.
 */
#include "game/playfield/TrainWedge.h"

#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrainSegment.h"

namespace tesk {

GameVarStreamableType<float> WedgeMass("WedgeMass", 100.0f, true, "Determines the mass of the wedge.");
GameVarStreamableType<float> PushBackForce("PushBackForce", 0.0f, true,
                                           "Determines the amount of force that the wedge uses to fight back.");
GameVarStreamableType<float> PushBackSeconds(
    "PushBackSeconds", 2.0f, true, "Determines the number of seconds that the wedge pushes in each direction.");

namespace {

float Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

}  // namespace

TrainWedge::TrainWedge(const std::string& animationName) {
  SetAnimationByName(animationName);
  m_mass = WedgeMass.Get();
}

void TrainWedge::Update(double step) {
  TrackMover::Update(step);
  // Any value that truncates below 1, such as 0.9, turns the fight-back off completely.
  if (static_cast<int>(PushBackForce.Get()) < 1) return;
  // Before PushSegment arms a force, m_pushForce is 0, so this branch only advances the timer and
  // leaves the velocity unchanged.
  if (PushBackSeconds.Get() < m_pushTimer) {
    m_pushTimer = 0.0;
    m_pushForce = -m_pushForce;
  } else {
    m_pushTimer += step;
    m_velocity += static_cast<float>(step) * m_pushForce;
  }
}

void TrainWedge::MoveBy(double seconds) {
  // With no section there is no track to advance along, so the wedge stays where it is.
  if (!m_position.GetSection()) return;
  TrackPosition next = m_position;
  next.Advance(m_velocity * static_cast<float>(seconds));
  SetTrackPosition(next);
}

void TrainWedge::PushSegment(TrainSegment& segment) {
  const Track* track = m_position.GetSection() ? m_position.GetSection()->m_track : nullptr;
  // On a reversed track no momentum is shared: the wedge simply takes on the segment's velocity.
  if (track && track->IsReversed()) {
    m_velocity = segment.GetVelocity();
    return;
  }
  float total = segment.GetDrivingMass() + m_mass;
  // The total mass is floored at 1 so the division stays bounded. For example, a wedge of mass 100
  // at rest meeting momentum 3000 with driving mass 50 gives a common velocity of 3000 / 150 = 20.
  if (total < 1.0f) total = 1.0f;
  const float common = (m_mass * m_velocity + segment.GetMomentum()) / total;
  segment.SetVelocity(common);
  m_velocity = common;
  // The fight-back is armed on the first push only, and it pushes against the current motion. At
  // zero velocity Sign gives 0, so the force stays unarmed. The timer starts halfway, so the first
  // flip comes sooner than later ones.
  if (static_cast<int>(PushBackForce.Get()) >= 1 && static_cast<int>(m_pushForce) == 0) {
    m_pushForce = -(PushBackForce.Get() + m_forceIncrement) * Sign(m_velocity);
    m_pushTimer = (PushBackSeconds.Get() + m_secondsIncrement) * 0.5;
  }
}

}  // namespace tesk
