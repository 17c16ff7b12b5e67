/*
 * Tests the shooter's projectiles: making a ball from a flavour, per-flavour launch sounds and
 * reticles, the field-exit query versus the miss events that OnLeftField raises, flight and tracer
 * start, handing a launched shot to a sink, and the texture and size chosen for each draw mode.
 * Each test builds balls through the fixture's Ball helper. Side effects are watched through
 * EventLog, ShotList and the fixture's recording renderer. DummyProjectile is the contrast case,
 * with no flavour and nothing to draw.
 */
#include <gtest/gtest.h>

#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/tests/ShooterTestSupport.h"

namespace tesk {
namespace {

using shootertest::EventLog;
using shootertest::ShotList;

class ShooterAmmoTest : public shootertest::ShooterFixture {};

TEST_F(ShooterAmmoTest, BallsAreMadeOnlyWithAFlavourAndALook) {
  // A default flavour has no definition behind it, so Make must refuse it and return null.
  EXPECT_EQ(BallProjectile::Make(GamePieceFlavor()), nullptr);
  // A flavour whose roll animation is gone: no ball without a look.
  GamePieceFlavorDef broken;
  broken.name = "broken";
  broken.rollAnims[0] = "NoSuchAnim";
  EXPECT_EQ(BallProjectile::Make(GamePieceFlavor(&broken)), nullptr);

  auto red = Ball("red");
  ASSERT_NE(red, nullptr);
  // The radius comes from the roll frame's width: 32 / 2 = 16.
  EXPECT_FLOAT_EQ(red->GetRadius(), 16.0f);  // half a 32-pixel frame
  EXPECT_EQ(red->GetPlayer(), PLAYER_1);
  EXPECT_EQ(red->GetKind(), SceneShot::Kind::Ball);
  EXPECT_EQ(red->GetTint(), Rgba(200, 30, 30, 255));
  EXPECT_EQ(red->GetMatchMode(), 1);
  EXPECT_EQ(red->GetPlayerSign(), 1);
}

TEST_F(ShooterAmmoTest, LaunchSoundsAndReticlesFollowTheFlavour) {
  auto red = Ball("red");
  auto wild = Ball("wild");
  EXPECT_EQ(red->GetLaunchSoundName(), "LaunchSphere");
  EXPECT_EQ(wild->GetLaunchSoundName(), "LaunchWild");
  EXPECT_FALSE(red->GetReticleName(ShooterAmmo::kStraight).has_value());
  EXPECT_EQ(wild->GetReticleName(ShooterAmmo::kStraight).value_or(""), "reticle_wild");
  EXPECT_EQ(wild->GetReticleName(ShooterAmmo::kLeft).value_or(""), "reticle_wild_left");
  EXPECT_EQ(wild->GetReticleName(ShooterAmmo::kRight).value_or(""), "reticle_wild_right");

  // A dummy has no flavour, so it has no launch sound and no reticle for any direction.
  DummyProjectile dummy(Vector2(1, 2), Vector2(0, -100), 5.0f);
  EXPECT_EQ(dummy.GetLaunchSoundName(), "");
  EXPECT_EQ(dummy.GetFlavor(), nullptr);
  EXPECT_FALSE(dummy.GetReticleName(0).has_value());
}

TEST_F(ShooterAmmoTest, LeavingTheFieldIsAPureQuery) {
  struct Case {
    Vector2 position;
    bool finished;
  };
  // Radius 16 in a field of (0, 0) to (910, 512): touching is inside.
  const Case cases[] = {
      {{455, 256}, false}, {{-16, 256}, false},   {{-16.01f, 256}, true}, {{926, 256}, false},
      {{926.01f, 256}, true}, {{455, -16}, false}, {{455, -16.5f}, true},  {{455, 528}, false},
      {{455, 528.5f}, true},
  };
  // The log listens for all three miss events, so the loop can prove that IsFinished raises none
  // of them.
  EventLog log({"OnShotMiss", "OnShotAccuracyMiss", "OnShotNoMatch"});
  for (const Case& c : cases) {
    auto ball = Ball("red");
    ball->SetPosition(c.position);
    EXPECT_EQ(ball->IsFinished(), c.finished) << c.position.x << "," << c.position.y;
    // Asking a second time checks that the first query changed nothing that would alter the
    // answer.
    EXPECT_EQ(ball->IsFinished(), c.finished);
  }
  EXPECT_TRUE(log.order.empty()) << "the query raised events";
}

TEST_F(ShooterAmmoTest, MissEventsGoOutOnceAndOnlyForPlayerOneTheMissCounts) {
  {
    EventLog log({"OnShotMiss", "OnShotAccuracyMiss", "OnShotNoMatch"});
    auto ball = Ball("red");
    ball->OnLeftField();
    // The miss is counted before the scene hears of it.
    EXPECT_EQ(log.order, (std::vector<std::string>{"OnShotAccuracyMiss", "OnShotMiss", "OnShotNoMatch"}));
  }
  {
    EventLog log({"OnShotMiss", "OnShotAccuracyMiss", "OnShotNoMatch"});
    auto ball = Ball("red");
    // For player two only the no-match event is expected; the accuracy miss and the plain miss are
    // player one's alone.
    ball->SetPlayer(PLAYER_2);
    ball->OnLeftField();
    EXPECT_EQ(log.order, (std::vector<std::string>{"OnShotNoMatch"}));
  }
}

TEST_F(ShooterAmmoTest, FlightMovesByVelocityAndTheTracerStartsAtTheFirstBounce) {
  auto ball = Ball("blue");
  BallProjectile* raw = ball.get();
  raw->SetPosition(Vector2(100, 400));
  raw->SetVelocity(Vector2(0, -800));
  // 400 + (-800 × 0.5) = 0, so the ball ends exactly on the field's top edge.
  raw->Update(0.5);
  EXPECT_EQ(raw->GetPosition(), Vector2(100, 0));
  EXPECT_FALSE(raw->IsTracerStarted());
  raw->AddReflectorHit();
  // A zero-length update moves nothing, so it isolates the effect of the hit: the first bounce
  // starts the tracer and the second leaves it on.
  raw->Update(0.0);
  EXPECT_TRUE(raw->IsTracerStarted());
  raw->AddReflectorHit();
  raw->Update(0.0);
  EXPECT_TRUE(raw->IsTracerStarted());

  DummyProjectile dummy(Vector2(1, 2), Vector2(10, -100), 5.0f);
  dummy.Update(0.1);
  // Dummy flight is x = 1 + 10 × 0.1 = 2 and y = 2 + (-100 × 0.1) = -8.
  EXPECT_NEAR(dummy.GetPosition().x, 2.0f, 1e-5);
  EXPECT_NEAR(dummy.GetPosition().y, -8.0f, 1e-5);
}

TEST_F(ShooterAmmoTest, LaunchHandsTheShotToTheSinkAndPlaysTheShootEffect) {
  EventLog log({"PlayEffect", "TakeEffect"});
  ShotList sink;
  auto ball = Ball("red");
  BallProjectile* raw = ball.get();
  // Launch receives ownership through the unique_ptr, while raw stays usable because the sink now
  // holds that same object.
  raw->Launch(Vector2(455, 460), sink, PLAYER_2, std::move(ball));
  ASSERT_EQ(sink.shots.size(), 1u);
  EXPECT_EQ(sink.shots[0].get(), raw);
  EXPECT_EQ(raw->GetPosition(), Vector2(455, 460));
  ASSERT_EQ(log.Count("PlayEffect"), 1);
  std::string name;
  log.last["PlayEffect"].Get("EffectName", &name);
  EXPECT_EQ(name, "Ball_shoot");
  Players player = PLAYER_NONE;
  log.last["PlayEffect"].Get("Player", &player);
  EXPECT_EQ(player, PLAYER_2);
  // Deleting the ball hands its trail to the scene.
  sink.shots.clear();
  EXPECT_EQ(log.Count("TakeEffect"), 1);

  ShotList dummies;
  auto dummy = std::make_unique<DummyProjectile>(Vector2(), Vector2(), 3.0f);
  DummyProjectile* d = dummy.get();
  d->Launch(Vector2(7, 8), dummies, PLAYER_1, std::move(dummy));
  ASSERT_EQ(dummies.shots.size(), 1u);
  EXPECT_EQ(d->GetPosition(), Vector2(7, 8));
}

TEST_F(ShooterAmmoTest, DrawModesPickTextureAndScale) {
  auto ball = Ball("red");
  struct Case {
    int mode;
    std::string expected;
  };
  const Case cases[] = {
      {ShooterAmmo::kDrawFull, "anims/ball_red0001 @(10,20) size (32,32)"},
      {ShooterAmmo::kDrawSecondary1, "anims/ball_red0001 @(10,20) size (16,16)"},
      {ShooterAmmo::kDrawSecondary2, "anims/ball_red0001 @(10,20) size (16,16)"},
      {ShooterAmmo::kDrawShadow, "gfx/ball_shadow/ball_shadow @(10,20) size (32,32)"},
      {ShooterAmmo::kDrawSecondaryShadow1, "gfx/ball_shadow/ball_shadow @(10,20) size (16,16)"},
      {ShooterAmmo::kDrawSecondaryShadow2, "gfx/ball_shadow/ball_shadow @(10,20) size (16,16)"},
      {ShooterAmmo::kDrawFullOther, "anims/ball_red0001 @(10,20) size (32,32)"},
      {ShooterAmmo::kDrawShadowOther, "gfx/ball_shadow/ball_shadow @(10,20) size (32,32)"},
      {42, "anims/ball_red0001 @(10,20) size (32,32)"},
  };
  for (const Case& c : cases) {
    // The calls are cleared on each pass, so exactly one draw call belongs to the mode under test.
    renderer.ClearCalls();
    // The secondary modes expect half size, 16 by 16, and the shadow modes expect the shared
    // shadow texture; the unknown mode 42 expects the full-size ball.
    ball->DrawAt(Vector2(10, 20), c.mode);
    ASSERT_EQ(renderer.calls().size(), 1u) << c.mode;
    // A new ball shows its first frame, unrotated, in white.
    EXPECT_EQ(renderer.calls()[0], c.expected + " rot 0 scale (1,1) (255,255,255,255)") << c.mode;
  }
  renderer.ClearCalls();
  DummyProjectile dummy(Vector2(), Vector2(), 1.0f);
  dummy.DrawAt(Vector2(1, 1), ShooterAmmo::kDrawFull);
  dummy.DrawAt(Vector2(1, 1), ShooterAmmo::kDrawShadow);
  // The dummy is drawn in both a ball mode and a shadow mode, and neither may reach the renderer.
  EXPECT_TRUE(renderer.calls().empty()) << "a dummy has no look";
}

}  // namespace
}  // namespace tesk
