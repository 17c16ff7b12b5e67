#pragma once
// TrainBuildingStrategy: what a scene hands a new Train so that it gets its
// pieces. Each game mode has one; BuildTrain makes the pieces of a new train
// (which flavours, how many, which pusher), places them on the track and
// answers them in list order (ascending track distance) with the pusher at
// the tail end, every piece but the tail-end one joined to its neighbour
// behind. LayOutPieces is the common placing rule:
//
//   std::vector<TrainPiece*> list = ...;                 // new pieces
//   TrackPosition start(track->GetNextStartingSection());
//   LayOutPieces(list, int(list.size()) - 1, 0, start);  // lead at start, the rest behind
//   SetPieceListVelocities(list, 0.0f);

#include <vector>

#include "game/playfield/Players.h"

namespace tesk {

class Track;
class TrackPosition;
class Train;
class TrainPiece;

class TrainBuildingStrategy {
 public:
  explicit TrainBuildingStrategy(int facing) : m_facing(facing) {}
  virtual ~TrainBuildingStrategy() = 0;

  // The new train's pieces, owned by the train from then on.
  virtual std::vector<TrainPiece*> BuildTrain(Track* track, Train* train, Players player, int extra) = 0;
  // Places list[first] at `start` and the others toward list[last], each
  // touching the one before; joins every piece but the tail-end one to its
  // neighbour behind. `start` ends at the last piece's centre.
  virtual void LayOutPieces(std::vector<TrainPiece*>& list, int first, int last, TrackPosition& start);

  int GetFacing() const { return m_facing; }
  bool IsFinal() const { return m_final; }
  void SetFinal(bool final) { m_final = final; }

 protected:
  int m_facing;
  bool m_final = false;
};

void SetPieceListVelocities(const std::vector<TrainPiece*>& list, float velocity);

}  // namespace tesk
