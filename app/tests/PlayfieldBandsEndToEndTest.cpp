// The play field is drawn a little smaller than the canvas, leaving a black
// band above and below it (the level's display stands on the canvas). What
// the level draws stays on the field: a survival train rolling in from
// below the field shows its balls above the band, never on it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using tesk::testing::Rgb;

class PlayfieldBandsEndToEnd : public tesk::testing::DrivenGameTest {};

int Difference(const std::optional<Rgb>& a, const std::optional<Rgb>& b) {
  if (!a || !b) return 0;
  return std::abs(a->r - b->r) + std::abs(a->g - b->g) + std::abs(a->b - b->b);
}

bool Black(const std::optional<Rgb>& p) { return p && p->r < 24 && p->g < 24 && p->b < 24; }

TEST_F(PlayfieldBandsEndToEnd, ABallRollingInFromBelowTheFieldIsNotDrawnOnTheBand) {
  Game game(program, Game::WithStackKey({"-PlayCinematics", "0", "-Load", "Vale01", "Survival", "medium"}), folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Survival_Hud", "HowToPlaySurvival"}))
      << game.LastStack() << "\n" << game.Output();
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack({"Playing", "Survival_Hud"})) << game.LastStack() << "\n" << game.Output();
  // In the 1024 x 768 window the field ends 34 pixels above the bottom; the
  // survival track comes up from below it near the right edge. The groove
  // where it leaves the field is pictured before any ball has come, then
  // pictures are taken until a ball shows there, a few pixels above the band.
  const fs::path empty = folder / "survival-empty.png";
  ASSERT_TRUE(game.Screenshot(empty));
  std::vector<std::optional<Rgb>> groove;
  for (int x = 880; x < 960; x += 2) groove.push_back(game.PixelOf(empty, x, 722));
  const fs::path shot = folder / "survival-entry.png";
  int column = -1;
  ASSERT_TRUE(game.ScreenshotsUntil(shot, Game::kPatience, [&](const fs::path& png) {
    for (int x = 880; x < 960; x += 2) {
      if (Difference(game.PixelOf(png, x, 722), groove[(x - 880) / 2]) > 150) {
        column = x;
        return true;
      }
    }
    return false;
  })) << "no ball rolled in";
  for (int y : {740, 750, 760, 766}) {
    for (int dx : {-4, 0, 4}) {
      const std::optional<Rgb> p = game.PixelOf(shot, column + dx, y);
      ASSERT_TRUE(p);
      EXPECT_TRUE(Black(p)) << "at (" << column + dx << ", " << y << "): " << p->r << " " << p->g << " " << p->b;
    }
  }
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

}  // namespace
