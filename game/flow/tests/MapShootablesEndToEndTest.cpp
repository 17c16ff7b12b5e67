// Play on the sample level with treasure chests on, as a player sees it
// (pictures read back from the window): the aim reticle stands on the train
// in the held ball's colour, a chest fades in at a spawn point with its
// glitter, and sparks rise from the pyramid tip once a train is in the
// danger zone. A player who has seen the how-to-play screen does not get it
// on the next start.
//
// Window pixels of the 1024 x 768 window: canvas point (x, y) shows at
// (54 + 1.0251 x, 122 + 1.0251 y) (the play field grown by 25 above and
// below and widened to keep its aspect, as measured on the sample game).
// The map "vale" has its spawn points at (470, 90) and (470, 394), and the
// pyramid tip's pale top at (475, 247).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Game = DrivenGame;

const std::vector<std::string> kPlaying = {"Playing", "Classic_Hud"};
const std::vector<std::string> kHowToPlay = {"Playing", "Classic_Hud", "HowToPlayClassic"};
constexpr const char* kShowsHowToPlay = "NEW: HowToPlay";
// A level lost by waiting takes a few minutes: the trains reach the danger
// zone well within it.
constexpr std::chrono::seconds kLosing{300};

struct Point {
  int x, y;
};
Point Window(float canvasX, float canvasY) {
  return {static_cast<int>(std::lround(54.0f + canvasX * 1.0251f)),
          static_cast<int>(std::lround(122.0f + canvasY * 1.0251f))};
}

// The balls' tints in the sample ball set: the reticle is drawn in one.
const Rgb kBallTints[] = {{220, 41, 31}, {46, 179, 56}, {41, 87, 224}, {242, 204, 38}, {148, 56, 189}};
bool IsBallTint(const Rgb& p) {
  for (const Rgb& t : kBallTints) {
    if (std::abs(p.r - t.r) <= 20 && std::abs(p.g - t.g) <= 20 && std::abs(p.b - t.b) <= 20) return true;
  }
  return false;
}
// The map shootables' golden glitter and sparkles.
bool IsGlitter(const Rgb& p) { return p.r >= 235 && p.g >= 170 && p.b <= 160 && p.r - p.b >= 90; }
// The sparks rising from the pyramid tip while it is lit (brighter than
// the sand, not the tip's pale highlight).
bool IsSpark(const Rgb& p) { return p.r >= 245 && p.g >= 170 && p.g <= 240 && p.b <= 160; }

class MapShootablesEndToEnd : public WindowManagedGameTest {
 protected:
  static std::vector<std::string> Arguments(std::vector<std::string> more) {
    std::vector<std::string> arguments = {"-Developer", "1", "-PlayCinematics", "0",
                                          "-bind", "F6", "DebugHideShooter 1", "-bind", "F7", "DebugHideShooter 0"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return Game::WithStackKey(arguments);
  }

  // Pixels of a box of a picture that pass the test.
  int Count(Game& game, const fs::path& shot, int x0, int y0, int x1, int y1,
            const std::function<bool(const Rgb&)>& test) {
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(768, y1); ++y) {
      for (int x = std::max(0, x0); x < std::min(1024, x1); ++x) {
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        if (p && test(*p)) ++count;
      }
    }
    return count;
  }
  // Ball-coloured pixels of the column above the shooter (at x) that show
  // with the shooter and its reticle drawn, are gone when they are hidden,
  // and show again once they are back: the reticle's ring and cross. A train
  // rolling on between the pictures does not come back to where it was.
  std::optional<int> ReticlePixels(Game& game, int x) {
    const fs::path shown = folder / "reticle_shown.png", hidden = folder / "reticle_hidden.png",
                   again = folder / "reticle_again.png";
    game.Keys("F7");
    if (!game.Screenshot(shown)) return std::nullopt;
    game.Keys("F6");
    if (!game.Screenshot(hidden)) return std::nullopt;
    game.Keys("F7");
    if (!game.Screenshot(again)) return std::nullopt;
    // Each picture read in one pass (the reader keeps one decoded at a time).
    auto tinted = [&](const fs::path& shot) {
      std::vector<char> marks;
      for (int y = 60; y < 600; ++y) {
        for (int px = x - 40; px < x + 40; ++px) {
          const std::optional<Rgb> p = game.PixelOf(shot, px, y);
          marks.push_back(p && IsBallTint(*p) ? 1 : 0);
        }
      }
      return marks;
    };
    const std::vector<char> a = tinted(shown), b = tinted(hidden), c = tinted(again);
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += a[i] && c[i] && !b[i] ? 1 : 0;
    return count;
  }
  // Polls `probe` on fresh screenshots until it reaches `threshold`.
  bool WaitForCount(Game& game, std::chrono::seconds limit, int threshold, int& last,
                    const std::function<int(const fs::path&)>& probe) {
    for (auto end = std::chrono::steady_clock::now() + limit;;) {
      const fs::path shot = folder / "poll.png";
      if (game.Screenshot(shot)) {
        last = probe(shot);
        if (last >= threshold) return true;
      }
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(200ms);
    }
  }
};

TEST_F(MapShootablesEndToEnd, TheReticleAChestAndThePyramidTipShowAndHowToPlayIsShownOnce) {
  // A new player plays the level once: the how-to-play screen comes and is
  // closed; quitting keeps it seen in the player's profile.
  {
    Game game(program, Arguments({"-bind", "F8", "Load Vale01 classic medium"}), folder, "first.txt");
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.NameTheFirstPlayer("Ada")) << game.LastStack() << "\n" << game.Output();
    game.Keys("F8");  // the level from the main menu ("Play" leads to the mode choice)
    ASSERT_TRUE(game.WaitForStack(kHowToPlay)) << game.LastStack() << "\n" << game.Output();
    EXPECT_TRUE(game.WaitForLog(kShowsHowToPlay));
    game.Click(512, 512);
    ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack();
    ASSERT_TRUE(game.RequestClose());
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  }

  // The same player starts the level again with chests every one to two
  // seconds: straight into play.
  Game game(program,
            Arguments({"-ShouldSpawnArtifact", "1", "-MinTimeBeforeSpawningAnotherMapShootable", "1",
                       "-MaxTimeBeforeSpawningAnotherMapShootable", "2", "-Load", "Vale01", "classic", "medium"}),
            folder, "second.txt");
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack() << "\n" << game.Output();
  EXPECT_EQ(game.Log().find(kShowsHowToPlay), std::string::npos) << "how-to-play shown again";

  // Not lit before a train comes near the end.
  const Point tip = Window(475, 247);
  const fs::path start = folder / "start.png";
  ASSERT_TRUE(game.Screenshot(start));
  // Above the tip's pale top, where the sparks rise.
  auto sparks = [&](const fs::path& shot) { return Count(game, shot, tip.x - 12, tip.y - 60, tip.x + 12, tip.y - 7, IsSpark); };
  EXPECT_LT(sparks(start), 4);

  // A chest fades in at one of the spawn points: its glitter stays there.
  const Point spawns[] = {Window(470, 90), Window(470, 394)};
  auto glitter = [&](const fs::path& shot) {
    int most = 0;
    for (const Point& s : spawns) most = std::max(most, Count(game, shot, s.x - 30, s.y - 50, s.x + 30, s.y + 15, IsGlitter));
    return most;
  };
  int seen = 0;
  EXPECT_TRUE(WaitForCount(game, Game::kPatience, 12, seen, glitter)) << "glitter " << seen;

  // The shooter under the middle of the field aims straight up: once the
  // train passes above it, the reticle stands on the train.
  game.MoveMouse(300, 500);
  std::optional<int> reticle;
  for (auto end = std::chrono::steady_clock::now() + kLosing; std::chrono::steady_clock::now() < end;) {
    reticle = ReticlePixels(game, 300);
    ASSERT_TRUE(reticle);
    if (*reticle >= 40) break;
  }
  EXPECT_GE(reticle.value_or(0), 40) << "no reticle over the column";

  // The trains roll on into the danger zone: sparks rise from the tip.
  seen = 0;
  EXPECT_TRUE(WaitForCount(game, kLosing, 8, seen, sparks)) << "sparks " << seen;
  std::printf("Reticle pixels %d, sparks %d.\n", reticle.value_or(0), seen);
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
