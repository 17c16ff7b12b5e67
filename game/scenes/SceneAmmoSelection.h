#pragma once
// InstallSceneAmmoStrategies: gives the classic family of scenes the
// shooter's real ammunition chooser (ClassicShooterAmmoSelectionStrategy),
// reading the scene's playfield trains and its level's allowable flavours.
// The game installs it once at start-up with the train maker:
//
//   InstallLevelTrainMaker();
//   InstallSceneAmmoStrategies();

#include <memory>

namespace tesk {

class Scene;
class SceneAmmoStrategy;

void InstallSceneAmmoStrategies();

// The treasure hunter's chooser (TreasureHunterAmmoSelectionStrategy) over
// the scene's playfield trains; the scene owns it.
std::unique_ptr<SceneAmmoStrategy> MakeTreasureHunterAmmoStrategy(Scene& scene);

}  // namespace tesk
