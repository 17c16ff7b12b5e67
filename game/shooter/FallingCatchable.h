#pragma once
// FallingCatchable: something the play releases for a shooter to catch — a
// coin, a treasure, a powerup. It is launched upward, falls under its kind's
// acceleration (upward for the second player, whose shooter stands at the
// top), bounces off the side edges of the play field, and is either caught
// by a shooter's catch area or lost past the top or bottom edge. Catching
// shows the catch text, plays the kind's catch effect at the shooter, runs
// the kind's own reaction (events, sound) and posts "CatchableCaught".
//
//   class Gem : public FallingCatchable {
//     Gem(Vector2 at) : FallingCatchable(at, RandomStartVelocity(), "Gem_OnSpawn",
//                                        "Gem_WhileFalling", "Gem_OnCatch", PLAYER_NONE) {}
//     float GetFallingAcceleration() const override { return 350.0f * GetPlayerSign(); }
//     void OnCaught() override { ... }
//   };
//   scene.AddCollideable(std::make_unique<Gem>(at));  // the scene updates, catches, deletes it
//
// The scene asks IsFinished (a pure query) once a frame and calls
// BeforeRemoval just before deleting a finished object; a missed one posts
// "MissCatchable" there, once. While it is in the scene it is never idle: a
// level or a stage ends only once its coins, treasures and powerups are
// caught or lost, so a catch in its last moments counts for it. The running
// effects outlive the object: its destructor hands them to the scene
// ("TakeEffect"). Main thread only.

#include <memory>
#include <string>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/Rgba.h"
#include "game/playfield/GameObject.h"

namespace tesk {

class EffectEmitter;

class FallingCatchable : public GameObjectCollideable {
 public:
  // Coins and treasures: the three effects play untinted. A player 2 given
  // while only one shooter plays becomes player 1 (with a warning).
  FallingCatchable(const Vector2& position, const Vector2& velocity, const std::string& onSpawnEffect,
                   const std::string& whileFallingEffect, const std::string& onCatchEffect, Players player);
  // Powerups: each effect with its tint; the player is taken as given.
  FallingCatchable(const Vector2& position, const Vector2& velocity, const std::string& onSpawnEffect,
                   const Rgba& onSpawnTint, const std::string& whileFallingEffect, const Rgba& whileFallingTint,
                   const std::string& onCatchEffect, const Rgba& onCatchTint, Players player);
  ~FallingCatchable() override;

  // The launch every spawner gives: 45 to 135 degrees above the horizontal,
  // at a speed between FallingCatchableStartingMinVelocity and ...MaxVelocity.
  static Vector2 RandomStartVelocity();

  // --- the frame ---------------------------------------------------------------
  void Update(double step) override;
  bool IsFinished() const override { return m_caught || IsOutOfField(); }
  void BeforeRemoval() override;
  bool IsIdle() const override { return false; }
  void EnqueueDraw(RenderQueue& queue) override;
  // The running effects; each kind draws its picture after calling this.
  virtual void Draw();

  // --- shape and catching ------------------------------------------------------
  Vector2 GetPosition() const override { return m_position; }
  Vector2 GetVelocity() const override { return m_velocity; }
  // Shots, bolts and explosions pass through.
  bool OnHitByProjectile(const GameObject&) override { return false; }
  bool AcceptsHit(const GameObject&) const override { return false; }
  void OnCaughtByPlayer(Players player) override { Catch(player); }
  // The shooter of that player caught it.
  void Catch(Players player);
  bool IsCaught() const { return m_caught; }
  // Wholly below the visible bottom edge, or (player 2) wholly above the top.
  bool IsOutOfField() const;

  const UnicodeString& GetCatchText() const { return m_catchText; }
  const Rgba& GetCatchTextColor() const { return m_catchTextColor; }

 protected:
  // The kind's acceleration, canvas units per second squared, already
  // turned by GetPlayerSign.
  virtual float GetFallingAcceleration() const = 0;
  // The kind's own reaction to being caught (events, sound).
  virtual void OnCaught() = 0;
  void SetCatchText(const UnicodeString& text, const Rgba& color) {
    m_catchText = text;
    m_catchTextColor = color;
  }
  void PlayTintedEffect(const std::string& name, const Rgba& tint);

 private:
  void Construct(Players player);

  Vector2 m_position;
  Vector2 m_velocity;
  UnicodeString m_catchText;
  Rgba m_catchTextColor = Rgba::kWhite;
  std::unique_ptr<EffectEmitter> m_emitter;
  std::string m_onSpawnEffect;
  std::string m_whileFallingEffect;
  std::string m_onCatchEffect;
  Rgba m_onCatchTint = Rgba::kWhite;
  bool m_caught = false;
};

}  // namespace tesk
