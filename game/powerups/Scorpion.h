#pragma once
// Scorpion: the scorpion powerup's mover. It appears at the far end of the
// track ahead of a train and runs backwards along it, against the trains,
// very fast (ScorpionVelocity); every ball of its player's trains that it
// touches is destroyed, until it has eaten its number of balls or has run
// off the start of the track. The track's switches treat it like a train.
//
//   auto scorpion = std::make_unique<Scorpion>(numBalls, train.GetTailPosition(), &track, PLAYER_1);
//   ...each frame, after the objects' update:
//   if (scorpion->EatFrom(trains)) forget it;    // finished; the scene deletes it
//
// Only the first player's scorpion counts what it eats, so a second
// player's scorpion eats every ball it reaches and ends only at the start
// of the track. Main thread only.

#include <vector>

#include "engine/core/console/GameVar.h"
#include "game/playfield/TrackMover.h"
#include "game/playfield/TrackSwitch.h"
#include "game/playfield/TrainEaters.h"

namespace tesk {

class Track;
class Train;

// Units per second along the track; negative runs toward the start.
extern GameVarStreamableType<float> ScorpionVelocity;

class Scorpion : public TrackMover, public TrackSwitchLocker, public TrainScorpionLink {
 public:
  // Stands at the end of the track that lies ahead of `start`; plays
  // "ScorpionMove" until it is deleted.
  Scorpion(int ballLimit, const TrackPosition& start, Track* track, Players player);
  ~Scorpion() override;

  void Update(double step) override;
  bool IsFinished() const override { return m_finished; }
  float GetRollFactor() const override { return 2.0f; }

  void SetFinished(bool finished) { m_finished = finished; }
  // One frame of eating: offers itself to each train in turn until it is
  // full. Answers true, finished, once it is full or has run off the start
  // of the track.
  bool EatFrom(const std::vector<Train*>& trains);
  int GetEaten() const { return m_eaten; }
  int GetBallLimit() const { return m_ballLimit; }
  // A ball it touched was destroyed: the first player's scorpion counts it.
  void BallEaten();
  // The train it eats is down to one piece: the first player's scorpion is full.
  void StopEating();

  // --- TrainScorpionLink ------------------------------------------------------
  Players GetScorpionPlayer() const override { return GetPlayer(); }
  const TrackPosition& GetScorpionPosition() const override { return GetTrackPosition(); }
  bool IsHungry() const override { return m_eaten < m_ballLimit; }
  void OnAtePiece() override { BallEaten(); }
  void OnTrainEaten() override { StopEating(); }

 private:
  Track* m_track;
  int m_eaten = 0;
  int m_ballLimit;
  bool m_finished = false;
};

}  // namespace tesk
