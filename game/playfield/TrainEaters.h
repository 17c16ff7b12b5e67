#pragma once
// What a train needs of the shooter-side objects that eat or break its
// balls from the front: the scorpion powerup and the track blocker. They
// live in the shooter layer and implement these small interfaces:
//
//   class Scorpion : public TrackMover, public TrainScorpionLink { ... };
//   for (Train* t : trains) t->FeedScorpion(scorpion);

#include "engine/core/math/Vector2.h"
#include "game/playfield/Players.h"
#include "game/playfield/TrackPosition.h"

namespace tesk {

class TrainScorpionLink {
 public:
  virtual ~TrainScorpionLink() = default;
  virtual Players GetScorpionPlayer() const = 0;
  virtual const TrackPosition& GetScorpionPosition() const = 0;
  // It has eaten fewer pieces than it can hold.
  virtual bool IsHungry() const = 0;
  virtual void OnAtePiece() = 0;
  // Only the train's pusher is left.
  virtual void OnTrainEaten() = 0;
};

class TrainBlockerLink {
 public:
  virtual ~TrainBlockerLink() = default;
  virtual Players GetBlockerPlayer() const = 0;
  virtual Vector2 GetBlockerPosition() const = 0;
  virtual float GetBlockerRadius() const = 0;
  virtual bool IsBlockerFinished() const = 0;
  virtual void OnBlockerHit() = 0;
};

}  // namespace tesk
