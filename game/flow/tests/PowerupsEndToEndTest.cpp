// The powerups played in the built game on the sample level, as a developer
// plays them: the developer's keys give a powerup on top of the shooter
// ("GivePowerup", which the shooter catches at once) or drop one from the
// middle of the field ("SpawnPowerup", which falls like a coin):
//   F6 fireball, F7 sandstorm, F8 train blocker, F9 scorpion,
//   F12 a falling fireball; F10 and F11 slow the game to a tenth and to
//   three hundredths of its speed ("ApplicationTimescale").
// Once the trains have rolled in, shots at random places make a match and
// the first chain-indicator lamp lights; then the game runs at a tenth of
// its speed, so that screenshots keep up, and these are seen in turn:
//   - the train blocker: a spiked ball at the track's last section;
//   - a falling pickup: the scarab body with the fireball's icon on it;
//   - the scorpion: it starts at the track's end and runs back along the
//     track (seen on the inner runs, farther back on later screenshots) to
//     the trains' head, where it has eaten its balls;
//   - the fireball: held on the shooter (its glow there) with its reticle,
//     a ring of fire about the train above; fired, it explodes where it
//     hits (fire on the screen) and empties that stretch of the train;
//   - the sandstorm: its wall of sand rises from the bottom, dusting the
//     groove of the lowest run first and of the run above it later.
// What happened and where is read from the game's developer log (its
// "CATCHABLE:", "POWERUP:" and "MATCH:" lines), what the player saw from
// pictures of the window.
//
// Window pixels of the 1024 x 768 window: the play field (canvas y -25 to
// 537) fills the window's height between the black bands (y 34 to 734),
// so canvas point (x, y) shows at (1.2456 x - 82.8, 1.2456 y + 65.1). The
// shooter's base crosses the water strip at y = 700; the spiral's outer
// run, coming up the left leg, turns right above y = 330 and crosses
// x = 180 about y = 230, where the shooter, standing at x = 180, shoots
// into it with nothing between. The heads-up display's first chain lamp
// is at (897, 76).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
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

int WindowX(float canvasX) { return static_cast<int>(std::lround(canvasX * 1.2456f - 82.8f)); }
int WindowY(float canvasY) { return static_cast<int>(std::lround(canvasY * 1.2456f + 65.1f)); }

// The falling powerup's scarab shell (level 1: a mid brown, darker than
// the sand, lighter than the track's groove).
bool IsPowerupShell(const Rgb& p) {
  return p.r >= 115 && p.r <= 180 && p.g * 100 >= p.r * 55 && p.g * 100 <= p.r * 74 && p.b * 100 >= p.r * 28 &&
         p.b * 100 <= p.r * 48;
}
// Fire: the fireball's icon, its glow, its reticle and its explosion.
bool IsFire(const Rgb& p) { return p.r >= 220 && p.g >= 100 && p.g <= 195 && p.b <= 120; }
// The track blocker's iron and its spikes: greys (the sand, the groove
// and the sandstorm's dust are all warm).
bool IsIron(const Rgb& p) {
  return p.r >= 30 && p.r <= 230 && std::abs(p.r - p.g) <= 10 && p.b >= p.g - 4 && p.b - p.r <= 14;
}
// The scorpion's reddish-brown shell (duller than a red ball).
bool IsScorpion(const Rgb& p) {
  return p.r >= 100 && p.r <= 190 && p.g * 100 >= p.r * 25 && p.g * 100 <= p.r * 45 && p.b * 100 <= p.r * 25;
}
// The track's dark groove, which the sandstorm's wall covers.
bool IsGroove(const Rgb& p) { return p.r >= 60 && p.r <= 110 && p.g >= 35 && p.g <= 70 && p.b >= 15 && p.b <= 45; }
// The sandstorm's dust over the groove: a light, warm tan.
bool IsDust(const Rgb& p) {
  return p.r >= 140 && p.g * 100 >= p.r * 65 && p.g * 100 <= p.r * 90 && p.b * 100 >= p.r * 35 &&
         p.b * 100 <= p.r * 70;
}
// A lit chain lamp (gold; unlit it is dark brown).
bool IsLitLamp(const Rgb& p) { return p.r >= 190 && p.g >= 150 && p.b <= 120; }

// "(x, y)" after the last `marker` in the log, as a window point.
struct Point {
  int x = 0, y = 0;
};
std::optional<Point> PointAfter(const std::string& log, const std::string& marker) {
  const std::size_t at = log.rfind(marker);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t open = log.find('(', at);
  float x = 0, y = 0;
  if (open == std::string::npos || std::sscanf(log.c_str() + open, "(%f, %f)", &x, &y) != 2) return std::nullopt;
  return Point{WindowX(x), WindowY(y)};
}

// The log's powerup, catchable and match lines, for failure messages.
std::string Events(const std::string& log) {
  std::string lines;
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    if (line.find("POWERUP:") != std::string::npos || line.find("MATCH:") != std::string::npos ||
        (line.find("CATCHABLE:") != std::string::npos && line.find("treasure") == std::string::npos)) {
      lines += line + "\n";
    }
    at = end + 1;
  }
  return lines;
}

class PowerupsEndToEnd : public WindowManagedGameTest {
 protected:
  static std::vector<std::string> Arguments() {
    return Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F6", "GivePowerup fireball",
                               "-bind", "F7", "GivePowerup sandstorm", "-bind", "F8", "GivePowerup trainblocker",
                               "-bind", "F9", "GivePowerup scorpion", "-bind", "F12", "SpawnPowerup fireball 1",
                               "-bind", "F10", "ApplicationTimescale 0.1", "-bind", "F11", "ApplicationTimescale 0.03",
                               "-bind", "F4", "ApplicationTimescale 1", "-Load", "Vale01", "classic", "medium"});
  }

  // Points of a grid of 2 in the box of half-size `half` about `at` that
  // pass the test.
  static int Count(const Game& game, const fs::path& shot, Point at, int half,
                   const std::function<bool(const Rgb&)>& test) {
    return CountBox(game, shot, at.x - half, at.y - half, at.x + half, at.y + half, test);
  }
  static int CountBox(const Game& game, const fs::path& shot, int x0, int y0, int x1, int y1,
                      const std::function<bool(const Rgb&)>& test) {
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(768, y1); y += 2) {
      for (int x = std::max(0, x0); x < std::min(1024, x1); x += 2) {
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        if (p && test(*p)) ++count;
      }
    }
    return count;
  }

  // Balls whose middles lie in the box, on a grid of 6: half the points of a
  // disc of radius 10 about a middle show a ball's colour (its shaded lower
  // half and highlight do not), which the thin strokes of a score's popup
  // in the same colours do not reach. A ball found is not counted again
  // from the grid's points within 24 of it.
  static int BallsInBox(const Game& game, const fs::path& shot, int x0, int y0, int x1, int y1) {
    std::vector<Point> found;
    for (int y = y0; y < y1; y += 6) {
      for (int x = x0; x < x1; x += 6) {
        const bool near = std::any_of(found.begin(), found.end(), [&](const Point& f) {
          return std::abs(f.x - x) < 24 && std::abs(f.y - y) < 24;
        });
        if (near) continue;
        int looked = 0, hits = 0;
        for (int dy = -10; dy <= 10; dy += 5) {
          for (int dx = -10; dx <= 10; dx += 5) {
            if (dx * dx + dy * dy > 10 * 10) continue;
            ++looked;
            const std::optional<Rgb> p = game.PixelOf(shot, x + dx, y + dy);
            hits += p && IsBall(*p);
          }
        }
        if (hits * 2 >= looked) found.push_back(Point{x, y});
      }
    }
    return static_cast<int>(found.size());
  }

  // Points of a grid of 2 in the box of half-size `half` about `at` whose
  // colour differs clearly from the same point of an earlier screenshot.
  static int CountChanged(const Game& game, const fs::path& earlier, const fs::path& shot, Point at, int half) {
    std::vector<std::pair<Point, Rgb>> was;
    for (int y = std::max(0, at.y - half); y < std::min(768, at.y + half); y += 2) {
      for (int x = std::max(0, at.x - half); x < std::min(1024, at.x + half); x += 2) {
        if (const std::optional<Rgb> p = game.PixelOf(earlier, x, y)) was.emplace_back(Point{x, y}, *p);
      }
    }
    int count = 0;
    for (const auto& [point, old] : was) {
      const std::optional<Rgb> p = game.PixelOf(shot, point.x, point.y);
      if (p && std::abs(p->r - old.r) + std::abs(p->g - old.g) + std::abs(p->b - old.b) > 90) ++count;
    }
    return count;
  }

  // The middle of the points in the box that pass the test; none when
  // there are fewer than 10.
  static std::optional<Point> Centre(const Game& game, const fs::path& shot, Point at, int half,
                                     const std::function<bool(const Rgb&)>& test) {
    long sumX = 0, sumY = 0, count = 0;
    for (int y = std::max(0, at.y - half); y < std::min(768, at.y + half); y += 2) {
      for (int x = std::max(0, at.x - half); x < std::min(1024, at.x + half); x += 2) {
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        if (p && test(*p)) sumX += x, sumY += y, ++count;
      }
    }
    if (count < 10) return std::nullopt;
    return Point{static_cast<int>(sumX / count), static_cast<int>(sumY / count)};
  }

  // The points of a grid of 2 in a band that pass the test, and how many
  // of given points pass another.
  struct Band {
    int x0, y0, x1, y1;
  };
  static std::vector<Point> Matching(const Game& game, const fs::path& shot, const Band& band,
                                     const std::function<bool(const Rgb&)>& test) {
    std::vector<Point> points;
    for (int y = band.y0; y < band.y1; y += 2) {
      for (int x = band.x0; x < band.x1; x += 2) {
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        if (p && test(*p)) points.push_back(Point{x, y});
      }
    }
    return points;
  }
  static std::size_t CountAt(const Game& game, const fs::path& shot, const std::vector<Point>& points,
                             const std::function<bool(const Rgb&)>& test) {
    std::size_t count = 0;
    for (const Point& at : points) {
      const std::optional<Rgb> p = game.PixelOf(shot, at.x, at.y);
      if (p && test(*p)) ++count;
    }
    return count;
  }

  // Keeps the last polled screenshot under `name` (kept with a failed test).
  void Keep(const std::string& name) {
    fs::copy_file(folder / "poll.png", folder / name, fs::copy_options::overwrite_existing);
  }

  // Steers the shooter under window column `x` (it follows the mouse's
  // motion, a third farther than the pointer moves), told by its next-shot
  // balls (ShooterAmmoX: told by its base, it was taken to stand there up to
  // 40 pixels off, and the fireball then flew up the track's left leg). A
  // shooter that cannot be seen (pushed against a side of the window, where
  // a ball is cut) is moved a good way one way, then the other: against the
  // other side, the first move has no effect. (Moving the pointer across
  // the window and back pushed it against one side and then the other.)
  bool SteerShooterTo(Game& game, int x) {
    int away = 200;
    return game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
      const std::optional<int> shooter = ShooterAmmoX(game, shot);
      if (shooter && std::abs(*shooter - x) <= 6) return true;
      if (shooter) {
        game.MoveMouseBy((x - *shooter) * 3 / 4, 0);
      } else {
        game.MoveMouseBy(away, 0);
        away = -away;
      }
      return false;
    });
  }
};

TEST_F(PowerupsEndToEnd, PickupsSpecialShotsStormBlockersScorpionAndTheChainLamp) {
  Game game(program, Arguments(), folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack(kHowToPlay)) << game.LastStack() << "\n" << game.Output();
  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack();

  // The trains roll in at full speed up the left leg and round the top.
  ASSERT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    return CountBox(game, shot, 0, 60, 1024, 690, IsBall) > 1200;
  })) << "no trains rolled in";

  // Shots at random places until one makes a match: the first chain lamp
  // lights. A shot still in flight that matches nothing puts it out again,
  // so the shooting goes on until a screenshot after a match shows it lit.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> aim(150, 870);
  std::size_t matches = 0;
  int lamp = 0;
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience; lamp < 6;) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "lamp " << lamp << "\n" << Events(game.Log());
    if (CountOccurrences(game.Log(), "MATCH:") > matches) {
      matches = CountOccurrences(game.Log(), "MATCH:");
      ASSERT_TRUE(game.Screenshot(folder / "poll.png"));
      lamp = Count(game, folder / "poll.png", Point{897, 76}, 8, IsLitLamp);
      continue;
    }
    game.MoveMouse(aim(random), 500);
    game.ClickButton(1);
    ASSERT_TRUE(game.Stack());
  }
  Keep("lamp.png");

  ASSERT_TRUE(game.PressAndWaitForLog("F10", "Setting ApplicationTimescale to 0.1x"));

  // The train blocker: a spiked iron ball at the track's last section,
  // where there was only the groove before. It comes first, while the
  // trains are still far from the track's end: on a loaded machine the
  // shooting above takes long at full speed, and later the trains' head
  // may have reached the end and hidden the ball.
  ASSERT_TRUE(game.Screenshot(folder / "before-blocker.png"));
  ASSERT_TRUE(game.PressAndWaitForLog("F8", "POWERUP: a track blocker at"));
  const std::optional<Point> blocker = PointAfter(game.Log(), "POWERUP: a track blocker at");
  ASSERT_TRUE(blocker);
  EXPECT_LT(Count(game, folder / "before-blocker.png", *blocker, 45, IsIron), 20);
  // The ball is iron grey, but may show tinted red, so it is seen as the
  // groove covered where it lies (it rolls back a little as it settles).
  int iron = 0;
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    iron = CountChanged(game, folder / "before-blocker.png", shot, *blocker, 45);
    return iron >= 80;
  })) << "blocker " << iron << " near (" << blocker->x << ", " << blocker->y << ")\n" << Events(game.Log());
  Keep("blocker.png");

  // A falling pickup: the scarab body with the fireball's icon, about the
  // middle of the field where it was dropped.
  ASSERT_TRUE(game.PressAndWaitForLog("F12", "CATCHABLE: a powerup 'fireball'"));
  const std::optional<Point> dropped = PointAfter(game.Log(), "CATCHABLE: spawned at");
  ASSERT_TRUE(dropped);
  int shell = 0, icon = 0;
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    const std::optional<Point> body = Centre(game, shot, *dropped, 60, IsPowerupShell);
    shell = body ? Count(game, shot, *body, 24, IsPowerupShell) : 0;
    icon = body ? Count(game, shot, *body, 24, IsFire) : 0;
    return shell >= 40 && icon >= 20;
  })) << "body " << shell << ", icon " << icon << " near (" << dropped->x << ", " << dropped->y << ")";
  Keep("falling.png");

  // The scorpion starts at the track's end and runs back along the track
  // towards the trains until it has eaten its balls.
  ASSERT_TRUE(game.PressAndWaitForLog("F11", "Setting ApplicationTimescale to 0.03x"));
  ASSERT_TRUE(game.PressAndWaitForLog("F9", "POWERUP: the scorpion starts at")) << Events(game.Log());
  const std::optional<Point> start = PointAfter(game.Log(), "POWERUP: the scorpion starts at");
  ASSERT_TRUE(start);
  std::optional<Point> first;
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    first = Centre(game, shot, *start, 70, IsScorpion);
    return first && Count(game, shot, *first, 30, IsScorpion) >= 25;
  })) << "no scorpion near (" << start->x << ", " << start->y << ")";
  Keep("scorpion-start.png");
  // It is seen on the spiral's inner runs, where no ball is, ever farther
  // from its start (the game runs slower still while it runs).
  double farthest = 0.0;
  ASSERT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    const std::optional<Point> now = Centre(game, shot, Point{490, 390}, 210, IsScorpion);
    if (now && Count(game, shot, *now, 30, IsScorpion) >= 25) {
      const double distance = std::hypot(now->x - start->x, now->y - start->y);
      if (distance > farthest + 10) farthest = distance, Keep("scorpion-back.png");
    }
    return game.Log().find("POWERUP: the scorpion stops") != std::string::npos;
  })) << Events(game.Log());
  ASSERT_TRUE(game.PressAndWaitForLog("F10", "Setting ApplicationTimescale to 0.1x"));
  EXPECT_GE(farthest, 60.0) << "the scorpion was never seen away from its start";
  const std::optional<Point> stop = PointAfter(game.Log(), "POWERUP: the scorpion stops at");
  ASSERT_TRUE(stop);
  EXPECT_GE(std::hypot(stop->x - start->x, stop->y - start->y), 60.0) << "the scorpion hardly ran";

  // The fireball goes up the column at x 180 to the spiral's top-left arc.
  // When the lamp lit early the trains were short, and the scorpion may
  // have eaten every ball on that arc: at full speed the trains behind roll
  // up to it again.
  ASSERT_TRUE(game.PressAndWaitForLog("F4", "Setting ApplicationTimescale to 1x"));
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    return BallsInBox(game, shot, 150, 120, 210, 330) >= 2;
  })) << "no train came back to the top-left arc";
  ASSERT_TRUE(game.PressAndWaitForLog("F10", "Setting ApplicationTimescale to 0.1x"));

  // The shooter stands under the spiral's top-left arc.
  ASSERT_TRUE(SteerShooterTo(game, 180));

  // The held fireball: its glow on the shooter's ring, its reticle (a ring of
  // fire) on the train above.
  ASSERT_TRUE(game.PressAndWaitForLog("F6", "showing \"Fireball!\""));
  int glow = 0, reticle = 0;
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    glow = CountBox(game, shot, 150, 625, 210, 685, IsFire);
    reticle = CountBox(game, shot, 110, 120, 250, 330, IsFire);
    return glow >= 120 && reticle >= 150;
  })) << "glow " << glow << ", reticle " << reticle;
  Keep("held.png");

  // Fired, it explodes where it hits and the train there is gone.
  game.ClickButton(1);
  ASSERT_TRUE(game.WaitForLog("POWERUP: a fireball hit")) << Events(game.Log());
  const std::optional<Point> hit = PointAfter(game.Log(), "POWERUP: a fireball hit at");
  ASSERT_TRUE(hit);
  // The balls within the blast's reach of the hit (the fireball's middle as
  // it touched the train), 75 pixels, as the held fireball's picture shows
  // them: the train there has rolled on a little while the fireball flew,
  // longer the slower a busy machine's frames come, and the hit lies a
  // ball's radius off its balls, so a nearer box may catch only the train's
  // end. Afterwards the 50 pixels about the hit are all but empty.
  const int before = Count(game, folder / "held.png", *hit, 75, IsBall);
  EXPECT_GE(before, 15) << "no train where the fireball hit";
  int fire = 0, left = 0;
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    fire = Count(game, shot, *hit, 60, IsFire);
    return fire >= 60;
  })) << "fire " << fire << " at (" << hit->x << ", " << hit->y << ")";
  Keep("explosion.png");
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    left = Count(game, shot, *hit, 50, IsBall);
    return left * 4 < before;
  })) << "balls near the hit: " << before << " before, " << left << " after";
  Keep("emptied.png");

  // The sandstorm: its wall rises from the bottom. Of the groove seen in
  // two bands as it starts, the outer run's bottom (y 590 to 650) and the
  // next run's (y 490 to 545), the lower is dusted, then the higher
  // (balls rolling over the groove do not look like dust; the wall is a
  // thin haze, so a tenth of the groove dusted counts). The wall's top
  // starts some 60 pixels above the bottom and rises 60 pixels a second of
  // the game's clock, but a loaded machine's screenshots may come too
  // seldom to see the lower band dusted alone, so the order is not
  // asserted. The groove is found at a tenth of the speed, then the storm
  // plays at full speed: on a busy machine the game's clock, held back
  // further by each slow frame, gave the wall too little of a tenth of its
  // time to reach the higher band while the test waited.
  ASSERT_TRUE(game.PressAndWaitForLog("F7", "POWERUP: a sandstorm rises"));
  ASSERT_TRUE(game.Screenshot(folder / "storm-start.png"));
  const Band low{300, 590, 700, 650}, high{350, 490, 650, 545};
  const std::vector<Point> lowGroove = Matching(game, folder / "storm-start.png", low, IsGroove);
  const std::vector<Point> highGroove = Matching(game, folder / "storm-start.png", high, IsGroove);
  ASSERT_GE(lowGroove.size(), 200u);
  ASSERT_GE(highGroove.size(), 200u);
  ASSERT_TRUE(game.PressAndWaitForLog("F4", "Setting ApplicationTimescale to 1x"));
  std::size_t lowDust = 0, highDust = 0, highDustWhenLow = 0;
  bool lowCovered = false;
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    lowDust = CountAt(game, shot, lowGroove, IsDust);
    highDust = CountAt(game, shot, highGroove, IsDust);
    if (!lowCovered && lowDust * 10 >= lowGroove.size()) {
      lowCovered = true, highDustWhenLow = highDust;
      Keep("storm-low.png");
    }
    return lowCovered && highDust * 12 >= highGroove.size() && (Keep("storm-high.png"), true);
  })) << "dust low " << lowDust << " of " << lowGroove.size() << ", high " << highDust << " of "
      << highGroove.size();

  std::printf(
      "Lamp %d; falling pickup: body %d, icon %d; scorpion ran %.0f px; fireball: glow %d, reticle %d, fire %d, "
      "balls %d -> %d; sandstorm dust %zu of %zu (low), %zu then %zu of %zu (high); blocker %d.\n",
      lamp, shell, icon, farthest, glow, reticle, fire, before, left, lowDust, lowGroove.size(), highDustWhenLow,
      highDust, highGroove.size(), iron);
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
