/*
 * Places a scorpion at the end of the track ahead of its start and moves it back toward the start
 * each Update by its (negative) velocity. Each frame the scene calls EatFrom, which offers the
 * scorpion to every train; the trains report back through BallEaten or StopEating. The constructor
 * registers it on the track through PassSwitches, and the destructor stops its sound and
 * unregisters it. Only the first player's scorpion counts balls.
 */
#include "game/powerups/Scorpion.h"

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/Track.h"
#include "game/playfield/Train.h"

namespace tesk {

// The default of -1000 moves it 20 units toward the start in a 0.02 s step.
GameVarStreamableType<float> ScorpionVelocity("ScorpionVelocity", -1000.0f, true, "Train velocity of a scorpion");

namespace {

void SendSound(const char* event, const char* name) {
  NamedParams params;
  params.Set("Name", std::string(name));
  EventSystem::Get().FireEvent(event, &params);
}

}  // namespace

Scorpion::Scorpion(int ballLimit, const TrackPosition& start, Track* track, Players player)
    : TrackMover("ScorpionTracer"), m_track(track), m_ballLimit(ballLimit) {
  SetPlayer(player);
  SetAngleOffset(180.0f);
  SetAnimation("ScorpionMove");
  SendSound("PlaySound", "ScorpionMove");
  TrackPosition end = start;
  // Moving by start's distance to the end sets the scorpion at the far end. Without a section, end
  // stays equal to start.
  if (end.GetSection()) end.Advance(start.GetDistanceToEnd());
  SetTrackPosition(end);
  StartEffect();
  m_velocity = ScorpionVelocity.Get();
  // A failed switch pass is only logged; the scorpion still stands at end.
  if (m_track && start.GetSection() && !m_track->PassSwitches(this, start, end, 0)) {
    LogSystem::Get().LogColored(Rgba::kRed, "Tried to start a scorpion from some place that wasn't the end");
  }
}

Scorpion::~Scorpion() {
  SendSound("StopSound", "ScorpionMove");
  if (m_track) m_track->UnregisterTrain(this);
}

void Scorpion::Update(double step) {
  TrackMover::Update(step);
  if (!m_position.GetSection()) return;
  TrackPosition next = m_position;
  // With velocity -1000 and a 0.016 s step, this moves it back 16 units.
  next.Advance(static_cast<float>(m_velocity * step));
  SetTrackPosition(next);
}

bool Scorpion::EatFrom(const std::vector<Train*>& trains) {
  // A negative distance means it has run off the start, so it finishes without feeding any train.
  if (m_position.GetDistance() < 0.0f) {
    m_finished = true;
    return true;
  }
  for (Train* train : trains) {
    if (!train) continue;
    train->FeedScorpion(*this);
    if (m_eaten >= m_ballLimit) {
      m_finished = true;
      return true;
    }
  }
  return false;
}

void Scorpion::BallEaten() {
  if (GetPlayer() != PLAYER_1) return;
  ++m_eaten;
  SendSound("PlaySound", "CollapseScarab");
}

void Scorpion::StopEating() {
  // Raising the count to the limit makes IsHungry false, and the next EatFrom check finishes it.
  if (GetPlayer() == PLAYER_1) m_eaten = m_ballLimit;
}

}  // namespace tesk
