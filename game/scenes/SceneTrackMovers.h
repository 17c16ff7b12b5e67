#pragma once
// The powerups' movers on a train scene's track: the train blockers a catch
// of the train-blocker powerup drops before the catching player's end
// sections, and the playfield trains behind the scene's train list, which
// those movers (and the scorpion of the classic family) act on.
//
//   for (Train* train : RealTrainsOf(scene)) train->FeedScorpion(scorpion);
//
// The train blocker is a single one game-wide: while one is active a second
// catch places nothing. That state belongs to the train-blocker effect; the
// scene reaches it through GetTrainBlockerHooks(), which its owner installs
// at start-up:
//
//   GetTrainBlockerHooks().tryActivate = [] { return PowerupEffectTrainBlocker::TryActivate(); };
//
// Without hooks every catch places blockers and none counts as active.

#include <functional>
#include <vector>

namespace tesk {

class SceneWithTrains;
class Train;

struct TrainBlockerHooks {
  // Makes the train blocker active; false when one is already.
  std::function<bool()> tryActivate;
  // Whether a train blocker is active.
  std::function<bool()> isActive;

  bool TryActivate() const { return tryActivate ? tryActivate() : true; }
  bool IsActive() const { return isActive ? isActive() : false; }
};

TrainBlockerHooks& GetTrainBlockerHooks();

// The playfield's trains of the scene's list, in its order (a stand-in
// train of the tests has none and is left out).
std::vector<Train*> RealTrainsOf(const SceneWithTrains& scene);

}  // namespace tesk
