#pragma once
// GameObject: the base of everything a level updates and draws (floating
// texts, catchables, shots, placeables, effect objects). A scene owns its
// objects in lists, updates them every frame, removes those that report
// themselves finished, and has them queue their drawing into the frame's
// render queue:
//
//   class Sparkle : public GameObject {
//     void Update(double step) override { m_age += step; }
//     bool IsFinished() const override { return m_age > 1.0; }
//     void EnqueueDraw(RenderQueue& q) override {
//       q.AddCall(this, &Sparkle::Draw, AboveGameplay, 0.0f);
//     }
//   };
//
// GameObjectCollideable adds a shape of collision discs and what shots and
// shooters test against: a sweep against the shooter's catch rectangle, a
// sweep of a moving disc, being caught, and being hit by a player's shot,
// lightning or an explosion.

#include <vector>

#include <boost/signals2/trackable.hpp>

#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Vector2.h"
#include "game/playfield/CollisionDisc.h"
#include "game/playfield/Players.h"

namespace tesk {

class RenderQueue;

// Trackable: an event handler bound to an object (EventSystem) is
// disconnected when the object is destroyed.
class GameObject : public boost::signals2::trackable {
 public:
  GameObject() = default;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  virtual ~GameObject() = default;

  // One frame step, seconds.
  virtual void Update(double step) {}
  // The owner removes and deletes a finished object at its next step.
  virtual bool IsFinished() const { return false; }
  // Called once by the owner just before it deletes a finished object.
  virtual void BeforeRemoval() {}
  // Whether the object lets the level (or a stage) end now.
  virtual bool IsIdle() const { return true; }
  // Whose object it is; PLAYER_NONE (the start) for either player.
  virtual void SetPlayer(Players player) { m_player = player; }
  virtual Players GetPlayer() const { return m_player; }
  // -1 for the second player (the top of the field), else +1: turns
  // directions that depend on the side.
  virtual int GetPlayerSign() const { return GetPlayer() == PLAYER_2 ? -1 : 1; }
  virtual void EnqueueDraw(RenderQueue& queue) {}
  // Debug drawings: the collision shape, and a tag of the player.
  virtual void DrawCollision() {}
  virtual void DrawPlayerTag() {}

 private:
  Players m_player = PLAYER_NONE;
};

class GameObjectCollideable : public GameObject {
 public:
  // Where the object stands (its discs are placed relative to it) and how
  // fast it moves, canvas units and units per second.
  virtual Vector2 GetPosition() const { return Vector2(); }
  virtual Vector2 GetVelocity() const { return Vector2(); }
  // Whether the aim line stops at it.
  virtual bool IsAimTarget() const { return false; }
  // A shot touched it: true when the shot is used up (the scene then gives
  // the object the shot's player and removes the shot).
  virtual bool OnHitByProjectile(const GameObject& shot) { return true; }
  // A lightning strip or an explosion of the player reached it: true when
  // it took the hit.
  virtual bool OnHitByLightning(Players player) { return false; }
  virtual bool OnHitByExplosion(Players player) { return false; }

  // The shape: discs relative to the position, in order.
  void AddCollisionDisc(float radius, const Vector2& offset);
  void SetCollisionDiscs(std::vector<CollisionDisc> discs) { m_discs = std::move(discs); }
  const std::vector<CollisionDisc>& GetCollisionDiscs() const { return m_discs; }
  // The smallest box around every disc; inverted (mins above maxs) without
  // discs.
  AABB2d GetCollisionBounds() const;
  // Red circles of the discs; the player's number above the object.
  void DrawCollision() override;
  void DrawPlayerTag() override;

  // A shot of the player hit it.
  virtual void OnHitByPlayer(Players player) {}
  virtual bool IsShootable() const { return false; }
  // The fraction of the step at which a disc first meets the (still)
  // rectangle; 0 when a disc centre lies inside it already, 1 when none
  // meets it.
  virtual float TestCollisionWithRect(const AABB2d& rect, double step) const;
  // The player's shooter caught it.
  virtual void OnCaughtByPlayer(Players player) {}
  // Whether it takes the hit of that shot.
  virtual bool AcceptsHit(const GameObject& shot) const { return true; }
  // The fraction 0..1 of the step at which a disc (centre, radius) moving
  // with the velocity first touches one of its discs (0 when they overlap
  // already); 1 when it does not.
  virtual float TestCollision(const Vector2& centre, float radius, const Vector2& velocity,
                              double step) const;

 private:
  std::vector<CollisionDisc> m_discs;
};

}  // namespace tesk
