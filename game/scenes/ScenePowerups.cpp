/*
 * Fills two spawner slots of the scene link tables with lambdas that forward to the Powerups
 * subsystem, one by a kind's name and one by a matched flavour. Each lambda looks up the subsystem
 * on every call and returns null when there is none, so spawning starts or stops with the
 * subsystem without reinstalling.
 */
#include "game/scenes/ScenePowerups.h"

#include "game/powerups/FallingCatchablePowerup.h"
#include "game/powerups/Powerups.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneTrainLinks.h"

namespace tesk {

void InstallScenePowerups() {
  GetSceneLinks().spawnPowerupByName = [](const std::string& name, Scene& scene, const Vector2& position,
                                          Players player) -> std::unique_ptr<GameObjectCollideable> {
    Powerups* powerups = GetPowerups();
    if (!powerups) return nullptr;
    return powerups->SpawnPowerupByName(name, scene, position, player);
  };
  // The allowed list is passed through as a pointer, so the subsystem decides what a null list
  // means.
  GetSceneTrainLinks().spawnPowerupForFlavor = [](Scene& scene, const GamePieceFlavor& flavor,
                                                  const Vector2& position, bool danger,
                                                  const std::vector<std::string>* allowed,
                                                  Players player) -> std::unique_ptr<GameObjectCollideable> {
    Powerups* powerups = GetPowerups();
    if (!powerups) return nullptr;
    return powerups->SpawnPowerupForFlavor(scene, flavor, position, danger, allowed, player);
  };
}

}  // namespace tesk
