// The special shots: their reticles and kinds, the effects they show while
// held, swapped and flying, what their launch posts, and how a real shooter
// holds and fires one.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ParseBuffer.h"
#include "engine/fx/effects/EffectDefinition.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/effects/EffectInstance.h"
#include "engine/fx/effects/EffectSystem.h"
#include "game/powerups/SpecialShots.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/TargetingIndicator.h"
#include "game/shooter/tests/ShooterTestSupport.h"

namespace tesk {
namespace {

using shootertest::EventLog;
using shootertest::ShotList;

// Every name here gets a definition below, so emitters can play it and the tests can compare what
// plays by name. The launch effects (such as "Fireball_shoot") and the lightning main effects are
// only checked as names carried by posted events, so they are not listed.
const char* const kEffectNames[] = {
    "fireball_ball",       "fireball_ball_mini",       "Fireball_Main",       "Color_Cloud_ball",
    "Color_Cloud_ball_mini", "Color_Cloud_Main",       "Lightning_ball",      "Lightning_ball_mini",
    "Color_Replacer_ball", "Color_Replacer_ball_mini", "Color_Replacer_Main",
};

class SpecialShotsTest : public shootertest::ShooterFixture {
 protected:
  // Registers the texture the template uses, then one definition per name. All definitions share
  // the same single-particle text and differ only by name, because the tests look at names alone.
  // kThrowSyntaxErrors makes a malformed template throw while the fixture is being built, instead
  // of the fault surfacing later as an empty emitter.
  SpecialShotsTest() {
    files.Add("gfx/particles/softdot.png");
    for (const char* name : kEffectNames) {
      const std::string text =
          "Version 2\nVariables { % Tint 255 255 255 }\nEffectDefinition {\n"
          "  EffectComponent ParticleEffect \"p\" {\n    RepeatTime 0.5\n    ParticleLifespan 1\n"
          "    Texture \"gfx/particles/softdot\" 1\n    EmitterEvents { SpawnParticles { count 1 } }\n"
          "    ParticleEvents { RGB { age 0, rgb %Tint } }\n  }\n}\n";
      ParseBuffer buffer(text, std::string("effects/") + name + ".effect", ParseBuffer::kThrowSyntaxErrors);
      effects.AddDefinition(std::make_unique<EffectDefinition>(name, buffer));
    }
  }

  // The names of the effects the emitter plays, in play order.
  static std::vector<std::string> Playing(EffectEmitter& emitter) {
    // Null slots in the emitter's effect list are skipped, so an emitter with nothing playing
    // gives an empty vector.
    std::vector<std::string> names;
    for (const auto& effect : emitter.GetEffects()) {
      if (effect) names.push_back(effect->GetDefinition()->GetName());
    }
    return names;
  }
  using Names = std::vector<std::string>;

  // Holds the definitions registered in the constructor for the whole lifetime of each test.
  EffectSystem effects;
};

// Levels count from 0, so level 2 maps to "Level03". A fireball or cloud at level 4, a bolt at
// level 7, or a negative level gives no reticle. The colour replacer ignores the level and picks
// by orientation, and an unknown orientation such as 7 falls back to the straight reticle.
TEST_F(SpecialShotsTest, ReticlesFollowTheLevelOrTheOrientation) {
  struct Case {
    std::shared_ptr<ShooterAmmo> shot;
    int orientation;
    const char* reticle;  // "" for none
  };
  const GamePieceFlavor red = Flavor("red");
  const Case cases[] = {
      {std::make_shared<FireballProjectile>(80.0f, 0), ShooterAmmo::kStraight, "ReticleFireballRadiusLevel01"},
      {std::make_shared<FireballProjectile>(80.0f, 2), ShooterAmmo::kLeft, "ReticleFireballRadiusLevel03"},
      {std::make_shared<FireballProjectile>(80.0f, 3), ShooterAmmo::kRight, "ReticleFireballRadiusLevel04"},
      {std::make_shared<FireballProjectile>(80.0f, 4), ShooterAmmo::kStraight, ""},
      {std::make_shared<FireballProjectile>(80.0f, -1), ShooterAmmo::kStraight, ""},
      {std::make_shared<ColorCloudProjectile>(red, 60.0f, 1), ShooterAmmo::kLeft, "ReticleColorCloudRadiusLevel02"},
      {std::make_shared<ColorCloudProjectile>(red, 60.0f, 4), ShooterAmmo::kStraight, ""},
      {std::make_shared<LightningBoltProjectile>(60.0f, 3), ShooterAmmo::kStraight, "ReticleLightningWidthLevel04"},
      {std::make_shared<LightningBoltProjectile>(60.0f, 7), ShooterAmmo::kStraight, ""},
      {std::make_shared<ColorReplacerProjectile>(red), ShooterAmmo::kStraight, "Reticle_color_replacer"},
      {std::make_shared<ColorReplacerProjectile>(red), ShooterAmmo::kLeft, "Reticle_color_replacer_left"},
      {std::make_shared<ColorReplacerProjectile>(red), ShooterAmmo::kRight, "Reticle_color_replacer_right"},
      {std::make_shared<ColorReplacerProjectile>(red), 7, "Reticle_color_replacer"},
  };
  for (const Case& c : cases) {
    // value_or("") turns a missing reticle into the "" that the no-reticle cases expect.
    EXPECT_EQ(c.shot->GetReticleName(c.orientation).value_or(""), c.reticle) << c.reticle;
  }
}

// Checks the fixed per-kind answers: kind, tint, launch sound, flavour, radii and bounce.
TEST_F(SpecialShotsTest, EachKindAnswersItsOwnLookSoundAndShape) {
  const GamePieceFlavor blue = Flavor("blue");
  FireballProjectile fireball(80.0f, 1);
  ColorCloudProjectile cloud(blue, 70.0f, 2);
  LightningBoltProjectile bolt(60.0f, 0);
  ColorReplacerProjectile replacer(blue);

  EXPECT_EQ(fireball.GetKind(), SceneShot::Kind::Fireball);
  EXPECT_EQ(cloud.GetKind(), SceneShot::Kind::ColorCloud);
  EXPECT_EQ(bolt.GetKind(), SceneShot::Kind::LightningBolt);
  EXPECT_EQ(replacer.GetKind(), SceneShot::Kind::ColorReplacer);

  // The fireball and bolt have fixed tints. The cloud and the replacer take the tint of the
  // flavour they were built with.
  EXPECT_EQ(fireball.GetTint(), Rgba(255, 0, 0, 255));
  EXPECT_EQ(cloud.GetTint(), blue.GetTint());
  EXPECT_EQ(bolt.GetTint(), Rgba(255, 255, 255, 255));
  EXPECT_EQ(replacer.GetTint(), blue.GetTint());

  EXPECT_EQ(fireball.GetLaunchSoundName(), "LaunchFireball");
  EXPECT_EQ(cloud.GetLaunchSoundName(), "LaunchColorCloud");
  EXPECT_EQ(bolt.GetLaunchSoundName(), "LaunchLightning");
  EXPECT_EQ(replacer.GetLaunchSoundName(), "LaunchColorReplacer");

  // The shots built without a flavour answer null.
  EXPECT_EQ(fireball.GetFlavor(), nullptr);
  EXPECT_EQ(bolt.GetFlavor(), nullptr);
  ASSERT_NE(cloud.GetFlavor(), nullptr);
  EXPECT_EQ(cloud.GetFlavor()->GetName(), "blue");
  EXPECT_EQ(replacer.GetFlavor()->GetName(), "blue");

  // The hit acts on the blast radius; the shot collides with 16 units.
  EXPECT_FLOAT_EQ(fireball.GetRadius(), 16.0f);
  EXPECT_FLOAT_EQ(fireball.GetBlastRadius(), 80.0f);
  EXPECT_EQ(fireball.GetLevel(), 1);
  EXPECT_FLOAT_EQ(cloud.GetBlastRadius(), 70.0f);
  // The bolt collides with a wider radius than the 16 of the ball-like shots.
  EXPECT_FLOAT_EQ(bolt.GetRadius(), 30.0f);
  EXPECT_FLOAT_EQ(replacer.GetRadius(), 16.0f);

  EXPECT_TRUE(fireball.CanBounce());
  EXPECT_TRUE(replacer.CanBounce());
  // The bolt is the only kind here that does not bounce.
  EXPECT_FALSE(bolt.CanBounce());

  // The colour shots tint their reticle; the others add nothing.
  NamedParams params;
  // One params object is shared by both calls. Since the fireball adds nothing, the Tint found
  // after the cloud's call can only have come from the cloud.
  fireball.AddReticleParams(params);
  Rgba tint;
  EXPECT_NE(params.Get("Tint", &tint), NamedParams::kFound);
  cloud.AddReticleParams(params);
  ASSERT_EQ(params.Get("Tint", &tint), NamedParams::kFound);
  EXPECT_EQ(tint, blue.GetTint());
}

TEST_F(SpecialShotsTest, HeldShotsShowTheLargeEffectAsPrimaryAndTheSmallOneAsSecondary) {
  FireballProjectile shot(80.0f, 0);
  // A freshly made shot plays only on its first emitter. The second stays empty until a role is
  // announced.
  EXPECT_EQ(Playing(shot.GetFirstEmitter()), Names{"fireball_ball"}) << "made: the large effect on the first";
  EXPECT_TRUE(Playing(shot.GetSecondEmitter()).empty());

  // Becoming secondary switches both emitters to the mini effect.
  shot.OnBecomeSecondary();
  EXPECT_EQ(Playing(shot.GetFirstEmitter()), Names{"fireball_ball_mini"});
  EXPECT_EQ(Playing(shot.GetSecondEmitter()), Names{"fireball_ball_mini"});

  shot.OnBecomePrimary();
  EXPECT_EQ(Playing(shot.GetFirstEmitter()), Names{"fireball_ball"});
  EXPECT_EQ(Playing(shot.GetSecondEmitter()), Names{"fireball_ball"});

  // Announced again (the shooter does so on every swap and replacement):
  // still one copy of each effect.
  shot.OnBecomePrimary();
  shot.OnBecomePrimary();
  shot.OnBecomeSecondary();
  shot.OnBecomeSecondary();
  // Repeated announcements replace the playing effect rather than stack copies, and the last
  // announcement decides which effect plays.
  EXPECT_EQ(Playing(shot.GetFirstEmitter()), Names{"fireball_ball_mini"});
  EXPECT_EQ(Playing(shot.GetSecondEmitter()), Names{"fireball_ball_mini"});
}

// kDrawFull and kDrawSecondary1 place the first emitter, and kDrawSecondary2 places the second.
TEST_F(SpecialShotsTest, EachDrawModeMovesOneEmitterAndShadowsDrawNothing) {
  ColorReplacerProjectile shot(Flavor("green"));
  shot.DrawAt(Vector2(100, 200), ShooterAmmo::kDrawFull);
  EXPECT_EQ(shot.GetFirstEmitter().GetPosition(), Vector2(100, 200));
  shot.DrawAt(Vector2(70, 210), ShooterAmmo::kDrawSecondary1);
  shot.DrawAt(Vector2(130, 210), ShooterAmmo::kDrawSecondary2);
  EXPECT_EQ(shot.GetFirstEmitter().GetPosition(), Vector2(70, 210));
  EXPECT_EQ(shot.GetSecondEmitter().GetPosition(), Vector2(130, 210));
  // None of the shadow or "Other" modes moves either emitter, so both keep the positions from the
  // calls above.
  for (int mode : {ShooterAmmo::kDrawShadow, ShooterAmmo::kDrawSecondaryShadow1, ShooterAmmo::kDrawSecondaryShadow2,
                   ShooterAmmo::kDrawFullOther, ShooterAmmo::kDrawShadowOther}) {
    shot.DrawAt(Vector2(5, 5), mode);
  }
  EXPECT_EQ(shot.GetFirstEmitter().GetPosition(), Vector2(70, 210));
  EXPECT_EQ(shot.GetSecondEmitter().GetPosition(), Vector2(130, 210));
}

// Each case gives the flight effect that replaces the held effect on launch, the effect name
// posted at launch, and whether that post carries the flavour tint.
TEST_F(SpecialShotsTest, FlyingShotsChangeToTheirFlightEffectAndPostTheirLaunch) {
  struct Case {
    std::function<std::unique_ptr<ShooterAmmo>()> make;
    const char* flight;
    const char* launchEffect;
    bool tinted;
  };
  const GamePieceFlavor green = Flavor("green");
  const Case cases[] = {
      {[] { return std::make_unique<FireballProjectile>(80.0f, 0); }, "Fireball_Main", "Fireball_shoot", false},
      {[&] { return std::make_unique<ColorCloudProjectile>(green, 60.0f, 0); }, "Color_Cloud_Main",
       "Color_Cloud_Shoot", true},
      {[&] { return std::make_unique<ColorReplacerProjectile>(green); }, "Color_Replacer_Main",
       "Color_Replacer_Shoot", true},
  };
  for (const Case& c : cases) {
    // OnShootLightningBolt is logged so the order check below proves these non-bolt shots never
    // post it.
    EventLog log({"PlayEffect", "OnShootLightningBolt"});
    ShotList sink;
    auto shot = c.make();
    // The emitter accessors live on ShooterEffectAmmo. Every factory in the cases builds such a
    // shot.
    auto* effectAmmo = static_cast<ShooterEffectAmmo*>(shot.get());
    shot->OnBecomePrimary();
    shot->SetVelocity(Vector2(0, -600));
    // A raw pointer is kept because Launch takes ownership of the shot and hands it to the sink.
    ShooterAmmo* flying = shot.get();
    flying->Launch(Vector2(455, 460), sink, PLAYER_2, std::move(shot));
    ASSERT_EQ(sink.shots.size(), 1u) << c.flight;
    EXPECT_EQ(flying->GetPosition(), Vector2(455, 460));
    EXPECT_EQ(Playing(effectAmmo->GetFirstEmitter()), Names{c.flight});
    EXPECT_EQ(Playing(effectAmmo->GetSecondEmitter()), Names{c.flight});
    EXPECT_EQ(effectAmmo->GetMainEffectName(), c.flight);

    ASSERT_EQ(log.order, (std::vector<std::string>{"PlayEffect"})) << c.flight;
    const NamedParams& posted = log.last["PlayEffect"];
    std::string name;
    posted.Get("EffectName", &name);
    EXPECT_EQ(name, c.launchEffect);
    Vector2 at;
    posted.Get("Position", &at);
    EXPECT_EQ(at, Vector2(455, 460));
    Players player = PLAYER_NONE;
    posted.Get("Player", &player);
    EXPECT_EQ(player, PLAYER_2);
    NamedParams variables;
    // Only the flavoured shots post EffectVariables, and inside it the key is lower-case "tint".
    EXPECT_EQ(posted.Get("EffectVariables", &variables) == NamedParams::kFound, c.tinted) << c.flight;
    if (c.tinted) {
      Rgba tint;
      variables.Get("tint", &tint);
      EXPECT_EQ(tint, green.GetTint());
    }

    // It flies in a straight line.
    flying->Update(0.5);
    EXPECT_EQ(flying->GetPosition(), Vector2(455, 160));
    EXPECT_FALSE(flying->IsFinished());
  }
}

TEST_F(SpecialShotsTest, ALightningBoltStrikesAtLaunchAndIsDoneWithoutMissing) {
  struct Case {
    int level;
    const char* effect;
  };
  // Unlike the reticle, level 4 still has a strike effect ("Level05").
  const Case cases[] = {{0, "Lightning_mainLevel01"}, {3, "Lightning_mainLevel04"}, {4, "Lightning_mainLevel05"}};
  for (const Case& c : cases) {
    // The three miss events are logged only to prove that none of them fires.
    EventLog log({"OnShootLightningBolt", "PlayEffect", "OnShotMiss", "OnShotAccuracyMiss", "OnShotNoMatch"});
    ShotList sink;
    auto bolt = std::make_unique<LightningBoltProjectile>(60.0f, c.level);
    LightningBoltProjectile* flying = bolt.get();
    flying->SetVelocity(Vector2(0, -600));
    flying->Launch(Vector2(300, 460), sink, PLAYER_1, std::move(bolt));
    ASSERT_EQ(sink.shots.size(), 1u);
    // The strike event comes before the effect post, and both happen during Launch itself.
    EXPECT_EQ(log.order, (std::vector<std::string>{"OnShootLightningBolt", "PlayEffect"}));
    float width = 0.0f;
    Players player = PLAYER_NONE;
    log.last["OnShootLightningBolt"].Get("BoltWidth", &width);
    log.last["OnShootLightningBolt"].Get("Player", &player);
    // The posted width is the width given to the constructor.
    EXPECT_FLOAT_EQ(width, 60.0f);
    EXPECT_EQ(player, PLAYER_1);
    std::string effect;
    log.last["PlayEffect"].Get("EffectName", &effect);
    EXPECT_EQ(effect, c.effect);
    Playing(flying->GetFirstEmitter());
    // The bolt keeps its held ball effect after launch.
    EXPECT_EQ(Playing(flying->GetFirstEmitter()), Names{"Lightning_ball"}) << "no flight effect of its own";

    // It stays where it struck and is finished: no miss is counted.
    flying->Update(0.1);
    // The velocity set before launch is ignored: the bolt stays at its launch point.
    EXPECT_EQ(flying->GetPosition(), Vector2(300, 460));
    EXPECT_TRUE(flying->IsFinished());
    // Leaving the field after finishing posts no miss of any kind.
    flying->OnLeftField();
    EXPECT_EQ(log.Count("OnShotMiss") + log.Count("OnShotAccuracyMiss") + log.Count("OnShotNoMatch"), 0);
  }
}

// Destroying the shot posts TakeEffect with its first emitter, so the scene can keep the particles
// alive.
TEST_F(SpecialShotsTest, ADeletedShotHandsItsParticlesToTheScene) {
  EventLog log({"TakeEffect"});
  auto shot = std::make_unique<FireballProjectile>(80.0f, 0);
  // The address is recorded before the reset and is only compared afterwards, never dereferenced.
  EffectEmitter* first = &shot->GetFirstEmitter();
  shot.reset();
  ASSERT_EQ(log.Count("TakeEffect"), 1);
  EffectEmitter* handed = nullptr;
  log.last["TakeEffect"].Get("EffectEmitter", &handed);
  EXPECT_EQ(handed, first);
}

// A real shooter: the caught shot replaces the primary ball, swaps like a
// ball and is fired with its own sound and flight effect.
TEST_F(SpecialShotsTest, AShooterHoldsSwapsAndFiresASpecialShot) {
  Shooter shooter(1, PLAYER_1, shootertest::FullSkin());
  // Two balls are loaded so that the special shot has a primary ball to replace and a secondary to
  // swap with.
  shooter.Reload(Ball("red"));
  shooter.Reload(Ball("blue"));
  auto fireball = std::make_unique<FireballProjectile>(80.0f, 2);
  FireballProjectile* held = fireball.get();
  shooter.ReplacePrimaryAmmo(std::move(fireball));
  ASSERT_EQ(shooter.GetPrimaryAmmo(), held);
  // Unlike a freshly made shot, the replaced ball is announced as primary, so both emitters play
  // the large effect.
  EXPECT_EQ(Playing(held->GetFirstEmitter()), Names{"fireball_ball"});
  EXPECT_EQ(Playing(held->GetSecondEmitter()), Names{"fireball_ball"});

  // The shot swaps just like a ball: as the secondary it shows the mini effect, and swapping back
  // restores the large one.
  shooter.Swap();
  EXPECT_EQ(shooter.GetSecondaryAmmo(), held);
  EXPECT_EQ(Playing(held->GetFirstEmitter()), Names{"fireball_ball_mini"});
  shooter.Swap();
  EXPECT_EQ(Playing(held->GetFirstEmitter()), Names{"fireball_ball"});
  EXPECT_EQ(Playing(held->GetSecondEmitter()), Names{"fireball_ball"});

  EventLog log({"PlaySound", "PlayEffect", "OnShot"});
  ShotList sink;
  // Fire moves the held shot itself into the sink, gives it the shooter's player and an upward
  // velocity, plays its launch sound and switches it to its flight effect.
  shooter.Fire(sink);
  ASSERT_EQ(sink.shots.size(), 1u);
  EXPECT_EQ(sink.shots[0].get(), held);
  EXPECT_LT(held->GetVelocity().y, 0.0f) << "fired upwards";
  EXPECT_EQ(held->GetPlayer(), PLAYER_1);
  EXPECT_NE(std::find(log.sounds.begin(), log.sounds.end(), "LaunchFireball"), log.sounds.end());
  EXPECT_EQ(Playing(held->GetFirstEmitter()), Names{"Fireball_Main"});
}

// The aim indicator shows a held special shot by the shot's own reticle
// (the colour replacer's turned with the aim) and draws no crosshair.
TEST_F(SpecialShotsTest, TheAimIndicatorShowsTheHeldShotsOwnReticle) {
  Shooter shooter(1, PLAYER_1, shootertest::FullSkin());
  TargetingIndicator indicator(&shooter);
  indicator.SetOrigin(Vector2(400, 120));
  shooter.Reload(Ball("red"));
  shooter.Reload(Ball("blue"));
  // With only plain balls held, the indicator plays the generic background reticle.
  indicator.Update(0.0f);
  EXPECT_EQ(indicator.GetPlayingEffect(), "Reticle_background");

  shooter.ReplacePrimaryAmmo(std::make_unique<ColorCloudProjectile>(Flavor("green"), 75.0f, 1));
  indicator.Update(0.0f);
  // The cloud's level 1 selects "Level02". Its radius of 75 plays no part in the choice.
  EXPECT_EQ(indicator.GetPlayingEffect(), "ReticleColorCloudRadiusLevel02");
  renderer.ClearCalls();
  indicator.Draw();
  for (const std::string& call : renderer.calls()) {
    // While a special shot is held, the indicator's own crosshair sprite must never be drawn.
    EXPECT_EQ(call.find("gfx/Hud/targetingIndicator @"), std::string::npos) << call;
  }

  // An angle of -90 turns the replacer's reticle to the left variant. The angle is set first, and
  // the following Update applies it.
  indicator.SetAngle(-90.0f);
  shooter.ReplacePrimaryAmmo(std::make_unique<ColorReplacerProjectile>(Flavor("blue")));
  indicator.Update(0.0f);
  EXPECT_EQ(indicator.GetPlayingEffect(), "Reticle_color_replacer_left");
}

}  // namespace
}  // namespace tesk
