#pragma once
// A 2D box of two corner vectors (minimum and maximum), used by the renderer
// for viewports and canvas rectangles and by the game's collision tests.

#include "engine/core/math/Vector2.h"

namespace tesk {

struct AABB2d {
  Vector2 mins;
  Vector2 maxs;

  constexpr AABB2d() = default;
  constexpr AABB2d(const Vector2& minCorner, const Vector2& maxCorner)
      : mins(minCorner), maxs(maxCorner) {}
  constexpr AABB2d(float minX, float minY, float maxX, float maxY)
      : mins(minX, minY), maxs(maxX, maxY) {}

  constexpr Vector2 GetSize() const { return maxs - mins; }
  constexpr Vector2 GetCenter() const { return (mins + maxs) * 0.5f; }
  constexpr float GetWidth() const { return maxs.x - mins.x; }
  constexpr float GetHeight() const { return maxs.y - mins.y; }

  // Inside or on the edge.
  constexpr bool Contains(const Vector2& p) const {
    return p.x >= mins.x && p.x <= maxs.x && p.y >= mins.y && p.y <= maxs.y;
  }
  constexpr bool Overlaps(const AABB2d& o) const {
    return mins.x <= o.maxs.x && o.mins.x <= maxs.x && mins.y <= o.maxs.y && o.mins.y <= maxs.y;
  }
  constexpr bool operator==(const AABB2d& o) const { return mins == o.mins && maxs == o.maxs; }
  constexpr bool operator!=(const AABB2d& o) const { return !(*this == o); }
};

}  // namespace tesk
