// The sample puzzle played in the built game under a window manager by a
// fresh player: `-Load Vale01 puzzle easy` shows how to play the puzzle over
// the level, with the heads-up queue of its five shots at the top (the red
// ball leading, the fireball's red ring third); then the wild ball's and the
// colour replacer's introductions, each after the other's "OK". In play the
// balls appear on both ledges, the shooter takes the first two shots from
// the queue (the red lead leaves the display), a shot fired at the upper
// train takes the next (the fireball's ring leaves), and a shot fired up
// the empty right edge misses: the game-over box shows with "Skip level".
//
// Window pixels of the 1024 x 768 window: the canvas fills the height (1.5
// pixels a unit, its sides cropped); the dialogs' "OK" at (512, 512). The
// queue's pieces stand 48 pixels apart from (227, 90) rightward.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/tests/SampleLevelOnScreen.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Game = DrivenGame;

bool IsRed(const Rgb& p) { return p.r > 170 && p.g < 90 && p.b < 90; }

// Points of a grid of 2 in the box that pass `test`; none without a picture.
int Count(const Game& game, const fs::path& shot, int x0, int y0, int x1, int y1, bool (*test)(const Rgb&)) {
  int count = 0;
  for (int y = y0; y < y1; y += 2) {
    for (int x = x0; x < x1; x += 2) {
      const std::optional<Rgb> p = game.PixelOf(shot, x, y);
      if (p && test(*p)) ++count;
    }
  }
  return count;
}

// The queue's n-th piece from the lead (0 first).
int SlotRed(const Game& game, const fs::path& shot, int n) {
  const int x = 227 + 48 * n;
  return Count(game, shot, x - 22, 68, x + 22, 112, IsRed);
}

bool Parchment(const std::optional<Rgb>& p) { return p && p->r > 200 && p->g > 170; }

class PuzzleEndToEnd : public WindowManagedGameTest {};

TEST_F(PuzzleEndToEnd, IntroductionsQueueAndAMissEndsAPuzzleLoadedAloneWithoutASkip) {
  Game game(program, Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-Load", "Vale01", "puzzle", "easy"}),
            folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Puzzle_Hud", "HowToPlayPuzzle"})) << game.LastStack() << "\n"
                                                                                << game.Output();
  const fs::path before = folder / "howtoplay.png";
  ASSERT_TRUE(game.Screenshot(before));
  EXPECT_TRUE(Parchment(game.PixelOf(before, 300, 300))) << "the how-to-play frame";
  EXPECT_GT(SlotRed(game, before, 0), 30) << "the red ball leads the queue";
  EXPECT_GT(SlotRed(game, before, 2), 4) << "the fireball's ring third";

  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForStack({"Playing", "Puzzle_Hud", "IntroduceWildBall"})) << game.LastStack();
  const fs::path wild = folder / "wild.png";
  ASSERT_TRUE(game.Screenshot(wild));
  EXPECT_TRUE(Parchment(game.PixelOf(wild, 300, 300)));
  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForStack({"Playing", "Puzzle_Hud", "IntroduceColorReplacer"})) << game.LastStack();
  const fs::path replacer = folder / "replacer.png";
  ASSERT_TRUE(game.Screenshot(replacer));
  EXPECT_TRUE(Parchment(game.PixelOf(replacer, 300, 300)));
  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForStack({"Playing", "Puzzle_Hud"})) << game.LastStack();

  // The balls appear on both ledges (upper window rows 195 to 262, lower
  // 427 to 510), and the shooter takes the red ball and the wild ball.
  const fs::path field = folder / "field.png";
  ASSERT_TRUE(game.ScreenshotsUntil(field, Game::kPatience, [&](const fs::path&) {
    return Count(game, field, 150, 195, 560, 262, IsBall) > 150 && Count(game, field, 480, 427, 1000, 510, IsBall) > 100 &&
           SlotRed(game, field, 0) < 5;
  })) << "balls above " << Count(game, field, 150, 195, 560, 262, IsBall) << ", below "
      << Count(game, field, 480, 427, 1000, 510, IsBall) << ", red lead " << SlotRed(game, field, 0);
  EXPECT_GT(SlotRed(game, field, 2), 4) << "the fireball still to come";

  // A shot at the upper train: the fireball leaves the queue for the shooter.
  for (int i = 0; i < 6; ++i) game.MoveMouseBy(-20, 0);
  game.ClickButton();
  const fs::path after = folder / "after.png";
  ASSERT_TRUE(game.ScreenshotsUntil(after, Game::kPatience, [&](const fs::path&) { return SlotRed(game, after, 2) < 3; })) << SlotRed(game, after, 2);

  // A shot up the empty right edge leaves the field: the puzzle is lost.
  for (int i = 0; i < 25; ++i) game.MoveMouseBy(30, 0);
  game.ClickButton();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Puzzle_Hud", "GameOver"})) << game.LastStack();
  // A puzzle loaded alone has no next level: the box offers "Play again" and
  // "Main menu" and no "Skip level" right of them. The buttons' dark edges
  // and letters stand out of the parchment.
  const fs::path over = folder / "over.png";
  const auto dark = [](const Rgb& p) { return p.r < 120; };
  EXPECT_TRUE(game.ScreenshotsUntil(over, Game::kPatience, [&](const fs::path&) {
    return Count(game, over, 390, 628, 634, 698, dark) > 200;
  })) << "Main menu " << Count(game, over, 390, 628, 634, 698, dark);
  EXPECT_EQ(Count(game, over, 660, 628, 904, 698, dark), 0) << "no Skip level";
  EXPECT_TRUE(Parchment(game.PixelOf(over, 300, 300))) << "the game-over box";
  EXPECT_EQ(game.Log().find("missing texture"), std::string::npos);
  EXPECT_EQ(game.Log().find("nknown effect"), std::string::npos);
  game.Keys("alt+F4");
  EXPECT_TRUE(game.Wait(Game::kPatience));
}

}  // namespace
}  // namespace tesk::testing
