#pragma once
// TurboSnake: the classic family's end-of-level bonus runner. When a level
// is won it runs fast along the track from the track's end back to where
// the last train's head was cleared, dropping a catchable every half
// second (an ankh coin in coin mode, else a treasure of the level's list),
// and where it arrives it drops a burst of treasures with the sound
// "CollapseBonusScarab" and stands still. The scene sets it finished when
// its closing sequence moves on, and then deletes it.
//
// The playfield cannot make coins or treasures itself: the scene hands the
// snake the makers (as Train::CrushBalls takes one), which create the
// catchable and add it to the scene's catchables.
//
//   TurboSnakeDrops drops;
//   drops.coin = [&](const Vector2& at, Players p) { scene.AddCollideable(makeCoin(at, p)); };
//   drops.treasure = [&](const Vector2& at, const std::vector<std::string>& kinds, Players p) {...};
//   auto snake = std::make_unique<TurboSnake>(trackEnd, lastHead, 3, drops, &track, coins, kinds);
//   ... each frame snake->Update(dt); once snake->HasArrived(): snake->SetFinished(true);
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/console/GameVar.h"
#include "engine/core/math/Vector2.h"
#include "game/playfield/TrackMover.h"

namespace tesk {

class Track;

// Units per second along the track; negative runs toward the start.
extern GameVarStreamableType<float> TurboSnakeEndScarabVelocity;

// What the snake drops, made and kept by the scene. An unset maker drops
// nothing.
struct TurboSnakeDrops {
  std::function<void(const Vector2& position, Players player)> coin;
  std::function<void(const Vector2& position, const std::vector<std::string>& flavors, Players player)> treasure;
};

class TurboSnake : public TrackMover {
 public:
  // The seconds of travel between two drops.
  static constexpr double kDropInterval = 0.5;
  static constexpr const char* kWalkAnimation = "TurboSnakeWalk";

  // Stands at `start` and runs toward `end` at TurboSnakeEndScarabVelocity;
  // `treasures` are the flavours it draws from, on the way (unless
  // `coinMode`) and for the `endDropCount` treasures where it arrives.
  TurboSnake(const TrackPosition& start, const TrackPosition& end, int endDropCount, TurboSnakeDrops drops,
             Track* track, bool coinMode, std::vector<std::string> treasures);

  // Keeps the walk's pictures loaded for the end run. (Building a snake for
  // that would also draw random numbers for its look, shifting a seeded
  // level's play.)
  static void PreloadArt();

  void Update(double step) override;
  bool IsFinished() const override { return m_finished; }
  float GetRollFactor() const override { return 2.0f; }
  // The sprite is drawn facing across its way (not wrapped).
  float GetDrawAngle() const override { return GetHeading() - 90.0f; }

  void SetFinished(bool finished) { m_finished = finished; }
  // It has reached (or passed) its end position and no longer moves.
  bool HasArrived() const { return m_arrived; }
  double GetDropTimer() const { return m_dropTimer; }
  const TrackPosition& GetEndPosition() const { return m_end; }
  bool IsCoinMode() const { return m_coinMode; }
  int GetEndDropCount() const { return m_endDropCount; }

 private:
  void DropOnTheWay();
  void Arrive();
  // Whether the run is over: the end reached or passed, or no way left to it.
  bool HasReachedEnd() const;

  TurboSnakeDrops m_drops;
  Track* m_track;
  TrackPosition m_end;
  bool m_coinMode;
  std::vector<std::string> m_treasures;
  int m_endDropCount;
  bool m_arrived = false;
  bool m_finished = false;
  double m_dropTimer = 0.0;
};

}  // namespace tesk
