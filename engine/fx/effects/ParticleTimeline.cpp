/*
 * Evaluates the keyed particle curves and draws random values from intervals. All four curve
 * functions share FindSpan, which finds the keys around an age; each function returns its own
 * default when the curve has no keys.
 */
#include "engine/fx/effects/ParticleTimeline.h"

#include <algorithm>

#include "engine/core/Random.h"

namespace tesk {
namespace {

// The keys lo and hi around the age and the blend factor between them.
template <class Key>
bool FindSpan(const std::vector<Key>& keys, float age, std::size_t& lo, std::size_t& hi, float& f) {
  const std::size_t n = keys.size();
  if (n == 0) return false;
  std::size_t i = 0;
  while (i < n && !(keys[i].age > age)) ++i;
  // i is the first key later than the age. With key ages 0 and 1: age 0.5 gives lo 0, hi 1 and f
  // 0.5; age -1 gives lo = hi = 0; age 7 gives lo = hi = 1. With ages listed as 1 then 0, age 0.5
  // stops at i 0, so only the first key is used.
  hi = std::min(i, n - 1);
  lo = std::min(i == 0 ? std::size_t{0} : i - 1, n - 1);
  f = 0.0f;
  if (lo != hi) {
    const float span = keys[hi].age - keys[lo].age;
    // Keys listed out of order (or at one age) have no span to blend over.
    f = span != 0.0f ? (age - keys[lo].age) / span : 0.0f;
  }
  return true;
}

unsigned char BlendChannel(unsigned char lo, unsigned char hi, float f) {
  // The blend is truncated: halfway from 255 to 0 gives 127.5, which is stored as 127.
  const float v = static_cast<float>(hi - lo) * f + static_cast<float>(lo);
  return static_cast<unsigned char>(std::clamp(static_cast<int>(v), 0, 255));
}

}  // namespace

float DrawFromInterval(const FloatInterval& interval) {
  // Every call takes one value from the generator, even when min equals max, so each interval read
  // shifts all later draws.
  return interval.min + static_cast<float>(Random()) / static_cast<float>(kRandomMax) * (interval.max - interval.min);
}

Rgba EvaluateRgbCurve(const std::vector<RgbKey>& keys, float age) {
  std::size_t lo, hi;
  float f;
  if (!FindSpan(keys, age, lo, hi, f)) return Rgba::kWhite;
  const Rgba& a = keys[lo].colour;
  if (lo == hi) return a;
  const Rgba& b = keys[hi].colour;
  return Rgba(BlendChannel(a.r, b.r, f), BlendChannel(a.g, b.g, f), BlendChannel(a.b, b.b, f),
              BlendChannel(a.a, b.a, f));
}

Rgba ApplyAlphaCurve(Rgba colour, const std::vector<AlphaKey>& keys, float age) {
  std::size_t lo, hi;
  float f;
  if (!FindSpan(keys, age, lo, hi, f)) return colour;
  int alpha = keys[lo].alpha;
  // The step is truncated toward zero: halfway from 255 to 0 adds int(-127.5) = -127, giving 128,
  // one more than the RGB blend gives.
  if (lo != hi) alpha += static_cast<int>(static_cast<float>(keys[hi].alpha - keys[lo].alpha) * f);
  colour.a = static_cast<unsigned char>(std::clamp(alpha, 0, 255));
  return colour;
}

Vector2 EvaluateScaleCurve(const std::vector<ScaleKey>& keys, float age) {
  std::size_t lo, hi;
  float f;
  if (!FindSpan(keys, age, lo, hi, f)) return Vector2(1.0f, 1.0f);
  if (lo == hi) return keys[lo].scale;
  return keys[lo].scale + (keys[hi].scale - keys[lo].scale) * f;
}

float EvaluateMoveWithEmitterCurve(const std::vector<MoveWithEmitterKey>& keys, float age) {
  std::size_t lo, hi;
  float f;
  if (!FindSpan(keys, age, lo, hi, f)) return 0.0f;
  if (lo == hi) return keys[lo].fraction;
  return keys[lo].fraction + (keys[hi].fraction - keys[lo].fraction) * f;
}

}  // namespace tesk
