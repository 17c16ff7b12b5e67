#pragma once
// Shaped interpolation of scalars, 2D vectors and colours, used by scripted
// screen animations. A parametric shape bends the blend parameter t (first
// clamped to 0..1) before the linear blend:
//   "Linear" 0: unchanged;  "Cosine" 1: ease in and out;
//   "ThinkOfAName" 2: starts at 0.25, dips to 0 at t = 1/3, rises to 1;
//   "Bounce" 3: rises to 1.2 at t = 0.75 and settles back to 1.
//
//   int shape = GetParametricShapeByName("Cosine");
//   Vector2 where = InterpolateVector2(kInterpolationLinear, from, to, t, shape);
//
// Only the linear interpolation type (0) exists; another type is an
// assertion failure. Colour channels that a shape drives past 0..255 are
// held at the nearest limit.

#include <string>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"

namespace tesk {

enum ParametricShape : int {
  kShapeLinear = 0,
  kShapeCosine = 1,
  kShapeThinkOfAName = 2,
  kShapeBounce = 3,
};

constexpr int kInterpolationLinear = 0;

// "Linear", "Cosine", "ThinkOfAName" or "Bounce", ignoring case; any other
// name is an assertion failure.
int GetParametricShapeByName(const std::string& name);

// Clamps t to 0..1 and reshapes it; an unknown shape leaves it as clamped.
void ApplyParametricShape(int shape, float& t);

float InterpolateScalar(int type, float from, float to, float t, int shape);
Vector2 InterpolateVector2(int type, const Vector2& from, const Vector2& to, float t, int shape);
Rgba InterpolateRgba(int type, const Rgba& from, const Rgba& to, float t, int shape);

// from + (to - from) * t.
Vector2 LerpVector2(const Vector2& from, const Vector2& to, float t);
// Per channel from + (to - from) * t, truncated toward zero and held in
// 0..255.
Rgba LerpRgba(const Rgba& from, const Rgba& to, float t);

}  // namespace tesk
