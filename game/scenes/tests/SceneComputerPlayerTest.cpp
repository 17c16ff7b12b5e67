// What the computer player sees of a train scene: its top shooter, its
// real trains (other kinds read as none), its difficulty's multipliers
// (1 without a behaviour), and the scene as the place its shots land.

#include <gtest/gtest.h>

#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneComputerPlayer.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterControllerAI.h"
#include "game/shooter/ShooterDescription.h"
#include "game/shooter/ShooterGameVars.h"

namespace tesk::scenetests {
namespace {

// A bare concrete train scene whose mode hooks do nothing and which always reports trains
// remaining, so what the computer player reads comes from SceneWithTrains alone. The behaviour it
// forwards may be null, as the second test does.
class BattleLikeScene : public SceneWithTrains {
 public:
  explicit BattleLikeScene(GameCampaignBehavior* behaviour) : SceneWithTrains(nullptr, behaviour) {}
  void StartGame() override {}
  const char* GetModeName() const override { return "Battle"; }
  std::string GetHudScreenName() const override { return "Battle_Hud"; }
  std::string GetLevelIntroScreenName() const override { return "Battle_LevelIntro"; }
  void OnLastTrainCleared(SceneTrain&) override {}
  void OnTrainCleared(const Vector2&, float, Players) override {}
  bool GetTrainsRemaining() const override { return true; }
};

class SceneComputerPlayerTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  // Real Shooter objects are built for every placement, so the dynamic_cast to Shooter further
  // down finds one and the AI can actually fire.
  SceneComputerPlayerTest() {
    GetSceneLinks().makeShooter = [](int placement, Players player) -> std::unique_ptr<SceneShooter> {
      return std::make_unique<Shooter>(placement, player, ShooterDescription());
    };
  }
  // The scene links, the two-player flag and AIMinProbability are globals shared by every test in
  // the program, so each is put back here or it would leak into later tests.
  ~SceneComputerPlayerTest() override {
    GetSceneLinks() = SceneLinks();
    s_isTwoPlayerGame = 0;
    AIMinProbability = 10.0f;
  }
};

TEST_F(SceneComputerPlayerTest, ATrainSceneGivesItsTopShooterTrainsAndDifficulty) {
  GameCampaignBehavior hard("Freeplay");
  hard.SetDifficulty("Hard");
  BattleLikeScene scene(&hard);
  scene.SetTrack(track.get());
  auto strategy = std::make_unique<traintest::ListStrategy>(std::vector<std::string>{"P", "red", "red"},
                                                            track->FindSectionByName("A"), 300.0f, 1);
  scene.AddTrain(MakeSceneTrain(std::move(strategy), track.get(), PLAYER_2, 1, 25));
  // A FakeTrain is counted by the field but is not the kind it reads, so index 1 comes back null
  // while index 0 is the real train.
  scene.AddTrain(std::make_unique<FakeTrain>("fake"));

  ShooterControllerAI ai;
  AttachToScene(ai, &scene);
  EXPECT_EQ(ai.GetShooter(), scene.GetShooter2());
  ASSERT_NE(ai.GetField(), nullptr);
  ASSERT_EQ(ai.GetField()->GetTrainCount(), 2u);
  EXPECT_EQ(ai.GetField()->GetTrain(0), GetTrainOf(*scene.GetTrains()[0]));
  EXPECT_NE(ai.GetField()->GetTrain(0), nullptr);
  EXPECT_EQ(ai.GetField()->GetTrain(1), nullptr) << "a train of another kind";
  // The multipliers are compared one by one with the Hard difficulty's own getters.
  const ShooterAIMultipliers scale = ai.GetField()->GetMultipliers();
  const GameDifficulty& d = hard.GetDifficulty();
  EXPECT_FLOAT_EQ(scale.minProbability, d.GetAIMinProbabilityMultiplier());
  EXPECT_FLOAT_EQ(scale.velocity, d.GetAIVelocityModifierMultiplier());
  EXPECT_FLOAT_EQ(scale.weightPerMatchingBall, d.GetAIWeightPerMatchingBallMultiplier());
  EXPECT_FLOAT_EQ(scale.minDelay, d.GetAIMinDelayMultiplier());
  // Without this check, all the equalities above could pass with a neutral table of 1s.
  EXPECT_NE(scale.velocity, 1.0f) << "the hard table differs from the neutral one";

  // Its shots land among the scene's projectiles.
  s_isTwoPlayerGame = 1;
  // The top shooter is GetShooter2, the one the AI was given above.
  auto* top = dynamic_cast<Shooter*>(scene.GetShooter2());
  ASSERT_NE(top, nullptr);
  top->Reload(BallProjectile::Make(Flavor("red")));
  // The top shot probability and the kDeciding state make this single 16 ms Update enough to fire
  // the red ball, and the shot must land in the scene's projectile list as player 2's.
  top->SetAiShotProbability(100.0f);
  ai.SetState(ShooterControllerAI::kDeciding);
  ai.Update(0.016);
  ASSERT_EQ(scene.GetProjectiles().size(), 1u);
  EXPECT_EQ(scene.GetProjectiles()[0]->GetPlayer(), PLAYER_2);
}

// A null behaviour gives multipliers of exactly 1. Attaching to nullptr afterwards clears both the
// shooter and the field.
TEST_F(SceneComputerPlayerTest, WithoutABehaviourTheMultipliersAreNeutralAndNoSceneDetaches) {
  BattleLikeScene scene(nullptr);
  ShooterControllerAI ai;
  AttachToScene(ai, &scene);
  ASSERT_NE(ai.GetField(), nullptr);
  const ShooterAIMultipliers scale = ai.GetField()->GetMultipliers();
  EXPECT_FLOAT_EQ(scale.minProbability, 1.0f);
  EXPECT_FLOAT_EQ(scale.velocity, 1.0f);
  EXPECT_FLOAT_EQ(scale.weightPerMatchingBall, 1.0f);
  EXPECT_FLOAT_EQ(scale.minDelay, 1.0f);
  AttachToScene(ai, nullptr);
  EXPECT_EQ(ai.GetShooter(), nullptr);
  EXPECT_EQ(ai.GetField(), nullptr);
}

}  // namespace
}  // namespace tesk::scenetests
