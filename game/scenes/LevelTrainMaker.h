#pragma once
// InstallLevelTrainMaker: makes the scenes build the playfield's real trains
// (Train with the classic building strategy of the level's spawn settings,
// the final pusher on the last train) through the scene links, each seen
// by the scenes through SceneTrain. The game installs it once at start-up
// with the map maker; tests of scenes use their own trains.
//
//   InstallLevelMapMaker();
//   InstallLevelTrainMaker();

#include <memory>

#include "game/scenes/SceneTrainLinks.h"

namespace tesk {

class Train;
class TrainBuildingStrategy;

void InstallLevelTrainMaker();

// A Train as the scenes see it; owns the train and its building strategy.
std::unique_ptr<SceneTrain> MakeSceneTrain(std::unique_ptr<TrainBuildingStrategy> strategy, Track* track,
                                           Players player, int facing, int extra);
// The train behind a scene train made by MakeSceneTrain (null otherwise).
Train* GetTrainOf(SceneTrain& train);

}  // namespace tesk
