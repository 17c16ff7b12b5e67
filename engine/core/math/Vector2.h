#pragma once
// The engine's small value types for positions, sizes and colours. Plain
// structs, freely copied; game and screen positions are in canvas units
// (910 x 512) unless a caller says otherwise.
//
//   Vector2 pos(10.0f, 20.0f);
//   pos += Vector2(1.0f, 0.0f) * speed;
//   float scale = Vector2(910, 512).GetFitScale(Vector2(1024, 768));

#include <cmath>
#include <iosfwd>

#include "engine/core/math/IntVector2.h"

namespace tesk {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float ax, float ay) : x(ax), y(ay) {}
  constexpr explicit Vector2(const IntVector2& v)
      : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)) {}

  void Set(float ax, float ay) { x = ax; y = ay; }

  constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
  Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }

  constexpr float Dot(const Vector2& o) const { return x * o.x + y * o.y; }
  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float LengthSquared() const { return x * x + y * y; }

  // Scales the vector to length 1 and answers the old length; a zero vector
  // stays zero.
  float Normalize() {
    const float len = Length();
    if (len > 0.0f) { x /= len; y /= len; }
    return len;
  }

  // The largest uniform scale that fits this size into target; 0 when x or y
  // is 0.
  float GetFitScale(const Vector2& target) const {
    if (x == 0.0f || y == 0.0f) return 0.0f;
    const float sx = target.x / x;
    const float sy = target.y / y;
    return sx < sy ? sx : sy;
  }

  // Reads "(x, y)", "x y" or "x, y" from the stream with the tokenizer's
  // vector reader; throws SyntaxErrorException on bad text.
  void SetFromStream(std::istream& in);
};

inline constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

}  // namespace tesk
