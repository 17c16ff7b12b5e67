/*
 * Bends a blend parameter with one of four named curves, then blends scalars, 2D vectors or
 * colours linearly with it. Each Interpolate function reshapes t through ApplyParametricShape,
 * checks the interpolation type, and passes the shaped t to the plain blend; colours blend per
 * channel through LerpChannel, which holds overshoot in range.
 */
#include "engine/core/Interpolation.h"

#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/NoCaseString.h"

namespace tesk {

namespace {

constexpr const char* kUnit = "interpolation";

constexpr float kPiSingle = 3.1415927f;
constexpr double kPiDouble = 3.14159265358979323846;
constexpr float kOneThird = 0.33333334f;
// (1 - 1/3)^2 in single precision, so the curve ends at exactly 1.
constexpr float kThinkOfANameScale = 0.44444442f;
constexpr float kBounceRise = 0.6f;
constexpr float kBounceRest = 1.1f;
// 1.2 - 1.1 in single precision.
constexpr float kBounceSwing = 0.100000024f;

}  // namespace

int GetParametricShapeByName(const std::string& name) {
  static const char* const kNames[] = {"Linear", "Cosine", "ThinkOfAName", "Bounce"};
  // The array order matches the ParametricShape values, so the index found is the shape number;
  // "cosine" gives 1.
  for (int i = 0; i < 4; ++i) {
    if (CompareNoCase(name, kNames[i]) == 0) return i;
  }
  AssertionFailure(__LINE__, kUnit, kAssertAllBuilds, "",
                   "GetParametricShapeByName : Invalid parametric shape %s", name.c_str());
}

void ApplyParametricShape(int shape, float& t) {
  // Clamping comes first, so every curve sees only 0..1; a t of 1.5 is shaped as 1.
  if (t > 1.0f) t = 1.0f;
  if (t < 0.0f) t = 0.0f;
  switch (shape) {
    case kShapeCosine:
      // Example: t = 0.5 gives 0.5 - 0.5 * cos(pi/2) = 0.5, while 0 stays 0 and 1 stays 1.
      t = 0.5f - 0.5f * std::cos(t * kPiSingle);
      break;
    case kShapeThinkOfAName: {
      // In double precision, so that t = 1 gives exactly 1.
      const double d = static_cast<double>(t) - kOneThird;
      // Example: t = 0 gives (1/3)^2 / (4/9) = 0.25, t = 1/3 gives 0, and t = 1 gives (2/3)^2 /
      // (4/9) = 1.
      t = static_cast<float>(d * d / kThinkOfANameScale);
      break;
    }
    case kShapeBounce:
      // Both branches meet at 1.2 when t = 0.75: 0.6 - 0.6 * cos(pi) and 1.1 + 0.1 * cos(0); at t
      // = 1 the swing ends at 1.1 - 0.1 = 1.0.
      if (t < 0.75f) {
        t = static_cast<float>(kBounceRise - kBounceRise * std::cos(t / 0.75 * kPiDouble));
      } else {
        t = static_cast<float>(kBounceRest + kBounceSwing * std::cos((t - 0.75) * 4.0 * kPiDouble));
      }
      break;
    default:  // Linear and unknown shapes
      break;
  }
}

float InterpolateScalar(int type, float from, float to, float t, int shape) {
  ApplyParametricShape(shape, t);
  // The check follows shaping, so the message reports the shaped t.
  if (type != kInterpolationLinear) {
    AssertionFailure(__LINE__, kUnit, kAssertAllBuilds, "",
                     "InterpolateScalar: unrecognized interpolation type %d; range was (%g,%g), "
                     "t=%g",
                     type, from, to, t);
  }
  return from + (to - from) * t;
}

Vector2 InterpolateVector2(int type, const Vector2& from, const Vector2& to, float t, int shape) {
  ApplyParametricShape(shape, t);
  if (type != kInterpolationLinear) {
    AssertionFailure(__LINE__, kUnit, kAssertAllBuilds, "",
                     "InterpolateVector2: unrecognized interpolation type %d; range was "
                     "(%g,%g)->(%g,%g)",
                     type, from.x, from.y, to.x, to.y);
  }
  return LerpVector2(from, to, t);
}

Rgba InterpolateRgba(int type, const Rgba& from, const Rgba& to, float t, int shape) {
  ApplyParametricShape(shape, t);
  if (type != kInterpolationLinear) {
    AssertionFailure(__LINE__, kUnit, kAssertAllBuilds, "",
                     "InterpolateRgba: unrecognized interpolation type %d; value at t=0 was "
                     "(%d,%d,%d,%d)",
                     type, from.r, from.g, from.b, from.a);
  }
  return LerpRgba(from, to, t);
}

Vector2 LerpVector2(const Vector2& from, const Vector2& to, float t) {
  return from + (to - from) * t;
}

namespace {

std::uint8_t LerpChannel(std::uint8_t from, std::uint8_t to, float t) {
  const float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
  // A shape that overshoots (Bounce) must not wrap a bright channel round to
  // dark or the other way: hold the value at the channel's limits.
  if (!(value > 0.0f)) return 0;
  // Example: 200 to 250 at a Bounce t of 1.2 gives 260, held at 255. The test above also returns 0
  // for NaN, and the cast below turns 127.9 into 127.
  if (value >= 255.0f) return 255;
  return static_cast<std::uint8_t>(value);
}

}  // namespace

Rgba LerpRgba(const Rgba& from, const Rgba& to, float t) {
  return Rgba(LerpChannel(from.r, to.r, t), LerpChannel(from.g, to.g, t),
              LerpChannel(from.b, to.b, t), LerpChannel(from.a, to.a, t));
}

}  // namespace tesk
