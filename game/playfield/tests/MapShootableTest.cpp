// Map shootables: the wait, fade-in, visible time and fade-out; hits in
// every state, once only and by the right player; the end of the game; and
// the two kinds' sounds and events.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/fx/anim/AnimSystem.h"
#include "game/playfield/MapShootable.h"
#include "game/playfield/tests/MapTestSupport.h"

namespace tesk {
namespace {

using tracktest::EventRecorder;

// A shot of a player, as the scene hands it over.
class PlayerShot : public GameObject {
 public:
  // A bare object carrying only a player, which is all the hit calls need.
  explicit PlayerShot(Players player) { SetPlayer(player); }
};

// Sets a console variable for one test.
class ScopedFloat {
 public:
  // Keeps the old value and puts it back when the test ends, so a change does not carry into later
  // tests.
  ScopedFloat(GameVarStreamableType<float>& var, float value) : m_var(var), m_old(var.value) { var.value = value; }
  ~ScopedFloat() { m_var.value = m_old; }

 private:
  GameVarStreamableType<float>& m_var;
  float m_old;
};

// One row per kind: its factory, the sound played on creation and the event posted when it is
// shot.
struct Kind {
  const char* name;
  std::unique_ptr<MapShootable> (*make)(const PlaceableDefinition&);
  const char* spawnSound;
  const char* shotEvent;
};

const Kind kKinds[] = {
    {"scarab", [](const PlaceableDefinition& d) -> std::unique_ptr<MapShootable> {
       return std::make_unique<GoldenScarab>(d);
     }, "GoldenScarabSpawn", "OnShotGoldenScarab"},
    {"artifact", [](const PlaceableDefinition& d) -> std::unique_ptr<MapShootable> {
       return std::make_unique<ShootableArtifact>(d);
     }, "ShootableArtifactSpawn", "OnShotArtifact"},
};

class MapShootableTest : public maptest::MapFixture {
 protected:
  // Always placed at (470, 90), which the hit test reads back from the event. An empty animation
  // name leaves the definition without an animation.
  std::unique_ptr<MapShootable> Make(const Kind& kind = kKinds[0], const std::string& anim = "glow") {
    PlaceableDefinition definition;
    definition.position = Vector2(470, 90);
    definition.anim = anim.empty() ? nullptr : anims.CreateAnimInstance(anim, nullptr);
    return kind.make(definition);
  }
  // Steps of 0.1 s until the state is reached; the seconds it took.
  static double RunUntil(MapShootable& s, int state, int maxSteps = 400) {
    double seconds = 0.0;
    for (int i = 0; i < maxSteps && s.GetState() != state && !s.IsFinished(); ++i) {
      s.Update(0.1);
      seconds += 0.1;
    }
    return seconds;
  }
  // The visible time is between 8 and 10 s in every test that does not override it.
  ScopedFloat minLasts{CanopicJarMinTimeLasts, 8.0f};
  ScopedFloat maxLasts{CanopicJarMaxTimeLasts, 10.0f};
};

TEST_F(MapShootableTest, WaitsFadesInStaysAndFadesOut) {
  // The timeline with these settings: about 1 s waiting, then 0.5 s fading in with alpha 127 half
  // way, then 8 to 10 s visible. Last comes a fade-out that ends after more than 0.9 s and by 1.05
  // s.
  SeedRandom(5);
  auto s = Make();
  // Before its first update the object is in kNew.
  EXPECT_FALSE(s->IsFinished()) << "a new object is not removed before its first update";
  EXPECT_EQ(s->GetAlpha(), 0);
  s->Update(0.1);
  EXPECT_EQ(s->GetState(), MapShootable::kWaiting);
  EXPECT_FALSE(s->IsFinished());
  EXPECT_NEAR(RunUntil(*s, MapShootable::kFadingIn), 1.0, 0.11);
  EXPECT_EQ(s->GetAlpha(), 0);
  s->Update(0.5);
  EXPECT_NEAR(s->GetAlpha(), 127, 1);
  EXPECT_NEAR(RunUntil(*s, MapShootable::kVisible), 0.5, 0.11);
  EXPECT_EQ(s->GetAlpha(), 255);
  const double visible = RunUntil(*s, MapShootable::kFadingOut);
  EXPECT_GE(visible, 8.0 - 0.11);
  EXPECT_LE(visible, 10.0 + 0.11);
  EXPECT_FALSE(s->IsFinished());
  for (int i = 0; i < 9; ++i) s->Update(0.1);
  EXPECT_FALSE(s->IsFinished());
  EXPECT_LT(s->GetAlpha(), 40);
  s->Update(0.15);
  EXPECT_TRUE(s->IsFinished());
  EXPECT_EQ(s->GetAlpha(), 0);
}

TEST_F(MapShootableTest, AZeroSpawnWaitDoesNotEndTheObjectUnseen) {
  // With zero wait and zero fade-in, a zero-length update must not finish the object, and two
  // short steps bring it to full view.
  ScopedFloat wait(CanopicJarSpawnWaitTimeUntilFadingIn, 0.0f);
  ScopedFloat fade(CanopicJarFadeInTime, 0.0f);
  auto s = Make();
  EXPECT_FALSE(s->IsFinished());
  s->Update(0.0);
  EXPECT_FALSE(s->IsFinished());
  s->Update(0.02);
  s->Update(0.02);
  EXPECT_EQ(s->GetState(), MapShootable::kVisible);
  EXPECT_EQ(s->GetAlpha(), 255);
}

TEST_F(MapShootableTest, EachKindIsHitOnceInAnyStateAndPostsItsEvent) {
  for (const Kind& kind : kKinds) {
    // Every state is tried, including kNew, where the object has not been updated.
    for (int state : {MapShootable::kNew, MapShootable::kWaiting, MapShootable::kFadingIn, MapShootable::kVisible,
                      MapShootable::kFadingOut}) {
      SCOPED_TRACE(std::string(kind.name) + " in state " + std::to_string(state));
      // The same seed each round gives the same timings.
      SeedRandom(9);
      // Created before Make, so the spawn sound fired during construction is recorded.
      EventRecorder events({"PlaySound", kind.shotEvent, "PlayEffect"});
      auto s = Make(kind);
      ASSERT_EQ(events.Seen().size(), 1u);
      std::string sound;
      events.Params()[0].Get("Name", &sound);
      EXPECT_EQ(sound, kind.spawnSound);
      if (state != MapShootable::kNew) RunUntil(*s, state);
      ASSERT_EQ(s->GetState(), state);
      events.Clear();
      EXPECT_TRUE(s->IsShootable());
      EXPECT_TRUE(s->IsAimTarget());
      // Two shots in one frame: the second finds it finished and flies on.
      EXPECT_TRUE(s->OnHitByProjectile(PlayerShot(PLAYER_1)));
      // After the first hit the object counts as finished. Later hits by projectile or lightning
      // return false and post nothing.
      EXPECT_FALSE(s->OnHitByProjectile(PlayerShot(PLAYER_1)));
      EXPECT_FALSE(s->OnHitByLightning(PLAYER_1));
      EXPECT_TRUE(s->IsFinished());
      // The shot event comes first, then the effect, then the sound; both kinds share the effect
      // and the explosion sound.
      ASSERT_EQ(events.Seen().size(), 3u);
      EXPECT_EQ(events.Seen()[0], kind.shotEvent);
      Vector2 position;
      Players player = PLAYER_NONE;
      events.Params()[0].Get("Position", &position);
      events.Params()[0].Get("Player", &player);
      EXPECT_EQ(position, Vector2(470, 90));
      EXPECT_EQ(player, PLAYER_1);
      std::string effect;
      events.Params()[1].Get("EffectName", &effect);
      EXPECT_EQ(effect, "Golden_Scarab_explode");
      events.Params()[2].Get("Name", &sound);
      EXPECT_EQ(sound, "GoldenScarabExplode");
      // A hit object does not come back, by its updates nor by the game's end.
      s->Update(0.1);
      // OnGameLostBegin after the hit must neither start a new fade nor bring the object back.
      EventSystem::Get().FireEvent("OnGameLostBegin");
      s->Update(0.1);
      EXPECT_TRUE(s->IsFinished());
    }
  }
}

TEST_F(MapShootableTest, AnObjectOfOnePlayerIgnoresTheOther) {
  EventRecorder events({"OnShotGoldenScarab"});
  auto mine = Make();
  // Owned by player 2, the object ignores player 1. With no player, anyone can hit it.
  mine->SetPlayer(PLAYER_2);
  EXPECT_FALSE(mine->OnHitByExplosion(PLAYER_1));
  EXPECT_FALSE(mine->IsFinished());
  EXPECT_TRUE(mine->OnHitByExplosion(PLAYER_2));
  auto anyone = Make();
  EXPECT_TRUE(anyone->OnHitByLightning(PLAYER_2));
  // Only the two accepted hits post the event.
  EXPECT_EQ(events.Seen().size(), 2u);
}

TEST_F(MapShootableTest, TheVisibleTimeHoldsWithReversedBounds) {
  // The minimum is above the maximum. Draws still stay between 10 and 12, and over 200 draws they
  // spread across more than 1 s.
  ScopedFloat low(CanopicJarMinTimeLasts, 12.0f);
  ScopedFloat high(CanopicJarMaxTimeLasts, 10.0f);
  auto s = Make();
  // Seeded after Make, so the draws below start from a known state.
  SeedRandom(3);
  double smallest = 100.0, largest = 0.0;
  for (int i = 0; i < 200; ++i) {
    const double t = s->GetVisibleTime();
    smallest = std::min(smallest, t);
    largest = std::max(largest, t);
  }
  EXPECT_GE(smallest, 10.0);
  EXPECT_LE(largest, 12.0);
  EXPECT_LT(largest - smallest, 2.0);
  EXPECT_GT(largest - smallest, 1.0);
}

TEST_F(MapShootableTest, AGameEndingHalfwayThroughTheFadeInFadesOutFromThere) {
  auto s = Make();
  RunUntil(*s, MapShootable::kFadingIn);
  // Five steps into the 0.5 s fade-in, alpha is about half.
  for (int i = 0; i < 5; ++i) s->Update(0.1);
  EXPECT_NEAR(s->GetAlpha(), 127, 1);
  // The end of the game switches at once to fading out from the current alpha, so the fade-out
  // takes about half its usual time: the object is still there after 0.4 s and gone by 0.51 s.
  EventSystem::Get().FireEvent("OnGameLostBegin");
  EXPECT_EQ(s->GetState(), MapShootable::kFadingOut);
  EXPECT_NEAR(s->GetAlpha(), 127, 1);
  for (int i = 0; i < 4; ++i) s->Update(0.1);
  EXPECT_FALSE(s->IsFinished());
  s->Update(0.11);
  EXPECT_TRUE(s->IsFinished()) << "half the fade-out time";
}

TEST_F(MapShootableTest, AGameEndingWhileVisibleFadesOutAtTheUsualPace) {
  auto s = Make();
  RunUntil(*s, MapShootable::kVisible);
  // From full view the fade-out runs its whole length: still there after 0.9 s, gone by 1.05 s.
  EventSystem::Get().FireEvent("OnGameWonBegin");
  ASSERT_EQ(s->GetState(), MapShootable::kFadingOut);
  for (int i = 0; i < 9; ++i) s->Update(0.1);
  EXPECT_FALSE(s->IsFinished()) << "the remaining visible seconds are not taken for the fade rate";
  s->Update(0.15);
  EXPECT_TRUE(s->IsFinished());
}

TEST_F(MapShootableTest, DiscsFollowTheFrameAndSurviveAMissingAnimation) {
  auto framed = Make(kKinds[0], "glow");
  // With the glow animation there are two discs. The first has a radius of a quarter of the
  // frame's longest side, and the offsets are (0,10) and (0,-5).
  ASSERT_EQ(framed->GetCollisionDiscs().size(), 2u);
  const float side = framed->GetFrameMaxDimension();
  ASSERT_GT(side, 0.0f);
  EXPECT_FLOAT_EQ(framed->GetCollisionDiscs()[0].radius, 0.25f * side);
  EXPECT_EQ(framed->GetCollisionDiscs()[0].offset, Vector2(0, 10));
  EXPECT_EQ(framed->GetCollisionDiscs()[1].offset, Vector2(0, -5));
  // Without an animation the object still gets two discs, with a positive radius.
  auto bare = Make(kKinds[1], "");
  ASSERT_EQ(bare->GetCollisionDiscs().size(), 2u);
  EXPECT_GT(bare->GetCollisionDiscs()[0].radius, 0.0f) << "still shootable without its pictures";
}

}  // namespace
}  // namespace tesk
