#pragma once
// The scenes' coins and treasures: InstallSceneCatchables sets the makers
// of SceneLinks (makeAnkhCoin, spawnRandomTreasure, spawnTreasureByName,
// ankhCoinPointValue) to the treasure registry (game/shooter/Treasures.h),
// so that matches, cleared trains and the "SpawnTreasure" event release
// falling catchables in play. The game installs them at start-up, after
// which the registry is filled by its preload:
//
//   InstallSceneCatchables();
//   GetTreasures().Load("TreasureFlavors.txt");

namespace tesk {

void InstallSceneCatchables();

}  // namespace tesk
