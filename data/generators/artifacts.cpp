// The artifacts' pictures (gfx/artifacts/), for data/Artifacts.txt. Per
// artifact, named by its picture prefix:
//   <prefix>, <prefix>_highlight, <prefix>_glow   the whole artifact (128 x 128),
//                                                 brightened, and a soft halo
//   <prefix>_NN                                   fragment NN on its own (64 x 64)
//   <prefix>_layer_NN                             fragment NN at full size, transparent
//                                                 but for the piece, faded toward grey,
//                                                 with a dark rim along its cut edges
//                                                 (a loose piece)
//   <prefix>_layer_NN_locked                      the same without the rim, lit warm as
//                                                 the highlight (fixed in place)
// and the minigame's table "Artifact_minigame_background" and the map
// pointer "chariot_artifact_found".
// The pieces are the cells of points scattered over the artifact's shape,
// so that they fit together into the whole picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/generators/painter/Painter.h"

using namespace painter;

namespace {

constexpr int kSize = 128;
constexpr int kIconSize = 64;
constexpr float kPi = 3.14159265f;

const Colour kGold = Colour::Bytes(226, 176, 60);
const Colour kDarkGold = Colour::Bytes(140, 96, 30);
const Colour kLapis = Colour::Bytes(40, 70, 160);
const Colour kTurquoise = Colour::Bytes(60, 170, 160);
const Colour kSandstone = Colour::Bytes(214, 168, 110);
const Colour kBronze = Colour::Bytes(176, 110, 56);
const Colour kRed = Colour::Bytes(200, 60, 40);
const Colour kIvory = Colour::Bytes(240, 232, 210);
const Colour kInk = Colour::Bytes(30, 24, 20);

std::vector<Point> Ellipse(float cx, float cy, float rx, float ry, int steps = 48) {
  std::vector<Point> points;
  for (int i = 0; i < steps; ++i) {
    const float a = 2.0f * kPi * i / steps;
    points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return points;
}

// A filled shape with an outline of the darker colour.
void Outlined(Canvas& c, const std::vector<Point>& poly, const Colour& fill, const Colour& line, float width = 2.5f) {
  FillPolygon(c, poly, fill);
  std::vector<Point> closed = poly;
  closed.push_back(poly.front());
  c.Polyline(closed, width, line);
}

Canvas Scryer() {
  Canvas c(kSize, kSize);
  std::vector<Point> almond;
  for (int i = 0; i <= 24; ++i) {
    const float t = static_cast<float>(i) / 24;
    almond.push_back({14 + 100 * t, 62 - 30 * std::sin(kPi * t)});
  }
  for (int i = 23; i > 0; --i) {
    const float t = static_cast<float>(i) / 24;
    almond.push_back({14 + 100 * t, 62 + 24 * std::sin(kPi * t)});
  }
  Outlined(c, almond, kIvory, kGold, 5.0f);
  c.ShadedDisc({64, 60}, 19, kLapis);
  c.Disc({64, 60}, 8, kInk);
  c.Polyline({{50, 86}, {46, 104}, {54, 116}}, 5.0f, kGold);
  c.Polyline({{84, 84}, {104, 100}, {112, 96}}, 5.0f, kGold);
  c.Polyline({{12, 30}, {64, 20}, {116, 30}}, 6.0f, kLapis);
  return c;
}

Canvas Scarab() {
  Canvas c(kSize, kSize);
  for (int side : {-1, 1}) {
    for (int leg = 0; leg < 3; ++leg) {
      const float y = 56 + leg * 18;
      c.Polyline({{64, y}, {64 + side * 40.0f, y - 8 + leg * 6}, {64 + side * 50.0f, y + 6 + leg * 4}}, 4.0f,
                 kDarkGold);
    }
  }
  Outlined(c, Ellipse(64, 72, 30, 40), kGold, kDarkGold);
  c.Polyline({{64, 40}, {64, 110}}, 2.5f, kDarkGold);
  Outlined(c, Ellipse(64, 30, 16, 12), kTurquoise, kDarkGold);
  c.Ring({64, 72}, 12, 2.0f, kDarkGold.WithAlpha(0.6f));
  c.ShadedDisc({64, 14}, 10, kRed, 0.5f);
  return c;
}

Canvas Sphinx() {
  Canvas c(kSize, kSize);
  Outlined(c, {{8, 104}, {120, 104}, {120, 118}, {8, 118}}, kSandstone.Scaled(0.8f), kDarkGold);
  Outlined(c, {{18, 104}, {24, 74}, {60, 66}, {96, 70}, {112, 88}, {114, 104}}, kSandstone, kDarkGold);
  Outlined(c, {{84, 104}, {120, 98}, {120, 104}}, kSandstone, kDarkGold);
  // The head with its striped headdress.
  Outlined(c, {{70, 70}, {74, 28}, {96, 22}, {112, 34}, {110, 76}}, kLapis, kDarkGold);
  for (int i = 0; i < 5; ++i) c.Polyline({{74, 36.0f + i * 8}, {110, 40.0f + i * 8}}, 2.5f, kGold);
  Outlined(c, {{82, 34}, {102, 34}, {100, 60}, {84, 60}}, kSandstone, kDarkGold);
  c.Disc({88, 42}, 2.0f, kInk);
  c.Disc({98, 42}, 2.0f, kInk);
  return c;
}

Canvas HorusStatue() {
  Canvas c(kSize, kSize);
  Outlined(c, {{30, 108}, {98, 108}, {98, 122}, {30, 122}}, kSandstone, kDarkGold);
  Outlined(c, {{44, 108}, {40, 60}, {56, 40}, {76, 40}, {88, 64}, {84, 108}}, kTurquoise, kDarkGold);
  Outlined(c, Ellipse(64, 32, 18, 16), kTurquoise, kDarkGold);
  Outlined(c, {{80, 28}, {96, 34}, {80, 40}}, kGold, kDarkGold);
  c.Disc({70, 28}, 3.0f, kInk);
  c.Polyline({{70, 32}, {66, 44}}, 2.5f, kInk);
  for (int i = 0; i < 4; ++i) c.Polyline({{48, 64.0f + i * 10}, {80, 70.0f + i * 10}}, 2.5f, kGold);
  c.ShadedDisc({60, 10}, 9, kRed, 0.5f);
  return c;
}

Canvas CowOfHathor() {
  Canvas c(kSize, kSize);
  std::vector<Point> left, right;
  for (int i = 0; i <= 16; ++i) {
    const float a = kPi * (0.5f + 0.9f * i / 16);
    left.push_back({64 + 34 * std::cos(a) - 6, 44 - 34 * std::sin(a) + 6});
    right.push_back({128 - left.back().x, left.back().y});
  }
  c.Polyline(left, 7.0f, kIvory);
  c.Polyline(right, 7.0f, kIvory);
  c.ShadedDisc({64, 26}, 20, kRed, 0.5f);
  Outlined(c, {{40, 50}, {88, 50}, {80, 96}, {72, 118}, {56, 118}, {48, 96}}, kBronze, kDarkGold);
  Outlined(c, {{26, 52}, {40, 54}, {38, 64}}, kBronze, kDarkGold);
  Outlined(c, {{102, 52}, {88, 54}, {90, 64}}, kBronze, kDarkGold);
  c.Disc({54, 68}, 3.5f, kInk);
  c.Disc({74, 68}, 3.5f, kInk);
  c.Polyline({{54, 106}, {74, 106}}, 3.0f, kDarkGold);
  return c;
}

Canvas Chariot() {
  Canvas c(kSize, kSize);
  c.Polyline({{70, 70}, {122, 56}}, 4.0f, kDarkGold);
  Outlined(c, {{14, 40}, {66, 44}, {74, 82}, {18, 82}}, kBronze, kDarkGold);
  c.Polyline({{14, 40}, {40, 30}, {66, 44}}, 3.0f, kGold);
  for (int i = 0; i < 6; ++i) {
    const float a = kPi * i / 6;
    c.Polyline({{44 - 28 * std::cos(a), 88 - 28 * std::sin(a)}, {44 + 28 * std::cos(a), 88 + 28 * std::sin(a)}},
               3.0f, kDarkGold);
  }
  c.Ring({44, 88}, 28, 6.0f, kGold);
  c.Disc({44, 88}, 6, kDarkGold);
  return c;
}

// The piece of every pixel: the nearest of `count` points scattered over
// the opaque part of the picture (-1 where it is transparent).
std::vector<int> Pieces(const Canvas& whole, int count, unsigned seed) {
  std::vector<Point> seeds;
  Rng rng(seed);
  for (int tries = 0; static_cast<int>(seeds.size()) < count && tries < 100000; ++tries) {
    const int x = rng.Next() % kSize, y = rng.Next() % kSize;
    if (whole.At(x, y).a < 0.9f) continue;
    // Spread out: far enough from the points taken so far.
    const float spacing = kSize / (2.0f * std::sqrt(static_cast<float>(count)));
    bool near = false;
    for (const Point& s : seeds) near |= std::hypot(s.x - x, s.y - y) < spacing && tries < 50000;
    if (!near) seeds.push_back({static_cast<float>(x), static_cast<float>(y)});
  }
  std::vector<int> piece(kSize * kSize, -1);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (whole.At(x, y).a <= 0.0f) continue;
      float best = 1e9f;
      for (std::size_t i = 0; i < seeds.size(); ++i) {
        const float d = std::hypot(seeds[i].x - x, seeds[i].y - y);
        if (d < best) best = d, piece[y * kSize + x] = static_cast<int>(i);
      }
    }
  }
  return piece;
}

Canvas Layer(const Canvas& whole, const std::vector<int>& piece, int index) {
  Canvas c(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (piece[y * kSize + x] == index) c.At(x, y) = whole.At(x, y);
    }
  }
  return c;
}

// A loose piece: the artifact's colours faded most of the way to grey and a
// little dimmed, as a piece set aside looks beside the warm locked ones,
// inside a dark rim, kRim texels wide, wherever the piece ends, so that a
// piece lying next to its place, even a few texels off, reads as a piece
// apart.
Canvas LoosePiece(const Canvas& whole, const std::vector<int>& piece, int index) {
  constexpr int kRim = 2;
  constexpr float kFaded = 0.7f, kDimmed = 0.85f;
  auto inPiece = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kSize && y < kSize && piece[y * kSize + x] == index;
  };
  Canvas c = Layer(whole, piece, index);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (!inPiece(x, y)) continue;
      const Colour p = c.At(x, y);
      const float grey = 0.299f * p.r + 0.587f * p.g + 0.114f * p.b;
      c.At(x, y) = Mix(p, Colour{grey, grey, grey, p.a}, kFaded).Scaled(kDimmed).WithAlpha(p.a);
      bool edge = false;
      for (int dy = -kRim; dy <= kRim && !edge; ++dy)
        for (int dx = -kRim; dx <= kRim && !edge; ++dx) edge = !inPiece(x + dx, y + dy);
      if (edge) c.At(x, y) = Mix(c.At(x, y), kInk.WithAlpha(c.At(x, y).a), 0.75f).WithAlpha(c.At(x, y).a);
    }
  }
  return c;
}

// A piece fixed in place: no rim, so that the locked pieces join into the
// whole artifact, and lit warm as its highlight, never darker than the
// artifact itself.
Canvas LockedPiece(const Canvas& whole, const std::vector<int>& piece, int index) {
  Canvas c = Layer(whole, piece, index);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const Colour p = c.At(x, y);
      if (p.a > 0.0f) c.At(x, y) = Mix(p, Colour{1, 0.95f, 0.7f, p.a}, 0.25f).WithAlpha(p.a);
    }
  }
  return c;
}

// The piece alone, scaled to fit the icon and centred on it.
Canvas Icon(const Canvas& layer) {
  int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (layer.At(x, y).a <= 0.0f) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  Canvas icon(kIconSize, kIconSize);
  if (x1 < 0) return icon;
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  const float scale = std::min(1.0f, (kIconSize - 8.0f) / std::max(w, h));
  const float ox = (kIconSize - w * scale) / 2, oy = (kIconSize - h * scale) / 2;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const int sx = x0 + static_cast<int>((x - ox) / scale), sy = y0 + static_cast<int>((y - oy) / scale);
      if (x < ox || y < oy || sx > x1 || sy > y1) continue;
      icon.At(x, y) = layer.At(sx, sy);
    }
  }
  return icon;
}

Canvas Highlight(const Canvas& whole) {
  Canvas c(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const Colour& p = whole.At(x, y);
      c.At(x, y) = Mix(p, Colour{1, 0.95f, 0.7f, p.a}, 0.35f).WithAlpha(p.a);
    }
  }
  return c;
}

// A warm halo: the picture's coverage blurred and spread.
Canvas Glow(const Canvas& whole) {
  constexpr int kRadius = 8;
  std::vector<float> alpha(kSize * kSize), blurred(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) alpha[y * kSize + x] = whole.At(x, y).a;
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        float sum = 0;
        for (int d = -kRadius; d <= kRadius; ++d) {
          const int u = pass == 0 ? std::clamp(x + d, 0, kSize - 1) : x;
          const int v = pass == 0 ? y : std::clamp(y + d, 0, kSize - 1);
          sum += alpha[v * kSize + u];
        }
        blurred[y * kSize + x] = sum / (2 * kRadius + 1);
      }
    }
    alpha.swap(blurred);
  }
  Canvas c(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      c.At(x, y) = Colour{1.0f, 0.85f, 0.4f, std::min(1.0f, alpha[y * kSize + x] * 1.6f)};
    }
  }
  return c;
}

// The assembly table behind the artifact minigame: a dusky sandstone slab
// with a carved frame round the middle, where the artifact is put together,
// and a lighter shelf along the bottom where the pieces lie.
Canvas MinigameBackground() {
  constexpr int kWidth = 512, kHeight = 256;
  Canvas c(kWidth, kHeight);
  c.VerticalGradient(Colour::Bytes(70, 44, 36), Colour::Bytes(150, 100, 64));
  c.AddNoise(ValueNoise(4401), 24.0f, 0.12f);
  c.RadialGradient({kWidth / 2.0f, kHeight * 0.42f}, kHeight * 0.45f, Colour::Bytes(236, 196, 130, 150),
                   Colour::Bytes(236, 196, 130, 0));
  c.RectOutline(kWidth * 0.32f, kHeight * 0.12f, kWidth * 0.68f, kHeight * 0.74f, 4.0f, kDarkGold);
  c.Rect(0, kHeight * 0.83f, kWidth, kHeight, Colour::Bytes(196, 150, 96, 200));
  c.Rect(0, kHeight * 0.83f, kWidth, kHeight * 0.83f + 3, kDarkGold);
  return c;
}

struct ArtifactPicture {
  const char* prefix;  // as TextureFragmentPrefix in data/Artifacts.txt
  int fragments;       // as NumberOfFragments
  Canvas (*paint)();
};

}  // namespace

int main(int argc, char** argv) {
  return GeneratorMain(argc, argv, [](Output& out) {
    const ArtifactPicture artifacts[] = {
        {"scryer", 2, Scryer},           {"Scarab", 3, Scarab},           {"Sphinx", 4, Sphinx},
        {"HorusStatue", 3, HorusStatue}, {"CowOfHathor", 2, CowOfHathor}, {"Chariot", 12, Chariot},
    };
    unsigned seed = 1301;
    for (const ArtifactPicture& a : artifacts) {
      const std::string base = std::string("gfx/artifacts/") + a.prefix;
      const Canvas whole = a.paint();
      out.Png(base, whole);
      out.Png(base + "_highlight", Highlight(whole));
      out.Png(base + "_glow", Glow(whole));
      const std::vector<int> piece = Pieces(whole, a.fragments, seed++);
      for (int i = 0; i < a.fragments; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", i + 1);
        out.Png(base + "_" + number, Icon(Layer(whole, piece, i)));
        out.Png(base + "_layer_" + number, LoosePiece(whole, piece, i));
        out.Png(base + "_layer_" + number + "_locked", LockedPiece(whole, piece, i));
      }
    }
    out.Jpg("gfx/artifacts/Artifact_minigame_background", MinigameBackground());
    // The map's pointer while the chariot is chosen (drawn at a quarter).
    out.Png("gfx/artifacts/chariot_artifact_found", Highlight(Chariot()));
  });
}
