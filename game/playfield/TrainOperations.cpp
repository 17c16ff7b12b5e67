// The operations powerups and game modes apply to trains: destroying balls
// by colour, area, section or from the front, recolouring and sorting, and
// the queries of the ammunition choosers.
#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/core/math/AABB2d.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/TrainEaters.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/TrainPiece.h"
#include "game/playfield/TrainSegment.h"

namespace tesk {

template <typename Pred>
int Train::DestroyWalking(Pred destroy, const std::string& effectName, bool addPoints, bool raiseDestroyed) {
  const int tail = FindIndexForPiece(GetTailPiece());
  if (tail < 0) return 0;
  int count = 0;
  bool gapBehind = false;
  for (int i = IndexInFront(tail); i >= 0; i = IndexInFront(i)) {
    TrainPiece* piece = At(i);
    if (!piece) continue;
    if (destroy(*piece)) {
      DestroyPiece(i, effectName, addPoints, raiseDestroyed);
      ++count;
      gapBehind = true;
    } else if (gapBehind) {
      piece->SetJoined(false);
      gapBehind = false;
    }
  }
  RemoveEmptyEntries();
  return count;
}

void Train::DestroyBallsOfFlavor(const GamePieceFlavor& flavor) {
  DestroyWalking([&](const TrainPiece& p) { return p.MatchesFlavor(flavor); }, "Color_Bomb_Burst", true, true);
}

int Train::DestroyBallsInRect(const Vector2& boxMin, const Vector2& boxMax, const std::string& effectName,
                              bool report) {
  const AABB2d box(boxMin, boxMax);
  return DestroyWalking(
      [&](const TrainPiece& p) {
        const float r = RadiusOf(p);
        const Vector2 c = p.GetPosition();
        return box.Overlaps(AABB2d(c.x - r, c.y - r, c.x + r, c.y + r));
      },
      effectName, report, report);
}

int Train::DestroyBallsNearPoint(const Vector2& point, float radius) {
  return DestroyWalking(
      [&](const TrainPiece& p) {
        const Vector2 d = p.GetPosition() - point;
        // Compares centres only, strictly: a piece exactly at the radius survives.
        return d.x * d.x + d.y * d.y < radius * radius;
      },
      std::string(), true, true);
}

void Train::DestroyBallsInSection(TrackSection* section) {
  // A null section destroys nothing.
  DestroyWalking([&](const TrainPiece& p) { return section && p.GetTrackPosition().GetSection() == section; },
                 std::string(), true, true);
}

// Acts only while the lead is a force ball. Each piece from the lead back, up to count and
// stopping at a pusher, spawns treasure for player 1 and is destroyed with points. The next index
// is read before the destroy.
void Train::DestroyFrontPieces(int count) {
  TrainPiece* lead = GetLeadPiece();
  if (!lead || !lead->IsForceBall() || count <= 0) return;
  const std::string effect = m_facing < 0 ? "ball_burst_green" : "ball_burst_red";
  int index = LeadIndex();
  // Stops at the pusher and at the end of the list.
  for (int n = 0; n < count && index >= 0; ++n) {
    TrainPiece* piece = At(index);
    if (!piece || piece->IsPusher()) break;
    NamedParams params;
    params.Set("Position", piece->GetPosition());
    params.Set("Player", PLAYER_1);
    EventSystem::Get().FireEvent("SpawnTreasure", &params);
    const int next = IndexBehind(index);
    DestroyPiece(index, effect, true, true);
    index = next;
  }
  RemoveEmptyEntries();
}

// Removes the last list entry with the puzzle-queue effect and no points.
void Train::DestroyLastPiece() {
  if (m_pieces.empty()) return;
  const int last = GetNumPieces() - 1;
  DestroyPiece(last, "PuzzleQueueRemovePiece", false, true);
  RemoveEmptyEntries();
}

void Train::ReplaceBallFlavor(const GamePieceFlavor& from, const GamePieceFlavor& to) {
  const int tail = FindIndexForPiece(GetTailPiece());
  for (int i = IndexInFront(tail); tail >= 0 && i >= 0; i = IndexInFront(i)) {
    auto* ball = dynamic_cast<TrainBall*>(At(i));
    if (!ball || !ball->GetFlavor().Matches(from)) continue;
    ball->SetFlavor(to);
    m_highlightRefresh = true;
    NamedParams variables;
    variables.Set("tint", to.GetTint());
    NamedParams params;
    params.Set("EffectName", std::string("Color_Replacer_Hit"));
    params.Set("Position", ball->GetPosition());
    params.Set("EffectVariables", variables);
    EventSystem::Get().FireEvent("PlayEffect", &params);
  }
}

// Recolours only balls owned by player whose centres lie strictly inside the radius.
void Train::RecolorBallsInRadius(const GamePieceFlavor& flavor, const Vector2& point, float radius,
                                 Players player) {
  const int tail = FindIndexForPiece(GetTailPiece());
  for (int i = IndexInFront(tail); tail >= 0 && i >= 0; i = IndexInFront(i)) {
    auto* ball = dynamic_cast<TrainBall*>(At(i));
    if (!ball || ball->GetPlayer() != player) continue;
    const Vector2 d = ball->GetPosition() - point;
    if (d.x * d.x + d.y * d.y >= radius * radius) continue;
    ball->SetFlavor(flavor);
    m_highlightRefresh = true;
  }
}

// One pass from the tail forward. When the ball ahead of p cannot match p, the first matching ball
// further ahead swaps flavors with it. For example, R G R becomes R R G.
void Train::SortBallsByColor() {
  const int tail = FindIndexForPiece(GetTailPiece());
  for (int p = IndexInFront(tail); tail >= 0 && p >= 0; p = IndexInFront(p)) {
    TrainPiece* piece = At(p);
    const int q = IndexInFront(p);
    auto* front = dynamic_cast<TrainBall*>(At(q));
    if (!front || front->CanMatchWith(*piece)) continue;
    for (int s = IndexInFront(q); s >= 0; s = IndexInFront(s)) {
      auto* candidate = dynamic_cast<TrainBall*>(At(s));
      if (!candidate || !candidate->CanMatchWith(*piece)) continue;
      const GamePieceFlavor swapped = front->GetFlavor();
      front->SetFlavor(candidate->GetFlavor());
      candidate->SetFlavor(swapped);
      break;
    }
  }
  m_highlightRefresh = true;
}

void Train::SetForceBallEffectsActive(bool active) {
  for (TrainPiece* piece : m_pieces) {
    if (!piece || !piece->IsForceBall()) continue;
    if (active) {
      piece->RestartEffect();
    } else {
      piece->StopEffect();
    }
  }
}

void Train::PlayEffectOnPieces(const std::string& effectName, float minSeconds, float maxSeconds) {
  for (TrainPiece* piece : m_pieces) {
    if (!piece) continue;
    // r lies in 0..1, so min 0.2, max 1.0 and r 0.5 give 0.6 s.
    const float r = static_cast<float>(Random()) / static_cast<float>(kRandomMax);
    piece->SetEffectTimeAndName(minSeconds + r * (maxSeconds - minSeconds), effectName);
  }
}

void Train::SetPuzzleFlagOnAllPieces() {
  for (TrainPiece* piece : m_pieces) {
    if (piece) piece->SetPuzzleFlag();
  }
}

// Ownership passes to the caller. No compaction is needed since the slot is popped, not nulled.
TrainPiece* Train::PopLastPiece() {
  if (m_pieces.empty()) return nullptr;
  TrainPiece* piece = m_pieces.back();
  m_pieces.pop_back();
  if (piece) piece->OnRemoved();
  return piece;
}

// The fraction is the last element's distance to the end over the initial length, e.g. 300 / 1200
// = 0.25. It stays 0 when the length is not positive.
Vector2 Train::PlayCollapseScarab(float& fraction) {
  PlayTrainSound("CollapseScarab");
  fraction = 0.0f;
  if (m_pieces.empty()) return Vector2(0.0f, 0.0f);
  const TrackPosition& last = m_pieces.back()->GetTrackPosition();
  if (m_initialLength > 0.0f) fraction = last.GetDistanceToEnd() / m_initialLength;
  return last.GetPoint2D();
}

// Adds to out without clearing it, so counts from several trains can be summed. Unset, wild and
// pending-destruction balls are never counted.
void Train::GetFlavorsPresent(std::map<GamePieceFlavor, int>& out, bool skipOffTrack, bool skipForceBalls) const {
  const int tail = FindIndexForPiece(GetTailPiece());
  for (int i = IndexInFront(tail); tail >= 0 && i >= 0; i = IndexInFront(i)) {
    const auto* ball = dynamic_cast<const TrainBall*>(At(i));
    if (!ball) continue;
    const GamePieceFlavor flavor = ball->GetFlavor();
    if (!flavor.IsSet() || flavor.IsWild()) continue;
    if (skipForceBalls && ball->IsForceBall()) continue;
    if (skipOffTrack) {
      const TrackPosition& p = ball->GetTrackPosition();
      if (!p.GetSection() || p.GetDistance() < 0.0f || p.IsPastEnd()) continue;
    }
    if (IsPendingDestruction(i)) continue;
    ++out[flavor];
  }
}

// Adds each piece's index to its flavor's weight, starting at index 1. For example, non-matching
// reds at 2 and 5 weigh 7. Pushers count whatever their run.
void Train::GetFlavorWeightsByPosition(std::map<GamePieceFlavor, int>& out) const {
  Train& self = const_cast<Train&>(*this);
  for (int i = 1; i < GetNumPieces(); ++i) {
    const TrainPiece* piece = At(i);
    if (!piece || piece->GetFlavor().IsWild()) continue;
    if (piece->IsPusher() || !MatchRun(self, i, true, false).IsMatch()) out[piece->GetFlavor()] += i;
  }
}

// A count in range starts the scan count-1 steps behind the lead, e.g. two steps for count 3. Runs
// that already match score 0. The >= test lets later, lead-ward runs win ties. An unset flavor
// means none was found.
GamePieceFlavor Train::GetLongestRunFlavor(int count) const {
  if (GetNumPieces() < 2) return GamePieceFlavor();
  Train& self = const_cast<Train&>(*this);
  int start = IndexInFront(FindIndexForPiece(GetTailPiece()));
  if (count > 0 && count < GetNumPieces() - 2) {
    start = LeadIndex();
    for (int k = 0; k < count - 1 && start >= 0; ++k) start = IndexBehind(start);
  }
  GamePieceFlavor best;
  int length = 0;
  for (int i = start; i >= 0; i = IndexInFront(i)) {
    const TrainPiece* piece = At(i);
    // A pusher inside a merged train is no colour to shoot.
    if (!piece || piece->IsPusher()) continue;
    MatchRun run(self, i, true, false);
    const int len = run.IsMatch() ? 0 : run.count;
    if (len > 0 && len >= length) {
      best = piece->GetFlavor();
      length = len;
    }
  }
  return length > 0 ? best : GamePieceFlavor();
}

bool Train::GetLeadPositionAhead(TrackPosition& lead, TrackPosition& end, float& fraction) {
  const TrainPiece* piece = GetLeadPiece();
  fraction = 0.0f;
  if (!piece) return false;
  lead = piece->GetTrackPosition();
  end = lead;
  end.Advance(lead.GetDistanceToEnd());
  if (!m_pieces.empty() && m_initialLength > 0.0f) {
    fraction = m_pieces.back()->GetTrackPosition().GetDistanceToEnd() / m_initialLength;
  }
  // Without a track the answer is true; otherwise it is the track's PassSwitches result from the
  // lead to the end.
  return !m_track || m_track->PassSwitches(this, lead, end, 2);
}

void Train::EnqueueDrawPieces(RenderQueue& queue, const Vector2& offset) {
  // A zero offset leaves each piece's insertion offset untouched.
  const bool move = offset.x != 0.0f || offset.y != 0.0f;
  for (TrainPiece* piece : m_pieces) {
    if (!piece) continue;
    if (move) piece->SetInsertionOffset(offset);
    piece->EnqueueDraw(queue);
  }
}

}  // namespace tesk

namespace tesk {

// Each ball may spawn a coin. Unowned pieces are credited by facing: PLAYER_2 when facing > 0,
// otherwise PLAYER_1. The walk stops at the tail or when the next index is out of range.
void Train::CrushBalls(const std::function<void(const Vector2&, Players)>& spawnCoin) {
  const int tail = FindIndexForPiece(GetTailPiece());
  if (GetNumPieces() < 2 || tail < 0) return;
  for (int i = IndexInFront(tail); i >= 0;) {
    TrainPiece* piece = At(i);
    const float r = static_cast<float>(Random()) / static_cast<float>(kRandomMax);
    if (CrushBonusChancePerBall.Get() > r && spawnCoin) {
      Players player = piece->GetPlayer();
      if (player == PLAYER_NONE) player = m_facing > 0 ? PLAYER_2 : PLAYER_1;
      spawnCoin(piece->GetPosition(), player);
    }
    DestroyPiece(i, std::string(), false, true);
    RemoveEmptyEntries();
    // The list closed up: the next piece now stands where this one was for
    // facing -1, one further for facing +1 (the tail is before it).
    const int next = m_facing > 0 ? i : i - 1;
    i = next >= 0 && next < GetNumPieces() && At(next) != GetTailPiece() ? next : -1;
  }
}

// Only the owner's scorpion eats, from the lead back, while it is hungry and each piece lies
// within its own radius along the track. Eating stops at a pusher or a gap. With one piece left,
// the train counts as eaten.
void Train::FeedScorpion(TrainScorpionLink& scorpion) {
  if (scorpion.GetScorpionPlayer() != m_player || m_pieces.empty()) return;
  for (int i = LeadIndex(); i >= 0 && scorpion.IsHungry();) {
    TrainPiece* piece = At(i);
    if (!piece || piece->IsPusher()) break;
    const float d = piece->GetTrackPosition().DistanceTo(scorpion.GetScorpionPosition());
    if (d == TrackPosition::kNotConnected || d > RadiusOf(*piece)) break;
    const int next = IndexBehind(i);
    DestroyPiece(i, std::string(), true, true);
    scorpion.OnAtePiece();
    i = next;
  }
  RemoveEmptyEntries();
  if (GetNumPieces() == 1) scorpion.OnTrainEaten();
}

void Train::HitTrackBlocker(TrainBlockerLink& blocker) {
  if (blocker.GetBlockerPlayer() != m_player || m_pieces.empty()) return;
  for (int i = LeadIndex(); i >= 0 && !blocker.IsBlockerFinished();) {
    TrainPiece* piece = At(i);
    if (!piece || piece->IsPusher()) break;
    const Vector2 d = piece->GetPosition() - blocker.GetBlockerPosition();
    const float reach = RadiusOf(*piece) + blocker.GetBlockerRadius();
    // Circle overlap on squared distance; for example, radii 16 + 24 give a reach of 40, so a
    // squared distance of 1500 hits.
    if (d.x * d.x + d.y * d.y > reach * reach) break;
    const int next = IndexBehind(i);
    DestroyPiece(i, std::string(), true, true);
    blocker.OnBlockerHit();
    i = next;
  }
  RemoveEmptyEntries();
}

bool Train::QueryLeadRange(bool trainBlockerActive) {
  const TrainPiece* lead = GetLeadPiece();
  if (!lead) return false;
  const TrackPosition from = lead->GetTrackPosition();
  TrackPosition to = from;
  to.Advance(from.GetDistanceToEnd());
  if (trainBlockerActive && to.GetSection()) {
    TrackSection* section = to.GetSection();
    // An active blocker moves the query's end back by up to two previous sections, stopping early
    // where there is none.
    for (int k = 0; k < 2 && section && section->m_previous; ++k) section = section->m_previous;
    to.SetSection(section);
  }
  return !m_track || m_track->PassSwitches(this, from, to, 2);
}

}  // namespace tesk
