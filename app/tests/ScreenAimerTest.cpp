// The mouse player's reading of a level's frame and its choice of aim.
// Frames are put together from pieces of real frames of the game window
// (app/tests/frames/, each cut at a known place of a 1024 x 768 frame)
// laid on plain sand where they were: the shooter with its loaded and next
// balls, a column of balls on the track, the reticle under a ball.

#include "app/tests/ScreenAimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/WindowCapture.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;

struct Piece {
  const char* file;
  int x, y;  // where its top left corner was in the frame
};

// A 1024 x 768 frame: the HUD's black band over sand, the pieces laid in.
ImageData FrameOf(const std::vector<Piece>& pieces) {
  ImageData frame;
  std::uint8_t* out = frame.Allocate(1024 * 768 * 3, IMAGE_DATA_RGB, 1024, 768);
  for (int i = 0; i < 1024 * 768; ++i) {
    const bool band = i < 1024 * 34;
    out[3 * i] = band ? 0 : 175;
    out[3 * i + 1] = band ? 0 : 125;
    out[3 * i + 2] = band ? 0 : 76;
  }
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  const fs::path folder = fs::path(source ? source : ".") / "app" / "tests" / "frames";
  for (const Piece& piece : pieces) {
    const ImageData picture = ReadPicture(folder / piece.file);
    EXPECT_FALSE(picture.IsEmpty()) << piece.file;
    for (int y = 0; y < picture.GetHeight(); ++y) {
      for (int x = 0; x < picture.GetWidth(); ++x) {
        const Rgba c = picture.GetPixelColor(x, y);
        std::uint8_t* p = out + 3 * ((piece.y + y) * 1024 + piece.x + x);
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
    }
  }
  return frame;
}

const Piece kBlueShooter = {"classic-shooter-blue-next-blue.png", 296, 638};
const Piece kGreenShooter = {"centipede-shooter-green-next-red.png", 80, 638};
const Piece kLeftColumn = {"classic-left-column.png", 60, 400};
const Piece kReticle = {"classic-reticle-below-green.png", 60, 280};

TEST(ScreenAimer, BallColoursOfPixelsSeenInTheGame) {
  struct Case {
    int r, g, b;
    BallColour colour;
  };
  const Case cases[] = {
      {220, 41, 31, BallColour::kRed},    {242, 204, 38, BallColour::kYellow},
      {46, 179, 56, BallColour::kGreen},  {41, 87, 224, BallColour::kBlue},
      {148, 56, 189, BallColour::kPurple},
      {22, 47, 121, BallColour::kBlue},   // a blue ball's shaded side
      {4, 20, 68, BallColour::kBlue},     // its darkest rim
      {175, 125, 76, BallColour::kNone},  // sand
      {209, 174, 98, BallColour::kNone},  // lit sand
      {253, 216, 121, BallColour::kNone}, // the shooter's gold ring
      {82, 110, 123, BallColour::kNone},  // water
      {90, 50, 30, BallColour::kNone},    // the track's groove
      {170, 213, 255, BallColour::kNone}, // a highlight
      {20, 20, 20, BallColour::kNone},    // black
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BallColourOf(c.r, c.g, c.b), c.colour) << c.r << ", " << c.g << ", " << c.b;
  }
}

TEST(ScreenAimer, FindsTheShooterItsLoadedAndNextBallsWhereverItStands) {
  struct Case {
    Piece shooter;
    float x, y;
    BallColour loaded, next;
  };
  const Case cases[] = {
      {kBlueShooter, 376, 683, BallColour::kBlue, BallColour::kBlue},
      {kGreenShooter, 155, 683, BallColour::kGreen, BallColour::kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shooter.file);
    const PlayfieldSight sight = ReadPlayfield(FrameOf({c.shooter}));
    ASSERT_TRUE(sight.shooterSeen);
    EXPECT_NEAR(sight.shooterX, c.x, 5.0f);
    EXPECT_NEAR(sight.shooterY, c.y, 5.0f);
    EXPECT_EQ(sight.loaded, c.loaded);
    EXPECT_EQ(sight.next, c.next);
    EXPECT_FALSE(sight.wild);
    // Neither the loaded ball nor the next ball's copies are balls to aim at.
    EXPECT_TRUE(sight.balls.empty()) << sight.balls.size();
  }
  // Without the shooter there is nothing to fire from.
  const PlayfieldSight none = ReadPlayfield(FrameOf({kLeftColumn}));
  EXPECT_FALSE(none.shooterSeen);
  EXPECT_EQ(ChooseAim(none).kind, AimChoice::kWait);
}

TEST(ScreenAimer, SeesEachBallOfAColumnBallsOfOneColourTouchingAndTheTurningBandAcrossThem) {
  const PlayfieldSight sight = ReadPlayfield(FrameOf({kBlueShooter, kLeftColumn}));
  ASSERT_TRUE(sight.shooterSeen);
  // The column down the left side: blue balls 45 pixels apart from y 437 to
  // the one at 620, green below the shooter's height (not aimed at).
  std::vector<float> blues;
  for (const SeenBall& ball : sight.balls) {
    EXPECT_NEAR(ball.x, 100.0f, 10.0f) << ball.y;
    EXPECT_LT(ball.y, sight.shooterY);
    if (ball.colour == BallColour::kBlue) blues.push_back(ball.y);
  }
  std::sort(blues.begin(), blues.end());
  ASSERT_EQ(blues.size(), 5u);
  EXPECT_NEAR(blues.front(), 437.0f, 8.0f);
  EXPECT_NEAR(blues.back(), 620.0f, 8.0f);
  for (std::size_t i = 1; i < blues.size(); ++i) EXPECT_NEAR(blues[i] - blues[i - 1], 45.0f, 10.0f);
  // A shot from under the column meets its lowest ball; beside it, none.
  const std::optional<SeenBall> first = FirstBallAbove(sight, 100.0f);
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->y, 620.0f, 8.0f);
  EXPECT_FALSE(FirstBallAbove(sight, 200.0f));
  // The loaded blue goes into the blue run: the shooter is sent there.
  const AimChoice aim = ChooseAim(sight);
  EXPECT_EQ(aim.kind, AimChoice::kFire);
  EXPECT_EQ(aim.value, 2);
  EXPECT_NEAR(aim.x, 100.0f, 10.0f);
}

TEST(ScreenAimer, TheReticleTheNextBallsSpriteAndTheScoreTextAreNoBalls) {
  // A blue reticle (the loaded ball's colour) under a green ball, the next
  // ball's small green sprite beside it, a blue "300" below.
  const PlayfieldSight sight = ReadPlayfield(FrameOf({kBlueShooter, kReticle}));
  ASSERT_TRUE(sight.shooterSeen);
  bool green = false;
  for (const SeenBall& ball : sight.balls) {
    EXPECT_NE(ball.colour, BallColour::kBlue) << ball.x << ", " << ball.y;
    green = green || (ball.colour == BallColour::kGreen && std::hypot(ball.x - 120, ball.y - 312) < 10);
  }
  EXPECT_TRUE(green) << "the green ball above the reticle";
  // Nothing blue to aim at: not under the reticle.
  const AimChoice aim = ChooseAim(sight);
  EXPECT_NE(aim.value, 1);
  EXPECT_NE(aim.value, 2);
}

PlayfieldSight SightOf(BallColour loaded, BallColour next, std::vector<SeenBall> balls, float shooterX = 500) {
  PlayfieldSight sight;
  sight.shooterSeen = true;
  sight.shooterX = shooterX;
  sight.shooterY = 683;
  sight.loaded = loaded;
  sight.next = next;
  sight.balls = std::move(balls);
  return sight;
}

TEST(ScreenAimer, ChoosesARunOfTheLoadedColourThenOneBallThenASwapThenAnEmptyColumn) {
  using C = BallColour;
  struct Case {
    const char* name;
    PlayfieldSight sight;
    AimChoice::Kind kind;
    float x;  // for kFire
    int value;
  };
  // A red pair far to the left, a lone red near: the pair.
  const std::vector<SeenBall> pairAndLone = {{150, 300, C::kRed}, {192, 300, C::kRed}, {560, 300, C::kRed}};
  // Red above, hidden behind a green lower in its column.
  const std::vector<SeenBall> hidden = {{400, 200, C::kRed}, {405, 400, C::kGreen}};
  // Balls on the left half only.
  const std::vector<SeenBall> leftHalf = {{100, 300, C::kGreen}, {300, 300, C::kBlue}, {480, 300, C::kGreen}};
  const Case cases[] = {
      {"the pair beats the nearer lone ball", SightOf(C::kRed, C::kBlue, pairAndLone), AimChoice::kFire, 0, 2},
      {"a lone ball of the colour", SightOf(C::kRed, C::kBlue, {{560, 300, C::kRed}}), AimChoice::kFire, 560, 1},
      {"a ball hidden below another colour is out of reach", SightOf(C::kRed, C::kRed, hidden), AimChoice::kFire,
       -1, 0},
      {"the next ball fits: swap", SightOf(C::kYellow, C::kGreen, leftHalf), AimChoice::kSwap, 0, 1},
      {"nothing fits: a column with no ball", SightOf(C::kYellow, C::kPurple, leftHalf), AimChoice::kFire, -1, 0},
      {"a wild ball goes into a run of any colour",
       [&] {
         PlayfieldSight s = SightOf(C::kNone, C::kYellow, pairAndLone);
         s.wild = true;
         return s;
       }(),
       AimChoice::kFire, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AimChoice aim = ChooseAim(c.sight);
    EXPECT_EQ(aim.kind, c.kind);
    EXPECT_EQ(aim.value, c.value);
    if (c.kind != AimChoice::kFire) continue;
    if (c.x > 0) {
      EXPECT_NEAR(aim.x, c.x, 1.0f);
    }
    if (c.value == 2) {
      EXPECT_LT(aim.x, 200.0f) << "not under the pair";
    }
    if (c.value == 0) {
      // An empty column the shooter can stand under, with the window's
      // sides left alone.
      EXPECT_FALSE(FirstBallAbove(c.sight, aim.x)) << aim.x;
      EXPECT_GE(aim.x, 50.0f);
      EXPECT_LE(aim.x, 974.0f);
    }
  }
}

TEST(ScreenAimer, ForeseesWhereARollingBallWillBeWhenTheShotGetsThere) {
  using C = BallColour;
  // Rolling right at 50 pixels a second, 283 pixels above the shooter: the
  // shot, fired 0.1 s after the frame, arrives 0.1 + 283 / 800 s later.
  const PlayfieldSight before = SightOf(C::kRed, C::kRed, {{300, 400, C::kRed}, {600, 200, C::kBlue}});
  const PlayfieldSight now = SightOf(C::kRed, C::kRed, {{310, 400, C::kRed}, {600, 200, C::kBlue}});
  const PlayfieldSight ahead = Foreseen(now, before, 0.2f, 0.1f);
  ASSERT_EQ(ahead.balls.size(), 2u);
  EXPECT_NEAR(ahead.balls[0].x, 310 + 50 * (0.1f + 283.0f / kShotSpeed), 0.5f);
  EXPECT_NEAR(ahead.balls[0].y, 400, 0.01f);
  EXPECT_NEAR(ahead.balls[1].x, 600, 0.01f) << "the blue ball stood still";
  // A ball of another colour where it was is another ball: no motion read.
  const PlayfieldSight other = SightOf(C::kRed, C::kRed, {{300, 400, C::kGreen}});
  EXPECT_NEAR(Foreseen(now, other, 0.2f, 0.1f).balls[0].x, 310, 0.01f);
}

}  // namespace
}  // namespace tesk::testing
