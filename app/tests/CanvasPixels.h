#pragma once
// Where a point of the screens' canvas lands in the 1024 x 768 game window
// that the end-to-end tests drive: the window shows the canvas from x =
// 113.75 to 796.25 at 1.5 pixels a unit. Screen files and tests give their
// buttons in canvas units; clicks and pixel reads go to window pixels:
//
//   game.Click(PixelX(kPlay.x), PixelY(kPlay.y));
//
// A widget's box as a screen file gives it (WidgetBoxOf) is a CanvasBox.

#include <string>

namespace tesk::testing {

// A widget's box in canvas units and its style's name.
struct CanvasBox {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  std::string style;
};

inline int PixelX(float x) { return static_cast<int>((x - 113.75f) * 1.5f); }
inline int PixelY(float y) { return static_cast<int>(y * 1.5f); }

}  // namespace tesk::testing
