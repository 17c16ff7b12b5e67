/*
 * Flight geometry for shots: a velocity's direction class picks the right-angle turn of a
 * reflector bounce, and FindReflectorHit sweeps the shot's circle over every reflector segment,
 * keeping the nearest one the shot approaches and shortening the step to that contact.
 */
#include "game/scenes/ShotMotion.h"

#include <cmath>

#include "engine/core/CollisionGeometry.h"
#include "game/playfield/TrackReflector.h"

namespace tesk {

// Ties count as vertical, and the sign of y - x picks the pair: (-3, -4) gives 0, (4, 1) gives 1,
// and a zero velocity gives 2.
int ClassifyShotDirection(const Vector2& v) {
  const bool vertical = std::fabs(v.y) >= std::fabs(v.x);
  if (v.y < v.x) return vertical ? 0 : 1;
  return vertical ? 2 : 3;
}

void TurnShotClockwise(Vector2& v) { v = Vector2(-v.y, v.x); }

void TurnShotCounterClockwise(Vector2& v) { v = Vector2(v.y, -v.x); }

void SetShotAngle(Vector2& v, float degrees) {
  const double vy = v.y;
  // The new speed is |vy|: vy = -10 at 150 degrees gives (5, 8.66). The clamp stops rounding at
  // 180 degrees from taking the root of a tiny negative.
  const double newVy = vy * std::cos(degrees * 3.141592653589793 / 180.0);
  const double sign = degrees < 0.0f ? -1.0 : degrees > 0.0f ? 1.0 : 0.0;
  const double rest = vy * vy - newVy * newVy;
  v.x = static_cast<float>(sign * std::sqrt(rest > 0.0 ? rest : 0.0));
  v.y = static_cast<float>(newVy);
}

bool BounceVelocityOffReflector(Vector2& v, int orientation) {
  const int direction = ClassifyShotDirection(v);
  const bool vertical = direction == 0 || direction == 2;
  if (orientation == 0) {
    if (vertical) {
      TurnShotClockwise(v);
      return true;
    }
    TurnShotCounterClockwise(v);
    return false;
  }
  if (orientation == 1) {
    if (vertical) {
      TurnShotCounterClockwise(v);
      return false;
    }
    TurnShotClockwise(v);
    return true;
  }
  return false;
}

TrackReflector* FindReflectorHit(const std::vector<TrackReflector*>& reflectors,
                                 const SceneShot& shot, float& step) {
  float best = 1.0f;
  TrackReflector* kept = nullptr;
  const Vector2 position = shot.GetPosition();
  const Vector2 velocity = shot.GetVelocity();
  for (TrackReflector* reflector : reflectors) {
    if (!reflector) continue;
    const TrackReflector::Segment segment = reflector->GetSegment();
    const Vector2 p(segment.startX, segment.startY);
    const Vector2 d(segment.vectorX, segment.vectorY);
    const float f = CircleSweepSegmentHitFraction(position, velocity * step, shot.GetRadius(),
                                                  LineSegment(p, d));
    if (!(f < best)) continue;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const Vector2 n = length > 0.0f ? Vector2(d.x / length, d.y / length) : d;
    const Vector2 offset = position - p;
    const float along = offset.x * n.x + offset.y * n.y;
    const Vector2 w(offset.x - along * n.x, offset.y - along * n.y);
    // w is the shot's offset from the reflector's line, perpendicular to it. Only a velocity not
    // pointing along w heads toward the line, so a shot leaving a reflector is passed over.
    if (velocity.x * w.x + velocity.y * w.y <= 0.0f) {
      kept = reflector;
      best = f;
    }
  }
  if (best < 1.0f) step *= best;
  return kept;
}

}  // namespace tesk
