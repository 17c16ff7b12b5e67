#pragma once
// What a scene needs of the shooters, shots, ammunition choice, map,
// powerups, treasures and floating texts, whose own modules are still to
// come: the least interfaces the scene calls, named Scene... so that the
// real classes (Shooter, ShooterAmmo, ShooterAmmoSelectionStrategy,
// PowerupRule, the catchables, FloatingGameText) can implement them or
// replace them. The map is the playfield's Map, made by makeMap
// (InstallLevelMapMaker in LevelMapMaker.h installs the real one). Makers are installed once at start-up by the modules that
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

namespace tesk {

class GamePieceFlavor;
class LevelData;
class RenderQueue;
class Scene;

// A shot in flight (ShooterAmmo).
class SceneShot : public GameObject {
 public:
  enum class Kind { Ball, ColorReplacer, ColorCloud, Fireball, Dummy, Other };

  virtual Kind GetKind() const { return Kind::Other; }
  virtual Vector2 GetPosition() const = 0;
  virtual Vector2 GetVelocity() const = 0;
  virtual float GetRadius() const = 0;
  virtual void SetPlayer(Players player) = 0;
  virtual const GamePieceFlavor* GetFlavor() const { return nullptr; }
  virtual Rgba GetTint() const { return Rgba(0, 0, 0, 0); }
  // The fireball's upgrade level.
  virtual int GetLevel() const { return 0; }
  // What the train scene changes while a shot flies: reflector bounces turn
  // and speed it, the opponent's shooter throws it back. A shot kind that
  // keeps the defaults cannot be steered.
  virtual void SetPosition(const Vector2& position) {}
  virtual void SetVelocity(const Vector2& velocity) {}
  virtual int GetReflectorsHit() const { return 0; }
  virtual void AddReflectorHit() {}
  // False only for the lightning bolt.
  virtual bool CanBounce() const { return true; }
};

// A shooter (Shooter): holds up to two shots, catches what falls into its
// catch rectangle.
class SceneShooter {
 public:
  virtual ~SceneShooter() = default;
  virtual bool NeedsAmmo() const = 0;
  virtual bool Reload(std::unique_ptr<SceneShot> shot) = 0;
  // The held shots, primary first (null when empty).
  virtual SceneShot* GetPrimaryAmmo() const = 0;
  virtual SceneShot* GetSecondaryAmmo() const = 0;
  virtual void DiscardPrimaryAmmo() = 0;
  virtual void DiscardSecondaryAmmo() = 0;
  virtual void ReplacePrimaryAmmo(std::unique_ptr<SceneShot> shot) = 0;
  virtual void UpdateAmmoRefill(double step) {}
  virtual Vector2 GetPosition() const = 0;
  virtual AABB2d GetCatchBounds() const = 0;
  virtual void SetVisible(bool visible) {}
  virtual float GetSpeedFactor() const { return 1.0f; }
  virtual void Draw() {}
  virtual void DrawCollisionBox() {}
};

// The mode's chooser of the next shot (ShooterAmmoSelectionStrategy).
class SceneAmmoStrategy {
 public:
  virtual ~SceneAmmoStrategy() = default;
  virtual std::unique_ptr<SceneShot> NextAmmo(const GamePieceFlavor* current, Players player,
                                              int argument) = 0;
  virtual bool AcceptsFlavor(const GamePieceFlavor* flavor, Players player, int argument) = 0;
  virtual const GamePieceFlavor* RandomFlavor(int a, int b) = 0;
};

// The level's map: the playfield's Map (game/playfield/Map.h).
using SceneMap = Map;

// A powerup rule, as "OnCatchPowerup" carries it (PowerupRule).
class ScenePowerupRule {
 public:
  virtual ~ScenePowerupRule() = default;
  // The rule's effect object for the player, or null.
  virtual std::unique_ptr<GameObject> MakeEffect(Players player) = 0;
  // The rule's shot, or null.
  virtual std::unique_ptr<SceneShot> MakeShot() = 0;
};

struct SceneLinks {
  // placement: 1 bottom, 0 top.
  std::function<std::unique_ptr<SceneShooter>(int placement, Players player)> makeShooter;
  // The map of the level; it adds its placeables to `collideables`.
  std::function<std::unique_ptr<SceneMap>(
      const LevelData& level, std::vector<std::unique_ptr<GameObjectCollideable>>& collideables,
      int twoShooters)>
      makeMap;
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

  AABB2d GetPlayfieldRect() const {
    return playfieldRect ? playfieldRect() : AABB2d(Vector2(0, 0), Vector2(910, 512));
  }
};

SceneLinks& GetSceneLinks();

}  // namespace tesk
