// The sample battle played in the built game under a window manager:
// `-Load Vale01 battle medium` shows the battle's how-to-play screen over
// the level (both shooters drawn, the computer's at the top); a click on its
// "OK" starts play, the tracers run, the treasure holder appears on the
// middle run of the track and the two sides' trains roll in on the runs
// above and below it. What is seen is read from screenshots.
//
// Window pixels of the 1024 x 768 window: the canvas fills the height (1.5
// pixels a unit, its sides cropped); the how-to-play "OK" at (512, 512).
// The bands looked at (with room for a title bar above the picture): the
// holder's run (canvas y 255 to 285) at y 380 to 440, the top run (canvas
// y 110 to 140) at y 160 to 250 and the bottom run (canvas y 385 to 415) at
// y 575 to 640.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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

const std::vector<std::string> kHowToPlay = {"Playing", "Battle_Hud", "HowToPlayBattle"};
const std::vector<std::string> kPlaying = {"Playing", "Battle_Hud"};

bool IsGold(const Rgb& p) { return p.r > 150 && p.g > 110 && p.b < 90 && p.r > p.b + 90 && p.r - p.g < 80; }
bool IsBall(const Rgb& p) {
  const bool red = p.r > 170 && p.g < 90 && p.b < 90;
  const bool blue = p.b > 170 && p.r < 100;
  const bool green = p.g > 140 && p.r < 100 && p.b < 100;
  return red || blue || green;
}

class BattleEndToEnd : public DrivenGameTest {
 protected:
  void SetUp() override {
    DrivenGameTest::SetUp();
    if (IsSkipped() || program.empty()) return;
    if (!display.StartWindowManager()) GTEST_SKIP() << "needs openbox";
  }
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
            Game::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-Load", "Vale01", "battle", "medium"}),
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
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "holder " << holder << " at x " << holderX << ", top " << *top
                                                     << ", bottom " << *bottom << ", left " << left << ", right "
                                                     << right;
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(game.Log().find("missing texture"), std::string::npos);
  game.Keys("alt+F4");
  EXPECT_TRUE(game.Wait(Game::kPatience));
}

}  // namespace
}  // namespace tesk::testing
