// Matching and chain reactions: resolving the checks of a frame, the match
// events, destroying single pieces and the potential-match highlighting.
#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/TrainPiece.h"
#include "game/playfield/TrainSegment.h"

namespace tesk {

// The check holds the piece pointer rather than the index, so it stays meaningful when earlier
// destructions compact the list and shift indices. A check is queued only when a non-null piece
// comes back for the index.
void Train::AddMatchCheck(int index, bool fromShot, Players player) {
  if (TrainPiece* piece = At(index)) m_matchChecks.push_back(MatchCheck{piece, fromShot, player});
}

// Runs every queued check, which fills m_destroyList, and plays one collapse sound sized by the
// total count. It then destroys the queued indices, compacts the list and prunes the roll-in
// report list. Destruction waits until every check has run, so the indices stored in the pending
// entries stay valid throughout.
void Train::ProcessPendingShots() {
  // Checks name their piece; a piece destroyed by an earlier check of this
  // frame is found no more and its check is dropped.
  for (std::size_t c = 0; c < m_matchChecks.size(); ++c) FindMatches(m_matchChecks[c]);
  m_matchChecks.clear();
  if (!m_destroyList.empty()) PlayCollapseSound(static_cast<int>(m_destroyList.size()));
  // A moved-from vector is only valid with unspecified contents, so the clear that follows
  // guarantees it starts empty.
  const std::vector<PendingDestruction> destroy = std::move(m_destroyList);
  m_destroyList.clear();
  for (const PendingDestruction& pending : destroy) {
    // An empty effect name selects the "ball_burst_" effect of the piece's flavor. No points are
    // given here. The destroyed event credits the player who made the match.
    DestroyPiece(pending.index, std::string(), false, true, pending.player);
  }
  // DestroyPiece only nulls slots, so compaction happens here, once, after the whole pending list
  // is processed.
  RemoveEmptyEntries();
  // Forget reported roll-ins once they are over.
  m_noMatchReported.erase(
      std::remove_if(m_noMatchReported.begin(), m_noMatchReported.end(),
                     [this](const TrainPiece* p) {
                       // An entry is dropped when its piece has left the train or has finished
                       // inserting; either way its roll-in no longer needs the once-per-shot
                       // guard.
                       auto it = std::find(m_pieces.begin(), m_pieces.end(), p);
                       return it == m_pieces.end() || (*it)->IsInserted();
                     }),
      m_noMatchReported.end());
}

// Finds the piece's current index with a full scan; the last equal slot wins, and a piece no
// longer present leaves index at -1.
void Train::FindMatches(const MatchCheck& check) {
  int index = -1;
  for (std::size_t i = 0; i < m_pieces.size(); ++i) {
    if (m_pieces[i] == check.piece) index = static_cast<int>(i);
  }
  TrainPiece* piece = At(index);
  // Only balls take part, and only while their match check value is non-zero.
  if (!piece || !dynamic_cast<TrainBall*>(piece) || piece->GetMatchCheck() == 0) return;
  // Already waiting for destruction through an earlier check.
  if (IsPendingDestruction(index)) return;
  MatchRun run(*this, index, false, true);
  // A run shorter than three is no match. For a player-1 shot or an unowned check, OnShotNoMatch
  // is fired, always with Player set to PLAYER_1.
  if (run.count < 3) {
    if ((check.fromShot && check.player == PLAYER_1) || check.player == PLAYER_NONE) {
      // Once per shot: its roll-in checks it on every frame.
      if (check.fromShot) {
        if (std::find(m_noMatchReported.begin(), m_noMatchReported.end(), piece) != m_noMatchReported.end()) return;
        m_noMatchReported.push_back(piece);
      }
      NamedParams params;
      params.Set("Player", PLAYER_1);
      EventSystem::Get().FireEvent("OnShotNoMatch", &params);
    }
    return;
  }
  // When the match reaches across a gap, nothing is destroyed yet. The hold on the pieces at each
  // side of the gap is cleared, and CollidePieces queues a fresh check once the two sides touch.
  if (run.matchBehindAcrossGap || run.matchAheadAcrossGap) {
    if (run.matchBehindAcrossGap) {
      At(run.first)->ClearMatchHold();
      if (TrainPiece* behind = At(IndexBehind(run.first))) behind->ClearMatchHold();
    }
    if (run.matchAheadAcrossGap) {
      At(run.last)->ClearMatchHold();
      if (TrainPiece* front = At(IndexInFront(run.last))) front->ClearMatchHold();
    }
    return;
  }
  // Walks from run.first toward the front until run.last, queueing each index not already pending
  // so a piece is never destroyed twice. The i < 0 test ends the walk if it leaves the train.
  for (int i = run.first;; i = IndexInFront(i)) {
    if (!IsPendingDestruction(i)) m_destroyList.push_back({i, check.player});
    if (i == run.last || i < 0) break;
  }
  RaiseMatchEvents(run.first, run.last, piece, check.fromShot, check.player);
}

void Train::RaiseMatchEvents(int first, int last, TrainPiece* piece, bool fromShot, Players player) {
  // The pull-back speed points against the facing and is the smaller of the two settings. For
  // example, per-match 100, max 300 and facing +1 give v = -100.
  const float v = -static_cast<float>(m_facing) *
                  std::min(ChainReactionPullbackVelocityPerMatch.Get(), ChainReactionMaxPullbackVelocity.Get());
  const int front = IndexInFront(last);
  const int behind = IndexBehind(first);
  // The piece ahead of the run is unjoined so the front part separates. It is pulled back only on
  // a second or later chain reaction, since the count is raised further down.
  if (front >= 0 && At(front)->IsJoined()) {
    At(front)->SetJoined(false);
    if (m_chainReactionCount > 0) SetSegmentVelocity(front, v);
  }
  // The part behind is pulled back only if it is not the pusher, the run's first piece was joined,
  // and this is not the first match of the chain.
  if (behind >= 0 && !At(behind)->IsPusher() && At(first)->IsJoined() && m_chainReactionCount > 0) {
    SetSegmentVelocity(behind, v);
  }
  if (player == PLAYER_1 || player == PLAYER_2) ++s_successiveMatches[player];
  ++m_chainReactionCount;
  NamedParams params;
  params.Set("Player", player);
  params.Set("Train", this);
  params.Set("NumChainReactions", static_cast<unsigned int>(m_chainReactionCount));
  // first and last can be in either index order depending on the facing, so the absolute
  // difference gives the size. For example, first 7 and last 5 give 3 pieces.
  params.Set("NumPieces", std::abs(last - first) + 1);
  params.Set("Flavor", piece->GetFlavor());
  params.Set("Position", piece->GetPosition());
  params.Set("NumReflectorsHit", piece->GetReflectorsHit());
  params.Set("Player", player);
  params.Set("TrainFacing", m_facing);
  EventSystem& events = EventSystem::Get();
  events.FireEvent("OnChainReactionMatch", &params);
  if (fromShot) {
    events.FireEvent("OnShotMatch", &params);
    if ((player == PLAYER_1 || player == PLAYER_NONE) && piece->GetReflectorsHit() > 0) {
      events.FireEvent("OnShotMatchFromReflector");
    }
  }
}

bool Train::IsPendingDestruction(int index) const {
  return std::any_of(m_destroyList.begin(), m_destroyList.end(),
                     [index](const PendingDestruction& pending) { return pending.index == index; });
}

// Plays the burst effect and optionally raises the destroyed and points events. It then deletes
// the piece, which the train owns, and nulls its slot. The caller must later call
// RemoveEmptyEntries. Indices of other pieces stay unchanged until then.
void Train::DestroyPiece(int index, const std::string& effectName, bool addPoints, bool raiseDestroyed,
                         std::optional<Players> destroyer) {
  TrainPiece* piece = At(index);
  if (!piece) return;
  if (index == LeadIndex()) {
    int next = IndexBehind(index);
    while (next >= 0 && !At(next)) next = IndexBehind(next);
    if (next >= 0) RaiseTrainExit(piece->GetTrackPosition(), At(next)->GetTrackPosition());
  }
  const GamePieceFlavor flavor = piece->GetFlavor();
  const std::string name = effectName.empty() ? "ball_burst_" + flavor.GetName() : effectName;
  NamedParams variables;
  variables.Set("Tint", flavor.GetTint());
  NamedParams params;
  params.Set("Position", piece->GetPosition());
  params.Set("EffectName", name);
  params.Set("EffectVariables", variables);
  EventSystem& events = EventSystem::Get();
  events.FireEvent("PlayEffect", &params);
  if (raiseDestroyed) {
    NamedParams destroyed;
    // A match's balls are its player's, as its points are: the rival's
    // match in a battle takes balls the player's count never sees.
    destroyed.Set("Player", destroyer.value_or(piece->GetPlayer()));
    events.FireEvent("OnDestroyedBall", &destroyed);
  }
  if (addPoints) {
    // Reuses params, which already carry Position, EffectName and EffectVariables, and adds the
    // point values to them.
    params.Set("Points", PowerupPointsPerPiece.Get());
    params.Set("Tint", flavor.GetTint());
    params.Set("Player", piece->GetPlayer());
    events.FireEvent("AddToPoints", &params);
  }
  // Consumed by RefreshMatchHighlighting at the end of the frame.
  m_highlightRefresh = true;
  delete piece;
  m_pieces[static_cast<std::size_t>(index)] = nullptr;
}

void Train::RemoveEmptyEntries() {
  m_pieces.erase(std::remove(m_pieces.begin(), m_pieces.end(), nullptr), m_pieces.end());
}

void Train::PlayCollapseSound(int count) {
  // Clamps the count to 7 and needs at least 3. For example, 3 pieces play "Collapse1", 5 play
  // "Collapse3" and 10 play "Collapse5".
  const int n = std::min(count, 7);
  if (n < 3) return;
  PlayTrainSound("Collapse" + std::to_string(n - 2));
}

void Train::OnClearMatchHighlighting(const NamedParams&) {
  for (TrainPiece* piece : m_pieces) {
    if (piece) piece->SetPotentialMatchHighlight(false);
  }
}

// Always clears first, so an unset flavor leaves nothing highlighted. The walk starts in front of
// the tail, so the tail piece itself is never highlighted. A piece of the flavor lights up when a
// neighbour on either side can match it.
void Train::OnHighlightPotentialMatches(const NamedParams& params) {
  OnClearMatchHighlighting(params);
  GamePieceFlavor flavor;
  params.Get("Flavor", &flavor);
  if (!flavor.IsSet()) return;
  const int tail = FindIndexForPiece(GetTailPiece());
  for (int i = IndexInFront(tail); tail >= 0 && i >= 0; i = IndexInFront(i)) {
    TrainPiece* piece = At(i);
    if (!piece || !piece->MatchesFlavor(flavor)) continue;
    const TrainPiece* behind = At(IndexBehind(i));
    const TrainPiece* front = At(IndexInFront(i));
    if ((behind && piece->CanBeMatchedBy(*behind)) || (front && piece->CanBeMatchedBy(*front))) {
      piece->SetPotentialMatchHighlight(true);
    }
  }
}

void Train::RefreshMatchHighlighting() {
  // Fires at most once per frame, and only after a destruction or a recolour set the flag.
  if (!m_highlightRefresh) return;
  m_highlightRefresh = false;
  EventSystem::Get().FireEvent("RefreshPotentialMatchHighlighting");
}

}  // namespace tesk
