// Train movement: the per-frame order, speed control, the two movement
// passes over segments, contacts, gap closing and pull-back.
#include <algorithm>
#include <cmath>

#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/Track.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/TrainGameVars.h"
#include "game/playfield/TrainPiece.h"
#include "game/playfield/TrainSegment.h"

namespace tesk {

// Fixed order each frame. Velocities are set and capped before the two movement passes. Insertions
// then settle, and matches are resolved so that contact state and gap closing see the train after
// destruction. Stale holds are cleared before the pieces update. An empty train does nothing.
void Train::Update(float seconds) {
  if (m_pieces.empty()) return;
  UpdateVelocity(seconds);
  if (m_controlledSpeed) LimitSegmentSpeeds();
  MoveSegmentsFromLead(seconds);
  MoveSegmentsFromTail(seconds);
  UpdateInsertingPieces(seconds);
  ProcessPendingShots();
  UpdateContactState();
  CloseGaps(seconds);
  ClearStaleMatchHolds();
  for (TrainPiece* piece : m_pieces) {
    if (piece) piece->Update(seconds);
  }
  RefreshMatchHighlighting();
}

// A free-running train lets each segment apply its own forces, from the tail end to the front. A
// controlled train drives one reference segment instead. On a reversed track that is the lead
// segment, taken at its first index. Otherwise it is the tail's segment, taken at its last index.
void Train::UpdateVelocity(float seconds) {
  if (!m_controlledSpeed) {
    for (int i = TailEndIndex(); i >= 0;) {
      TrainSegment segment(*this, i);
      if (segment.IsEmpty()) break;
      segment.ApplyForces(seconds);
      i = IndexInFront(segment.GetLast());
    }
    return;
  }
  const bool reversed = m_track && m_track->IsReversed();
  const int ref = reversed ? TrainSegment(*this, LeadIndex()).GetFirst()
                           : TrainSegment(*this, FindIndexForPiece(GetTailPiece())).GetLast();
  TrainPiece* q = At(ref);
  if (!q) return;
  const float v = q->GetVelocity();
  float target = 0.0f;
  float acceleration = 0.0f;
  // With facing at zero or below, both target and acceleration stay zero unless the level is over.
  if (m_facing > 0) {
    if (reversed) {
      target = -ReverseTargetVelocity.Get();
      acceleration = -TrainAcceleration.Get();
    } else {
      // The reference piece's track position value serves as the speed target. Rolling backwards
      // switches to the high acceleration to recover faster.
      target = q->GetTrackPosition().GetValue();
      acceleration = v < 0.0f ? TrainHighAcceleration.Get() : TrainAcceleration.Get();
    }
  }
  if (m_track && m_track->IsLevelOver()) {
    acceleration = TrainHighAcceleration.Get();
    target = LosingTargetVelocity.Get();
  } else if (m_track) {
    // For example, a value of 50 with scene factor 1, modifier 1.2 and multiplier 1 gives a target
    // of 60.
    target *= m_track->GetSceneSpeedFactor() * m_track->GetSpeedModifier() * m_speedMultiplier;
  } else {
    target *= m_speedMultiplier;
  }
  // Not reversed: speed only rises up to the target, e.g. v 40 + 100 x 0.1 = 50, capped to a
  // target of 45. Reversed and past the target: the speed snaps to the target unless the reference
  // ball has a like-coloured ball behind it. Reversed otherwise: the lead's position value times
  // the multiplier caps it.
  float next = v + acceleration * seconds;
  if (!reversed) {
    if (target < next) next = target;
  } else if (target > next) {
    const TrainPiece* behind = At(IndexBehind(ref));
    const bool keep = !q->IsPusher() && dynamic_cast<TrainBall*>(q) && behind && behind->HasSameFlavorAs(*q);
    if (!keep) next = target;
  } else {
    const TrainPiece* lead = GetLeadPiece();
    const float limit = lead->GetTrackPosition().GetValue() * m_speedMultiplier;
    if (limit < next) next = limit;
  }
  // Standing still forces zero, except after the level ends, when the train must still run out.
  if (m_standsStill && !(m_track && m_track->IsLevelOver())) next = 0.0f;
  SetSegmentVelocity(ref, next);
}

// Caps each segment, from the lead back, at the scene factor times the position value of its front
// piece. The train's own multiplier is not applied here. Nothing is capped once the level is over.
void Train::LimitSegmentSpeeds() {
  if (m_track && m_track->IsLevelOver()) return;
  const float factor = m_track ? m_track->GetSceneSpeedFactor() * m_track->GetSpeedModifier() : 1.0f;
  for (int i = LeadIndex(); i >= 0;) {
    TrainSegment segment(*this, i);
    if (segment.IsEmpty()) break;
    const float cap = factor * At(segment.GetLast())->GetTrackPosition().GetValue();
    if (cap < segment.GetVelocity()) segment.SetVelocity(cap);
    i = IndexBehind(segment.GetFirst());
  }
}

// Moves only segments going along the facing, lead first, so the segment ahead has advanced before
// the one behind reaches it. The next start is taken before moving because a collision can join
// segments.
void Train::MoveSegmentsFromLead(float seconds) {
  for (int i = LeadIndex(); i >= 0;) {
    TrainSegment segment(*this, i);
    if (segment.IsEmpty()) break;
    const int next = IndexBehind(segment.GetFirst());
    const float step = segment.GetStep(seconds);
    if (IsAlongFacing(step)) MoveSegment(segment, step);
    i = next;
  }
}

// Mirror of the lead pass: segments moving against the facing are moved tail first.
void Train::MoveSegmentsFromTail(float seconds) {
  const int tail = FindIndexForPiece(GetTailPiece());
  for (int i = tail; i >= 0;) {
    TrainSegment segment(*this, i);
    if (segment.IsEmpty()) break;
    const int next = IndexInFront(segment.GetLast());
    const float step = segment.GetStep(seconds);
    if (IsAgainstFacing(step)) MoveSegment(segment, step);
    i = next;
  }
}

void Train::MoveSegment(const TrainSegment& segment, float distance) {
  if (IsAlongFacing(distance)) {
    MoveSegmentForward(segment, distance, true);
  } else {
    MoveSegmentBackward(segment, distance, true);
  }
}

// After moving, contact with the piece ahead is tested with a facing-signed gap. For example,
// radii 16 + 16 = 32 against a gap of 30 at facing +1 collide. If the move failed, one
// zero-distance backward move of the lead segment follows, with retry off so the two cannot bounce
// forever.
bool Train::MoveSegmentForward(const TrainSegment& segment, float distance, bool retry) {
  if (segment.IsEmpty()) return true;
  TrainPiece* leadMost = At(segment.GetLast());
  const TrackPosition before = leadMost->GetTrackPosition();
  TrainSegment moving = segment;
  const bool ok = moving.Move(distance, static_cast<float>(m_facing));
  const int ahead = IndexInFront(segment.GetLast());
  if (ahead >= 0 && At(ahead)) {
    const float gap = leadMost->GetTrackPosition().DistanceTo(At(ahead)->GetTrackPosition(), m_facing < 0, false);
    if (gap != TrackPosition::kNotConnected &&
        RadiusOf(*leadMost) + RadiusOf(*At(ahead)) >= gap * static_cast<float>(m_facing)) {
      CollidePieces(segment.GetLast(), ahead);
    }
  }
  if (leadMost == GetLeadPiece()) RaiseLeadCrossings(leadMost, before, leadMost->GetTrackPosition());
  if (ok || !retry) return ok;
  return MoveSegmentBackward(TrainSegment(*this, LeadIndex()), 0.0f, false);
}

// Mirror of MoveSegmentForward. Contact is checked against the piece behind the segment's rear,
// and the fallback is one zero-distance forward move of the tail segment.
bool Train::MoveSegmentBackward(const TrainSegment& segment, float distance, bool retry) {
  if (segment.IsEmpty()) return true;
  TrainPiece* leadMost = At(segment.GetLast());
  const TrackPosition before = leadMost->GetTrackPosition();
  TrainSegment moving = segment;
  const bool ok = moving.Move(distance, -static_cast<float>(m_facing));
  const int tailMost = segment.GetFirst();
  const int behind = IndexBehind(tailMost);
  if (behind >= 0 && At(behind)) {
    const float gap = At(tailMost)->GetTrackPosition().DistanceTo(At(behind)->GetTrackPosition(), m_facing > 0, false);
    if (gap != TrackPosition::kNotConnected &&
        RadiusOf(*At(tailMost)) + RadiusOf(*At(behind)) >= gap * -static_cast<float>(m_facing)) {
      CollidePieces(behind, tailMost);
    }
  }
  if (leadMost == GetLeadPiece()) RaiseLeadCrossings(leadMost, before, leadMost->GetTrackPosition());
  if (ok || !retry) return ok;
  return MoveSegmentForward(TrainSegment(*this, FindIndexForPiece(GetTailPiece())), 0.0f, false);
}

// The match test runs before the pieces are joined. Matchable pieces queue an unowned check.
// Otherwise the front piece's hold is cleared, and if it is stopped or moving forward it takes the
// rear piece's speed. Either way they end up joined.
void Train::CollidePieces(int rear, int front) {
  TrainPiece* a = At(rear);
  TrainPiece* b = At(front);
  if (!a || !b) return;
  const bool match = MatchRun(*this, front, true, false).IsMatch();
  if (a->CanBeMatchedBy(*b)) {
    if (match) AddMatchCheck(front, false, PLAYER_NONE);
  } else {
    b->ClearMatchHold();
    if (b->GetVelocity() == 0.0f || IsAlongFacing(b->GetVelocity())) SetSegmentVelocity(front, a->GetVelocity());
  }
  b->SetJoined(true);
  if (dynamic_cast<TrainBall*>(a)) {
    PlayTrainSound("CollideSpheresPath" + GamePieceFlavor::GetCurrentSetSoundPostfix(a->GetPlayer()));
  }
}

// The sign of the travelled distance gives the direction. For the first list element a positive
// distance raises an exit; for the last element it raises an enter. A zero or unconnected distance
// raises nothing.
void Train::RaiseLeadCrossings(TrainPiece* piece, const TrackPosition& from, const TrackPosition& to) {
  if (m_pieces.empty() || !piece) return;
  const float d = from.DistanceTo(to);
  if (d == 0.0f || d == TrackPosition::kNotConnected) return;
  if (piece == m_pieces.front()) {
    if (d > 0.0f) {
      RaiseTrainExit(from, to);
    } else {
      RaiseTrainEnter(from, to);
    }
  } else if (piece == m_pieces.back()) {
    if (d > 0.0f) {
      RaiseTrainEnter(from, to);
    } else {
      RaiseTrainExit(from, to);
    }
  }
}

// While any segment ahead of the tail's segment still has a match waiting across a gap, the chain
// reaction continues. Otherwise the count resets, so the next match starts a new chain without
// pull-back.
void Train::UpdateContactState() {
  const int tail = FindIndexForPiece(GetTailPiece());
  for (int i = IndexInFront(TrainSegment(*this, tail).GetLast()); tail >= 0 && i >= 0;) {
    TrainSegment segment(*this, i);
    if (segment.IsEmpty()) break;
    if (segment.HasMatchBehindAcrossGap()) return;
    i = IndexInFront(segment.GetLast());
  }
  m_chainReactionCount = 0;
}

// Free segments that are not part of a matching run slow to rest. A segment whose match waits
// behind a gap is pulled back, faster with each chain reaction. For example, per-match 100, count
// 3 and facing +1 cap the speed at -300.
void Train::CloseGaps(float seconds) {
  const int tail = FindIndexForPiece(GetTailPiece());
  if (tail < 0) return;
  const float forward = static_cast<float>(m_facing);
  // A run of like balls spans many segments when gaps part it: it is found
  // once for all of them (found anew for each, a train with a gap between
  // every ball took time growing with the square of its balls). A ball of
  // the run that is not wild finds the same run; a wild one looks again.
  struct KnownRun {
    int lo = -1, hi = -1;
    GamePieceFlavor flavor;
    bool match = false;
  } known;
  auto inMatchingRun = [&](int index) {
    const TrainPiece* piece = At(index);
    const bool plain = piece && !piece->GetFlavor().IsWild();
    // Cache hit: a plain ball inside the known run that has a matching flavor reuses the stored
    // answer.
    if (plain && index >= known.lo && index <= known.hi && piece->GetFlavor().Matches(known.flavor)) return known.match;
    const MatchRun run(*this, index, true, false);
    if (plain && run.count > 0)
      known = {std::min(run.first, run.last), std::max(run.first, run.last), piece->GetFlavor(), run.IsMatch()};
    return run.IsMatch();
  };
  for (int i = IndexInFront(TrainSegment(*this, tail).GetLast()); i >= 0;) {
    TrainSegment segment(*this, i);
    if (segment.IsEmpty()) break;
    const int first = segment.GetFirst();
    if (!segment.IsHeld() && !inMatchingRun(first)) ComeToRest(first, seconds);
    if (segment.HasMatchBehindAcrossGap()) {
      float v = At(first)->GetVelocity() - ChainReactionPullbackAcceleration.Get() * seconds * forward;
      const int n = m_chainReactionCount > 0 ? m_chainReactionCount : 1;
      const float cap = -ChainReactionPullbackVelocityPerMatch.Get() * static_cast<float>(n) * forward;
      // The cap is skipped for a held segment, so it keeps accelerating back.
      if (!segment.IsHeld() && (m_facing > 0 ? v < cap : v > cap)) v = cap;
      SetSegmentVelocity(first, v);
    }
    i = IndexInFront(segment.GetLast());
  }
}

// Pushed segments keep their speed. Others slow toward zero without crossing it. For example, v 30
// with deceleration 100 over 0.5 s gives -20, which clamps to 0.
void Train::ComeToRest(int index, float seconds) {
  TrainSegment segment(*this, index);
  if (segment.IsEmpty() || segment.IsPushed()) return;
  const float v = segment.GetVelocity();
  if (v == 0.0f) return;
  const float sign = v > 0.0f ? 1.0f : -1.0f;
  float next = v - sign * seconds * PiecesComeToRestAcceleration.Get();
  if (next * sign < 0.0f) next = 0.0f;
  segment.SetVelocity(next);
}

// Walks back from the lead until a pusher or an empty slot. A held piece loses its hold when the
// piece behind it is not a pusher and differs in flavor.
void Train::ClearStaleMatchHolds() {
  for (int i = LeadIndex(); i >= 0; i = IndexBehind(i)) {
    TrainPiece* piece = At(i);
    if (!piece || piece->IsPusher()) break;
    const TrainPiece* behind = At(IndexBehind(i));
    if (piece->IsMatchHeld() && behind && !behind->IsPusher() && !piece->MatchesFlavor(behind->GetFlavor())) {
      piece->ClearMatchHold();
    }
  }
}

void Train::SetSegmentVelocity(int index, float velocity) {
  if (index < 0) return;
  TrainSegment(*this, index).SetVelocity(velocity);
}

// An empty lead segment counts as success; otherwise the result is whether the move against the
// facing succeeded.
bool Train::PushLeadSegmentBack(float distance) {
  TrainSegment segment(*this, LeadIndex());
  if (segment.IsEmpty()) return true;
  return segment.Move(distance, -static_cast<float>(m_facing));
}

}  // namespace tesk
