#include "game/playfield/TurboSnake.h"

#include <utility>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "game/playfield/TrackSection.h"

namespace tesk {

GameVarStreamableType<float> TurboSnakeEndScarabVelocity("TurboSnakeEndScarabVelocity", -1000.0f, true,
                                                         "(No description)");

TurboSnake::TurboSnake(const TrackPosition& start, const TrackPosition& end, int endDropCount, TurboSnakeDrops drops,
                       Track* track, bool coinMode, std::vector<std::string> treasures)
    : TrackMover("TurboSnakeTracer"),
      m_drops(std::move(drops)),
      m_track(track),
      m_end(end),
      m_coinMode(coinMode),
      m_treasures(std::move(treasures)),
      m_endDropCount(endDropCount) {
  SetAngleOffset(1.0f);
  SetAnimationByName(kWalkAnimation);
  SetTrackPosition(start);
  m_velocity = TurboSnakeEndScarabVelocity.Get();
}

void TurboSnake::PreloadArt() {
  AnimSystem* anims = GetAnimSystem();
  AnimSystem::SequenceEntry* walk = anims ? anims->FindSequenceEntry(kWalkAnimation) : nullptr;
  if (!walk) return;
  for (auto& variant : walk->variants) variant->TagFramesWithLoadingChannel();
}

void TurboSnake::Update(double step) {
  if (m_arrived) return;
  // The trail starts with the run (a snake built only to load its art
  // leaves none behind).
  if (!IsEffectStarted()) StartEffect();
  TrackMover::Update(step);
  if (m_position.GetSection()) {
    TrackPosition next = m_position;
    next.Advance(static_cast<float>(m_velocity * step));
    SetTrackPosition(next);
  }
  m_dropTimer += step;
  if (m_dropTimer > kDropInterval) {
    m_dropTimer -= kDropInterval;
    DropOnTheWay();
  }
  if (HasReachedEnd()) Arrive();
}

void TurboSnake::DropOnTheWay() {
  const Vector2 at = GetPosition();
  if (m_coinMode) {
    if (m_drops.coin) m_drops.coin(at, PLAYER_1);
  } else if (m_drops.treasure) {
    m_drops.treasure(at, m_treasures, PLAYER_1);
  }
}

bool TurboSnake::HasReachedEnd() const {
  // Without a place to run to, or once the end can no longer be reached
  // along the track (the snake ran off it, or the links part), the run is
  // over here rather than never.
  if (!m_position.GetSection() || !m_end.GetSection()) return true;
  const float distance = m_end.DistanceTo(m_position);
  return distance == TrackPosition::kNotConnected || distance <= 0.0f;
}

void TurboSnake::Arrive() {
  m_arrived = true;
  LogSystem::Get().LogLevel(kLogLevelTrace, "ENDRUN: the turbo snake arrived at (%.0f, %.0f), %d treasures\n",
                            GetPosition().x, GetPosition().y, m_endDropCount);
  NamedParams sound;
  sound.Set("Name", std::string("CollapseBonusScarab"));
  EventSystem::Get().FireEvent("PlaySound", &sound);
  if (!m_drops.treasure) return;
  const Vector2 at = GetPosition();
  for (int i = 0; i < m_endDropCount; ++i) m_drops.treasure(at, m_treasures, GetPlayer());
}

}  // namespace tesk
