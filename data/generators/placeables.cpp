// The pictures of the sample maps' placeables (gfx/placeables/):
//   water_strip                  a tileable strip of slow river water
//   torch_post, torch_flame*     a torch on a post and its flickering flame
//   bird_idle*, bird_flap*       a bird at rest and beating its wings
//   pyramid_tip_glow*            the pyramid tip's warning glow
//   jar_full, jar_broken         the centipede map's mushroom (a clay jar)
//   jar_grow*, jar_break*        the jar rising from the sand and shattering
//   holder_default, holder_player1, holder_player2, holder_neutral (1-4)
//                                the battle's treasure holder: a golden
//                                scarab whose gem glows in the leader's colour
// The animations are named in data/anims/placeables.animset; the maps'
// "Placeables.txt" files place them.
#include <cmath>
#include <string>

#include "data/generators/painter/Painter.h"

using namespace painter;

namespace {

constexpr float kPi = 3.14159265f;

// Ripples that repeat across the strip's width (so tiles join).
Canvas WaterStrip() {
  Canvas c(64, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      const float wave = 0.5f + 0.5f * std::sin(2.0f * kPi * (x / 64.0f * 2.0f + y / 16.0f));
      const Colour deep = Colour::Bytes(40, 86, 120), light = Colour::Bytes(110, 170, 196);
      c.At(x, y) = Mix(deep, light, 0.35f * wave).WithAlpha(0.78f);
    }
  }
  return c;
}

Canvas TorchPost() {
  Canvas c(24, 64);
  c.Rect(9, 10, 15, 64, Colour::Bytes(96, 62, 36));
  c.Rect(6, 6, 18, 14, Colour::Bytes(70, 54, 44));
  c.Rect(9, 10, 11, 64, Colour::Bytes(130, 90, 56));
  return c;
}

Canvas Flame(int frame) {
  Canvas c(32, 48);
  const float sway = 2.5f * std::sin(frame * kPi / 2.0f);
  c.RadialGradient(Point{16 + sway, 28}, 14.0f, Colour::Bytes(255, 230, 140, 255), Colour::Bytes(255, 90, 20, 0));
  c.Disc(Point{16 + sway * 0.5f, 32}, 5.0f, Colour::Bytes(255, 250, 210));
  return c;
}

Canvas Bird(float wing) {
  Canvas c(48, 32);
  const Colour body = Colour::Bytes(60, 44, 52);
  const float lift = 10.0f * wing;
  c.Polyline({{6, 16 - lift}, {18, 16}, {24, 18}}, 3.0f, body);
  c.Polyline({{42, 16 - lift}, {30, 16}, {24, 18}}, 3.0f, body);
  c.Disc(Point{24, 19}, 4.5f, body);
  c.Disc(Point{27, 17}, 1.2f, Colour::Bytes(240, 200, 90));
  return c;
}

Canvas PyramidTip(float glow) {
  Canvas c(64, 56);
  if (glow > 0.0f) c.RadialGradient(Point{32, 30}, 30.0f, Colour::Bytes(255, 120, 60, static_cast<int>(200 * glow)),
                                    Colour::Bytes(255, 60, 20, 0));
  const Colour side = Colour::Bytes(226, 182, 104), shade = Colour::Bytes(170, 126, 70);
  for (int y = 8; y < 52; ++y) {
    const float half = (y - 8) * 0.6f;
    c.Rect(32 - half, static_cast<float>(y), 32.0f, y + 1.0f, side);
    c.Rect(32.0f, static_cast<float>(y), 32 + half, y + 1.0f, shade);
  }
  c.Disc(Point{32, 9}, 3.0f, Colour::Bytes(255, 236, 170));
  return c;
}

// The jar: `height` 0..1 of it shown (rising from the sand), `cracks` 0..1.
Canvas Jar(float height, float cracks, float spread) {
  Canvas c(48, 56);
  const Colour clay = Colour::Bytes(176, 96, 58), dark = Colour::Bytes(120, 60, 36);
  const float top = 56.0f - 48.0f * height;
  auto piece = [&](float dx, float dy, float x0, float y0, float x1, float y1) {
    if (y1 <= top) return;
    c.Rect(x0 + dx, std::max(y0, top) + dy, x1 + dx, y1 + dy, clay);
  };
  const float s = 10.0f * spread;
  piece(-s, s * 0.5f, 10, 20, 24, 52);
  piece(s, s * 0.5f, 24, 20, 38, 52);
  piece(-s * 0.5f, -s, 16, 8, 32, 20);
  if (top < 14.0f && spread == 0.0f) c.Rect(14, std::max(6.0f, top), 34, 10, dark);
  if (cracks > 0.0f) {
    c.Polyline({{24, 14}, {20, 26}, {27, 34}, {22, 48}}, 1.5f * cracks + 0.5f, dark);
    c.Polyline({{30, 22}, {34, 30}}, 1.0f + cracks, dark);
  }
  c.Rect(4, 52, 44, 56, Colour::Bytes(196, 150, 96, 180));
  return c;
}

// The treasure holder: a golden shell with a gem; `glow` 0..1 pulses the gem.
Canvas Holder(const Colour& gem, float glow) {
  Canvas c(56, 56);
  const Colour gold = Colour::Bytes(214, 168, 60), dark = Colour::Bytes(120, 84, 24);
  for (float y : {18.0f, 28.0f, 38.0f}) {
    c.Polyline({{8, y - 4}, {28, y}, {48, y - 4}}, 3.0f, dark);
  }
  c.ShadedDisc(Point{28, 30}, 19.0f, gold, 0.5f);
  c.Polyline({{28, 12}, {28, 48}}, 2.0f, dark);
  c.ShadedDisc(Point{28, 12}, 8.0f, gold.Scaled(0.85f), 0.4f);
  c.Disc(Point{28, 30}, 7.0f + 2.0f * glow, gem.WithAlpha(0.45f));
  c.ShadedDisc(Point{28, 30}, 6.0f, gem, 0.7f);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  return GeneratorMain(argc, argv, [](Output& out) {
    const std::string dir = "gfx/placeables/";
    out.Png(dir + "water_strip", WaterStrip());
    out.Png(dir + "torch_post", TorchPost());
    for (int i = 1; i <= 4; ++i) out.Png(NumberedFrame(dir + "torch_flame", i), Flame(i));
    out.Png(NumberedFrame(dir + "bird_idle", 1), Bird(0.2f));
    for (int i = 1; i <= 4; ++i) out.Png(NumberedFrame(dir + "bird_flap", i), Bird(std::sin(i * kPi / 4.0f)));
    for (int i = 1; i <= 6; ++i) out.Png(NumberedFrame(dir + "pyramid_tip_glow", i), PyramidTip(0.5f + 0.5f * std::sin(i * kPi / 3.0f)));
    out.Png(dir + "jar_full", Jar(1.0f, 0.0f, 0.0f));
    out.Png(dir + "jar_broken", Jar(0.45f, 1.0f, 1.0f));
    for (int i = 1; i <= 6; ++i) out.Png(NumberedFrame(dir + "jar_grow", i), Jar(i / 6.0f, 0.0f, 0.0f));
    for (int i = 1; i <= 6; ++i) out.Png(NumberedFrame(dir + "jar_break", i), Jar(1.0f - 0.09f * i, i / 6.0f, i / 6.0f));
    const struct {
      const char* name;
      Colour gem;
    } holders[] = {{"holder_default", Colour::Bytes(90, 160, 220)},
                   {"holder_player1", Colour::Bytes(60, 210, 80)},
                   {"holder_player2", Colour::Bytes(220, 50, 40)},
                   {"holder_neutral", Colour::Bytes(240, 210, 50)}};
    for (const auto& h : holders) {
      for (int i = 1; i <= 4; ++i) out.Png(NumberedFrame(dir + h.name, i), Holder(h.gem, 0.5f + 0.5f * std::sin(i * kPi / 2.0f)));
    }
  });
}
