// The sample treasure-hunter level played in the built game under a window
// manager: `-Load Vale01 treasurehunter easy` shows the mode's how-to-play
// parchment over the level; a click on its "OK" starts play. The time left
// beside the pause button counts down, short trains roll in from the three
// ways at the top of the field (two of them at least are seen), and once
// the player has a run of three matches (the developer's F7 fires
// "OnShotMatch") the trains cleared with F6 ("DestroyTrains") drop three
// treasures each, whose gems are seen falling over the field. What happened
// is read from the game's developer log ("CATCHABLE:" lines), what the
// player saw from pictures of the window.
//
// The game runs at a quarter of its speed (the developer's
// "ApplicationTimescale", bound to F8), so that the screenshots, which take
// long on a loaded machine, keep up with the trains and the falling gems.
//
// Window pixels of the 1024 x 768 window: the screens' point (x, y) shows
// at (1.5 x - 170.5, 1.5 y), so the timer's box (630, 10) to (702, 38) at
// (775, 15) to (883, 57); the play field of the map "ValeHunter" is framed
// by its track, canvas point (x, y) at (1.367 x - 110, 1.36 y + 37). The
// map enters from the left at y 140 and from the right at y 130 and 250; a little way
// in, its three ways in pass (154, 152), (758, 136) and (807, 259).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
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

const std::vector<std::string> kHowToPlay = {"Playing", "TreasureHunter_Hud", "HowToPlayTreasureHunter"};
const std::vector<std::string> kPlaying = {"Playing", "TreasureHunter_Hud"};
constexpr const char* kTreasureSpawned = "CATCHABLE: a treasure";

int WindowX(float canvasX) { return static_cast<int>(std::lround(canvasX * 1.367f - 110.0f)); }
int WindowY(float canvasY) { return static_cast<int>(std::lround(canvasY * 1.36f + 37.0f)); }

// The heads-up display's pale yellow letters.
bool IsHudText(const Rgb& p) { return p.r > 200 && p.g > 180 && p.b < 200 && p.r > p.b + 40; }

struct Way {
  const char* name;
  float x, y;
};
const Way kWays[] = {{"StartLeft", 154, 152}, {"StartMiddle", 758, 136}, {"StartRight", 807, 259}};

class TreasureHunterEndToEnd : public WindowManagedGameTest {
 protected:
  // Pixels of a box of a picture that pass the test (every other row and column).
  int Count(Game& game, const fs::path& shot, int x0, int y0, int x1, int y1, const std::function<bool(const Rgb&)>& test) {
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(768, y1); y += 2) {
      for (int x = std::max(0, x0); x < std::min(1024, x1); x += 2) {
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        if (p && test(*p)) ++count;
      }
    }
    return count;
  }
  // The timer's box: its letters' pixels, as a text to compare.
  std::string TimerPixels(Game& game, const fs::path& shot) {
    std::string pixels;
    for (int y = 15; y < 57; ++y) {
      for (int x = 775; x < 883; ++x) {
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        pixels += p && IsHudText(*p) ? '#' : '.';
      }
    }
    return pixels;
  }
};

TEST_F(TreasureHunterEndToEnd, TheTimerRunsTrainsComeFromTheWaysInAndClearedTrainsDropTreasures) {
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F8", "ApplicationTimescale 0.25",
                                "-bind", "F6", "DestroyTrains", "-bind", "F7", "Event OnShotMatch", "-Load", "Vale01",
                                "treasurehunter", "easy"}),
            folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack(kHowToPlay)) << game.LastStack() << "\n" << game.Output();
  // The control panel lies over the timer; close it, then see a frame without it.
  ASSERT_TRUE(game.CloseControlPanel()) << game.Output();
  ASSERT_TRUE(game.WaitForStack(kHowToPlay)) << game.LastStack();

  // The how-to-play parchment in the middle; the whole minute beside the
  // pause button.
  const fs::path intro = folder / "intro.png";
  ASSERT_TRUE(game.Screenshot(intro));
  const std::optional<Rgb> parchment = game.PixelOf(intro, 300, 400);
  ASSERT_TRUE(parchment);
  EXPECT_GT(parchment->r, 200) << "the how-to-play frame";
  EXPECT_GT(parchment->g, 170);
  const std::string before = TimerPixels(game, intro);
  EXPECT_GT(std::count(before.begin(), before.end(), '#'), 30) << "the time left";

  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack();
  game.Keys("F8");

  // The time runs down: the timer's letters change.
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    const std::string now = TimerPixels(game, shot);
    return now != before && std::count(now.begin(), now.end(), '#') > 30;
  })) << "the timer never changed";
  fs::copy_file(folder / "poll.png", folder / "timer.png", fs::copy_options::overwrite_existing);

  // Trains on two of the three ways in at least.
  std::set<std::string> waysSeen;
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    for (const Way& way : kWays) {
      const int x = WindowX(way.x), y = WindowY(way.y);
      if (Count(game, shot, x - 30, y - 30, x + 30, y + 30, IsBall) >= 40 && waysSeen.insert(way.name).second) {
        fs::copy_file(shot, folder / (std::string("train-") + way.name + ".png"), fs::copy_options::overwrite_existing);
      }
    }
    return waysSeen.size() >= 2;
  })) << waysSeen.size() << " ways in seen with a train";

  // A run of three matches, then the trains cleared: three treasures each.
  for (int i = 0; i < 3; ++i) game.Keys("F7");
  const std::size_t dropped = CountOccurrences(game.Log(), kTreasureSpawned);
  game.Keys("F6");
  ASSERT_TRUE(game.WaitForLog(kTreasureSpawned, dropped + 3)) << game.Log().substr(game.Log().size() > 3000 ? game.Log().size() - 3000 : 0);
  // The gems falling below the ways in, above the shooter's aim.
  int gems = 0;
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    gems = Count(game, shot, 0, WindowY(190), 1024, WindowY(420), IsBall);
    if (gems < 40) return false;
    fs::copy_file(shot, folder / "treasures.png", fs::copy_options::overwrite_existing);
    return true;
  })) << "gem pixels " << gems;
  const std::size_t total = CountOccurrences(game.Log(), kTreasureSpawned) - dropped;
  EXPECT_EQ(total % 3, 0u) << "three for each train cleared";
  std::printf("Ways in seen: %zu; treasures dropped: %zu; gem pixels: %d.\n", waysSeen.size(), total, gems);
  EXPECT_EQ(game.Log().find("missing texture"), std::string::npos);
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
