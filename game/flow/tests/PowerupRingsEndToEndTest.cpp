// A timed powerup's ring in the classic HUD, as a player sees it: once the
// trains have rolled in, the developer's F6 ("GivePowerup slow") gives the
// slow powerup on the sample level; its golden ring appears in the HUD's middle slot, empties as the
// powerup's eight seconds run out, blinks in its last three (lit, dark, lit
// again on successive pictures) and is gone when the powerup ends. All of
// it is read from pictures of the window.
//
// The game runs at a quarter of its speed (the developer's
// "ApplicationTimescale", bound to F8) so that the screenshots, which take
// long on a loaded machine, see the blink.
//
// Pixels of the window's 1024 x 768 client area, which shows the canvas's
// full height and its middle 683 units across: canvas point (x, y) shows
// at (1.5 (x - 113.67), 1.5 y). The middle slot's ring is centred at
// canvas (455, 78) with a radius of 20 (30 pixels), its golden band the
// outer quarter.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/flow/tests/SampleLevelOnScreen.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Game = DrivenGame;

const std::vector<std::string> kPlaying = {"Playing", "Classic_Hud"};
const std::vector<std::string> kHowToPlay = {"Playing", "Classic_Hud", "HowToPlayClassic"};

int WindowX(float canvasX) { return static_cast<int>(std::lround((canvasX - 113.67f) * 1.5f)); }
int WindowY(float canvasY) { return static_cast<int>(std::lround(canvasY * 1.5f)); }


class PowerupRingsEndToEnd : public WindowManagedGameTest {
 protected:
  // Gold pixels in the band of a slot's ring (canvas centre x).
  int RingGold(Game& game, const fs::path& shot, float canvasX) {
    return testing::RingGold(game, shot, WindowX(canvasX), WindowY(78.0f));
  }
};

TEST_F(PowerupRingsEndToEnd, ACaughtSlowShowsARingInTheMiddleSlotThatEmptiesBlinksAndGoes) {
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F8",
                                "ApplicationTimescale 0.25", "-bind", "F6", "GivePowerup slow", "-Load", "Vale01",
                                "classic", "medium"}),
            folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack(kHowToPlay)) << game.LastStack();
  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack();
  // The slow powerup ends at once while every train is still off the track
  // (as reverse and stop do): it is given once the trains have rolled in.
  const fs::path field = folder / "field.png";
  int balls = 0;
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience; balls < 150;) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "no trains rolled in (" << balls << " ball points)";
    ASSERT_TRUE(game.Screenshot(field));
    balls = 0;
    for (int y = 60; y < 690; y += 4) {
      for (int x = 0; x < 1024; x += 4) {
        const std::optional<Rgb> p = game.PixelOf(field, x, y);
        if (p && IsBall(*p)) ++balls;
      }
    }
  }
  ASSERT_TRUE(game.PressAndWaitForLog("F8", "Setting ApplicationTimescale to 0.25x"));
  const fs::path before = folder / "before.png";
  ASSERT_TRUE(game.Screenshot(before));
  game.Keys("F6");

  // Pictures until the ring has been seen lit, emptier, dark within its
  // blink and lit again, and finally gone.
  const fs::path shot = folder / "ring.png";
  int full = 0, emptier = 0, outer = 0;
  bool darkAfterEmptier = false, blinked = false;
  int goneInARow = 0;
  std::vector<int> counts;
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience; std::chrono::steady_clock::now() < end;) {
    ASSERT_TRUE(game.Screenshot(shot));
    const int gold = RingGold(game, shot, 455.0f);
    counts.push_back(gold);
    // Only the middle slot is used: the others never hold a ring's worth
    // of gold (a ring shows about 700 points; the track's balls pass
    // under the slots).
    for (float x : {335.0f, 395.0f, 515.0f, 575.0f}) outer = std::max(outer, RingGold(game, shot, x));
    if (full == 0) {
      if (gold >= 60) {
        full = gold;
        fs::copy_file(shot, folder / "ring-full.png", fs::copy_options::overwrite_existing);
      }
    } else if (emptier == 0) {
      if (gold > 0 && gold * 4 < full * 3) {
        emptier = gold;
        fs::copy_file(shot, folder / "ring-emptier.png", fs::copy_options::overwrite_existing);
      }
    } else if (!darkAfterEmptier) {
      darkAfterEmptier = gold < 4;
      if (darkAfterEmptier) fs::copy_file(shot, folder / "ring-dark.png", fs::copy_options::overwrite_existing);
    } else if (!blinked) {
      blinked = gold >= 8;
    } else {
      goneInARow = gold < 4 ? goneInARow + 1 : 0;
      if (goneInARow >= 10) break;
    }
    std::this_thread::sleep_for(100ms);
  }
  std::string seen;
  for (int c : counts) seen += std::to_string(c) + " ";
  EXPECT_GE(full, 60) << "no ring in the middle slot: " << seen;
  EXPECT_GT(emptier, 0) << "the ring never emptied: " << seen;
  EXPECT_TRUE(darkAfterEmptier && blinked) << "no blink: " << seen;
  EXPECT_EQ(goneInARow, 10) << "the ring stayed: " << seen;
  EXPECT_LT(outer, 60) << "a ring in another slot";
  EXPECT_LT(RingGold(game, before, 455.0f), 4) << "gold in the slot before the powerup";
  std::printf("ring gold pixels over the pictures: %s\n", seen.c_str());
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
