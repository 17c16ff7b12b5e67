/*
 * Checks ShooterVisuals and Shooter drawing against the fixture's fake frames. The tests cover how
 * tilt picks one of the eight skin frames, how tilt decays toward the middle, and how recoil
 * travels down and back at rates set by the global game vars. They also check that Shooter::Draw
 * writes shadows, skin layers, held balls and the tinted glow in one fixed order. One test changes
 * the recoil globals, and the fixture's destructor puts them back.
 */
#include <gtest/gtest.h>

#include "game/playfield/PlayfieldGameVars.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterGameVars.h"
#include "game/shooter/ShooterVisuals.h"
#include "game/shooter/tests/ShooterTestSupport.h"

namespace tesk {
namespace {

using shootertest::FullSkin;

class ShooterVisualsTest : public shootertest::ShooterFixture {
 protected:
  // RecoilGoesDownAndSpringsBack raises the recoil rate to 10000. Restoring 200 and 10 here keeps
  // later tests on the usual recoil.
  ~ShooterVisualsTest() override {
    ShooterShotRecoilRatePerSecond = 200.0f;
    ShooterLengthOfRecoil = 10.0f;
  }
  std::string Name(Texture* texture) const { return testing::FakeTextures::NameOf(texture); }
};

// With no tilt the frame time is 0.5, the middle of the skin, so floor(8 x 0.5) + 1 = 5 shows
// frame 0005 on every layer.
TEST_F(ShooterVisualsTest, TheTiltPicksTheFrames) {
  ShooterVisuals visuals(FullSkin());
  // 8 frames at 8 a second: frame time t shows frame floor(8t) + 1.
  EXPECT_EQ(visuals.GetFrameTime(), 0.5);
  EXPECT_EQ(Name(visuals.GetBelowFrame()), "anims/skin_below0005");
  EXPECT_EQ(Name(visuals.GetAboveFrame()), "anims/skin_above0005");
  EXPECT_EQ(Name(visuals.GetTintedFrame()), "anims/skin_glow0005");
  visuals.AddTilt(Vector2(100, 0), Vector2(150, 0));  // 50 units: full right
  EXPECT_FLOAT_EQ(visuals.GetTilt(), 1.0f);
  EXPECT_EQ(Name(visuals.GetBelowFrame()), "anims/skin_below0008");
  visuals.AddTilt(Vector2(150, 0), Vector2(50, 0));  // 100 left: full left
  EXPECT_FLOAT_EQ(visuals.GetTilt(), -1.0f);
  EXPECT_EQ(Name(visuals.GetBelowFrame()), "anims/skin_below0001");
}

// AddTilt applies no limit: a 200-unit move gives 200 / 50 = 4. Update takes 2.5 a second off
// toward zero and then clamps to [-1, 1]. A 0.2 s step removes 0.5 (1 to 0.5). A 0.3 s step would
// remove 0.75, so it stops at 0. A move of -10 gives -0.2, and a 0.04 s step brings it to -0.1.
TEST_F(ShooterVisualsTest, TheTiltDecaysWithoutCrossingTheMiddleAndIsCutBackToFull) {
  ShooterVisuals visuals(FullSkin());
  visuals.AddTilt(Vector2(0, 0), Vector2(200, 0));
  EXPECT_FLOAT_EQ(visuals.GetTilt(), 4.0f);
  visuals.Update(0.1);  // 4 - 0.25, then cut to 1
  EXPECT_FLOAT_EQ(visuals.GetTilt(), 1.0f);
  visuals.Update(0.2);
  EXPECT_NEAR(visuals.GetTilt(), 0.5f, 1e-6);
  visuals.Update(0.3);  // would cross 0: stops at the middle
  EXPECT_FLOAT_EQ(visuals.GetTilt(), 0.0f);
  visuals.AddTilt(Vector2(0, 0), Vector2(-10, 0));
  visuals.Update(0.04);
  EXPECT_NEAR(visuals.GetTilt(), -0.1f, 1e-6);
  visuals.Update(1.0);
  EXPECT_FLOAT_EQ(visuals.GetTilt(), 0.0f);
}

// At 200 units a second, 0.025 s moves 5. The offset reaches 10 after two steps and is held there
// for the next 0.001 s. It then climbs back 5, then 4.8 more to 0.2, and the 0.01 s step ends at 0
// with recoiling false.
TEST_F(ShooterVisualsTest, RecoilGoesDownAndSpringsBack) {
  ShooterVisuals visuals(FullSkin());
  EXPECT_FALSE(visuals.IsRecoiling());
  visuals.OnShot();
  EXPECT_TRUE(visuals.IsRecoiling());
  // 200 units a second, length 10: down in 0.05 s, back in 0.05 s.
  struct Step {
    double dt;
    float offset;
    bool recoiling;
  };
  const Step steps[] = {{0.025, 5, true}, {0.025, 10, true}, {0.001, 10, true},
                        {0.025, 5, true}, {0.024, 0.2f, true}, {0.01, 0, false}};
  for (const Step& step : steps) {
    visuals.Update(step.dt);
    EXPECT_NEAR(visuals.GetRecoilOffset(), step.offset, 1e-4);
    EXPECT_EQ(visuals.IsRecoiling(), step.recoiling);
  }
  // A shot while recoiling changes nothing.
  visuals.OnShot();
  // This mid-recoil offset of 5 is what the following OnShot must leave alone.
  visuals.Update(0.025);
  visuals.OnShot();
  EXPECT_NEAR(visuals.GetRecoilOffset(), 5.0f, 1e-4);
  // An overshooting step is held at the length and turns in that step.
  ShooterShotRecoilRatePerSecond = 10000.0f;
  ShooterVisuals fast(FullSkin());
  fast.OnShot();
  // 10000 x 0.1 = 1000 overshoots, so the offset is held at 10. The next 0.0005 s then returns
  // 10000 x 0.0005 = 5.
  fast.Update(0.1);
  EXPECT_FLOAT_EQ(fast.GetRecoilOffset(), 10.0f);
  fast.Update(0.0005);
  EXPECT_NEAR(fast.GetRecoilOffset(), 5.0f, 1e-3);
}

// Each ball shadow sits 9.6 below its ball: 456.8 + 9.6 = 466.4 and 470.8 + 9.6 = 480.4. Secondary
// balls and their shadows are drawn at 16, half the frame size. The glow takes the primary ball's
// red tint between the two SetBlendFactors calls.
TEST_F(ShooterVisualsTest, DrawsLayersShadowsAndHeldBallsInOrder) {
  Shooter shooter(1, PLAYER_1, FullSkin());
  shooter.Reload(Ball("red"));
  shooter.Reload(Ball("blue"));
  shooter.SetVisible(true);
  renderer.ClearCalls();
  shooter.Draw();
  // At (455, 460.8); the shadow shift is ShadowOffset 0.3 x 32 = 9.6.
  const std::vector<std::string> expected = {
      "gfx/skin_shadow @(455,470.4) size (32,32) rot 0 scale (1,1) (0,0,0,255)",
      "gfx/ball_shadow/ball_shadow @(455,466.4) size (32,32) rot 0 scale (1,1) (255,255,255,255)",
      "gfx/ball_shadow/ball_shadow @(425,480.4) size (16,16) rot 0 scale (1,1) (255,255,255,255)",
      "gfx/ball_shadow/ball_shadow @(485,480.4) size (16,16) rot 0 scale (1,1) (255,255,255,255)",
      "anims/skin_below0005 @(455,460.8) size (32,32) rot 0 scale (1,1) (255,255,255,255)",
      "anims/ball_red0001 @(455,456.8) size (32,32) rot 0 scale (1,1) (255,255,255,255)",
      "anims/ball_blue0001 @(425,470.8) size (16,16) rot 0 scale (1,1) (255,255,255,255)",
      "anims/ball_blue0001 @(485,470.8) size (16,16) rot 0 scale (1,1) (255,255,255,255)",
      "anims/skin_above0005 @(455,460.8) size (32,32) rot 0 scale (1,1) (255,255,255,255)",
      "SetBlendFactors 4 1",
      "anims/skin_glow0005 @(455,460.8) size (32,32) rot 0 scale (1,1) (200,30,30,255)",
      "SetBlendFactors 4 5",
  };
  EXPECT_EQ(renderer.calls(), expected);
}

// The top shooter sits at 512 - 460.8 = 51.2. The primary offset's sign is flipped (+4 gives
// 55.2), and only the skin is turned 180. Calls 0 and 1 are the skin shadow and the ball shadow,
// so the skin is call 2.
TEST_F(ShooterVisualsTest, TheTopShooterMirrorsTheOffsetsAndTurnsTheSkin) {
  Shooter top(0, PLAYER_2, FullSkin());
  top.Reload(Ball("red"));
  top.SetVisible(true);
  renderer.ClearCalls();
  top.Draw();
  const auto calls = renderer.calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[2], "anims/skin_below0005 @(455,51.2) size (32,32) rot 180 scale (1,1) (255,255,255,255)");
  EXPECT_EQ(calls[3], "anims/ball_red0001 @(455,55.2) size (32,32) rot 0 scale (1,1) (255,255,255,255)");
}

// An unknown below-spheres animation gives a zero frame size, and so catch bounds of width 0. The
// bare description has no shadow texture and no other layers, so only the ball's shadow and the
// ball are drawn.
TEST_F(ShooterVisualsTest, MissingLayersAreLeftOut) {
  ShooterDescription bare;
  bare.belowSpheresAnim = "NoSuchAnim";
  ShooterVisuals visuals(bare);
  EXPECT_EQ(visuals.GetFrameSize(), Vector2(0, 0));
  Shooter shooter(1, PLAYER_1, bare);
  shooter.Move(0);
  EXPECT_EQ(shooter.GetCatchBounds().GetWidth(), 0.0f);
  shooter.Reload(Ball("green"));
  shooter.SetVisible(true);
  renderer.ClearCalls();
  shooter.Draw();
  // Only the held ball's shadow and the ball; the blend stays untouched.
  ASSERT_EQ(renderer.calls().size(), 2u);
  EXPECT_EQ(renderer.calls()[0].substr(0, 27), "gfx/ball_shadow/ball_shadow");
  EXPECT_EQ(renderer.calls()[1].substr(0, 22), "anims/ball_green0001 @");
}

}  // namespace
}  // namespace tesk
