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
//
// The base's widest run is one of its two halves (the shooter's ring splits
// it), some 28 pixels off its middle, and which half changes with the frame
// the base is drawn in (it tilts for a while after each move, for seconds
// when the game runs slowed). The two small balls of its next shot, one on
// either side, are drawn untilted at the shooter's place: ShooterAmmoX
// answers the middle between them, right after a move too.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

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

// The middle between the shooter's two next-shot balls where they cross
// window row 703 (93 pixels apart, of one colour, the base between them);
// none when they are not both seen (a shooter against the window's side).
inline std::optional<int> ShooterAmmoX(const DrivenGame& game, const std::filesystem::path& shot, int row = 703) {
  constexpr int kApart = 93, kSlack = 4, kLeastWidth = 4;
  struct Run {
    int first, last;
    Rgb colour;
  };
  std::vector<Run> runs;
  for (int x = 0; x < 1024; ++x) {
    const std::optional<Rgb> pixel = game.PixelOf(shot, x, row);
    if (!pixel) return std::nullopt;
    if (!IsBall(*pixel)) continue;
    if (!runs.empty() && x - runs.back().last <= 3) {
      runs.back().last = x;
    } else {
      runs.push_back(Run{x, x, *pixel});
    }
  }
  auto sameColour = [](const Rgb& a, const Rgb& b) {
    auto channel = [](const Rgb& p) { return p.r >= p.g && p.r >= p.b ? 0 : (p.g >= p.b ? 1 : 2); };
    return channel(a) == channel(b);
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].last - runs[i].first < kLeastWidth) continue;
    for (std::size_t j = i + 1; j < runs.size(); ++j) {
      if (runs[j].last - runs[j].first < kLeastWidth) continue;
      const int left = (runs[i].first + runs[i].last) / 2, right = (runs[j].first + runs[j].last) / 2;
      if (std::abs(right - left - kApart) > kSlack || !sameColour(runs[i].colour, runs[j].colour)) continue;
      const int middle = (left + right) / 2;
      int base = 0;
      for (int x = middle - 30; x <= middle + 30; x += 2) {
        const std::optional<Rgb> pixel = game.PixelOf(shot, x, row - 3);
        if (pixel && IsShooterBase(*pixel)) ++base;
      }
      if (base >= 8) return middle;
    }
  }
  return std::nullopt;
}

}  // namespace tesk::testing
