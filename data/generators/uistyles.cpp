// Paints the pictures of the widget styles ("UIStyles.txt") and of the main
// menu into gfx/ui/: sandstone buttons with every style piece, rounded
// pills with caps, a carved dialog frame, the menu's dusk backdrop and sun.

#include <cmath>
#include <string>

#include "data/generators/painter/Painter.h"

using namespace painter;

namespace {

const Colour kSand = Colour::Bytes(186, 132, 74);
const Colour kSandLight = Colour::Bytes(232, 184, 116);
const Colour kSandDark = Colour::Bytes(112, 68, 34);
const Colour kEmber = Colour::Bytes(214, 96, 38);
const Colour kRim = Colour::Bytes(70, 38, 18);

// A button face: a warm gradient with grain and a lighter upper half.
Canvas ButtonFace(int w, int h, Colour top, Colour bottom, unsigned seed) {
  Canvas c(w, h);
  c.VerticalGradient(top, bottom);
  c.AddNoise(ValueNoise(seed), 6.0f, 0.06f);
  c.Rect(0, 0, static_cast<float>(w), h * 0.45f, Colour::Bytes(255, 255, 255, 28));
  return c;
}

// An edge strip across (horizontal) or down (vertical): dark outside, a
// light bevel inside.
Canvas Edge(int w, int h, bool horizontal, bool outsideFirst) {
  Canvas c(w, h);
  const int n = horizontal ? h : w;
  for (int k = 0; k < n; ++k) {
    const float t = static_cast<float>(outsideFirst ? k : n - 1 - k) / static_cast<float>(n - 1);
    const Colour colour = Mix(kRim, kSandLight, t);
    if (horizontal) {
      c.Rect(0, static_cast<float>(k), static_cast<float>(w), static_cast<float>(k + 1), colour);
    } else {
      c.Rect(static_cast<float>(k), 0, static_cast<float>(k + 1), static_cast<float>(h), colour);
    }
  }
  return c;
}

// A corner: a quarter disc of the edge's gradient around the inner corner.
Canvas Corner(int size, bool left, bool top) {
  Canvas c(size, size);
  const float cx = left ? static_cast<float>(size) : 0.0f;
  const float cy = top ? static_cast<float>(size) : 0.0f;
  for (int r = size; r >= 1; --r) {
    const float t = 1.0f - static_cast<float>(r - 1) / static_cast<float>(size - 1);
    c.Disc(Point{cx, cy}, static_cast<float>(r), Mix(kRim, kSandLight, t));
  }
  return c;
}

Canvas Arrow(int size, bool up) {
  Canvas c(size, size);
  c.Disc(Point{size / 2.0f, size / 2.0f}, size / 2.0f - 0.5f, kSandDark);
  const float s = static_cast<float>(size);
  const float tip = up ? s * 0.28f : s * 0.72f;
  const float base = up ? s * 0.68f : s * 0.32f;
  c.Polyline({Point{s * 0.28f, base}, Point{s * 0.5f, tip}, Point{s * 0.72f, base}}, 2.0f, kSandLight);
  return c;
}

// A pill's cap: half a disc with the body's gradient.
Canvas PillCap(int w, int h, bool left, Colour top, Colour bottom) {
  Canvas full(w * 2, h);
  full.VerticalGradient(top, bottom);
  Canvas c(w, h);
  const float r = h / 2.0f;
  const Point centre{left ? static_cast<float>(w) : 0.0f, r};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float dx = x + 0.5f - centre.x, dy = y + 0.5f - centre.y;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float coverage = std::fmin(1.0f, std::fmax(0.0f, r - d + 0.5f));
      if (coverage <= 0.0f) continue;
      const float rim = std::fmin(1.0f, std::fmax(0.0f, d - (r - 2.5f)));
      c.Blend(x, y, Mix(full.At(x, y), kRim, rim), coverage);
    }
  }
  return c;
}

Canvas PillBody(int w, int h, Colour top, Colour bottom) {
  Canvas c(w, h);
  c.VerticalGradient(top, bottom);
  c.Rect(0, 0, static_cast<float>(w), 2, kRim);
  c.Rect(0, static_cast<float>(h - 2), static_cast<float>(w), static_cast<float>(h), kRim);
  return c;
}

void PaintButton(Output& out) {
  out.Png("gfx/ui/button_bg", ButtonFace(64, 32, kSandLight, kSand, 11));
  out.Png("gfx/ui/button_bg_hover", ButtonFace(64, 32, Colour::Bytes(250, 206, 132), kEmber, 12));
  out.Png("gfx/ui/button_bg_down", ButtonFace(64, 32, kSandDark, kSand, 13));
  out.Png("gfx/ui/button_bg_off", ButtonFace(64, 32, Colour::Bytes(150, 138, 120), Colour::Bytes(110, 100, 88), 14));
  // Long, thin edges: the default border method stretches an edge along
  // its side and keeps its aspect across, so these give a bevel of about
  // four units on a 200 x 44 button.
  out.Png("gfx/ui/button_top", Edge(256, 5, true, true));
  out.Png("gfx/ui/button_bottom", Edge(256, 5, true, false));
  out.Png("gfx/ui/button_left", Edge(5, 64, false, true));
  out.Png("gfx/ui/button_right", Edge(5, 64, false, false));
  out.Png("gfx/ui/button_topleft", Corner(8, true, true));
  out.Png("gfx/ui/button_topright", Corner(8, false, true));
  out.Png("gfx/ui/button_bottomleft", Corner(8, true, false));
  out.Png("gfx/ui/button_bottomright", Corner(8, false, false));

  Canvas filled(16, 16);
  filled.VerticalGradient(kEmber, kSandDark);
  out.Png("gfx/ui/button_filled", filled);
  Canvas thumb(16, 24);
  thumb.Rect(2, 0, 14, 24, kSandLight);
  thumb.RectOutline(2, 0, 14, 24, 2, kRim);
  out.Png("gfx/ui/button_thumb", thumb);
  out.Png("gfx/ui/button_up", Arrow(16, true));
  out.Png("gfx/ui/button_down", Arrow(16, false));
  Canvas selection(32, 16);
  selection.VerticalGradient(Colour::Bytes(250, 206, 132, 200), Colour::Bytes(214, 96, 38, 200));
  out.Png("gfx/ui/button_selection", selection);
}

void PaintPill(Output& out) {
  const Colour top = Colour::Bytes(120, 70, 40), bottom = Colour::Bytes(70, 36, 20);
  const Colour hoverTop = Colour::Bytes(222, 120, 52), hoverBottom = Colour::Bytes(150, 64, 24);
  out.Png("gfx/ui/pill_bg", PillBody(64, 32, top, bottom));
  out.Png("gfx/ui/pill_bg_hover", PillBody(64, 32, hoverTop, hoverBottom));
  out.Png("gfx/ui/pill_left", PillCap(16, 32, true, top, bottom));
  out.Png("gfx/ui/pill_right", PillCap(16, 32, false, top, bottom));
  // The hover light fills the whole pill, round ends included.
  out.Png("gfx/ui/pill_left_hover", PillCap(16, 32, true, hoverTop, hoverBottom));
  out.Png("gfx/ui/pill_right_hover", PillCap(16, 32, false, hoverTop, hoverBottom));
  // A button that cannot be used now: the same pill in faded stone.
  const Colour offTop = Colour::Bytes(128, 118, 104), offBottom = Colour::Bytes(92, 84, 74);
  out.Png("gfx/ui/pill_bg_off", PillBody(64, 32, offTop, offBottom));
  out.Png("gfx/ui/pill_left_off", PillCap(16, 32, true, offTop, offBottom));
  out.Png("gfx/ui/pill_right_off", PillCap(16, 32, false, offTop, offBottom));
}

void PaintFrame(Output& out) {
  Canvas bg(32, 32);
  bg.Fill(Colour::Bytes(226, 196, 150));
  bg.AddNoise(ValueNoise(21, 32), 8.0f, 0.08f);
  out.Png("gfx/ui/frame_bg", bg);
  out.Png("gfx/ui/frame_top", Edge(16, 8, true, true));
  out.Png("gfx/ui/frame_bottom", Edge(16, 8, true, false));
  out.Png("gfx/ui/frame_left", Edge(8, 16, false, true));
  out.Png("gfx/ui/frame_right", Edge(8, 16, false, false));
  for (int k = 0; k < 4; ++k) {
    const bool left = k % 2 == 0, top = k < 2;
    Canvas corner = Corner(8, left, top);
    corner.Disc(Point{4, 4}, 2.2f, kEmber);
    static const char* const kNames[] = {"gfx/ui/frame_topleft", "gfx/ui/frame_topright",
                                         "gfx/ui/frame_bottomleft", "gfx/ui/frame_bottomright"};
    out.Png(kNames[k], corner);
  }
  // The campaign map's help window stands 5 units inside the visible
  // area's edge: its border, drawn outside its box, is 4 pixels wide.
  out.Png("gfx/ui/helpframe_top", Edge(16, 4, true, true));
  out.Png("gfx/ui/helpframe_bottom", Edge(16, 4, true, false));
  out.Png("gfx/ui/helpframe_left", Edge(4, 16, false, true));
  out.Png("gfx/ui/helpframe_right", Edge(4, 16, false, false));
  static const char* const kHelpCorners[] = {"gfx/ui/helpframe_topleft", "gfx/ui/helpframe_topright",
                                             "gfx/ui/helpframe_bottomleft", "gfx/ui/helpframe_bottomright"};
  for (int k = 0; k < 4; ++k) out.Png(kHelpCorners[k], Corner(4, k % 2 == 0, k < 2));
}

// A round arrow pointing left or right, dark or glowing.
Canvas SideArrow(int size, bool left, Colour face) {
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  c.ShadedDisc(Point{s / 2.0f, s / 2.0f}, s / 2.0f - 1.0f, face, 0.3f);
  const float tip = left ? s * 0.3f : s * 0.7f;
  const float base = left ? s * 0.62f : s * 0.38f;
  FillPolygon(c, {Point{base, s * 0.26f}, Point{tip, s * 0.5f}, Point{base, s * 0.74f}}, kSandLight);
  return c;
}

// The level-select screens' pieces: page and mode arrows, the padlock drawn
// over a level that is not open yet, and the thumbnails' frame edges (plain,
// and glowing when the thumbnail is chosen).
void PaintLevelSelect(Output& out) {
  out.Png("gfx/ui/arrow_left", SideArrow(40, true, kSandDark));
  out.Png("gfx/ui/arrow_right", SideArrow(40, false, kSandDark));
  out.Png("gfx/ui/arrow_left_hover", SideArrow(40, true, kEmber));
  out.Png("gfx/ui/arrow_right_hover", SideArrow(40, false, kEmber));

  Canvas lock(64, 64);
  lock.Ring(Point{32, 26}, 13.0f, 5.0f, Colour::Bytes(170, 170, 176));
  lock.Rect(14, 28, 50, 58, Colour::Bytes(90, 60, 30));
  lock.Rect(16, 30, 48, 56, Colour::Bytes(214, 168, 72));
  lock.Disc(Point{32, 40}, 4.5f, kRim);
  lock.Rect(30, 40, 34, 50, kRim);
  out.Png("gfx/ui/lock", lock);

  const Colour hot = Colour::Bytes(255, 196, 96);
  // Long, thin strips: a border edge is stretched along its side and keeps
  // its aspect across, so these give a frame of about four units around a
  // 244 x 138 thumbnail.
  Canvas edgeH(256, 4), edgeV(4, 144), hotH(256, 4), hotV(4, 144);
  edgeH.Fill(kRim);
  edgeV.Fill(kRim);
  hotH.Fill(hot);
  hotV.Fill(hot);
  out.Png("gfx/ui/thumb_edge_h", edgeH);
  out.Png("gfx/ui/thumb_edge_v", edgeV);
  out.Png("gfx/ui/thumb_edge_hot_h", hotH);
  out.Png("gfx/ui/thumb_edge_hot_v", hotV);
  Canvas corner(4, 4), hotCorner(4, 4);
  corner.Fill(kRim);
  hotCorner.Fill(hot);
  out.Png("gfx/ui/thumb_corner", corner);
  out.Png("gfx/ui/thumb_corner_hot", hotCorner);
}

void PaintMenu(Output& out) {
  Canvas sky(256, 256);
  sky.VerticalGradient(Colour::Bytes(44, 30, 70), Colour::Bytes(236, 132, 66), 0, 150);
  sky.VerticalGradient(Colour::Bytes(196, 120, 60), Colour::Bytes(120, 66, 30), 150, 256);
  // Dunes: wide discs sunk below the horizon.
  sky.Disc(Point{40, 300}, 150, Colour::Bytes(150, 88, 40));
  sky.Disc(Point{220, 330}, 170, Colour::Bytes(170, 102, 48));
  sky.AddNoise(ValueNoise(31), 12.0f, 0.05f);
  // The river at dusk.
  sky.Polyline({Point{0, 236}, Point{80, 226}, Point{170, 240}, Point{256, 230}}, 6.0f,
               Colour::Bytes(240, 170, 100, 180));
  out.Jpg("gfx/ui/menu_backdrop", sky);

  Canvas sun(64, 64);
  sun.RadialGradient(Point{32, 32}, 31, Colour::Bytes(255, 236, 170), Colour::Bytes(255, 120, 40, 0));
  for (int k = 0; k < 8; ++k) {
    const float a = static_cast<float>(k) * 3.14159265f / 4.0f;
    sun.Polyline({Point{32 + 14 * std::cos(a), 32 + 14 * std::sin(a)},
                  Point{32 + 28 * std::cos(a), 32 + 28 * std::sin(a)}},
                 2.0f, Colour::Bytes(255, 210, 120, 160));
  }
  sun.Disc(Point{32, 32}, 12, Colour::Bytes(255, 226, 150));
  out.Png("gfx/ui/sun", sun);
}

}  // namespace

int main(int argc, char** argv) {
  return GeneratorMain(argc, argv, [](Output& out) {
    PaintButton(out);
    PaintPill(out);
    PaintLevelSelect(out);
    PaintFrame(out);
    PaintMenu(out);
  });
}
