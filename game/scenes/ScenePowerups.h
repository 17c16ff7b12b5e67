#pragma once
// InstallScenePowerups: gives the scenes the Powerups subsystem's spawning
// (by a kind's name for "SpawnPowerup" and "GivePowerup", by the matched
// colour for the classic family's every third match). The game installs it
// once at start-up; while the subsystem does not run, nothing spawns:
//
//   InstallScenePowerups();

namespace tesk {

void InstallScenePowerups();

}  // namespace tesk
