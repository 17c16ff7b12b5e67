// The pictures of the falling coins and treasures (gfx/treasures/):
//   ankh_coin*                         a gold coin with an ankh, spinning
//   ruby*, emerald*, sapphire*, topaz*  cut gems of the treasure flavours, spinning
//   treasure_chest*                    a chest with a glint running over its lid
// The animations are named in data/anims/treasures.animset; the flavours in
// data/TreasureFlavors.txt.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/generators/painter/Painter.h"

using namespace painter;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kSpinFrames = 12;

// The points squashed horizontally about cx: a flat shape turned about its
// upright axis.
std::vector<Point> Turned(std::vector<Point> points, float cx, float squash) {
  for (Point& p : points) p.x = cx + (p.x - cx) * squash;
  return points;
}

Canvas AnkhCoin(int frame) {
  Canvas c(32, 32);
  const float turn = std::cos(2.0f * kPi * frame / kSpinFrames);
  const float squash = std::max(0.12f, std::fabs(turn));
  const Colour gold = Colour::Bytes(232, 184, 58), dark = Colour::Bytes(150, 100, 24), light = Colour::Bytes(255, 236, 150);
  std::vector<Point> rim, face;
  for (int i = 0; i < 40; ++i) {
    const float a = 2.0f * kPi * i / 40;
    rim.push_back(Point{16 + 14 * std::cos(a), 16 + 14 * std::sin(a)});
    face.push_back(Point{16 + 11 * std::cos(a), 16 + 11 * std::sin(a)});
  }
  FillPolygon(c, Turned(rim, 16, squash), dark);
  FillPolygon(c, Turned(face, 16, squash), turn >= 0 ? gold : Mix(gold, dark, 0.25f));
  // The ankh: a loop over a cross.
  std::vector<Point> loop;
  for (int i = 0; i < 16; ++i) {
    const float a = 2.0f * kPi * i / 16;
    loop.push_back(Point{16 + 3.0f * std::cos(a) * squash, 10.5f + 3.5f * std::sin(a)});
  }
  loop.push_back(loop.front());
  c.Polyline(loop, 1.6f, dark);
  c.Polyline({Point{16, 14}, Point{16, 24}}, 2.0f, dark);
  c.Polyline({Point{16 - 5 * squash, 16}, Point{16 + 5 * squash, 16}}, 2.0f, dark);
  c.Disc(Point{16 - 6 * squash, 11}, 1.6f, light.WithAlpha(0.8f));
  return c;
}

// A gem cut as a many-sided outline with a table and facets, spinning.
Canvas Gem(int frame, const Colour& base, int sides, float radius) {
  const int size = 28;
  Canvas c(size, size);
  const float cx = size / 2.0f, cy = size / 2.0f;
  const float turn = std::cos(2.0f * kPi * frame / kSpinFrames);
  const float squash = std::max(0.15f, std::fabs(turn));
  std::vector<Point> outline, table;
  for (int i = 0; i < sides; ++i) {
    const float a = 2.0f * kPi * (i + 0.5f) / sides - kPi / 2;
    outline.push_back(Point{cx + radius * std::cos(a), cy + radius * std::sin(a)});
    table.push_back(Point{cx + radius * 0.5f * std::cos(a), cy + radius * 0.5f * std::sin(a)});
  }
  FillPolygon(c, Turned(outline, cx, squash), base.Scaled(0.55f));
  // The facets between the outline and the table, lit from the upper left.
  for (int i = 0; i < sides; ++i) {
    const int j = (i + 1) % sides;
    const float mid = 2.0f * kPi * (i + 1.0f) / sides - kPi / 2;
    const float light = 0.65f + 0.35f * std::cos(mid + 2.4f) * (turn >= 0 ? 1.0f : -1.0f);
    FillPolygon(c, Turned({outline[i], outline[j], table[j], table[i]}, cx, squash), base.Scaled(light));
  }
  FillPolygon(c, Turned(table, cx, squash), Mix(base, Colour::Bytes(255, 255, 255), 0.35f));
  c.Disc(Point{cx - radius * 0.3f * squash, cy - radius * 0.35f}, 1.5f, Colour::Bytes(255, 255, 255, 220));
  return c;
}

Canvas Chest(int frame) {
  Canvas c(48, 40);
  const Colour wood = Colour::Bytes(132, 82, 40), woodDark = Colour::Bytes(84, 50, 24);
  const Colour band = Colour::Bytes(214, 170, 60);
  c.Rect(4, 16, 44, 38, woodDark);
  c.Rect(6, 18, 42, 36, wood);
  // The rounded lid.
  std::vector<Point> lid{Point{4, 17}, Point{4, 10}};
  for (int i = 0; i <= 12; ++i) {
    const float a = kPi + kPi * i / 12;
    lid.push_back(Point{24 + 20 * std::cos(a), 10 + 7 * std::sin(a)});
  }
  lid.push_back(Point{44, 17});
  FillPolygon(c, lid, woodDark);
  c.Rect(6, 8, 42, 16, wood);
  for (float x : {10.0f, 36.0f}) c.Rect(x, 4, x + 3, 38, band);
  c.Rect(4, 15, 44, 18, band);
  c.Rect(21, 17, 27, 25, band);
  c.Rect(23, 19, 25, 23, woodDark);
  // A glint that runs along the lid and rests between runs.
  const int steps = 10;
  if (frame < steps) {
    const float x = 6 + 36.0f * frame / (steps - 1);
    c.RadialGradient(Point{x, 9}, 5.0f, Colour::Bytes(255, 250, 220, 230), Colour::Bytes(255, 250, 220, 0));
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  return GeneratorMain(argc, argv, [](Output& out) {
    for (int f = 0; f < kSpinFrames; ++f) out.Png(NumberedFrame("gfx/treasures/ankh_coin", f + 1), AnkhCoin(f));
    struct GemKind {
      const char* stem;
      Colour colour;
      int sides;
      float radius;
    };
    const GemKind gems[] = {{"gfx/treasures/ruby", Colour::Bytes(214, 36, 52), 6, 12.0f},
                            {"gfx/treasures/emerald", Colour::Bytes(40, 184, 92), 8, 12.5f},
                            {"gfx/treasures/sapphire", Colour::Bytes(48, 92, 222), 5, 12.5f},
                            {"gfx/treasures/topaz", Colour::Bytes(236, 168, 48), 4, 12.5f}};
    for (const GemKind& gem : gems) {
      for (int f = 0; f < kSpinFrames; ++f) out.Png(NumberedFrame(gem.stem, f + 1), Gem(f, gem.colour, gem.sides, gem.radius));
    }
    for (int f = 0; f < 16; ++f) out.Png(NumberedFrame("gfx/treasures/treasure_chest", f + 1), Chest(f));
  });
}
