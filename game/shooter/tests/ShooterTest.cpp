/*
 * Tests Shooter on its own: where it sits for a ShooterHeight, and how balls are reloaded, fired,
 * swapped, replaced and discarded. It also covers how the refill delay refills the primary place,
 * how moves are clamped, how catch bounds follow moves and the net, and how events set speed and
 * highlighting. The fixture saves the delay and height globals when built and restores them, with
 * AssignPlayer2toPlayer1 and s_isTwoPlayerGame, when torn down, since tests change these shared
 * settings. After a shot the emptied primary place still counts until the refill.
 */
#include <gtest/gtest.h>

#include "game/playfield/PlayfieldFlags.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterGameVars.h"
#include "game/shooter/ShooterVisuals.h"
#include "game/shooter/tests/ShooterTestSupport.h"

namespace tesk {
namespace {

using shootertest::EventLog;
using shootertest::FullSkin;
using shootertest::ShotList;

class ShooterTest : public shootertest::ShooterFixture {
 protected:
  // Read before the test body changes either global.
  ShooterTest() : m_delay(ShooterSecondsBeforeNextShot), m_height(ShooterHeight) {}
  ~ShooterTest() override {
    ShooterSecondsBeforeNextShot = m_delay;
    ShooterHeight = m_height;
    AssignPlayer2toPlayer1 = false;
    s_isTwoPlayerGame = 0;
  }
  // Placement 1 gives the bottom shooter and placement 0 the top one.
  std::unique_ptr<Shooter> Make(int placement = 1, Players player = PLAYER_1) {
    return std::make_unique<Shooter>(placement, player, FullSkin());
  }
  // Answers "-" for a missing shot or flavour, so comparisons never dereference null.
  static std::string FlavorOf(const SceneShot* shot) {
    return shot && shot->GetFlavor() ? shot->GetFlavor()->GetName() : "-";
  }

  float m_delay;
  float m_height;
};

TEST_F(ShooterTest, PlacementFollowsShooterHeight) {
  struct Case {
    float height;
    int placement;
    Vector2 expected;
  };
  // The cases fit y = 512·(1 − h) at placement 1 and 512·h at placement 0, e.g. 0.1 gives 460.8
  // and 51.2. x stays 455, the middle of the 0..910 field.
  const Case cases[] = {
      {0.1f, 1, {455, 460.8f}}, {0.1f, 0, {455, 51.2f}}, {0.25f, 1, {455, 384}}, {0.0f, 0, {455, 0}}};
  for (const Case& c : cases) {
    ShooterHeight = c.height;
    auto shooter = Make(c.placement, c.placement == 1 ? PLAYER_1 : PLAYER_2);
    EXPECT_NEAR(shooter->GetPosition().x, c.expected.x, 1e-3);
    EXPECT_NEAR(shooter->GetPosition().y, c.expected.y, 1e-3);
  }
  // The event places running shooters anew.
  ShooterHeight = 0.1f;
  auto shooter = Make();
  ShooterHeight = 0.5f;
  // Shooters already built are moved by this event: 512·0.5 = 256.
  EventSystem::Get().FireEvent("UpdateShooterHeight");
  EXPECT_NEAR(shooter->GetPosition().y, 256.0f, 1e-3);
}

// Only the first reload becomes primary and is announced. Firing sends the primary upward at 800
// from the shooter's position. The empty primary place still counts, so NeedsAmmo stays false and
// fire and swap do nothing. After 0.3 + 0.2 = 0.5 s the secondary moves up and is announced,
// leaving room for one more.
TEST_F(ShooterTest, ReloadFireAndRefillAfterTheDelay) {
  ShooterSecondsBeforeNextShot = 0.5f;
  auto shooter = Make();
  EventLog log({"PlaySound", "OnShot", "OnPrimaryAmmoReplaced"});
  EXPECT_TRUE(shooter->NeedsAmmo());
  EXPECT_TRUE(shooter->Reload(Ball("red")));
  EXPECT_TRUE(shooter->Reload(Ball("blue")));
  EXPECT_FALSE(shooter->NeedsAmmo());
  EXPECT_EQ(log.Count("OnPrimaryAmmoReplaced"), 1);  // only the first becomes primary
  EXPECT_EQ(log.sounds, (std::vector<std::string>{"ShooterReload", "ShooterReload"}));

  ShotList sink;
  shooter->Fire(sink);
  ASSERT_EQ(sink.shots.size(), 1u);
  EXPECT_EQ(FlavorOf(sink.shots[0].get()), "red");
  EXPECT_EQ(sink.shots[0]->GetVelocity(), Vector2(0, -800));
  EXPECT_EQ(sink.shots[0]->GetPosition(), shooter->GetPosition());
  EXPECT_EQ(log.sounds.back(), "LaunchSphere");
  EXPECT_EQ(log.Count("OnShot"), 1);
  // The empty place counts: no third ball until the refill.
  EXPECT_EQ(shooter->GetPrimaryAmmo(), nullptr);
  EXPECT_FALSE(shooter->NeedsAmmo());

  // A second shot inside the delay finds the place empty; so does a swap.
  shooter->Fire(sink);
  shooter->Swap();
  EXPECT_EQ(sink.shots.size(), 1u);
  EXPECT_EQ(FlavorOf(shooter->GetSecondaryAmmo()), "blue");

  shooter->Update(0.3);
  EXPECT_EQ(shooter->GetPrimaryAmmo(), nullptr);
  shooter->Update(0.2);  // the countdown reaches 0
  EXPECT_EQ(FlavorOf(shooter->GetPrimaryAmmo()), "blue");
  EXPECT_TRUE(shooter->NeedsAmmo());
  EXPECT_EQ(log.Count("OnPrimaryAmmoReplaced"), 2);
}

// The delay is copied when the shooter is built. The first shooter keeps 0 and refills at
// Update(0.0); the later one starts a 5 s countdown on firing.
TEST_F(ShooterTest, TheDelayIsReadAtConstructionAndZeroRefillsAtOnce) {
  ShooterSecondsBeforeNextShot = 0.0f;
  auto shooter = Make();
  ShooterSecondsBeforeNextShot = 5.0f;  // a running shooter keeps its delay
  shooter->Reload(Ball("red"));
  shooter->Reload(Ball("blue"));
  ShotList sink;
  shooter->Fire(sink);
  shooter->Update(0.0);
  EXPECT_EQ(FlavorOf(shooter->GetPrimaryAmmo()), "blue");
  auto later = Make();
  later->Reload(Ball("red"));
  later->Fire(sink);
  EXPECT_DOUBLE_EQ(later->GetRefillCountdown(), 5.0);
}

// The scene ends the wait once the shot has gone: the next refill step
// moves the secondary into the primary place whatever the delay.
TEST_F(ShooterTest, AResetCountdownRefillsAtTheNextStep) {
  ShooterSecondsBeforeNextShot = 5.0f;
  auto shooter = Make();
  shooter->Reload(Ball("red"));
  shooter->Reload(Ball("blue"));
  ShotList sink;
  shooter->Fire(sink);
  shooter->Update(0.01);
  ASSERT_EQ(shooter->GetPrimaryAmmo(), nullptr);
  // Reached through the SceneShooter base, the side the scene uses.
  SceneShooter& asScene = *shooter;
  asScene.ResetReloadCountdown();
  EXPECT_DOUBLE_EQ(shooter->GetRefillCountdown(), 0.0);
  shooter->Update(0.0);
  EXPECT_EQ(FlavorOf(shooter->GetPrimaryAmmo()), "blue");
}

// A single ball has nothing to swap with, so only the reload's announcement is counted. With two
// balls the places trade, ShooterSwap plays and the new primary's flavour is announced.
TEST_F(ShooterTest, SwapExchangesAndAnnounces) {
  auto shooter = Make();
  EventLog log({"PlaySound", "OnPrimaryAmmoReplaced"});
  shooter->Reload(Ball("red"));
  shooter->Swap();  // a single ball: nothing
  EXPECT_EQ(log.Count("OnPrimaryAmmoReplaced"), 1);
  shooter->Reload(Ball("blue"));
  shooter->Swap();
  EXPECT_EQ(FlavorOf(shooter->GetPrimaryAmmo()), "blue");
  EXPECT_EQ(FlavorOf(shooter->GetSecondaryAmmo()), "red");
  EXPECT_EQ(log.sounds.back(), "ShooterSwap");
  ASSERT_EQ(log.Count("OnPrimaryAmmoReplaced"), 2);
  GamePieceFlavor flavor;
  log.last["OnPrimaryAmmoReplaced"].Get("Flavor", &flavor);
  EXPECT_EQ(flavor.GetName(), "blue");
}

// ReplacePrimaryAmmo into an empty list appends without announcing; otherwise it swaps out the
// primary, keeps one ball and announces. Discarding the primary moves the secondary up, and
// discards on an empty list change nothing.
TEST_F(ShooterTest, ReplaceAndDiscard) {
  auto shooter = Make();
  EventLog log({"OnPrimaryAmmoReplaced"});
  // Into an empty list: appended, nothing announced.
  shooter->ReplacePrimaryAmmo(Ball("red"));
  EXPECT_EQ(FlavorOf(shooter->GetPrimaryAmmo()), "red");
  EXPECT_EQ(log.Count("OnPrimaryAmmoReplaced"), 0);
  shooter->ReplacePrimaryAmmo(Ball("green"));
  EXPECT_EQ(FlavorOf(shooter->GetPrimaryAmmo()), "green");
  EXPECT_EQ(shooter->GetAmmoCount(), 1u);
  EXPECT_EQ(log.Count("OnPrimaryAmmoReplaced"), 1);

  shooter->Reload(Ball("blue"));
  shooter->DiscardSecondaryAmmo();
  EXPECT_EQ(shooter->GetAmmoCount(), 1u);
  shooter->Reload(Ball("blue"));
  shooter->DiscardPrimaryAmmo();  // the secondary moves up
  EXPECT_EQ(FlavorOf(shooter->GetPrimaryAmmo()), "blue");
  shooter->DiscardPrimaryAmmo();
  shooter->DiscardPrimaryAmmo();  // empty: nothing
  shooter->DiscardSecondaryAmmo();
  EXPECT_EQ(shooter->GetAmmoCount(), 0u);
  // A shot of another kind is refused, not held.
  class Foreign : public SceneShot {
    Vector2 GetPosition() const override { return {}; }
    Vector2 GetVelocity() const override { return {}; }
    float GetRadius() const override { return 1; }
    void SetPlayer(Players) override {}
  };
  EXPECT_FALSE(shooter->Reload(std::make_unique<Foreign>()));
  EXPECT_EQ(shooter->GetAmmoCount(), 0u);
}

// Reload hands each ball the shooter's player. With AssignPlayer2toPlayer1 set, even the PLAYER_1
// shooter gives PLAYER_2.
TEST_F(ShooterTest, ReloadGivesTheShooterPlayerOrPlayerTwoWhenAssigned) {
  auto shooter = Make(0, PLAYER_2);
  shooter->Reload(Ball("red"));
  EXPECT_EQ(shooter->GetPrimaryAmmo()->GetPlayer(), PLAYER_2);
  AssignPlayer2toPlayer1 = true;
  auto first = Make();
  first->Reload(Ball("red"));
  EXPECT_EQ(first->GetPrimaryAmmo()->GetPlayer(), PLAYER_2);
}

TEST_F(ShooterTest, MoveClampsToTheFieldAndIsIgnoredWhileTheCursorShows) {
  auto shooter = Make();
  struct Case {
    float start;
    int dx;
    float expected;
  };
  // x is clamped to 16..894, half the 32-wide shooter in from each edge of 0..910; 100 + 25 = 125
  // lies inside and is kept.
  const Case cases[] = {{455, -1000, 16}, {455, 1000, 894}, {16, 0, 16}, {16, -1, 16}, {100, 25, 125}};
  for (const Case& c : cases) {
    shooter->SetPosition(Vector2(c.start, shooter->GetPosition().y));
    shooter->Move(c.dx);
    EXPECT_FLOAT_EQ(shooter->GetPosition().x, c.expected) << c.start << " + " << c.dx;
  }
  // Once cursorShown is set, Move changes nothing, so x stays at 125.
  cursorShown = true;
  shooter->Move(-50);
  EXPECT_FLOAT_EQ(shooter->GetPosition().x, 125);
}

// A shooter wider than the margin stops where its picture reaches the
// field's edge: it never slides partly out of the window.
class WideShooterTest : public shootertest::ShooterFixture {
 protected:
  // The fixture is given 96, and the test checks that the catch bounds are 96 wide.
  WideShooterTest() : ShooterFixture(96) {}
};

TEST_F(WideShooterTest, ItStopsWithItsWholePictureInTheField) {
  auto shooter = std::make_unique<Shooter>(1, PLAYER_1, FullSkin());
  ASSERT_EQ(shooter->GetCatchBounds().GetWidth(), 96.0f);
  for (int dx : {-1000, 1000}) {
    shooter->Move(dx);
    const AABB2d drawn = shooter->GetCatchBounds();
    // With half-width 48 the centre stops at 48 and 862, which puts the edges at 0 and 910.
    EXPECT_FLOAT_EQ(dx < 0 ? drawn.mins.x : drawn.maxs.x, dx < 0 ? 0.0f : 910.0f) << dx;
  }
}

// The catch bounds are a 32×32 box centred on the shooter, rebuilt only on Move. An enabled net
// for this player widens them by 800 on each side and leaves the height unchanged, while a disable
// for another player is ignored. The top shooter has zero width until s_isTwoPlayerGame is set.
TEST_F(ShooterTest, CatchRectangleFollowsMovesAndTheNetWidensIt) {
  auto shooter = Make();
  shooter->Move(0);
  const AABB2d plain = shooter->GetCatchBounds();
  EXPECT_EQ(plain.GetSize(), Vector2(32, 32));
  EXPECT_EQ(plain.GetCenter(), shooter->GetPosition());

  NamedParams net;
  net.Set("Enabled", true);
  net.Set("Player", PLAYER_1);
  EventSystem::Get().FireEvent("SetShooterNetEffect", &net);
  EXPECT_TRUE(shooter->IsNetActive());
  EXPECT_EQ(shooter->GetCatchBounds().GetWidth(), 32.0f) << "the rectangle follows at the next move";
  shooter->Move(0);
  EXPECT_FLOAT_EQ(shooter->GetCatchBounds().mins.x, plain.mins.x - 800);
  EXPECT_FLOAT_EQ(shooter->GetCatchBounds().maxs.x, plain.maxs.x + 800);
  EXPECT_FLOAT_EQ(shooter->GetCatchBounds().GetHeight(), 32);

  // Another player's net does not reach this shooter.
  net.Set("Enabled", false);
  net.Set("Player", PLAYER_2);
  EventSystem::Get().FireEvent("SetShooterNetEffect", &net);
  EXPECT_TRUE(shooter->IsNetActive());
  net.Set("Player", PLAYER_1);
  EventSystem::Get().FireEvent("SetShooterNetEffect", &net);
  shooter->Move(0);
  EXPECT_EQ(shooter->GetCatchBounds().GetWidth(), 32.0f);

  // The top shooter catches nothing while it is not in play.
  auto top = Make(0, PLAYER_2);
  top->Move(0);
  EXPECT_EQ(top->GetCatchBounds().GetWidth(), 0.0f);
  s_isTwoPlayerGame = 1;
  top->Move(0);
  EXPECT_EQ(top->GetCatchBounds().GetWidth(), 32.0f);
}

// The modifier applies only to the named player, and a bag without Player is ignored. The bottom
// shooter launches at −800·2 = −1600 and the top one downward at +800, its shot belonging to
// PLAYER_2.
TEST_F(ShooterTest, SpeedModifierAndDirectionSetTheLaunchVelocity) {
  auto bottom = Make();
  auto top = Make(0, PLAYER_2);
  NamedParams speed;
  speed.Set("SpeedModifier", 2.0f);
  speed.Set("Player", PLAYER_1);
  EventSystem::Get().FireEvent("SetShooterSpeedModifier", &speed);
  EXPECT_FLOAT_EQ(bottom->GetSpeedFactor(), 2.0f);
  EXPECT_FLOAT_EQ(top->GetSpeedFactor(), 1.0f);
  NamedParams partial;  // a bag without the player changes nothing
  partial.Set("SpeedModifier", 3.0f);
  EventSystem::Get().FireEvent("SetShooterSpeedModifier", &partial);
  EXPECT_FLOAT_EQ(bottom->GetSpeedFactor(), 2.0f);

  ShotList sink;
  bottom->Reload(Ball("red"));
  top->Reload(Ball("blue"));
  bottom->Fire(sink);
  top->Fire(sink);
  ASSERT_EQ(sink.shots.size(), 2u);
  EXPECT_EQ(sink.shots[0]->GetVelocity(), Vector2(0, -1600));
  EXPECT_EQ(sink.shots[1]->GetVelocity(), Vector2(0, 800));
  EXPECT_EQ(sink.shots[1]->GetPlayer(), PLAYER_2);
}

// Highlighting is requested only once a ball is loaded. The golden scarab explosion hides the
// shooter and plays Golden_Scarab_explode and the CollapseFireball sound; after that Draw makes no
// renderer calls.
TEST_F(ShooterTest, HighlightAndGoldenScarab) {
  auto shooter = Make();
  EventLog log({"HighlightPotentialMatches", "PlayEffect", "PlaySound"});
  EventSystem::Get().FireEvent("BeginHighlightOfPotentialMatches");
  EXPECT_EQ(log.Count("HighlightPotentialMatches"), 0);
  shooter->Reload(Ball("green"));
  EventSystem::Get().FireEvent("BeginHighlightOfPotentialMatches");
  EXPECT_EQ(log.Count("HighlightPotentialMatches"), 1);

  shooter->SetVisible(true);
  shooter->ExplodeGoldenScarab();
  EXPECT_FALSE(shooter->IsShown());
  std::string effect;
  log.last["PlayEffect"].Get("EffectName", &effect);
  EXPECT_EQ(effect, "Golden_Scarab_explode");
  EXPECT_EQ(log.sounds.back(), "CollapseFireball");
  renderer.ClearCalls();
  shooter->Draw();
  EXPECT_TRUE(renderer.calls().empty()) << "a hidden shooter draws nothing";
}

// Placement 3 makes the constructor throw TeskException.
TEST_F(ShooterTest, AnInvalidPlacementIsAnAssertion) {
  EXPECT_THROW(Shooter(3, PLAYER_1, FullSkin()), TeskException);
}

TEST_F(ShooterTest, CollisionBoxIsARedOutline) {
  auto shooter = Make();
  shooter->Move(0);
  renderer.ClearCalls();
  shooter->DrawCollisionBox();
  ASSERT_EQ(renderer.calls().size(), 1u);
  // The box is the 32×32 catch rectangle around (455, 460.8), 16 either side, drawn as an opaque
  // red outline.
  EXPECT_EQ(renderer.calls()[0], "DrawAABB2d (439,444.8)-(471,476.8) (255,0,0,255) outline");
}

}  // namespace
}  // namespace tesk
