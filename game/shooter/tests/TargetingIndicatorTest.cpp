/*
 * Tests TargetingIndicator attached to a PLAYER_1 Shooter. They cover reflector path points, which
 * are drawn even without an origin, and the reticle tinted by the held primary ball with a
 * next-ball sprite for the secondary. They also cover the reticle effect, which restarts only when
 * the held shot or the angle changes. Draw clears the naming renderer first, so each call returns
 * only that draw's quads.
 */
#include <gtest/gtest.h>

#include "engine/fx/effects/EffectEmitter.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/TargetingIndicator.h"
#include "game/shooter/tests/ShooterTestSupport.h"

namespace tesk {
namespace {

using shootertest::FullSkin;

class TargetingIndicatorTest : public shootertest::ShooterFixture {
 protected:
  // `shooter` is declared before `indicator`, so it is built before the indicator receives its
  // address.
  TargetingIndicatorTest() : shooter(1, PLAYER_1, FullSkin()), indicator(&shooter) {}
  std::vector<std::string> Draw() {
    renderer.ClearCalls();
    indicator.Draw();
    return renderer.calls();
  }
  Shooter shooter;
  TargetingIndicator indicator;
};

// Before SetOrigin the origin reads (-1, -1) and nothing is drawn. A path point given false is
// mirrored, scale (-1,1). Once the path points are cleared, GetFirstPathPoint falls back to the
// origin.
TEST_F(TargetingIndicatorTest, HiddenUntilATargetAndPathPointsAlwaysDrawn) {
  EXPECT_EQ(indicator.GetOrigin(), Vector2(-1, -1));
  EXPECT_TRUE(Draw().empty());
  indicator.AddPathPoint(Vector2(100, 200), 45.0f, true);
  indicator.AddPathPoint(Vector2(300, 100), 135.0f, false);
  EXPECT_EQ(Draw(), (std::vector<std::string>{
                        "gfx/Hud/targetingIndicator_Reflector @(100,200) size (32,32) rot 45 scale (1,1) (128,128,128,255)",
                        "gfx/Hud/targetingIndicator_Reflector @(300,100) size (32,32) rot 135 scale (-1,1) (128,128,128,255)",
                    }));
  EXPECT_EQ(indicator.GetFirstPathPoint(), Vector2(100, 200));
  indicator.ClearPathPoints();
  EXPECT_TRUE(Draw().empty());
  indicator.SetOrigin(Vector2(400, 120));
  EXPECT_EQ(indicator.GetFirstPathPoint(), Vector2(400, 120));
}

// SetScale shows up in the quad's scale while the size stays at the 32-unit frame. With nothing
// held the reticle is grey 128; a held red primary gives 200,30,30 and a blue secondary adds the
// next-ball sprite in 30,30,200.
TEST_F(TargetingIndicatorTest, ReticleTakesThePrimaryAndNextBallColours) {
  indicator.SetOrigin(Vector2(400, 120));
  indicator.SetScale(0.5f);
  indicator.SetAngle(10.0f);
  // No ball: grey reticle, no next-ball sprite.
  EXPECT_EQ(Draw(), (std::vector<std::string>{
                        "gfx/Hud/targetingIndicator @(400,120) size (32,32) rot 10 scale (0.5,0.5) (128,128,128,255)"}));
  shooter.Reload(Ball("red"));
  shooter.Reload(Ball("blue"));
  EXPECT_EQ(Draw(), (std::vector<std::string>{
                        "gfx/Hud/targetingIndicator @(400,120) size (32,32) rot 10 scale (0.5,0.5) (200,30,30,255)",
                        "gfx/Hud/targetingIndicatorNextBall @(400,120) size (32,32) rot 10 scale (0.5,0.5) (30,30,200,255)"}));
  // After a shot only the secondary is held: it tints the reticle.
  struct Sink : ShotSink {
    void AddProjectile(std::unique_ptr<SceneShot>) override {}
  } sink;
  shooter.Fire(sink);
  EXPECT_EQ(Draw(), (std::vector<std::string>{
                        "gfx/Hud/targetingIndicator @(400,120) size (32,32) rot 10 scale (0.5,0.5) (30,30,200,255)"}));
}

TEST_F(TargetingIndicatorTest, AGreyNextBallShowsNoSprite) {
  // `grey` is a local passed by address to GamePieceFlavor, and it stays alive for the whole test.
  GamePieceFlavorDef grey;
  grey.name = "grey";
  grey.tint = Rgba(128, 128, 128, 255);
  grey.rollAnims[0] = "Ball_red";
  shooter.Reload(Ball("red"));
  shooter.Reload(BallProjectile::Make(GamePieceFlavor(&grey)));
  indicator.SetOrigin(Vector2(10, 10));
  // A next ball tinted 128,128,128 adds no sprite, so only the reticle quad is drawn.
  EXPECT_EQ(Draw().size(), 1u);
}

// GetRefreshCount counts restarts of the reticle effect. It rises once when a red-and-blue pair is
// first seen, and again after Swap even though Draw ran in between. It does not rise when the
// primary is replaced by a ball of the same colour.
TEST_F(TargetingIndicatorTest, TheReticleEffectRestartsWhenTheHeldShotChanges) {
  indicator.SetOrigin(Vector2(400, 120));
  indicator.Update(0.0f);
  EXPECT_EQ(indicator.GetPlayingEffect(), "") << "nothing held";
  shooter.Reload(Ball("red"));
  shooter.Reload(Ball("blue"));
  indicator.Update(0.0f);
  EXPECT_EQ(indicator.GetPlayingEffect(), "Reticle_background");
  EXPECT_EQ(indicator.GetRefreshCount(), 1);
  indicator.Update(0.0f);
  EXPECT_EQ(indicator.GetRefreshCount(), 1) << "same ball, no restart";
  // A swap between update and draw: the draw does not take the news away
  // from the next update.
  shooter.Swap();
  indicator.Draw();
  indicator.Update(0.0f);
  EXPECT_EQ(indicator.GetRefreshCount(), 2);
  // A new ball of the same colour in place of the old one is the same shot.
  shooter.ReplacePrimaryAmmo(Ball("blue"));
  indicator.Update(0.0f);
  EXPECT_EQ(indicator.GetRefreshCount(), 2);
  // The angle: unchanged no restart, changed a restart.
  indicator.SetAngle(0.0f);
  EXPECT_EQ(indicator.GetRefreshCount(), 2);
  // The emitter turns half the angle: 30 degrees gives 15 x 0.017453292, about 0.2618 radians.
  indicator.SetAngle(30.0f);
  EXPECT_EQ(indicator.GetRefreshCount(), 3);
  EXPECT_NEAR(indicator.GetReticleEmitter().GetRotation(), 15.0 * 0.017453292, 1e-6);
}

// A wild primary plays its own effect by angle: 90 gives the right one, -90 the left one and 45
// the plain one. Each of them has emitter rotation 0 and draws no reticle sprites.
TEST_F(TargetingIndicatorTest, AWildBallPlaysItsOwnReticleByOrientation) {
  shooter.Reload(Ball("wild"));
  indicator.SetOrigin(Vector2(400, 120));
  struct Case {
    float angle;
    const char* effect;
  };
  const Case cases[] = {{90.0f, "reticle_wild_right"}, {-90.0f, "reticle_wild_left"}, {45.0f, "reticle_wild"}};
  for (const Case& c : cases) {
    indicator.SetAngle(c.angle);
    EXPECT_EQ(indicator.GetPlayingEffect(), c.effect);
    EXPECT_EQ(indicator.GetReticleEmitter().GetRotation(), 0.0);
  }
  EXPECT_TRUE(Draw().empty()) << "the effect replaces the reticle sprites";
}

}  // namespace
}  // namespace tesk
