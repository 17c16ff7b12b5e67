#pragma once
// A float range. In text one number (a range of one value) or "[a, b]",
// stored as smaller, larger. GetRandom picks uniformly with the game's
// 15-bit generator.

namespace tesk {

struct FloatInterval {
  float min = 0.0f;
  float max = 0.0f;

  constexpr FloatInterval() = default;
  constexpr explicit FloatInterval(float v) : min(v), max(v) {}
  constexpr FloatInterval(float a, float b) : min(a < b ? a : b), max(a < b ? b : a) {}

  constexpr float GetSize() const { return max - min; }
  constexpr bool Contains(float v) const { return v >= min && v <= max; }
  float GetRandom() const;

  constexpr bool operator==(const FloatInterval& o) const { return min == o.min && max == o.max; }
  constexpr bool operator!=(const FloatInterval& o) const { return !(*this == o); }
};

}  // namespace tesk
