/*
 * Shape geometry for collideable objects. Discs are stored relative to the object, and every test
 * places them at GetPosition() at the moment of the call. So a subclass's position and velocity
 * drive the bounds, the sweeps and the debug circles. Each sweep result is the smallest hit
 * fraction over all discs, or 1 when there are no discs.
 */
#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/core/CollisionGeometry.h"
#include "engine/core/StringHelpers.h"
#include "engine/render/PlatformRenderer.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/GameObject.h"

namespace tesk {

void GameObjectCollideable::AddCollisionDisc(float radius, const Vector2& offset) {
  m_discs.push_back(CollisionDisc{offset, radius});
}

AABB2d GameObjectCollideable::GetCollisionBounds() const {
  const float big = std::numeric_limits<float>::max();
  // The box starts inverted so that the first disc sets both corners. Example: position (100, 50)
  // with disc offset (0, -4) and radius 22 gives centre (100, 46) and box (78, 24)-(122, 68).
  AABB2d box(big, big, -big, -big);
  const Vector2 position = GetPosition();
  for (const CollisionDisc& disc : m_discs) {
    const Vector2 centre = position + disc.offset;
    box.mins.x = std::min(box.mins.x, centre.x - disc.radius);
    box.mins.y = std::min(box.mins.y, centre.y - disc.radius);
    box.maxs.x = std::max(box.maxs.x, centre.x + disc.radius);
    box.maxs.y = std::max(box.maxs.y, centre.y + disc.radius);
  }
  return box;
}

float GameObjectCollideable::TestCollision(const Vector2& centre, float radius, const Vector2& velocity,
                                           double step) const {
  const float seconds = static_cast<float>(step);
  // Both velocities are turned into displacements over the step, because the sweep works on
  // movements, not speeds.
  const Vector2 own = GetVelocity() * seconds;
  const Vector2 other = velocity * seconds;
  const Vector2 position = GetPosition();
  float result = 1.0f;
  for (const CollisionDisc& disc : m_discs) {
    result = std::min(result, CircleSweepHitFraction(position + disc.offset, own, disc.radius, centre, other, radius));
  }
  return result;
}

float GameObjectCollideable::TestCollisionWithRect(const AABB2d& rect, double step) const {
  const Vector2 move = GetVelocity() * static_cast<float>(step);
  const Vector2& lo = rect.mins;
  const Vector2& hi = rect.maxs;
  // Each side is a corner plus a span: two sides start at mins and two at maxs, so all four sides
  // are covered.
  const LineSegment edges[4] = {
      LineSegment(lo, Vector2(hi.x - lo.x, 0.0f)),
      LineSegment(lo, Vector2(0.0f, hi.y - lo.y)),
      LineSegment(hi, Vector2(lo.x - hi.x, 0.0f)),
      LineSegment(hi, Vector2(0.0f, lo.y - hi.y)),
  };
  const Vector2 position = GetPosition();
  float result = 1.0f;
  for (const CollisionDisc& disc : m_discs) {
    for (const LineSegment& edge : edges) {
      result = std::min(result, CircleSweepSegmentHitFraction(position + disc.offset, move, disc.radius, edge));
    }
  }
  // The edge sweep finds only edge crossings. A disc that starts inside never crosses an edge, so
  // when nothing was hit, a centre inside the rectangle (edges included) gives 0.
  if (result >= 1.0f) {
    for (const CollisionDisc& disc : m_discs) {
      const Vector2 c = position + disc.offset;
      if (lo.x <= c.x && c.x <= hi.x && lo.y <= c.y && c.y <= hi.y) return 0.0f;
    }
  }
  return result;
}

void GameObjectCollideable::DrawCollision() {
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer) return;
  const Vector2 position = GetPosition();
  for (const CollisionDisc& disc : m_discs) {
    renderer->DrawCircle2d(position + disc.offset, disc.radius, Rgba(255, 0, 0, 255), -1);
  }
}

void GameObjectCollideable::DrawPlayerTag() {
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer) return;
  char text[16];
  // The player value is printed as its integer.
  std::snprintf(text, sizeof text, "%i", static_cast<int>(GetPlayer()));
  const Vector2 position = GetPosition();
  renderer->DrawTextWithCurrentFont(Vector2(position.x, position.y - 40.0f), WidenString(text),
                                    Rgba(0, 0, 255, 255), 12.0f, 0.0f);
}

}  // namespace tesk
