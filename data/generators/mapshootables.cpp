// The pictures of the map shootables (gfx/mapshootables/):
//   golden_scarab_01_idle*   a golden scarab seen from above, its legs
//                            stepping and a glint running over its back
// The animation is named in data/anims/mapshootables.animset; the classic
// scenes place it at the maps' spawn points.
#include <cmath>
#include <string>

#include "data/generators/painter/Painter.h"

using namespace painter;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kFrames = 8;

// 64 x 64, head up. `phase` 0..1 steps the legs and moves the glint.
Canvas GoldenScarab(float phase) {
  Canvas c(64, 64);
  const Colour gold = Colour::Bytes(232, 184, 60), dark = Colour::Bytes(150, 104, 24);
  const Colour leg = Colour::Bytes(120, 80, 20);
  const float step = 3.0f * std::sin(2.0f * kPi * phase);
  // Three legs a side, alternate pairs stepping.
  for (int i = 0; i < 3; ++i) {
    const float y = 26.0f + 9.0f * i;
    const float s = (i % 2 == 0 ? step : -step);
    c.Polyline({{22, y}, {12, y - 4 + s}, {7, y + 2 + s}}, 2.5f, leg);
    c.Polyline({{42, y}, {52, y - 4 - s}, {57, y + 2 - s}}, 2.5f, leg);
  }
  // Head with its notched shield, then the two wing cases.
  c.Disc(Point{32, 15}, 8.0f, dark);
  c.Polyline({{26, 9}, {32, 13}, {38, 9}}, 2.0f, gold);
  c.ShadedDisc(Point{32, 37}, 17.0f, gold, 0.5f);
  c.Polyline({{32, 21}, {32, 54}}, 1.5f, dark);
  c.Ring(Point{32, 37}, 17.0f, 1.5f, dark);
  // The glint sweeping across the back.
  const float x = 18.0f + 28.0f * phase;
  c.RadialGradient(Point{x, 32}, 7.0f, Colour::Bytes(255, 250, 220, 200), Colour::Bytes(255, 240, 180, 0));
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  return GeneratorMain(argc, argv, [](Output& out) {
    const std::string dir = "gfx/mapshootables/";
    for (int i = 1; i <= kFrames; ++i) {
      out.Png(NumberedFrame(dir + "golden_scarab_01_idle", i), GoldenScarab((i - 1) / static_cast<float>(kFrames)));
    }
  });
}
