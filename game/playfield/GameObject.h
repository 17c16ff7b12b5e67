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
// GameObjectCollideable adds what shots and shooters test against: a sweep
// against the shooter's catch rectangle, a sweep of a moving disc, being
// caught, and being hit by a player's shot.

#include <boost/signals2/trackable.hpp>

#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Vector2.h"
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
  // A shot of the player hit it.
  virtual void OnHitByPlayer(Players player) {}
  virtual bool IsShootable() const { return false; }
  // The fraction of the step at which the object meets the rectangle; 1.0
  // or more when it does not.
  virtual float TestCollisionWithRect(const AABB2d& rect, double step) const { return 1.0f; }
  // The player's shooter caught it.
  virtual void OnCaughtByPlayer(Players player) {}
  // Whether it takes the hit of that shot.
  virtual bool AcceptsHit(const GameObject& shot) const { return true; }
  // The fraction 0..1 of the step at which a disc (centre, radius) moving
  // with the velocity first touches it; 1 or more when it does not.
  virtual float TestCollision(const Vector2& centre, float radius, const Vector2& velocity,
                              double step) const {
    return 1.0f;
  }
};

}  // namespace tesk
