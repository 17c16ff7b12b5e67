#pragma once
// TrainPusherThatHovers: the pusher at the back of the treasure hunt's
// trains. It hovers instead of walking: no state machine and no death
// animation, a fixed radius of 16, and it counts as finished at once so
// that a scene holding it never waits for it.
//
//   list.push_back(new TrainPusherThatHovers());   // animation "NormalPusherHover"

#include "game/playfield/TrainPiece.h"

namespace tesk {

class TrainPusherThatHovers : public TrainPiece {
 public:
  static constexpr const char* kAnimation = "NormalPusherHover";
  TrainPusherThatHovers();

  bool IsFinished() const override { return true; }
  float GetAnimRadius() const override { return 16.0f; }
  float GetRollFactor() const override { return 2.0f; }
  bool IsPusher() const override { return true; }
  bool IsForceBall() const override { return false; }
  bool HasSameFlavorAs(const TrainPiece&) const override { return true; }
};

}  // namespace tesk
