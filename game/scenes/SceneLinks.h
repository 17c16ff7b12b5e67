#pragma once
// What a scene needs of the shooters, shots, ammunition choice, map,
// powerups, treasures and floating texts: the least interfaces the scene
// calls, named Scene... so that the real classes (Map, the catchables,
// FloatingGameText) can implement them or replace them. The
// shooter's, the shots' and the strategies' interfaces live with them
// (game/shooter/ShotLinks.h). The map is the playfield's Map, made by
// makeMap (InstallLevelMapMaker in LevelMapMaker.h installs the real one).
// Makers are installed once at start-up by the modules that
// have them:
//
//   GetSceneLinks().makeShooter = [](int placement, Players p) { return std::make_unique<Shooter>(...); };
//
// An unset maker makes nothing (no map, no powerup, no text); the scene
// then still runs, counts and scores.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "game/playfield/GameObject.h"
#include "game/playfield/Map.h"
#include "game/shooter/ShotLinks.h"

namespace tesk {

class GamePieceFlavor;
class LevelData;
class RenderQueue;
class Scene;

// The level's map: the playfield's Map (game/playfield/Map.h).
using SceneMap = Map;

struct SceneLinks {
  // placement: 1 bottom, 0 top.
  std::function<std::unique_ptr<SceneShooter>(int placement, Players player)> makeShooter;
  // The map of the level; it adds its placeables to `collideables`.
  std::function<std::unique_ptr<SceneMap>(
      const LevelData& level, std::vector<std::unique_ptr<GameObjectCollideable>>& collideables,
      int twoShooters)>
      makeMap;
  // A falling powerup by its kind's name (Powerups::SpawnPowerupByName), or null.
  std::function<std::unique_ptr<GameObjectCollideable>(const std::string& name, Scene& scene,
                                                       const Vector2& position, Players player)>
      spawnPowerupByName;
  std::function<std::unique_ptr<GameObjectCollideable>(
      const Vector2& position, const std::vector<std::string>& flavors, Players player)>
      spawnRandomTreasure;
  std::function<std::unique_ptr<GameObjectCollideable>(const std::string& name,
                                                       const Vector2& position, Players player)>
      spawnTreasureByName;
  std::function<std::unique_ptr<GameObjectCollideable>(const Vector2& position, Players player)>
      makeAnkhCoin;
  std::function<std::unique_ptr<GameObject>(const Vector2& position, const UnicodeString& text,
                                            const Rgba& tint)>
      makeFloatingText;
  // The game's play-field rectangle (TheGame's, written every frame).
  std::function<AABB2d()> playfieldRect;
  // The ankh coin's point value (the catchables' AnkhCoinPointValue).
  std::function<int()> ankhCoinPointValue;
  // The show of the canopic jars the player holds at the end of a stage
  // (the campaign map's CanopicJarAwardManager); idle once it is over.
  std::function<std::unique_ptr<GameObject>()> makeCanopicJarAward;

  AABB2d GetPlayfieldRect() const {
    return playfieldRect ? playfieldRect() : AABB2d(Vector2(0, 0), Vector2(910, 512));
  }
};

SceneLinks& GetSceneLinks();

}  // namespace tesk
