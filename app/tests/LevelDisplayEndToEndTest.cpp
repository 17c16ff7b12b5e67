// A level's display and shooter under X, as a player meets them: while the
// level plays the pointer is held in the window (the mouse slides the
// shooter), so the display draws no pause button there but names the key,
// and Escape pauses; slid with the mouse as far as it goes either way, the
// shooter stays whole in the window (its next ball's two small copies beside
// it are both seen). The pause dialog's Quit asks before it ends the game
// in the middle of the level.
// Set ZEMTI_KEEP_SCREENSHOTS to a folder to keep the pictures taken.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/CanvasPixels.h"
#include "app/tests/ScreenAimer.h"
#include "engine/image/ImageData.h"
#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using tesk::testing::PixelX;
using tesk::testing::PixelY;
using tesk::testing::Rgb;

const std::vector<std::string> kPlaying = {"Playing", "Classic_Hud"};

// The pause pill's brown body (the display's top band is black, its texts
// pale yellow).
bool PillBrown(const Rgb& p) { return p.r > 55 && p.r < 140 && p.g > 25 && p.g < 85 && p.b < 55 && p.r > p.g + 20; }
bool PaleText(const Rgb& p) { return p.r > 200 && p.g > 180 && p.b > 110; }

class LevelDisplayEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  fs::path Shot(Game& game, const std::string& name) {
    const fs::path png = folder / (name + ".png");
    EXPECT_TRUE(game.Screenshot(png));
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
      std::error_code ignored;
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing, ignored);
    }
    return png;
  }
  // Slides the shooter with the mouse's own motion, a frame's step at a
  // time, then reads where it stands.
  tesk::testing::PlayfieldSight SlideAllTheWay(Game& game, int direction) {
    for (int step = 0; step < 12; ++step) {
      game.MoveMouseBy(direction * 120, 0);
      game.Stack();  // the game has taken the motion
    }
    // The shooter is seen once its next ball is loaded again.
    tesk::testing::PlayfieldSight sight;
    tesk::ImageData frame;
    for (int look = 0; look < 40 && !sight.shooterSeen; ++look) {
      if (!game.Picture(&frame)) break;
      sight = tesk::testing::ReadPlayfield(frame);
    }
    return sight;
  }
};

TEST_F(LevelDisplayEndToEnd, TheDisplayNamesThePauseKeyTheShooterStaysWholeAndQuitAsksFirst) {
  Game game(program, Game::WithStackKey({"-PlayCinematics", "0", "-Load", "Vale01", "classic", "easy"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "HowToPlayClassic"}))
      << game.LastStack() << "\n" << game.Output();
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack(kPlaying)) << game.LastStack() << "\n" << game.Output();

  // The top band's right end: no pill, the key's name in the display's
  // pale letters.
  {
    const fs::path band = Shot(game, "level-display-band");
    int pill = 0, letters = 0;
    for (float x = 706; x < 770; x += 1) {
      for (float y = 3; y < 20; y += 2) {
        const std::optional<Rgb> p = game.PixelOf(band, PixelX(x), PixelY(y));
        ASSERT_TRUE(p);
        pill += PillBrown(*p);
        letters += PaleText(*p);
      }
    }
    EXPECT_LT(pill, 10) << "a pause pill is drawn";
    EXPECT_GT(letters, 20) << "the pause key is not named";
  }

  // As far left, then as far right, as the mouse takes it.
  for (const int direction : {-1, 1}) {
    SCOPED_TRACE(direction < 0 ? "left" : "right");
    const tesk::testing::PlayfieldSight sight = SlideAllTheWay(game, direction);
    Shot(game, direction < 0 ? "level-shooter-left" : "level-shooter-right");
    EXPECT_TRUE(sight.shooterSeen) << "the shooter is partly out of the window";
    if (sight.shooterSeen) EXPECT_TRUE(direction < 0 ? sight.shooterX < 200 : sight.shooterX > 824) << sight.shooterX;
  }

  // Escape pauses. The pause dialog's Quit asks first: Enter and Escape
  // answer Back, to the pause dialog, and the question's own Quit ends the
  // game.
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "Paused"})) << game.LastStack() << "\n" << game.Output();
  for (const char* key : {"Return", "Escape"}) {
    SCOPED_TRACE(key);
    game.Click(PixelX(455), PixelY(337));  // the pause dialog's "Quit"
    ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "Paused", "ConfirmQuitLevel"}))
        << game.LastStack() << "\n" << game.Output();
    Shot(game, std::string("level-quit-question-") + key);
    game.Keys(key);
    ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "Paused"})) << game.LastStack() << "\n" << game.Output();
  }
  game.Click(PixelX(455), PixelY(337));
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "Paused", "ConfirmQuitLevel"}))
      << game.LastStack() << "\n" << game.Output();
  game.Click(PixelX(355), PixelY(315));  // the question's "Quit"
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
