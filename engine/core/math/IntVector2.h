#pragma once
// A 2D integer vector: window pixels, display-mode sizes, grid cells.

#include <iosfwd>
#include <string>

namespace tesk {

struct IntVector2 {
  int x = 0;
  int y = 0;

  constexpr IntVector2() = default;
  constexpr IntVector2(int ax, int ay) : x(ax), y(ay) {}

  void Set(int ax, int ay) { x = ax; y = ay; }

  constexpr IntVector2 operator+(const IntVector2& o) const { return {x + o.x, y + o.y}; }
  constexpr IntVector2 operator-(const IntVector2& o) const { return {x - o.x, y - o.y}; }
  constexpr bool operator==(const IntVector2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const IntVector2& o) const { return !(*this == o); }

  // Reads a vector as Vector2 does and truncates both components toward
  // zero (numbers beyond the int range stop at its ends); throws
  // SyntaxErrorException on bad text.
  void SetFromString(const std::string& text);
  // The same from the stream's position; the stream is left just after
  // what was read.
  void SetFromStream(std::istream& in);
};

}  // namespace tesk
