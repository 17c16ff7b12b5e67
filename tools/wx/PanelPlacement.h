#pragma once
// Where a developer window opens beside the game window when it has no
// saved place (the control panel's first start): on the screen, where it
// covers the least of the game window. Rectangles are outer frames (the
// window manager's decorations included) in screen pixels.
//
//   const DisplayArea game{gameLeft, gameTop, gameWidth, gameHeight};
//   const PanelPlace at = PlaceBesideTheGame(game, panelWidth, panelHeight, workArea);
//
// Among the places that cover equally little, the first of: right of the
// game with its top at the game's, left of it, below it with its left edge
// at the game's, above it; then the screen's edges and corners, right and
// bottom first. On a screen with room beside the game the panel thus stands
// to its right, covering nothing; where neither side nor below has room it
// takes the corner that covers least. Every place is moved onto the screen;
// a panel larger than the screen keeps its top-left corner on it.
#include <cstdint>

#include "tools/wx/FrameLayout.h"

namespace tesk {

struct PanelPlace {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

PanelPlace PlaceBesideTheGame(const DisplayArea& game, std::int32_t width, std::int32_t height,
                              const DisplayArea& screen);

// The area of the game window a panel at `at` covers (0 when apart).
std::int64_t CoveredArea(const DisplayArea& game, const PanelPlace& at, std::int32_t width, std::int32_t height);

// Whether the game window over `panel` would hide it: it covers all of it
// but a sliver (less than a tenth of its area is outside the game), too
// little to find and click. A panel kept behind such a game is lost.
bool GameHidesThePanel(const DisplayArea& game, const DisplayArea& panel);

}  // namespace tesk
