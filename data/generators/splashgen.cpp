// Paints what the player sees while the game loads: the two splash pictures
// of splash/ (the studio's card, then the vale at dawn; the second comes
// with a "_alpha" companion picture, which the game skips as a splash of
// its own), the logo gfx/logo/zemtilogo and the loading bar with its lit
// copy under "gfx/logo/Load bar/".

#include <cmath>

#include "data/generators/painter/Painter.h"

using namespace painter;

namespace {

constexpr float kPi = 3.14159265f;

// The studio card: a misty lake (a hollow in the mere) under a night sky.
void PaintStudioCard(Output& out) {
  Canvas c(512, 288);
  c.VerticalGradient(Colour::Bytes(12, 18, 36), Colour::Bytes(40, 60, 90));
  c.AddNoise(ValueNoise(101), 24.0f, 0.05f);
  Rng stars(102);
  for (int k = 0; k < 60; ++k) {
    c.Disc(Point{stars.Uniform(0, 512), stars.Uniform(0, 150)}, stars.Uniform(0.6f, 1.4f),
           Colour::Bytes(230, 236, 255, 200));
  }
  c.Disc(Point{256, 520}, 330, Colour::Bytes(20, 44, 60));
  c.Ring(Point{256, 170}, 46, 6, Colour::Bytes(200, 220, 240));
  c.Disc(Point{256, 170}, 30, Colour::Bytes(90, 140, 190));
  c.Polyline({Point{150, 240}, Point{200, 232}, Point{256, 238}, Point{312, 230}, Point{362, 240}}, 3.0f,
             Colour::Bytes(200, 220, 240, 160));
  out.Jpg("splash/01_studio", c);
}

// The vale at dawn: hills, the river and the sun rising in an ember glow.
void PaintValeAtDawn(Output& out) {
  Canvas c(512, 288);
  c.VerticalGradient(Colour::Bytes(70, 40, 90), Colour::Bytes(250, 150, 70), 0, 180);
  c.VerticalGradient(Colour::Bytes(120, 80, 40), Colour::Bytes(60, 40, 20), 180, 288);
  c.RadialGradient(Point{256, 180}, 120, Colour::Bytes(255, 220, 140, 200), Colour::Bytes(255, 150, 60, 0));
  c.Disc(Point{256, 184}, 34, Colour::Bytes(255, 214, 130));
  c.Disc(Point{90, 420}, 260, Colour::Bytes(90, 60, 34));
  c.Disc(Point{430, 440}, 280, Colour::Bytes(110, 72, 38));
  c.AddNoise(ValueNoise(103), 16.0f, 0.05f);
  c.Polyline({Point{0, 270}, Point{120, 250}, Point{256, 262}, Point{380, 246}, Point{512, 258}}, 8.0f,
             Colour::Bytes(250, 180, 110, 200));
  out.PngWithAlphaPicture("splash/02_vale", c);
}

// The logo: a ring of seven coloured balls around an ember, on black.
void PaintLogo(Output& out) {
  Canvas c(910, 512, Colour::Bytes(0, 0, 0));
  c.RadialGradient(Point{455, 230}, 260, Colour::Bytes(80, 34, 14), Colour::Bytes(0, 0, 0));
  const Colour balls[] = {Colour::Bytes(220, 50, 40),  Colour::Bytes(240, 180, 40), Colour::Bytes(60, 170, 70),
                          Colour::Bytes(50, 110, 220), Colour::Bytes(160, 70, 200), Colour::Bytes(240, 120, 40),
                          Colour::Bytes(230, 230, 230)};
  for (int k = 0; k < 7; ++k) {
    const float a = -kPi / 2 + static_cast<float>(k) * 2 * kPi / 7;
    c.ShadedDisc(Point{455 + 130 * std::cos(a), 230 + 130 * std::sin(a)}, 34, balls[k]);
  }
  c.RadialGradient(Point{455, 230}, 70, Colour::Bytes(255, 230, 150), Colour::Bytes(230, 90, 30, 0));
  c.Disc(Point{455, 230}, 26, Colour::Bytes(255, 200, 110));
  // The track under the ring.
  c.Polyline({Point{255, 420}, Point{355, 400}, Point{455, 410}, Point{555, 398}, Point{655, 420}}, 10.0f,
             Colour::Bytes(186, 132, 74));
  out.Png("gfx/logo/zemtilogo", c);
}

Canvas Bar(bool lit) {
  Canvas c(400, 20);
  if (lit) {
    c.VerticalGradient(Colour::Bytes(255, 210, 120), Colour::Bytes(230, 100, 30));
  } else {
    c.VerticalGradient(Colour::Bytes(60, 44, 30), Colour::Bytes(30, 20, 12));
  }
  c.RectOutline(0, 0, 400, 20, 2.0f, Colour::Bytes(186, 132, 74));
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  return GeneratorMain(argc, argv, [](Output& out) {
    PaintStudioCard(out);
    PaintValeAtDawn(out);
    PaintLogo(out);
    out.Png("gfx/logo/Load bar/loading_bar", Bar(false));
    out.Png("gfx/logo/Load bar/loading_bar_lit", Bar(true));
  });
}
