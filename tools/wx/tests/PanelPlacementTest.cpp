// Where the control panel opens beside the game window without a saved
// place: beside it where there is room, else where it covers least.
#include "tools/wx/PanelPlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace tesk {
namespace {

// The least any place wholly on the screen covers, found by trying every
// place a pixel apart.
std::int64_t LeastCovered(const DisplayArea& game, std::int32_t w, std::int32_t h, const DisplayArea& screen) {
  std::int64_t least = std::numeric_limits<std::int64_t>::max();
  for (std::int32_t y = screen.y; y + h <= screen.y + screen.height; ++y) {
    for (std::int32_t x = screen.x; x + w <= screen.x + screen.width; x += 1) {
      least = std::min(least, CoveredArea(game, PanelPlace{x, y}, w, h));
    }
  }
  return least;
}

TEST(PanelPlacement, BesideTheGameWhereThereIsRoomElseWhereItCoversLeast) {
  // A 1024 x 768 game in its frame (1026 x 790), the panel 437 x 435.
  constexpr std::int32_t kW = 437, kH = 435;
  struct Case {
    const char* what;
    DisplayArea screen;
    DisplayArea game;
    PanelPlace expected;
  };
  const Case cases[] = {
      {"room on the right", {0, 0, 2400, 1200}, {687, 205, 1026, 790}, {1713, 205}},
      {"room on the left only", {0, 0, 1920, 1200}, {800, 205, 1026, 790}, {363, 205}},
      {"room below only", {0, 0, 1280, 1400}, {127, 100, 1026, 790}, {127, 890}},
      {"room above only", {0, 0, 1280, 1400}, {127, 505, 1026, 790}, {127, 70}},
      // Neither side nor below has room: the corner that covers least (the
      // lower right, of two that cover as little).
      {"1600 x 1200, centred", {0, 0, 1600, 1200}, {287, 195, 1026, 790}, {1163, 765}},
      {"1280 x 1024, centred", {0, 0, 1280, 1024}, {127, 107, 1026, 790}, {843, 589}},
      // A game moved into the top left corner: the opposite one.
      {"the game in a corner", {0, 0, 1280, 1024}, {0, 0, 1026, 790}, {843, 589}},
      {"a second screen to the right", {1920, 0, 1280, 1024}, {2047, 107, 1026, 790}, {2763, 589}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PanelPlace at = PlaceBesideTheGame(c.game, kW, kH, c.screen);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
    EXPECT_GE(at.x, c.screen.x);
    EXPECT_GE(at.y, c.screen.y);
    EXPECT_LE(at.x + kW, c.screen.x + c.screen.width);
    EXPECT_LE(at.y + kH, c.screen.y + c.screen.height);
    EXPECT_EQ(CoveredArea(c.game, at, kW, kH), LeastCovered(c.game, kW, kH, c.screen));
  }
}

TEST(PanelPlacement, APanelLargerThanTheScreenKeepsItsTopLeftCornerOnIt) {
  const PanelPlace at = PlaceBesideTheGame({100, 100, 600, 400}, 900, 700, {0, 0, 800, 600});
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
}

// A panel is lost behind the game only where the game covers all of it but
// a sliver; one partly in sight can be clicked.
TEST(PanelPlacement, TheGameHidesThePanelOnlyWhereItCoversAllButASliver) {
  const DisplayArea panel{1164, 776, 435, 410};
  struct Case {
    const char* what;
    DisplayArea game;
    bool hides;
  } cases[] = {
      {"grown to a 1600 x 1200 screen but for a 2-pixel strip", {36, 26, 1561, 1171}, true},
      {"exactly over it", {1164, 776, 435, 410}, true},
      {"a 1024 x 768 game in the middle of the screen", {288, 216, 1024, 768}, false},
      {"over all but 50 of its 435 columns", {0, 0, 1549, 1200}, false},
      {"apart", {0, 0, 800, 600}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(GameHidesThePanel(c.game, panel), c.hides) << c.what;
  EXPECT_FALSE(GameHidesThePanel(DisplayArea{0, 0, 1600, 1200}, DisplayArea{10, 10, 0, 0})) << "no panel to hide";
}

}  // namespace
}  // namespace tesk
