// Shots and trains: the hit test, inserting a shot in front of or behind the
// struck piece, its roll-in, and the computer player's view of a train.
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/CollisionGeometry.h"
#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/TrainGameVars.h"
#include "game/playfield/TrainPusher.h"
#include "game/playfield/TrainSegment.h"

namespace tesk {

namespace {

// A piece counts as on the track only when it has a section, its segment index is inside that
// section, and its distance lies between 0 and that segment's length inclusive.
bool StandsOnTrack(const TrainPiece& piece) {
  const TrackPosition& p = piece.GetTrackPosition();
  const TrackSection* section = p.GetSection();
  if (!section || p.GetSegment() < 0 || p.GetSegment() >= section->GetNumSegments()) return false;
  return p.GetDistance() >= 0.0f && p.GetDistance() <= section->GetSegmentLength(p.GetSegment());
}

}  // namespace

// The shot is swept over this frame's movement, and the smallest hit fraction below 1 wins. On a
// hit, `seconds` is cut to the moment of contact: a fraction of 0.25 over 0.016 s leaves 0.004 s.
TrainPiece* Train::EvaluateShot(const TrainShot& shot, float& seconds) const {
  float best = 1.0f;
  TrainPiece* hit = nullptr;
  const Vector2 movement = shot.velocity * seconds;
  for (TrainPiece* piece : m_pieces) {
    if (!piece || !piece->IsShootable() || !StandsOnTrack(*piece)) continue;
    // In a two-player game, a piece owned by one player is never hit by the other player's shot.
    // Unowned pieces and unowned shots are always tested.
    if (s_isTwoPlayerGame && piece->GetPlayer() != PLAYER_NONE && shot.player != PLAYER_NONE &&
        piece->GetPlayer() != shot.player) {
      continue;
    }
    // The piece is swept with zero movement, so only the shot's motion decides the contact time.
    const float f = CircleSweepHitFraction(piece->GetPosition(), Vector2(0.0f, 0.0f), RadiusOf(*piece),
                                           shot.position, movement, shot.radius);
    if (f < best) {
      best = f;
      hit = piece;
    }
  }
  if (best < 1.0f) {
    seconds *= best;
    return hit;
  }
  return nullptr;
}

TrainPiece* Train::InsertShotBall(const TrainShot& shot, TrainPiece* struck) {
  int index = FindIndexForPiece(struck);
  if (index < 0) return nullptr;
  const float forward = static_cast<float>(m_facing);
  Vector2 dir = struck->GetTrackPosition().GetDirection() * forward;
  Vector2 off = shot.position - struck->GetPosition();
  const float length = std::sqrt(off.x * off.x + off.y * off.y);
  if (length > 0.0f) off = off * (1.0f / length);
  // The shot goes in front when its offset from the struck piece points along the train's facing.
  // A shot exactly at the piece's centre leaves the offset zero, and so it goes behind.
  bool inFront = dir.x * off.x + dir.y * off.y > 0.0f;
  if (struck->IsPusher()) inFront = true;
  // A shot striking a force ball goes behind it, after first stepping back over any adjacent force
  // balls. This places it behind that whole run of force balls.
  if (struck->IsForceBall()) {
    inFront = false;
    for (int behind = IndexBehind(index); behind >= 0; behind = IndexBehind(behind)) {
      TrainPiece* piece = At(behind);
      if (!piece || piece->IsPusher() || !piece->IsForceBall()) break;
      index = behind;
    }
    struck = At(index);
  }
  TrainPiece* behindPiece = inFront ? struck : At(IndexBehind(index));
  TrainPiece* frontPiece = inFront ? At(IndexInFront(index)) : struck;
  TrackPosition position = struck->GetTrackPosition();
  // The new piece starts one radius of the struck piece ahead of it or behind it, measured along
  // the train's facing.
  position.Advance(RadiusOf(*struck) * (inFront ? 1.0f : -1.0f) * forward);

  InsertedShot inserted{shot.position, shot.flavor, shot.matchCheck};
  TrainPiece* added;
  // Force-ball shots from player 1 or 2 become a pusher in that player's colour, turned around on
  // trains facing backward; every other shot becomes a ball. Either one starts at the struck
  // piece's velocity.
  if (shot.flavor.IsForceBall() && (shot.player == PLAYER_1 || shot.player == PLAYER_2)) {
    auto* pusher = new TrainPusher(false, shot.player, shot.player == PLAYER_1 ? PUSHER_GREEN : PUSHER_RED, inserted,
                                   position, shot.reflectorsHit, struck->GetVelocity());
    if (m_facing < 0) pusher->SetAngleOffset(180.0f);
    added = pusher;
  } else {
    added = new TrainBall(inserted, position, shot.reflectorsHit, shot.player, struck->GetVelocity());
  }

  if (inFront) {
    added->SetJoined(true);
    // When the struck piece was the lead, the switches between its position and the new lead's
    // position are passed.
    if (struck == GetLeadPiece() && m_track) {
      TrackPosition to = added->GetTrackPosition();
      m_track->PassSwitches(this, struck->GetTrackPosition(), to, 0);
    }
  } else {
    TESK_ASSERT(frontPiece != nullptr, "Train", "Ball inserted behind, but nothing in front of it!");
    // The new piece inherits the front piece's joint state, and the front piece is then joined to
    // it and released from its match hold.
    added->SetJoined(frontPiece->IsJoined());
    frontPiece->SetJoined(true);
    frontPiece->ClearMatchHold();
  }
  // Keep the list sorted by track distance.
  const TrainPiece* anchor = m_facing > 0 ? frontPiece : behindPiece;
  // The new piece is inserted just before the anchor, or at the end of the list when there is no
  // anchor. Which neighbour serves as the anchor depends on the facing, which keeps the list in
  // track order both ways.
  const int at = anchor ? FindIndexForPiece(anchor) : GetNumPieces();
  m_pieces.insert(m_pieces.begin() + at, added);
  m_highlightRefresh = true;
  PlayShotCollisionSound(behindPiece, added, frontPiece);
  return added;
}

void Train::PlayShotCollisionSound(TrainPiece* behind, TrainPiece* added, TrainPiece* front) {
  if (added->IsForceBall()) return;
  const std::string postfix = GamePieceFlavor::GetCurrentSetSoundPostfix(added->GetPlayer());
  // The hit sound plays when either neighbour can be matched by the new piece. Otherwise the miss
  // sound plays, and a miss by player 1 also fires OnShotAccuracyMiss.
  if ((behind && behind->CanBeMatchedBy(*added)) || (front && front->CanBeMatchedBy(*added))) {
    PlayTrainSound("CollideSpheresShotHit" + postfix);
    return;
  }
  PlayTrainSound("CollideSpheresShotMissed" + postfix);
  if (added->GetPlayer() == PLAYER_1) {
    NamedParams params;
    params.Set("Player", added->GetPlayer());
    EventSystem::Get().FireEvent("OnShotAccuracyMiss", &params);
  }
}

void Train::UpdateInsertingPieces(float seconds) {
  for (std::size_t i = 0; i < m_pieces.size(); ++i) {
    TrainPiece* piece = m_pieces[i];
    if (!piece || piece->IsInserted()) continue;
    piece->UpdateInsertion(seconds);
    MoveSegment(TrainSegment(*this, static_cast<int>(i)), 0.0f);
    const Players p = piece->GetPlayer();
    // The shooter is read before SetPlayer below. On an owned train, case 2 can therefore fire
    // only on the piece's first frame, because after that the piece carries the train's player. On
    // an unowned train the piece becomes PLAYER_NONE, so from then on it is checked every frame.
    switch (piece->GetMatchCheck()) {
      case 1:
        AddMatchCheck(static_cast<int>(i), true, p);
        break;
      case 2: {
        bool rule;
        if (m_player != PLAYER_NONE) {
          rule = p != m_player;
        } else {
          rule = p == PLAYER_NONE || (p == PLAYER_1 && m_facing > 0) || (p == PLAYER_2 && m_facing < 0);
        }
        if (rule) AddMatchCheck(static_cast<int>(i), true, p);
        break;
      }
      default:
        break;
    }
    piece->SetPlayer(m_player);
  }
}

int Train::EvaluateShotForAI(const GamePieceFlavor& flavor, const Vector2& shooterPosition, float ammoRadius,
                             float weightMultiplier, float& shotProbability) const {
  TrainShot dummy;
  dummy.position = shooterPosition;
  dummy.velocity = Vector2(0.0f, 800.0f);
  dummy.radius = ammoRadius;
  dummy.flavor = flavor;
  dummy.player = PLAYER_NONE;
  float t = 1.0f;
  // A vertical test shot of 800 units from the shooter is made with no owner, so no piece is
  // filtered out. The probability grows by the weighted run size at the piece it hits. A force
  // ball adds more: on forward trains 2s plus s, or plus 0.5s when the struck piece is not a force
  // ball (2.5 for s = 1); on other trains it adds s.
  if (TrainPiece* hit = EvaluateShot(dummy, t)) {
    Train& self = const_cast<Train&>(*this);
    const float w = AIWeightPerMatchingBall.Get() * weightMultiplier;
    const float s = AISpecialAmmoModifier.Get();
    shotProbability += w * static_cast<float>(MatchRun(self, FindIndexForPiece(hit), true, false).count);
    if (flavor.IsForceBall()) {
      if (m_facing > 0) {
        shotProbability += 2.0f * s;
        shotProbability += hit->IsForceBall() ? s : 0.5f * s;
      } else {
        shotProbability += s;
      }
    }
  }
  int score = 0;
  Train& self = const_cast<Train&>(*this);
  for (int i = FindIndexForPiece(GetTailPiece()); i >= 0; i = IndexInFront(i)) {
    const TrainPiece* piece = At(i);
    if (!piece || !piece->MatchesFlavor(flavor) || !StandsOnTrack(*piece)) continue;
    // The truncation means that pieces less than one unit away sideways score nothing.
    const int dx = static_cast<int>(piece->GetPosition().x - shooterPosition.x);
    const int sign = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    // Every piece of the flavour adds the size of its own run, so three like balls on one side add
    // 3 × 3 = 9.
    score += sign * MatchRun(self, i, true, false).count;
  }
  return score;
}

}  // namespace tesk
