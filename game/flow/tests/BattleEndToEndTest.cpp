// The sample battle played in the built game under a window manager:
// `-Load Vale01 battle medium` shows the battle's how-to-play screen over
// the level (both shooters drawn, the computer's at the top); a click on its
// "OK" starts play, the tracers run, the treasure holder appears on the
// middle run of the track and the two sides' trains roll in on the runs
// above and below it. The computer's shooter then slides along the top and
// fires down at its colours while the player never fires; once its matches
// earn a force ball, the ball (drawn as a red pusher) joins the head of its
// train next to the holder and the lead goes to the computer, whose side
// then pushes the holder past the end and the game-over box shows.
// At the level's own count (ten matches at Medium) the holder may reach the
// end before the computer has made that many, or the ball may come only
// when the train's head is off the window's cropped sides near the end; so
// the developer's "NumberOfMatchesBeforeForceBallIsSpawned" is set to 2 (a
// key bound to it on the command line, pressed once the scene has set the
// level's count), and three matches (Medium adds one) earn each ball.
// What is seen is read from screenshots, where things are in the game from
// its developer log ("BATTLE:" lines).
//
// Window pixels of the 1024 x 768 window: the canvas fills the height (1.5
// pixels a unit, its sides cropped); the how-to-play "OK" at (512, 512).
// The bands looked at (with room for a title bar above the picture): the
// holder's run (canvas y 255 to 285) at y 380 to 440, the top run (canvas
// y 110 to 140) at y 160 to 250 and the bottom run (canvas y 385 to 415) at
// y 575 to 640.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

const std::vector<std::string> kHowToPlay = {"Playing", "Battle_Hud", "HowToPlayBattle"};
const std::vector<std::string> kPlaying = {"Playing", "Battle_Hud"};

bool IsGold(const Rgb& p) { return p.r > 150 && p.g > 110 && p.b < 90 && p.r > p.b + 90 && p.r - p.g < 80; }

// The computer's shooter: the mean x of the dark points of its barrel and
// ring in the band above the track (y 60 to 150), and how many there are;
// with its ring empty (after a shot, while it refills) there are about twice
// as many as with a ball in it.
struct TopShooter {
  int x = 0;
  int dark = 0;
};
constexpr int kEmptyRing = 110;

bool IsDark(const Rgb& p) { return p.r < 70 && p.g < 60 && p.b < 60; }

// The computer's force ball: a red pusher's shell, a duller red than a
// red ball's (whose green is under a fifth of its red).
bool IsRedPusher(const Rgb& p) { return p.r >= 130 && p.g * 100 >= p.r * 25 && p.g * 100 <= p.r * 42 && p.b < p.g; }

// Canvas point to window point: 1.5 pixels a unit, the 910-unit-wide canvas
// centred on the 1024-pixel window.
int WindowX(float canvasX) { return static_cast<int>(std::lround(canvasX * 1.5f - 170.5f)); }
int WindowY(float canvasY) { return static_cast<int>(std::lround(canvasY * 1.5f)); }

// The effect of every shot a shooter fires.
constexpr const char* kComputerShot = "Playing effect \"Ball_shoot\"";
constexpr const char* kForceBall = "BATTLE: a force ball for player 2 at the head near (";

std::optional<TopShooter> FindTopShooter(const DrivenGame& game, const fs::path& shot) {
  TopShooter top;
  long sum = 0;
  for (int y = 60; y < 150; y += 4) {
    for (int x = 8; x < 1020; x += 4) {
      const std::optional<Rgb> p = game.PixelOf(shot, x, y);
      if (!p) return std::nullopt;
      if (IsDark(*p)) ++top.dark, sum += x;
    }
  }
  if (top.dark == 0) return std::nullopt;
  top.x = static_cast<int>(sum / top.dark);
  return top;
}

// Ball points (a grid of 2) in the column below the computer's shooter,
// where only its shots fly: between the shooter and the top run (y 150 to
// 178), and on the sand between the top and middle runs (y 246 to 356,
// left of the bend at x 780).
int BallsBelow(const DrivenGame& game, const fs::path& shot, int x0) {
  int count = 0;
  for (int y = 150; y < 356; y += 2) {
    if (y >= 178 && y < 246) continue;
    for (int x = std::max(8, x0 - 30); x < std::min(y < 178 ? 1020 : 780, x0 + 30); x += 2) {
      const std::optional<Rgb> p = game.PixelOf(shot, x, y);
      if (p && IsBall(*p)) ++count;
    }
  }
  return count;
}

class BattleEndToEnd : public WindowManagedGameTest {
 protected:
  // How many points of a grid over a band of the window match `test`.
  std::optional<int> Count(Game& game, const fs::path& shot, int y0, int y1, bool (*test)(const Rgb&)) {
    int count = 0;
    for (int y = y0; y < y1; y += 4) {
      for (int x = 8; x < 1020; x += 4) {
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        if (!p) return std::nullopt;
        if (test(*p)) ++count;
      }
    }
    return count;
  }
};

TEST_F(BattleEndToEnd, TheHolderStandsBetweenTheTwoSidesTrains) {
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F8", "ApplicationTimescale 0.25",
                                "-bind", "F9", "NumberOfMatchesBeforeForceBallIsSpawned 2", "-Load", "Vale01",
                                "battle", "medium"}),
            folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack(kHowToPlay)) << game.LastStack() << "\n" << game.Output();

  // The intro: the how-to-play parchment in the middle, the computer's
  // shooter above it at the top of the canvas.
  const fs::path intro = folder / "intro.png";
  ASSERT_TRUE(game.Screenshot(intro));
  const std::optional<Rgb> parchment = game.PixelOf(intro, 300, 300);
  ASSERT_TRUE(parchment);
  EXPECT_GT(parchment->r, 200) << "the how-to-play frame";
  EXPECT_GT(parchment->g, 170);
  const std::optional<int> topShooter = Count(game, intro, 100, 180, [](const Rgb& p) {
    return p.r < 70 && p.g < 60 && p.b < 60;  // its dark barrel
  });
  ASSERT_TRUE(topShooter);
  EXPECT_GT(*topShooter, 5) << "the computer's shooter at the top";

  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack();
  // The game runs at a quarter of its speed from here (the developer's time
  // scale, on F8), so that a shot's flight and the moments between the
  // force ball's arrival and the end last over several screenshots however
  // quickly the machine plays.
  ASSERT_TRUE(game.PressAndWaitForLog("F8", "Setting ApplicationTimescale to 0.25x"));
  // The computer's force balls come after three matches (see the top).
  ASSERT_TRUE(game.PressAndWaitForLog("F9", "NumberOfMatchesBeforeForceBallIsSpawned 2 Default"));

  // Every new force ball of the computer is looked for on the screenshots
  // taken as soon as the log tells of it: red pusher shell around where the
  // log says the train's head was. A busy machine may take the first
  // screenshot before the frame that draws it, and a match's burst at the
  // head may cover the shell for a while, so more are looked at.
  constexpr int kShotsPerForceBall = 15;
  std::size_t forceBallsLooked = 0;
  int shotsLeft = 0;
  int pusherPixels = 0;
  const fs::path forceBall = folder / "forceball.png";
  auto lookForForceBall = [&] {
    if (pusherPixels >= 30) return;
    const std::string log = game.Log();
    const std::size_t told = CountOccurrences(log, kForceBall);
    if (told != forceBallsLooked) {
      forceBallsLooked = told;
      shotsLeft = kShotsPerForceBall;
    }
    if (shotsLeft == 0) return;
    --shotsLeft;
    float x = 0, y = 0;
    const std::size_t at = log.rfind(kForceBall);
    if (std::sscanf(log.c_str() + at + std::string(kForceBall).size(), "%f, %f", &x, &y) != 2) return;
    if (!game.Screenshot(forceBall)) return;
    int count = 0;
    for (int wy = WindowY(y) - 40; wy < WindowY(y) + 40; wy += 2) {
      for (int wx = WindowX(x) - 60; wx < WindowX(x) + 60; wx += 2) {
        const std::optional<Rgb> p = game.PixelOf(forceBall, wx, wy);
        if (p && IsRedPusher(*p)) ++count;
      }
    }
    pusherPixels = std::max(pusherPixels, count);
  };

  // Once the tracers have run: the holder on the middle run; the
  // computer's train comes down the top run and in from the right, the
  // player's along the bottom run and in from the left, and both push it.
  const fs::path field = folder / "field.png";
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
    ASSERT_TRUE(game.Screenshot(field));
    int holder = 0, holderX = 0, left = 0, right = 0;
    for (int y = 380; y < 440; y += 4) {
      for (int x = 8; x < 1020; x += 4) {
        const std::optional<Rgb> p = game.PixelOf(field, x, y);
        ASSERT_TRUE(p);
        if (IsGold(*p)) ++holder, holderX += x;
      }
    }
    if (holder > 0) holderX /= holder;
    for (int y = 380; y < 440; y += 4) {
      for (int x = 8; x < 1020; x += 4) {
        const std::optional<Rgb> p = game.PixelOf(field, x, y);
        if (p && IsBall(*p)) ++(x < holderX - 30 ? left : x > holderX + 30 ? right : holder);
      }
    }
    const std::optional<int> top = Count(game, field, 160, 250, IsBall);
    const std::optional<int> bottom = Count(game, field, 575, 640, IsBall);
    ASSERT_TRUE(top && bottom);
    const bool player = *bottom > 10 || left > 10;
    const bool computer = *top > 10 || right > 10;
    if (holder > 3 && player && computer) break;
    lookForForceBall();
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "holder " << holder << " at x " << holderX << ", top " << *top
                                                     << ", bottom " << *bottom << ", left " << left << ", right "
                                                     << right;
    std::this_thread::sleep_for(200ms);
  }
  // The computer's shooter at work, the player never firing: between two
  // screenshots it has slid along the top, and one shows a ball it fired
  // on its way down (its ring empty while it refills, the ball below it,
  // above the top run or on the sand between the top and middle runs).
  std::optional<int> firstX;
  bool moved = false, shotSeen = false;
  int lastX = 0, lastDark = 0, lastBelow = 0;
  const fs::path play = folder / "play.png";
  // Each shot the log tells of (the player never fires) is looked for at
  // once on a screenshot too; the flight is short, so one may still be
  // missed.
  std::size_t shotsLooked = 0;
  auto lookForShot = [&] {
    const std::size_t told = CountOccurrences(game.Log(), kComputerShot);
    if (told == shotsLooked || shotSeen) return;
    shotsLooked = told;
    const fs::path flight = folder / "flight.png";
    if (!game.Screenshot(flight)) return;
    const std::optional<TopShooter> top = FindTopShooter(game, flight);
    if (top && BallsBelow(game, flight, top->x) >= 20) {
      shotSeen = true;
      fs::copy_file(flight, folder / "shot.png", fs::copy_options::overwrite_existing);
    }
  };
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience; !moved;) {
    ASSERT_LT(std::chrono::steady_clock::now(), end)
        << "moved " << moved << " (from x " << firstX.value_or(-1) << " to " << lastX << "), shot seen " << shotSeen
        << " (ring " << lastDark << ", below " << lastBelow << ")";
    ASSERT_TRUE(game.Screenshot(play));
    const std::optional<TopShooter> top = FindTopShooter(game, play);
    ASSERT_TRUE(top);
    lastX = top->x;
    lastDark = top->dark;
    if (!firstX) firstX = top->x;
    if (std::abs(top->x - *firstX) > 40) {
      moved = true;
      if (!fs::exists(folder / "moved.png")) fs::copy_file(play, folder / "moved.png");
    }
    if (top->dark > kEmptyRing) {
      lastBelow = BallsBelow(game, play, top->x);
      if (lastBelow >= 20) {
        shotSeen = true;
        fs::copy_file(play, folder / "shot.png", fs::copy_options::overwrite_existing);
      }
    }
    lookForShot();
    lookForForceBall();
  }

  // The holder goes past the end: the game-over box over the field.
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
    const std::optional<std::vector<std::string>> stack = game.Stack();
    ASSERT_TRUE(stack);
    if (!stack->empty() && stack->back() == "GameOver") break;
    ASSERT_LT(std::chrono::steady_clock::now(), end) << game.LastStack();
    lookForShot();
    lookForForceBall();
    std::this_thread::sleep_for(200ms);
  }
  // The force ball at the train's head made the computer the leader, whose
  // tracer then runs along the track.
  const std::string log = game.Log();
  EXPECT_GT(CountOccurrences(log, kComputerShot), 0u) << "the computer never fired";
  EXPECT_NE(log.find(kForceBall), std::string::npos) << "the computer never had a force ball";
  EXPECT_GE(pusherPixels, 30) << "no red pusher where the log put the computer's force ball";
  const std::size_t lead = log.find("BATTLE: the lead goes to player 2");
  EXPECT_NE(lead, std::string::npos);
  EXPECT_NE(log.find("TRACER: 'battlered' runs", lead), std::string::npos) << "the leader's tracer";
  std::printf("Force ball: %d red pusher points where the log put it; the computer's shot in flight %s.\n",
              pusherPixels, shotSeen ? "seen" : "not caught on a screenshot");
  ASSERT_TRUE(game.WaitForStack(game.Stack().value_or(std::vector<std::string>()))) << game.LastStack();
  const fs::path over = folder / "over.png";
  ASSERT_TRUE(game.Screenshot(over));
  const std::optional<Rgb> box = game.PixelOf(over, 300, 300);
  ASSERT_TRUE(box);
  EXPECT_GT(box->r, 200) << "the game-over box";
  EXPECT_GT(box->g, 170);
  EXPECT_EQ(game.Log().find("missing texture"), std::string::npos);
  game.Keys("alt+F4");
  EXPECT_TRUE(game.Wait(Game::kPatience));
}

}  // namespace
}  // namespace tesk::testing
