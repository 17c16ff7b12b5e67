// The aim indicator in a train scene with the game's own shooter: the
// scene's trace reaches the shooter module's indicator, which draws the
// reticle in the held ball's colour on the train, the next ball beside it,
// and nothing when the shot would meet nothing.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/SceneTargetingIndicator.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/tests/ShooterTestSupport.h"

namespace tesk::scenetests {
namespace {

using AimScene = BareTrainScene;

class SceneTargetingIndicatorTest : public shootertest::ShooterFixture {
 protected:
  SceneTargetingIndicatorTest() {
    GetSceneLinks().makeShooter = [](int placement, Players player) -> std::unique_ptr<SceneShooter> {
      return std::make_unique<Shooter>(placement, player, shootertest::FullSkin());
    };
    InstallSceneTargetingIndicator();
    level = std::make_unique<ClassicLevelData>(TeskPath("GameDataPath", "levels/Classic/x.lvl"), false);
    scene = std::make_unique<AimScene>(level.get());
    scene->Load(*level);
    shooter = dynamic_cast<Shooter*>(scene->GetShooter1());
  }
  ~SceneTargetingIndicatorTest() override {
    scene.reset();
    GetSceneLinks() = SceneLinks();
    GetSceneTrainLinks() = SceneTrainLinks();
  }
  // What the scene's per-frame visuals drew of the indicator.
  std::vector<std::string> Visuals() {
    scene->Tick(now, now + 1.0 / 60.0);
    now += 1.0 / 60.0;
    renderer.ClearCalls();
    scene->UpdateVisuals();
    std::vector<std::string> calls = renderer.calls();
    std::erase_if(calls, [](const std::string& c) { return c.rfind("gfx/Hud/targetingIndicator", 0) != 0; });
    return calls;
  }

  std::unique_ptr<ClassicLevelData> level;
  std::unique_ptr<AimScene> scene;
  Shooter* shooter = nullptr;
  double now = 0.0;
};

TEST_F(SceneTargetingIndicatorTest, TheReticleStandsOnTheTrainInTheHeldBallsColour) {
  ASSERT_NE(shooter, nullptr);
  EXPECT_NE(dynamic_cast<SceneTargeting*>(scene->GetTargetingIndicator()), nullptr);
  shooter->Reload(Ball("red"));
  EXPECT_TRUE(Visuals().empty()) << "nothing ahead of the shot";
  auto train = std::make_unique<FakeTrain>("t");
  train->hitLineY = 200.0f;
  train->piece.size = 0.75f;  // the struck ball's depth scale
  scene->AddTrain(std::move(train));
  std::vector<std::string> drawn = Visuals();
  ASSERT_EQ(drawn.size(), 1u);
  const Vector2 origin = scene->GetTargetingIndicator()->GetOrigin();
  EXPECT_GT(origin.x, 0.0f);
  EXPECT_NEAR(origin.y, 200.0f, 24.0f) << "where the shot meets the train";
  EXPECT_NE(drawn[0].find("scale (0.75,0.75) (200,30,30,255)"), std::string::npos) << drawn[0];
  // The next ball shows beside it in its own colour.
  shooter->Reload(Ball("blue"));
  drawn = Visuals();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].rfind("gfx/Hud/targetingIndicatorNextBall", 0), 0u);
  EXPECT_NE(drawn[1].find("(30,30,200,255)"), std::string::npos) << drawn[1];
}

TEST_F(SceneTargetingIndicatorTest, AShooterOfAnotherKindKeepsThePlainTrace) {
  EXPECT_EQ(MakeSceneTargetingIndicator(nullptr), nullptr);
  FakeShooter other(Vector2(455, 480));
  EXPECT_EQ(MakeSceneTargetingIndicator(&other), nullptr);
}

}  // namespace
}  // namespace tesk::scenetests
