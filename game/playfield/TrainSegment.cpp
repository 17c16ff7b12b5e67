/*
 * Models a segment, a joined run of train pieces kept as first and last indices into the train.
 * ApplyForces turns pushing forces, friction and mass into one shared velocity, and Move advances
 * the driving end and packs the other pieces behind it by radius sums, passing track switches.
 * MatchRun gathers the same-flavored balls around one ball. The static multiplier and battle
 * outcome are shared by every segment.
 */
#include "game/playfield/TrainSegment.h"

#include <algorithm>

#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/Track.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/TrainGameVars.h"
#include "game/playfield/TrainPiece.h"

namespace tesk {

float TrainSegment::s_forceBallForceMultiplier = 1.0f;
int TrainSegment::s_battleOutcome = 0;

namespace {

bool IsBall(const TrainPiece* piece) { return piece && dynamic_cast<const TrainBall*>(piece) != nullptr; }

float Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

}  // namespace

// Grows backward while the current first piece is joined to the one behind, then forward while
// each next piece is joined; a negative or empty index returns before the bounds are set. The
// flags come from the first piece.
TrainSegment::TrainSegment(Train& train, int index) : m_train(&train) {
  if (index < 0 || !train.At(index)) return;
  m_first = m_last = index;
  for (int q = train.IndexBehind(index); q >= 0 && train.At(q) && train.At(m_first)->IsJoined();
       q = train.IndexBehind(q)) {
    m_first = q;
  }
  for (int q = train.IndexInFront(index); q >= 0 && train.At(q) && train.At(q)->IsJoined();
       q = train.IndexInFront(q)) {
    m_last = q;
  }
  const TrainPiece* first = train.At(m_first);
  const TrainPiece* behind = train.At(train.IndexBehind(m_first));
  m_held = first->IsMatchHeld();
  m_matchBehindAcrossGap = !first->IsJoined() && !first->IsPusher() && behind && behind->HasSameFlavorAs(*first);
  m_pushed = first->IsPusher() || (first->IsJoined() && behind && behind->IsPusher());
}

// The last piece stands for all of them, since SetVelocity gives each the same value.
float TrainSegment::GetVelocity() const { return IsEmpty() ? 0.0f : m_train->At(m_last)->GetVelocity(); }

// Min and max let the loop run whichever way m_first and m_last are ordered.
void TrainSegment::SetVelocity(float velocity) {
  if (IsEmpty()) return;
  const int lo = std::min(m_first, m_last);
  const int hi = std::max(m_first, m_last);
  for (int i = lo; i <= hi; ++i) {
    if (TrainPiece* piece = m_train->At(i)) piece->SetVelocity(velocity);
  }
}

int TrainSegment::GetNumPieces() const { return IsEmpty() ? 0 : std::abs(m_last - m_first) + 1; }

// Only a segment whose first piece is a pusher is pushed; the force takes the sign of the train's
// facing.
float TrainSegment::GetPusherForce() const {
  if (IsEmpty() || !m_train->At(m_first)->IsPusher()) return 0.0f;
  return PusherForce.Get() * static_cast<float>(m_train->GetFacing());
}

// Example: two force balls, a force of 3 and a multiplier of 1 give 6, or -6 when the train faces
// back.
float TrainSegment::GetForceBallForce() const {
  float sum = 0.0f;
  for (int i = std::min(m_first, m_last); !IsEmpty() && i <= std::max(m_first, m_last); ++i) {
    const TrainPiece* piece = m_train->At(i);
    if (piece && piece->IsForceBall()) sum += ForceBallForce.Get() * s_forceBallForceMultiplier;
  }
  return m_train->GetFacing() < 0 ? -sum : sum;
}

// Floored at 1, as is the driving mass, so ApplyForces never divides by zero.
float TrainSegment::GetMass() const {
  float sum = 0.0f;
  for (int i = std::min(m_first, m_last); !IsEmpty() && i <= std::max(m_first, m_last); ++i) {
    if (const TrainPiece* piece = m_train->At(i)) sum += piece->GetMass();
  }
  return std::max(sum, 1.0f);
}

float TrainSegment::GetDrivingMass() const {
  float sum = 0.0f;
  for (int i = std::min(m_first, m_last); !IsEmpty() && i <= std::max(m_first, m_last); ++i) {
    const TrainPiece* piece = m_train->At(i);
    if (piece && (piece->IsForceBall() || piece->IsPusher())) sum += piece->GetMass();
  }
  return std::max(sum, 1.0f);
}

// Only pushers and force balls count.
float TrainSegment::GetMomentum() const {
  float sum = 0.0f;
  for (int i = std::min(m_first, m_last); !IsEmpty() && i <= std::max(m_first, m_last); ++i) {
    const TrainPiece* piece = m_train->At(i);
    if (piece && (piece->IsForceBall() || piece->IsPusher())) sum += piece->GetMass() * piece->GetVelocity();
  }
  return sum;
}

// After the level, velocity ramps toward minus LosingTargetVelocity for battle outcome 1 and
// toward plus it otherwise, never overshooting. During play, friction acts only against the facing
// and is cut to 0 if it would flip the sign: v = -2, friction 0.5, 4 pieces, mass 4 and one second
// give -2 + 1 = -1, and then the forces over the mass are added.
void TrainSegment::ApplyForces(float seconds) {
  if (IsEmpty()) return;
  const float v = GetVelocity();
  float next;
  if (m_train->GetTrack() && m_train->GetTrack()->IsLevelOver()) {
    if (s_battleOutcome == 1) {
      next = std::max(v - TrainHighAcceleration.Get() * seconds, -LosingTargetVelocity.Get());
    } else {
      next = std::min(v + TrainHighAcceleration.Get() * seconds, LosingTargetVelocity.Get());
    }
  } else {
    const float mass = GetMass();
    float vf = v;
    if (!m_train->IsAlongFacing(v)) {
      vf = v - seconds * (v * CoefficientOfFriction.Get() * static_cast<float>(GetNumPieces())) / mass;
    }
    if (Sign(vf) != Sign(v)) vf = 0.0f;
    next = vf + seconds * (GetForceBallForce() + GetPusherForce()) / mass;
  }
  SetVelocity(next);
}

// The driver is m_first when moving toward the lead, else m_last; only it moves by step, and each
// next piece is placed one radius-sum on from the one before it. Returns false if any switch
// refused, though every position is still set.
bool TrainSegment::Move(float step, float direction) {
  if (IsEmpty()) return true;
  Train& train = *m_train;
  const bool towardLead = (direction >= 0.0f) == (train.GetFacing() > 0);
  const int driver = towardLead ? m_first : m_last;
  const int end = towardLead ? train.IndexInFront(m_last) : train.IndexBehind(m_first);
  Track* track = train.GetTrack();
  TrainPiece* current = train.At(driver);
  TrackPosition from = current->GetTrackPosition();
  TrackPosition to = from;
  to.Advance(step);
  bool ok = !track || track->PassSwitches(&train, from, to, 0);
  current->SetTrackPosition(to);
  // A step of 0 counts as toward the lead.
  const bool walkTowardLead = train.IsAlongFacing(step);
  const float walkSign = walkTowardLead ? static_cast<float>(train.GetFacing()) : -static_cast<float>(train.GetFacing());
  int index = driver;
  for (;;) {
    const int next = walkTowardLead ? train.IndexInFront(index) : train.IndexBehind(index);
    // Stops past the segment, outside its index range or at a missing piece.
    if (next < 0 || next == end) break;
    if (next < std::min(m_first, m_last) || next > std::max(m_first, m_last)) break;
    TrainPiece* piece = train.At(next);
    if (!piece) break;
    const TrackPosition& base = current->GetTrackPosition();
    TrackPosition place = base;
    place.Advance((Train::RadiusOf(*current) + Train::RadiusOf(*piece)) * walkSign);
    if (track && !track->PassSwitches(&train, base, place, 0)) ok = false;
    piece->SetTrackPosition(place);
    current = piece;
    index = next;
  }
  return ok;
}

// A wild start ball takes its neighbour's flavor, chosen separately on each side. Behind, the join
// of the current first ball is checked; in front, the join of the new ball. Unjoined steps need
// crossGaps and are counted in joinedAcrossGap. A non-ball start returns before counting.
MatchRun::MatchRun(Train& train, int index, bool crossGaps, bool ignorePusherBehind) {
  first = last = index;
  TrainPiece* start = train.At(index);
  if (!IsBall(start)) return;
  count = 1;
  inserting = !start->IsInserted();
  GamePieceFlavor reference = start->GetFlavor();
  int q = train.IndexBehind(index);
  if (reference.IsWild() && IsBall(train.At(q))) reference = train.At(q)->GetFlavor();
  while (IsBall(train.At(q))) {
    TrainPiece* piece = train.At(q);
    if (!piece->GetFlavor().Matches(reference)) break;
    const bool joined = train.At(first)->IsJoined();
    if (!joined && !crossGaps) break;
    if (!joined) ++joinedAcrossGap;
    ++count;
    first = q;
    if (!piece->IsInserted()) inserting = true;
    q = train.IndexBehind(q);
  }
  reference = start->GetFlavor();
  q = train.IndexInFront(index);
  if (reference.IsWild() && IsBall(train.At(q))) reference = train.At(q)->GetFlavor();
  while (IsBall(train.At(q))) {
    TrainPiece* piece = train.At(q);
    if (!piece->GetFlavor().Matches(reference)) break;
    const bool joined = piece->IsJoined();
    if (!joined && !crossGaps) break;
    if (!joined) ++joinedAcrossGap;
    ++count;
    last = q;
    if (!piece->IsInserted()) inserting = true;
    q = train.IndexInFront(q);
  }
  // A pusher behind counts as a match, since TrainPusher's HasSameFlavorAs answers true, unless
  // ignorePusherBehind is set; ahead, only a ball can match.
  const TrainPiece* lastBall = train.At(last);
  const TrainPiece* front = train.At(train.IndexInFront(last));
  matchAheadAcrossGap = IsBall(front) && !front->IsJoined() && lastBall->HasSameFlavorAs(*front);
  const TrainPiece* firstBall = train.At(first);
  const TrainPiece* behind = train.At(train.IndexBehind(first));
  matchBehindAcrossGap = !firstBall->IsJoined() && behind && (!behind->IsPusher() || !ignorePusherBehind) &&
                         behind->HasSameFlavorAs(*firstBall);
}

}  // namespace tesk
