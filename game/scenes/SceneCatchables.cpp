/*
 * Points the scene links' coin and treasure makers at the treasure registry. Each lambda calls
 * GetTreasures() when it runs, not when it is installed, so the registry may be filled after this
 * call.
 */
#include "game/scenes/SceneCatchables.h"

#include "game/scenes/SceneLinks.h"
#include "game/shooter/FallingCatchable.h"
#include "game/shooter/Treasures.h"

namespace tesk {

void InstallSceneCatchables() {
  SceneLinks& links = GetSceneLinks();
  links.makeAnkhCoin = [](const Vector2& position, Players player) -> std::unique_ptr<GameObjectCollideable> {
    return GetTreasures().SpawnAnkhCoin(position, player);
  };
  links.spawnRandomTreasure = [](const Vector2& position, const std::vector<std::string>& flavors,
                                 Players player) -> std::unique_ptr<GameObjectCollideable> {
    return GetTreasures().SpawnRandomTreasure(position, flavors, player);
  };
  // The link takes the name first and the registry takes the position first, so the two are
  // swapped here.
  links.spawnTreasureByName = [](const std::string& name, const Vector2& position,
                                 Players player) -> std::unique_ptr<GameObjectCollideable> {
    return GetTreasures().SpawnTreasureByName(position, name, player);
  };
  links.ankhCoinPointValue = [] { return AnkhCoinPointValue.value; };
}

}  // namespace tesk
