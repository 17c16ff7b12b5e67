// Play on the sample level with treasure chests on, as a player plays it:
// the shooter is moved under a chest at a spawn point and shoots it; the
// chest's coins fly up and fall, and the shooter is moved under a falling
// coin (found on screenshots) until it catches one, which posts its value
// for display; clearing the trains with the developer's F6
// ("DestroyTrains") drops their treasures (early in the level, from the
// bottom of the field: the trains' tails are still coming in from below). What happened is read from the
// game's developer log (its "CATCHABLE:" and "MAPSHOOTABLE:" lines), what
// the player saw from pictures of the window.
//
// The game runs at a tenth of its speed (the developer's
// "ApplicationTimescale", bound to F8), and at three hundredths from the
// chest's shot (F9), so that the screenshots, which take long on a loaded
// machine (seconds each under the sanitizers), keep up with a falling coin.
// The chest a player shoots is the level's last ("ShouldSpawnArtifact"
// spawns none after it), so its coins are the test's one chance.
//
// Window pixels of the 1024 x 768 window: canvas point (x, y) shows at
// (54 + 1.0251 x, 122 + 1.0251 y). The map "vale" has its spawn points at
// (470, 90) and (470, 394); the shooter's base crosses the water strip at
// y = 700.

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
constexpr const char* kArtifactShot = "MAPSHOOTABLE: the artifact shot";
constexpr const char* kCoinSpawned = "CATCHABLE: an ankh coin";
constexpr const char* kTreasureSpawned = "CATCHABLE: a treasure";
constexpr const char* kCaught = "CATCHABLE: caught";
constexpr const char* kMissed = "CATCHABLE: missed";
// The medium game's coins of a chest ("MediumGoldenScarabNumCoins").
constexpr std::size_t kChestCoins = 4;
// The rows searched for coins and gems: below the HUD, above the water strip.
constexpr int kFieldTop = 70;
// Where the shooter's ring and brass begin.
constexpr int kAboveShooter = 630;

// The log's catchable and map-shootable lines, for failure messages.
std::string Events(const std::string& log) {
  std::string lines;
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    if (line.find("CATCHABLE:") != std::string::npos || line.find("MAPSHOOTABLE:") != std::string::npos) {
      lines += line + "\n";
    }
    at = end + 1;
  }
  return lines;
}
// The log after the last `marker` (all of it without one).
std::string After(const std::string& log, const std::string& marker) {
  const std::size_t at = log.rfind(marker);
  return at == std::string::npos ? log : log.substr(at);
}

int WindowX(float canvasX) { return static_cast<int>(std::lround(54.0f + canvasX * 1.0251f)); }
int WindowY(float canvasY) { return static_cast<int>(std::lround(122.0f + canvasY * 1.0251f)); }

// The chests' golden glitter.
bool IsGlitter(const Rgb& p) { return p.r >= 235 && p.g >= 170 && p.b <= 160 && p.r - p.b >= 90; }
// The gems' red, green and blue (the balls' colours: only counted once
// the trains are gone).
bool IsGem(const Rgb& p) {
  const bool red = p.r > 170 && p.g < 90 && p.b < 90;
  const bool blue = p.b > 170 && p.r < 100;
  const bool green = p.g > 140 && p.r < 100 && p.b < 100;
  return red || blue || green;
}

class CatchablesEndToEnd : public WindowManagedGameTest {
 protected:
  static std::vector<std::string> Arguments() {
    return Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F8", "ApplicationTimescale 0.1",
                               "-bind", "F9", "ApplicationTimescale 0.03",
                               "-ShouldSpawnArtifact", "1", "-MinTimeBeforeSpawningAnotherMapShootable", "1",
                               "-MaxTimeBeforeSpawningAnotherMapShootable", "2", "-bind", "F6", "DestroyTrains",
                               "-Load", "Vale01", "classic", "medium"});
  }
  // Past the how-to-play screen of a new player, then slowed down.
  static bool StartPlaying(Game& game) {
    if (!game.WaitForOutput("Finished starting up", 1, Game::kPatience) || !game.FindWindow()) return false;
    if (!game.WaitForStack(kHowToPlay)) return false;
    game.Click(512, 512);
    if (!game.WaitForStack(kPlaying)) return false;
    return game.PressAndWaitForLog("F8", "Setting ApplicationTimescale to 0.1x");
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

  std::optional<int> ShooterX(Game& game, const fs::path& shot) { return ShooterBaseX(game, shot); }

  // The spawn point (window y) where a chest glitters, if any.
  std::optional<int> ChestAt(Game& game, const fs::path& shot) {
    const int x = WindowX(470);
    for (float canvasY : {90.0f, 394.0f}) {
      const int y = WindowY(canvasY);
      if (Count(game, shot, x - 30, y - 50, x + 30, y + 15, IsGlitter) >= 12) return y;
    }
    return std::nullopt;
  }

  // The lowest coin falling between `below` (a window y) and the top of
  // the shooter's brass (whose gold the coins share): in strips of 24
  // pixels, the strip with enough gold whose lowest gold pixel is lowest;
  // its column and that lowest pixel's row.
  struct Coin {
    int x = 0, y = 0;
  };
  std::optional<Coin> LowestCoin(Game& game, const fs::path& shot, int below) {
    constexpr int kStrip = 24;
    std::vector<int> count(1024 / kStrip + 1, 0), lowest(count.size(), -1), sumX(count.size(), 0);
    for (int y = std::max(below, kFieldTop); y < kAboveShooter; y += 2) {
      for (int x = 0; x < 1024; x += 2) {
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        if (!p || !IsCoinGold(*p)) continue;
        const int s = x / kStrip;
        ++count[s];
        sumX[s] += x;
        lowest[s] = std::max(lowest[s], y);
      }
    }
    int best = -1;
    for (std::size_t s = 0; s < count.size(); ++s) {
      if (count[s] >= 6 && (best < 0 || lowest[s] > lowest[best])) best = static_cast<int>(s);
    }
    if (best < 0) return std::nullopt;
    return Coin{sumX[best] / count[best], lowest[best]};
  }
};

TEST_F(CatchablesEndToEnd, AShotChestDropsCoinsOneIsCaughtWithItsValueAndClearedTrainsDropTreasures) {
  Game game(program, Arguments(), folder);
  ASSERT_TRUE(StartPlaying(game)) << game.LastStack() << "\n" << game.Output();

  // Chests come one after another until one is shot from below (both spawn
  // points stand over the same column); a chest whose line of fire the
  // train blocks until it fades is given up. The shot chest's coins are
  // chased until one is caught.
  const int column = WindowX(470);
  bool caught = false;
  int coinsSeen = 0, chests = 0;
  const auto end = std::chrono::steady_clock::now() + 2 * Game::kPatience;
  while (!caught && std::chrono::steady_clock::now() < end) {
    const std::size_t shotBefore = CountOccurrences(game.Log(), kArtifactShot);
    std::optional<int> chestY;
    ASSERT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
      chestY = ChestAt(game, shot);
      return chestY.has_value();
    })) << "no chest faded in\n" << game.Output();

    // Under the chest, fire until it is hit (a shot may end in the train).
    // The shooter follows the mouse's motion: where the pointer stands and
    // where the shooter stands part once the shooter has stopped at an edge,
    // so it is steered by what the picture shows.
    game.MoveMouse(column, 500);
    std::optional<int> shooter;
    ASSERT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
      shooter = ShooterX(game, shot);
      if (shooter && std::abs(*shooter - column) <= 8) return true;
      if (shooter) game.MoveMouseBy((column - *shooter) * 3 / 4, 0);
      return false;
    })) << "shooter at " << shooter.value_or(-1);
    // A chest whose line of fire the train blocks until it fades is given
    // up, and the next one is waited for.
    // Between shots the shooter is brought back under the column if it
    // drifted.
    bool gone = false;
    int shots = 0;
    ASSERT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
      if (CountOccurrences(game.Log(), kArtifactShot) > shotBefore) return true;
      chestY = ChestAt(game, shot);
      if (!chestY) return gone = true;
      shooter = ShooterX(game, shot);
      if (shooter && std::abs(*shooter - column) > 8) {
        game.MoveMouseBy((column - *shooter) * 3 / 4, 0);
        return false;
      }
      game.ClickButton(1);
      ++shots;
      return false;
    })) << "the chest at window row " << chestY.value_or(-1) << " was never hit by " << shots
        << " shots, the shooter at " << shooter.value_or(-1) << ", the screens " << game.LastStack() << "\n"
        << Events(game.Log());
    if (gone && CountOccurrences(game.Log(), kArtifactShot) == shotBefore) continue;
    ++chests;
    ASSERT_TRUE(game.PressAndWaitForLog("F9", "Setting ApplicationTimescale to 0.03x"));
    // The shot releases the chest's coins at once.
    EXPECT_GE(CountOccurrences(After(game.Log(), kArtifactShot), kCoinSpawned), kChestCoins) << Events(game.Log());

    // Chase the lowest falling coin until one is caught or the chest's
    // coins are gone (a coin of a match may fall meanwhile, too). In this
    // window the shooter slides about a third farther than the pointer
    // moves (seen on screenshots), so each step goes three quarters of the
    // way: whole steps overshot and swung the shooter from side to side. A
    // coin about to drop into the shooter hides behind the shooter's own
    // ring, so the shooter stays under it until it is caught or lost rather
    // than leave for the next one.
    int held = 0;
    std::size_t endedBefore = 0;
    std::optional<Coin> chased;
    ASSERT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
      const std::string since = After(game.Log(), kArtifactShot);
      if (CountOccurrences(since, kCaught) > 0) {
        caught = true;
        return true;
      }
      const std::size_t ended = CountOccurrences(since, kMissed);
      if (ended >= kChestCoins) return true;
      const std::optional<int> at = ShooterX(game, shot);
      if (chased && at && chased->y >= kAboveShooter - 80 && std::abs(chased->x - *at) <= 30 && ended == endedBefore &&
          held < 8) {
        ++held;
        return false;
      }
      held = 0;
      endedBefore = ended;
      chased = LowestCoin(game, shot, chestY.value_or(0) + 30);
      if (!chased) return false;
      ++coinsSeen;
      const int target = std::clamp(chased->x, 100, 924);
      if (at) {
        game.MoveMouseBy((target - *at) * 3 / 4, 0);
      } else {
        game.MoveMouse(target, 500);
      }
      return false;
    })) << "the coins neither caught nor lost\n" << Events(game.Log());
    break;
  }
  ASSERT_TRUE(caught) << "no coin caught from " << chests << " chests (coins seen on " << coinsSeen
                      << " screenshots)\n"
                      << Events(game.Log());
  EXPECT_GT(coinsSeen, 0) << "no falling coin on the screenshots";

  // The caught coin shows its value ("AnkhCoinPointValue") where it was caught.
  const std::string since = After(game.Log(), kArtifactShot);
  const std::size_t caughtAt = since.find(kCaught);
  ASSERT_NE(caughtAt, std::string::npos);
  EXPECT_NE(since.find("by player 1, showing \"250\"", caughtAt), std::string::npos) << since.substr(caughtAt, 200);

  // F6 clears the trains: their treasures fall, the gems over an empty board.
  const std::size_t treasures = CountOccurrences(game.Log(), kTreasureSpawned);
  game.Keys("F6");
  ASSERT_TRUE(game.WaitForLog(kTreasureSpawned, treasures + 1)) << Events(game.Log());
  int gems = 0;
  EXPECT_TRUE(game.ScreenshotsUntil(folder / "poll.png", Game::kPatience, [&](const fs::path& shot) {
    gems = Count(game, shot, 0, kFieldTop, 1024, 630, IsGem);
    return gems >= 60;
  })) << "gem pixels " << gems;
  std::printf("%d chests shot, coins seen on %d screenshots, gems %d pixels.\n", chests, coinsSeen, gems);
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
