#pragma once
// The playfield trains behind a train scene's list, which the powerups'
// movers on the track (the track blockers, the scorpion of the classic
// family) act on:
//
//   for (Train* train : RealTrainsOf(scene)) train->FeedScorpion(scorpion);

#include <vector>

namespace tesk {

class SceneWithTrains;
class Train;

// The playfield's trains of the scene's list, in its order (a stand-in
// train of the tests has none and is left out).
std::vector<Train*> RealTrainsOf(const SceneWithTrains& scene);

}  // namespace tesk
