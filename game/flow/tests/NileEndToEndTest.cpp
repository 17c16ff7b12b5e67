// The sample crossing-the-Nile level played in the built game under a
// window manager by a fresh player: `-Load Vale01 crossingthenile medium`
// shows the mode's how-to-play screen over the level; a click on its "OK"
// starts the intro, whose river trains fill the river lines at ten times
// the speed (read from the developer log's "NILE:" lines and seen on the
// river's bands); play then begins at normal speed with the raft's train on
// its stretch; the developer's F6 ("GivePowerup slow") shows a powerup ring
// in the heads-up display; the player never fires, the raft reaches its
// landing and the game-over box shows.
//
// Window pixels of the 1024 x 768 client area, which shows the canvas's
// full height and its middle 683 units across: canvas point (x, y) shows at
// (1.5 (x - 113.67), 1.5 y). The first river line runs at canvas y 106 to
// 156, the second at 196 to 236, the raft's upper run at 288 to 306; the
// middle powerup slot's ring is centred at canvas (455, 78).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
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

const std::vector<std::string> kHowToPlay = {"Playing", "CrossingTheNile_Hud", "HowToPlayCrossingTheNile"};
const std::vector<std::string> kPlaying = {"Playing", "CrossingTheNile_Hud"};

int WindowX(float canvasX) { return static_cast<int>(std::lround((canvasX - 113.67f) * 1.5f)); }
int WindowY(float canvasY) { return static_cast<int>(std::lround(canvasY * 1.5f)); }

// The level's fourth colour: the yellow balls, lit and shaded (blue at
// most 30 % of red; the sand's blue is about half its red).
bool IsYellowBall(const Rgb& p) { return p.r >= 120 && p.g * 100 >= p.r * 75 && p.b * 100 <= p.r * 30; }

class NileEndToEnd : public WindowManagedGameTest {
 protected:
  // Ball points (every fourth pixel) between two canvas rows, across the
  // window: a ball gives about 170. The river's trains are of four colours
  // drawn at random, so every colour counts.
  int BallsBetween(Game& game, const fs::path& shot, float top, float bottom) {
    int count = 0;
    for (int y = WindowY(top); y < WindowY(bottom); y += 4) {
      for (int x = 0; x < 1024; x += 4) {
        const std::optional<Rgb> p = game.PixelOf(shot, x, y);
        if (p && (IsBall(*p) || IsYellowBall(*p))) ++count;
      }
    }
    return count;
  }
  // Gold pixels in the band of the middle slot's ring.
  int RingGold(Game& game, const fs::path& shot) {
    return testing::RingGold(game, shot, WindowX(455.0f), WindowY(78.0f));
  }
};

TEST_F(NileEndToEnd, TheRiverFillsFastThenTheRaftRollsToItsLandingAndTheLevelIsLost) {
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-bind", "F6", "GivePowerup slow", "-Load",
                                "Vale01", "crossingthenile", "medium"}),
            folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack(kHowToPlay)) << game.LastStack() << "\n" << game.Output();
  const fs::path howTo = folder / "howto.png";
  ASSERT_TRUE(game.Screenshot(howTo));
  // The raft's train stands on its stretch, its balls seen left of the
  // dialog.
  EXPECT_GE(BallsBetween(game, howTo, 280.0f, 312.0f), 30) << "no raft train before play";

  game.Click(512, 512);
  ASSERT_TRUE(game.WaitForLog("NILE: the river lines fill at 10 times the speed")) << game.Log();
  const fs::path intro = folder / "intro.png";
  ASSERT_TRUE(game.Screenshot(intro));
  ASSERT_TRUE(game.WaitForLog("NILE: play begins at normal speed")) << game.Log();
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack();
  const fs::path play = folder / "play.png";
  ASSERT_TRUE(game.Screenshot(play));
  const int river = BallsBetween(game, play, 100.0f, 240.0f);
  const int raft = BallsBetween(game, play, 280.0f, 410.0f);
  EXPECT_GE(river, 150) << "the river lines are full";
  EXPECT_GE(raft, 150) << "the raft's train is on its stretch";

  game.Keys("F6");
  const fs::path ring = folder / "ring.png";
  int gold = 0;
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience; gold < 60 && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(game.Screenshot(ring));
    gold = RingGold(game, ring);
  }
  EXPECT_GE(gold, 60) << "no powerup ring in the heads-up display";

  // Nobody fires: the raft reaches its landing. The raft runs on the game's
  // clock, whose frames are cut short on an overloaded machine (a frame
  // counts at most a twentieth of a second), so this waits three times the
  // usual patience; a game that stops answering fails at once in Stack().
  for (auto end = std::chrono::steady_clock::now() + 3 * Game::kPatience;;) {
    const std::optional<std::vector<std::string>> stack = game.Stack();
    ASSERT_TRUE(stack);
    if (!stack->empty() && stack->back() == "GameOver") break;
    ASSERT_LT(std::chrono::steady_clock::now(), end) << game.LastStack();
    std::this_thread::sleep_for(500ms);
  }
  const std::string log = game.Log();
  EXPECT_NE(log.find("NILE: the win train has run its course"), std::string::npos);
  const fs::path over = folder / "over.png";
  ASSERT_TRUE(game.Screenshot(over));
  const std::optional<Rgb> box = game.PixelOf(over, 300, 300);
  ASSERT_TRUE(box);
  EXPECT_GT(box->r, 200) << "the game-over box";
  for (const char* bad : {"missing texture", "unknown sound", "Unknown effect", "Error"}) {
    EXPECT_EQ(log.find(bad), std::string::npos) << bad;
  }
  game.Keys("alt+F4");
  EXPECT_TRUE(game.Wait(Game::kPatience));
}

}  // namespace
}  // namespace tesk::testing
