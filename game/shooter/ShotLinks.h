#pragma once
// What a scene sees of shooters, shots and the mode's choice of ammunition.
// The scene (game/scenes) holds its shooters, shots in flight and strategy
// through these interfaces; ShooterAmmo, Shooter and the
// ShooterAmmoSelectionStrategy kinds are the real ones. A ShotSink takes
// launched shots (the scene's projectile list):
//
//   shooter->Fire(scene);   // the primary flies, owned by the scene from now

#include <memory>

#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "game/playfield/GameObject.h"

namespace tesk {

class GamePieceFlavor;

// A shot in flight (ShooterAmmo).
class SceneShot : public GameObject {
 public:
  enum class Kind { Ball, ColorReplacer, ColorCloud, Fireball, Dummy, Other, LightningBolt };

  virtual Kind GetKind() const { return Kind::Other; }
  virtual Vector2 GetPosition() const = 0;
  virtual Vector2 GetVelocity() const = 0;
  virtual float GetRadius() const = 0;
  virtual void SetPlayer(Players player) = 0;
  virtual const GamePieceFlavor* GetFlavor() const { return nullptr; }
  virtual Rgba GetTint() const { return Rgba(0, 0, 0, 0); }
  // The fireball's upgrade level.
  virtual int GetLevel() const { return 0; }
  // Where a fireball or a colour cloud strikes, the radius it acts on (not
  // its collision radius); other shots answer their collision radius.
  virtual float GetBlastRadius() const { return GetRadius(); }
  // What the train scene changes while a shot flies: reflector bounces turn
  // and speed it, the opponent's shooter throws it back. A shot kind that
  // keeps the defaults cannot be steered.
  virtual void SetPosition(const Vector2& position) {}
  virtual void SetVelocity(const Vector2& velocity) {}
  virtual int GetReflectorsHit() const { return 0; }
  virtual void AddReflectorHit() {}
  // False only for the lightning bolt.
  virtual bool CanBounce() const { return true; }
  // Called once by the owner of a finished shot just before it deletes it
  // (a shot that left the field posts its miss events here).
  virtual void OnLeftField() {}
};

// Where launched shots go: the scene's projectile list.
class ShotSink {
 public:
  virtual ~ShotSink() = default;
  virtual void AddProjectile(std::unique_ptr<SceneShot> shot) = 0;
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
  // Blows the shooter up at the end of a lost battle.
  virtual void ExplodeGoldenScarab() {}
  // Places the shooter at its height in the game's current play field (the
  // level session calls it once the level's field is known).
  virtual void UpdateShooterHeight() {}
  // Ends the wait before the next shot moves into the primary place: the
  // next refill step reloads at once.
  virtual void ResetReloadCountdown() {}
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

}  // namespace tesk
