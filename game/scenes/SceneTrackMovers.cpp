
/*
 * Gathers the playfield Train behind each non-null entry of a scene's train list, in list order,
 * and skips entries that have none.
 */
#include "game/scenes/SceneTrackMovers.h"

#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneWithTrains.h"

namespace tesk {

std::vector<Train*> RealTrainsOf(const SceneWithTrains& scene) {
  std::vector<Train*> trains;
  for (const auto& entry : scene.GetTrains()) {
    if (Train* train = entry ? GetTrainOf(*entry) : nullptr) trains.push_back(train);
  }
  return trains;
}

}  // namespace tesk
