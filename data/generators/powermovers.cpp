// The pictures of the powerups' track movers:
//   gfx/powerups/movers/scorpion*       a scorpion seen from above, 48 x 48,
//                                       facing +x like the pushers, its legs
//                                       stepping and its sting swaying
//   gfx/powerups/movers/trainblocker*   a spiked iron ball, 40 x 40, its
//                                       spikes turning as it rolls
//   gfx/powerups/movers/turbosnake*     the end-of-level snake seen from
//                                       above, 56 x 40, facing +x, its body
//                                       winding as it races
// The animations "ScorpionMove", "trainblocker" and "TurboSnakeWalk" are
// named in data/anims/powerupmovers.animset.
#include <cmath>
#include <string>
#include <vector>

#include "data/generators/painter/Painter.h"

using namespace painter;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kFrames = 8;

// `phase` 0..1 steps the legs and sways the sting.
Canvas Scorpion(float phase) {
  Canvas c(48, 48);
  const Colour shell = Colour::Bytes(170, 60, 30), dark = Colour::Bytes(70, 24, 12);
  const Colour leg = Colour::Bytes(90, 34, 16), sting = Colour::Bytes(240, 200, 90);
  const float step = 2.5f * std::sin(2.0f * kPi * phase);
  // Four legs a side, alternate pairs stepping.
  for (int i = 0; i < 4; ++i) {
    const float x = 16.0f + 5.0f * i;
    const float s = (i % 2 == 0 ? step : -step);
    c.Polyline({{x, 20}, {x - 3 + s, 12}, {x - 6 + s, 8}}, 1.8f, leg);
    c.Polyline({{x, 28}, {x - 3 - s, 36}, {x - 6 - s, 40}}, 1.8f, leg);
  }
  // Claws reaching forward.
  c.Polyline({{34, 20}, {40, 14}, {44, 15}}, 2.5f, leg);
  c.Polyline({{34, 28}, {40, 34}, {44, 33}}, 2.5f, leg);
  c.Disc(Point{44, 13}, 3.0f, shell);
  c.Disc(Point{44, 35}, 3.0f, shell);
  // Tail segments curling back over the body, the sting swaying.
  const float sway = 2.0f * std::sin(2.0f * kPi * phase + 1.0f);
  c.PolylineWithRim({{14, 24}, {7, 24 + sway * 0.5f}, {4, 20 + sway}, {8, 16 + sway}}, 4.5f, shell, 1.0f, dark);
  c.Disc(Point{9, 15 + sway}, 2.5f, sting);
  // Body and head.
  c.ShadedDisc(Point{24, 24}, 9.0f, shell, 0.5f);
  c.Ring(Point{24, 24}, 9.0f, 1.2f, dark);
  c.ShadedDisc(Point{33, 24}, 5.5f, shell, 0.5f);
  c.Disc(Point{36, 22}, 1.2f, dark);
  c.Disc(Point{36, 26}, 1.2f, dark);
  return c;
}

// `phase` 0..1 turns the spikes by one eighth of a turn's spacing.
Canvas SpikedBall(float phase) {
  Canvas c(40, 40);
  const Colour iron = Colour::Bytes(110, 112, 120), dark = Colour::Bytes(40, 40, 46);
  const Colour tip = Colour::Bytes(220, 220, 228);
  constexpr int kSpikes = 8;
  for (int i = 0; i < kSpikes; ++i) {
    const float a = 2.0f * kPi * (i + phase) / kSpikes;
    const Point base{20 + 10.0f * std::cos(a), 20 + 10.0f * std::sin(a)};
    const Point end{20 + 18.0f * std::cos(a), 20 + 18.0f * std::sin(a)};
    c.Polyline({base, end}, 3.5f, dark);
    c.Disc(end, 1.5f, tip);
  }
  c.ShadedDisc(Point{20, 20}, 12.0f, iron, 0.7f);
  c.Ring(Point{20, 20}, 12.0f, 1.2f, dark);
  return c;
}

// `phase` 0..1 moves the wave of the body one length back.
Canvas TurboSnake(float phase) {
  Canvas c(56, 40);
  const Colour scales = Colour::Bytes(60, 150, 70), dark = Colour::Bytes(20, 60, 28);
  const Colour belly = Colour::Bytes(230, 200, 80), eye = Colour::Bytes(250, 240, 120);
  // The body from the tail (left) to the neck, a travelling wave.
  std::vector<Point> body;
  for (int i = 0; i <= 10; ++i) {
    const float x = 4.0f + 3.8f * i;
    const float amplitude = 7.0f * (0.4f + 0.6f * (1.0f - i / 10.0f));
    body.push_back(Point{x, 20.0f + amplitude * std::sin(2.0f * kPi * (i / 6.0f - phase))});
  }
  c.PolylineWithRim(body, 7.0f, scales, 1.2f, dark);
  // A golden stripe down the back.
  c.Polyline(body, 2.0f, belly);
  // The head, a little wider than the neck, with two eyes and a tongue.
  const Point neck = body.back();
  c.Polyline({neck, {48, 20}}, 6.0f, scales);
  c.ShadedDisc(Point{48, 20}, 6.5f, scales, 0.5f);
  c.Ring(Point{48, 20}, 6.5f, 1.0f, dark);
  c.Disc(Point{50, 17}, 1.4f, eye);
  c.Disc(Point{50, 23}, 1.4f, eye);
  const float flick = 1.5f * std::sin(2.0f * kPi * phase * 2.0f);
  c.Polyline({{54, 20}, {55.5f, 20 + flick}}, 1.0f, Colour::Bytes(200, 40, 40));
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  return GeneratorMain(argc, argv, [](Output& out) {
    const std::string dir = "gfx/powerups/movers/";
    for (int i = 1; i <= kFrames; ++i) {
      const float phase = (i - 1) / static_cast<float>(kFrames);
      out.Png(NumberedFrame(dir + "scorpion", i), Scorpion(phase));
      out.Png(NumberedFrame(dir + "trainblocker", i), SpikedBall(phase));
      out.Png(NumberedFrame(dir + "turbosnake", i), TurboSnake(phase));
    }
  });
}
