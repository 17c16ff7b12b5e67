// Train structure: construction, the piece list and its neighbours, the
// state queries, the train's section events and merging.
#include "game/playfield/Train.h"

#include <boost/signals2/connection.hpp>
#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrainBuildingStrategy.h"
#include "game/playfield/TrainPiece.h"

namespace tesk {

// Scoped connections disconnect their handlers when this list is destroyed.
struct Train::Connections {
  std::vector<boost::signals2::scoped_connection> list;
};

int Train::s_successiveMatches[3] = {0, 0, 0};

void PlayTrainSound(const std::string& name) {
  NamedParams params;
  params.Set("Name", name);
  EventSystem::Get().FireEvent("PlaySound", &params);
}

// The strategy's pieces are taken over and deleted by the destructor.
Train::Train(Track* track, TrainBuildingStrategy* strategy, Players player, TrainFacing facing, int extra)
    : m_track(track), m_facing(facing), m_player(player), m_connections(std::make_unique<Connections>()) {
  LogSystem::Get().LogLevel(kLogLevelTrace, "Creating a train.\n");
  if (strategy) {
    for (TrainPiece* piece : strategy->BuildTrain(track, this, player, extra)) {
      // A strategy never hands over a null piece; skip one rather than keep it.
      if (piece) m_pieces.push_back(piece);
    }
  }
  if (!m_pieces.empty()) {
    // m_initialLength is the lead's starting distance to the end it heads for: the last entry's
    // distance to the end for facing +1, and the first entry's distance from the start for facing
    // -1.
    if (m_facing > 0) {
      m_initialLength = std::fabs(m_pieces.back()->GetTrackPosition().GetDistanceToEnd());
    } else {
      m_initialLength = std::fabs(m_pieces.front()->GetTrackPosition().GetDistanceFromStart());
    }
  }
  EventSystem& events = EventSystem::Get();
  // The handlers capture this, which is why the destructor drops the connections before anything
  // else.
  m_connections->list.emplace_back(events.RegisterHandler(
      "ClearMatchHighlighting", [this](const NamedParams& p) { OnClearMatchHighlighting(p); }));
  m_connections->list.emplace_back(events.RegisterHandler(
      "HighlightPotentialMatches", [this](const NamedParams& p) { OnHighlightPotentialMatches(p); }));
}

Train::~Train() {
  // Disconnecting first means no highlight event can reach the train while its pieces are being
  // deleted.
  m_connections.reset();
  LogSystem::Get().LogLevel(kLogLevelTrace, "Destroying a train.\n");
  // The track stops counting this train as a switch locker before the train goes.
  if (m_track) m_track->UnregisterLocker(this);
  for (TrainPiece* piece : m_pieces) delete piece;
  m_pieces.clear();
}

float Train::RadiusOf(const TrainPiece& piece) { return piece.GetSize() * piece.GetRadius(); }

// Steps against the facing: with facing +1, index 3 gives 2, and with facing -1 it gives 4. An
// index outside the list gives -1.
int Train::IndexBehind(int index) const {
  if (index < 0) return -1;
  const int i = index - m_facing;
  return i >= 0 && i < GetNumPieces() ? i : -1;
}

int Train::IndexInFront(int index) const {
  if (index < 0) return -1;
  const int i = index + m_facing;
  return i >= 0 && i < GetNumPieces() ? i : -1;
}

int Train::LeadIndex() const {
  if (m_pieces.empty()) return -1;
  return m_facing > 0 ? GetNumPieces() - 1 : 0;
}

int Train::TailEndIndex() const {
  if (m_pieces.empty()) return -1;
  return m_facing > 0 ? 0 : GetNumPieces() - 1;
}

TrainPiece* Train::GetTailPiece() const {
  TrainPiece* piece = At(TailEndIndex());
  // A tail-end entry that is not a pusher gives null, so callers needing the pusher must check the
  // result.
  return piece && piece->IsPusher() ? piece : nullptr;
}

TrackPosition Train::GetTailPosition() const {
  const TrainPiece* tail = GetTailPiece();
  return tail ? tail->GetTrackPosition() : TrackPosition();
}

TrainPiece* Train::GetLeadPiece() const { return At(LeadIndex()); }

int Train::FindIndexForPiece(const TrainPiece* piece) const {
  if (!piece) return -1;
  for (std::size_t i = 0; i < m_pieces.size(); ++i) {
    if (m_pieces[i] == piece) return static_cast<int>(i);
  }
  // Reached only when the piece is not in this list; the assertion fires and -1 is answered.
  TESK_ASSERT(false, "Train", "FindIteratorForPiece() : Piece was not found in train!");
  return -1;
}

TrainPiece* Train::GetPrevPiece(const TrainPiece* piece) const {
  const int i = FindIndexForPiece(piece);
  return i > 0 ? m_pieces[static_cast<std::size_t>(i - 1)] : nullptr;
}

TrainPiece* Train::GetNextPiece(const TrainPiece* piece) const {
  const int i = FindIndexForPiece(piece);
  return i >= 0 && i + 1 < GetNumPieces() ? m_pieces[static_cast<std::size_t>(i + 1)] : nullptr;
}

// Front and behind map to list order by facing, because the list is always sorted by ascending
// distance.
TrainPiece* Train::GetPieceBehind(const TrainPiece* piece) const {
  return m_facing < 0 ? GetNextPiece(piece) : GetPrevPiece(piece);
}

TrainPiece* Train::GetPieceInFront(const TrainPiece* piece) const {
  return m_facing < 0 ? GetPrevPiece(piece) : GetNextPiece(piece);
}

bool Train::IsPieceInFrontJoined(const TrainPiece* piece) const {
  const TrainPiece* front = piece ? GetPieceInFront(piece) : nullptr;
  return front && front->IsJoined();
}

// End pieces add one radius and inner pieces add a full diameter; for example, three pieces of
// radius 10 give 10 + 20 + 10 = 40.
float Train::GetLength() const {
  float length = 0.0f;
  for (std::size_t i = 0; i < m_pieces.size(); ++i) {
    const float r = RadiusOf(*m_pieces[i]);
    length += (i == 0 || i + 1 == m_pieces.size()) ? r : 2.0f * r;
  }
  return length;
}

float Train::GetSpan() const {
  if (m_pieces.empty()) return 0.0f;
  if (m_pieces.size() == 1) return RadiusOf(*m_pieces.front());
  // Distance along the track between the first and last entries' centres; a lone piece answers its
  // own radius.
  return m_pieces.front()->GetTrackPosition().DistanceTo(m_pieces.back()->GetTrackPosition());
}

int Train::GetGapToTrain(const Train& other, float& out) const {
  const TrainPiece* tail = GetTailPiece();
  const TrainPiece* lead = GetLeadPiece();
  const TrainPiece* otherLead = other.GetLeadPiece();
  const TrainPiece* otherTail = other.GetTailPiece();
  if (!tail || !lead || !otherLead) return 0;
  // full is the train's whole extent including both end radii, and it bounds how far a contact
  // from the far side may reach.
  const float full = RadiusOf(*tail) + GetSpan() + RadiusOf(*lead);
  const float forward = static_cast<float>(m_facing);
  float h = otherLead->GetTrackPosition().DistanceTo(tail->GetTrackPosition(), false, true);
  if (h != TrackPosition::kNotConnected) {
    const float contact = RadiusOf(*otherLead) + RadiusOf(*tail);
    const float hs = h * forward;
    // Contact 2 holds when the other lead is within touching distance on the facing side of this
    // tail, or overlaps anywhere within the full extent on the other side. For example, radii 10
    // and 10 at h = 15 give out = 5.
    if ((hs >= 0.0f && std::fabs(h) <= contact + 0.001f) || (hs < 0.0f && std::fabs(h) <= full)) {
      out = contact - std::fabs(h);
      return 2;
    }
  }
  if (!otherTail) return 0;
  const float w = lead->GetTrackPosition().DistanceTo(otherTail->GetTrackPosition(), false, true);
  if (w != TrackPosition::kNotConnected) {
    const float contact2 = RadiusOf(*lead) + RadiusOf(*otherTail);
    const float ws = w * forward;
    if (ws >= 0.0f && std::fabs(w) <= contact2 + 0.001f) {
      out = contact2 - std::fabs(w);
      return 1;
    }
    // The other tail already lies behind this lead within the train's extent, so no overlap value
    // is given and out is -1.
    if (ws < 0.0f && std::fabs(w) <= full) {
      out = -1.0f;
      return 1;
    }
  }
  return 0;
}

void Train::MergeTrain(Train& other) {
  // Only an other train with a pusher tail and at least one ball is merged; the pusher stays
  // behind.
  if (&other == this || other.GetNumPieces() < 2 || !other.GetTailPiece()) return;
  if (m_track) m_track->OnTrainsMerged(this, &other);
  const int otherTail = other.TailEndIndex();
  const int firstIndex = other.IndexInFront(otherTail);
  TrainPiece* first = other.At(firstIndex);
  TrainPiece* lead = GetLeadPiece();
  // The seam ball gets a match hold when this lead can match it.
  if (lead && lead->CanBeMatchedBy(*first)) first->SetMatchHold();
  m_chainReactionCount += other.m_chainReactionCount;
  first->SetJoined(false);
  PieceList moved;
  // Walks from the ball in front of the other's pusher to its lead; IndexInFront answers -1 past
  // the lead, which ends the loop.
  for (int i = firstIndex; i >= 0; i = other.IndexInFront(i)) moved.push_back(other.At(i));
  for (TrainPiece* piece : moved) {
    // Facing +1 appends and facing -1 prepends one at a time, so in both cases the other train's
    // lead ends up as this train's new lead.
    if (m_facing > 0) {
      m_pieces.push_back(piece);
    } else {
      m_pieces.insert(m_pieces.begin(), piece);
    }
  }
  TrainPiece* otherTailPiece = other.At(otherTail);
  // The other train keeps only its pusher, so its destructor never deletes the pieces this train
  // now owns.
  other.m_pieces.assign(1, otherTailPiece);
  m_highlightRefresh = true;
  float fraction = 0.0f;
  // The emptied train plays its collapse with only the pusher left.
  other.PlayCollapseScarab(fraction);
}

bool Train::HasInsertingBall() const {
  for (const TrainPiece* piece : m_pieces) {
    // A ball still rolling in from a shot counts, and pushers never do.
    if (piece && !piece->IsPusher() && !piece->IsInserted()) return true;
  }
  return false;
}

bool Train::HasUnsettledPieces() const {
  if (HasInsertingBall()) return true;
  // The threshold stays 0 unless the train has reached the track end, so before that any moving
  // piece is unsettled.
  float threshold = 0.0f;
  const TrainPiece* lead = GetLeadPiece();
  if (HasReachedTrackEnd() && lead && lead->GetTrackPosition().GetSection()) {
    const TrackSection* section = lead->GetTrackPosition().GetSection();
    if (!section->m_vertices.empty()) threshold = section->m_vertices.back()->speed;
    // Pieces roll at the track's speed times the scene's and the powerups'
    // factors (the survival ramp lifts them above 1): a train rolling out at
    // that speed has settled.
    if (m_track && !m_track->IsLevelOver()) {
      // For example, with an end-vertex speed of 40 and factors multiplying to 1.5, pieces faster
      // than 60 are unsettled; factors below 1 never lower the threshold.
      threshold *= std::max(1.0f, m_track->GetSceneSpeedFactor() * m_track->GetSpeedModifier() * m_speedMultiplier);
    }
  }
  for (const TrainPiece* piece : m_pieces) {
    if (piece && std::fabs(piece->GetVelocity()) > threshold) return true;
  }
  return false;
}

bool Train::IsLeadPieceInDanger() const {
  const TrainPiece* lead = GetLeadPiece();
  const TrackSection* section = lead ? lead->GetTrackPosition().GetSection() : nullptr;
  return section && section->m_danger;
}

bool Train::IsTailPieceInSpawnRestrictiveSection() const {
  const TrainPiece* tail = GetTailPiece();
  const TrackSection* section = tail ? tail->GetTrackPosition().GetSection() : nullptr;
  return section && section->m_spawnRestrictive;
}

// Uses the last entry, the piece with the highest distance, whatever the facing; an empty train
// counts as having reached the end.
bool Train::HasReachedTrackEnd() const {
  return m_pieces.empty() || m_pieces.back()->GetTrackPosition().IsPastEnd();
}

bool Train::HasFullyExitedTrack() const {
  // The first entry, with the lowest distance, must also be past the end for the whole train to
  // have left.
  return m_pieces.empty() || m_pieces.front()->GetTrackPosition().IsPastEnd();
}

bool Train::IsLeadPieceBeforeTrackStart() const {
  return !m_pieces.empty() && m_pieces.back()->GetTrackPosition().GetDistance() < 0.0f;
}

float Train::GetLeadDistanceToEnd() const {
  return m_pieces.empty() ? 0.0f : m_pieces.back()->GetTrackPosition().GetDistanceToEnd();
}

float Train::GetTailDistanceFromStart() const {
  return m_pieces.empty() ? 0.0f : m_pieces.front()->GetTrackPosition().GetDistanceFromStart();
}

int Train::CountForceBalls() const {
  int count = 0;
  for (const TrainPiece* piece : m_pieces) {
    if (piece && piece->IsForceBall()) ++count;
  }
  return count;
}

void Train::SetAllPieceVelocities(float velocity) {
  for (TrainPiece* piece : m_pieces) {
    if (piece) piece->SetVelocity(velocity);
  }
}

void Train::RaiseTrainEnter(const TrackPosition& from, const TrackPosition& to) {
  TrackPosition copy = to;
  // The switches are passed with a copy of `to`, and the enter event is raised with that copy
  // afterward.
  if (m_track) m_track->PassSwitches(this, from, copy, 0);
  RaiseSectionEnterExit("OnTrainEnter", nullptr, from, copy);
}

void Train::RaiseTrainExit(const TrackPosition& from, const TrackPosition& to) {
  TrackPosition copy = to;
  if (m_track) m_track->PassSwitches(this, from, copy, 1);
  RaiseSectionEnterExit(nullptr, "OnTrainExit", from, to);
}

void Train::DrawDebug() {
  for (TrainPiece* piece : m_pieces) {
    if (piece) piece->DrawPlayerDebug();
  }
}

}  // namespace tesk
