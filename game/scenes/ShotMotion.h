#pragma once
// ShotMotion: the geometry of a shot's flight that the train scene applies:
// the direction class of a velocity, the right-angle turns of a reflector
// bounce, throwing a shot back at an angle, and the test of a moving shot
// against the track's reflectors. ProbeShot is the invisible shot the aim
// trace and the spawn-point test fly.
//
//   int cls = ClassifyShotDirection(velocity);       // 0 up, 1 right, 2 down, 3 left
//   bool cw = BounceVelocityOffReflector(velocity, reflector->GetLean());
//   const TrackReflector* r = FindReflectorHit(reflectors, shot, step);  // step shortened

#include <vector>

#include "engine/core/math/Vector2.h"
#include "game/scenes/SceneLinks.h"

namespace tesk {

class TrackReflector;

int ClassifyShotDirection(const Vector2& velocity);
// Clockwise as seen on the screen (y grows downwards): (x, y) -> (-y, x).
void TurnShotClockwise(Vector2& velocity);
// (x, y) -> (y, -x).
void TurnShotCounterClockwise(Vector2& velocity);
// Keeps the speed of the vertical component: 180 sends the shot straight
// back, 150 / -150 back at 30 degrees to the right / left.
void SetShotAngle(Vector2& velocity, float degrees);
// Turns the velocity by the reflector's orientation (0 rising to the right,
// 1 falling to the right); true when the turn was clockwise.
bool BounceVelocityOffReflector(Vector2& velocity, int orientation);

// The first reflector the shot's circle meets within step x velocity while
// moving toward its line (a shot moving away from it, like one that has
// just bounced off it, never hits it); step is shortened to the contact.
TrackReflector* FindReflectorHit(const std::vector<TrackReflector*>& reflectors,
                                 const SceneShot& shot, float& step);

// A shot that draws nothing: position, velocity and radius only.
class ProbeShot : public SceneShot {
 public:
  ProbeShot(const Vector2& position, const Vector2& velocity, float radius)
      : m_position(position), m_velocity(velocity), m_radius(radius) {}
  Kind GetKind() const override { return Kind::Dummy; }
  Vector2 GetPosition() const override { return m_position; }
  Vector2 GetVelocity() const override { return m_velocity; }
  float GetRadius() const override { return m_radius; }
  void SetPlayer(Players player) override { GameObject::SetPlayer(player); }
  void SetPosition(const Vector2& position) override { m_position = position; }
  void SetVelocity(const Vector2& velocity) override { m_velocity = velocity; }
  void Update(double step) override { m_position += m_velocity * static_cast<float>(step); }

 private:
  Vector2 m_position;
  Vector2 m_velocity;
  float m_radius;
};

}  // namespace tesk
