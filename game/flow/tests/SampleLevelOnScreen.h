#pragma once
// What the end-to-end tests tell apart on screenshots of the sample levels
// in a 1024 x 768 window: the balls' colours, the ankh coin's gold, the
// powerup rings' gold, and
// where the player's shooter stands: the middle of its brown base where it crosses the
// water strip (window row 700). A train rolling in on the left also crosses
// that row, and its red balls are as far from the water's blue-grey as the
// base is, so the base is told by its colour (a dull brown: green at least
// 55 % of red, blue at most 60 % of red) and is the widest such run:
//
//   std::optional<int> x = ShooterBaseX(game, shot);

#include <cmath>
#include <filesystem>
#include <optional>

#include "testing/DrivenGame.h"

namespace tesk::testing {

// The balls' red, green and blue (the sample levels' colours).
inline bool IsBall(const Rgb& p) {
  const bool red = p.r > 170 && p.g < 90 && p.b < 90;
  const bool blue = p.b > 170 && p.r < 100;
  const bool green = p.g > 140 && p.r < 100 && p.b < 100;
  return red || blue || green;
}

// The coin's gold face and its darker rim. The sand has the same hue, but
// its red stands at most about 110 above its blue; the coin's face 174, its
// rim 126.
inline bool IsCoinGold(const Rgb& p) {
  return p.b <= 80 && p.r >= 140 && p.r - p.b >= 120 && p.g * 100 >= p.r * 60 && p.g * 100 <= p.r * 82;
}

// The powerup duration rings' gold.
inline bool IsRingGold(const Rgb& p) { return p.r >= 225 && p.g >= 165 && p.g <= 225 && p.b >= 40 && p.b <= 130; }

// Gold pixels in the band of a heads-up display's powerup ring centred at
// window point (cx, cy): between 20 and 33 pixels from the centre, the
// ring's width in a 1024 x 768 window.
inline int RingGold(const DrivenGame& game, const std::filesystem::path& shot, int cx, int cy) {
  int count = 0;
  for (int y = cy - 33; y <= cy + 33; ++y) {
    for (int x = cx - 33; x <= cx + 33; ++x) {
      const double d = std::hypot(x - cx, y - cy);
      if (d < 20.0 || d > 33.0) continue;
      const std::optional<Rgb> p = game.PixelOf(shot, x, y);
      if (p && IsRingGold(*p)) ++count;
    }
  }
  return count;
}

// The shooter's base: the middle of its brown base where it crosses the
// water strip (window row 700).
inline bool IsShooterBase(const Rgb& p) {
  return p.r > p.b + 25 && p.g * 100 >= p.r * 55 && p.b * 100 <= p.r * 60;
}

inline std::optional<int> ShooterBaseX(const DrivenGame& game, const std::filesystem::path& shot, int row = 700) {
  constexpr int kStep = 2, kGap = 8, kLeast = 20;
  int bestFirst = -1, bestLast = -1, first = -1, last = -1;
  auto close = [&] {
    if (first >= 0 && last - first > bestLast - bestFirst) {
      bestFirst = first;
      bestLast = last;
    }
    first = last = -1;
  };
  for (int x = 70; x < 1020; x += kStep) {
    const std::optional<Rgb> pixel = game.PixelOf(shot, x, row);
    if (!pixel) return std::nullopt;
    if (!IsShooterBase(*pixel)) continue;
    if (first >= 0 && x - last > kGap) close();
    if (first < 0) first = x;
    last = x;
  }
  close();
  if (bestFirst < 0 || bestLast - bestFirst < kLeast) return std::nullopt;
  return (bestFirst + bestLast) / 2;
}

}  // namespace tesk::testing
