/*
 * Builds and restyles one coloured train ball. Both constructors attach the common shadow texture,
 * and SetFlavor reapplies mass and roll animation together through TakeFlavorLook. Every track
 * move raises the section enter/exit events from the old m_position to the new one before the base
 * class moves the ball, unless the puzzle flag is set. Matching compares flavours but refuses
 * whenever either piece holds its match.
 */
#include "game/playfield/TrainBall.h"

#include "engine/data/LocalizedString.h"
#include "engine/render/PlatformRenderer.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/playfield/Track.h"

namespace tesk {

TrainBall::TrainBall(const GamePieceFlavor& flavor) : m_flavor(flavor) {
  SetShadowImage(GetPlayfieldServices().GetTexture(kShadowTexture));
  TakeFlavorLook();
}

TrainBall::TrainBall(const InsertedShot& shot, const TrackPosition& position, int reflectorsHit, Players player,
                     float velocity)
    : m_flavor(shot.flavor) {
  SetShadowImage(GetPlayfieldServices().GetTexture(kShadowTexture));
  m_insertionProgress = 0.0f;
  m_reflectorsHit = reflectorsHit;
  SetAnimation(m_flavor.GetBallRollAnimName(0));
  m_velocity = velocity;
  m_matchCheck = shot.matchCheck;
  SetPlayer(player);
  if (!HasPuzzleFlag()) RaiseSectionEnterExit("OnBallEnter", "OnBallExit", m_position, position);
  TrackMover::SetTrackPosition(position);
  // Measured after the move, so this is the offset from the ball's new track place to where the
  // shot struck; with m_insertionProgress at zero the ball starts at size zero.
  m_insertionOffset = shot.position - GetPosition();
  m_mass = m_flavor.IsForceBall() ? ForceBallMass.Get() : 0.0f;
}

void TrainBall::SetFlavor(const GamePieceFlavor& flavor) {
  m_flavor = flavor;
  TakeFlavorLook();
}

void TrainBall::TakeFlavorLook() {
  m_mass = m_flavor.IsForceBall() ? ForceBallMass.Get() : 0.0f;
  SetAnimation(m_flavor.GetBallRollAnimName(0));
}

void TrainBall::SetTrackPosition(const TrackPosition& position) {
  if (!HasPuzzleFlag()) RaiseSectionEnterExit("OnBallEnter", "OnBallExit", m_position, position);
  TrackMover::SetTrackPosition(position);
}

bool TrainBall::CanMatchWith(const TrainPiece& other) const {
  if (IsMatchHeld() || other.IsMatchHeld()) return false;
  return HasSameFlavorAs(other);
}

void TrainBall::DrawDebugExtra() {
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!IsMatchHeld() || !renderer) return;
  const UnicodeString one = FormatLocalizedInt(1, "%d");
  // A match-held ball gets a red "1" drawn over a black copy shifted one pixel down-right, which
  // acts as a shadow; nothing is drawn without a renderer.
  renderer->DrawTextWithCurrentFont(GetPosition() + Vector2(1.0f, 1.0f), one, Rgba(0, 0, 0, 255), 16.0f, 0.0f);
  renderer->DrawTextWithCurrentFont(GetPosition(), one, Rgba(255, 0, 0, 255), 16.0f, 0.0f);
}

}  // namespace tesk
