/*
 * Supplies the common placement rule for new trains. LayOutPieces first joins the pieces and
 * clears their match holds, then walks from list[first] to list[last], placing each piece against
 * the one before. SetPieceListVelocities gives every non-null piece one speed.
 */
#include "game/playfield/TrainBuildingStrategy.h"

#include <algorithm>

#include "game/playfield/Train.h"
#include "game/playfield/TrainPiece.h"

namespace tesk {

TrainBuildingStrategy::~TrainBuildingStrategy() = default;

void TrainBuildingStrategy::LayOutPieces(std::vector<TrainPiece*>& list, int first, int last,
                                         TrackPosition& start) {
  const int count = static_cast<int>(list.size());
  if (first < 0 || first >= count || last < 0 || last >= count) return;
  // Every piece but the tail-end one is joined to the piece behind it.
  const int lo = std::min(first, last);
  const int hi = std::max(first, last);
  for (int i = lo; i <= hi; ++i) {
    // With facing >= 0 the tail end is the lowest index, otherwise the highest; for example,
    // facing 1 over indices 0..3 joins 1, 2 and 3.
    const bool tailEnd = m_facing < 0 ? i == hi : i == lo;
    if (tailEnd) continue;
    list[static_cast<std::size_t>(i)]->SetJoined(true);
    list[static_cast<std::size_t>(i)]->ClearMatchHold();
  }
  list[static_cast<std::size_t>(first)]->SetTrackPosition(start);
  if (first == last) return;
  const int sign = last < first ? -1 : 1;
  for (int i = first + sign;; i += sign) {
    TrainPiece* q = list[static_cast<std::size_t>(i - sign)];
    TrainPiece* r = list[static_cast<std::size_t>(i)];
    start.Advance(static_cast<float>(sign) * Train::RadiusOf(*q));
    // Each piece is moved to the touching point before its own radius is read, then on to its
    // centre. For example, radii of 10 with first 2 and last 0, starting from 100, put the pieces
    // at 100, 80 and 60.
    r->SetTrackPosition(start);
    start.Advance(static_cast<float>(sign) * Train::RadiusOf(*r));
    r->SetTrackPosition(start);
    if (i == last) break;
  }
}

void SetPieceListVelocities(const std::vector<TrainPiece*>& list, float velocity) {
  for (TrainPiece* piece : list) {
    if (piece) piece->SetVelocity(velocity);
  }
}

}  // namespace tesk
