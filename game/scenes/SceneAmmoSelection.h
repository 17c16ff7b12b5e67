#pragma once
// InstallSceneAmmoStrategies: gives the classic family of scenes the
// shooter's real ammunition chooser (ClassicShooterAmmoSelectionStrategy),
// reading the scene's playfield trains and its level's allowable flavours.
// The game installs it once at start-up with the train maker:
//
//   InstallLevelTrainMaker();
//   InstallSceneAmmoStrategies();

namespace tesk {

void InstallSceneAmmoStrategies();

}  // namespace tesk
