// The train scene with the playfield's own trains: a shot fired at a real
// train is inserted into it, and a cleared real train leaves the scene.

#include <gtest/gtest.h>

#include "game/playfield/tests/TrainTestSupport.h"
#include "engine/core/Random.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneAmmoSelection.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/ShooterGameVars.h"

#include <set>

namespace tesk::scenetests {
namespace {

class PlainTrainScene : public SceneWithTrains {
 public:
  PlainTrainScene() : SceneWithTrains(nullptr, nullptr) {}
  void StartGame() override {}
  const char* GetModeName() const override { return "Classic"; }
  std::string GetHudScreenName() const override { return "Classic_Hud"; }
  std::string GetLevelIntroScreenName() const override { return "Classic_LevelIntro"; }
  void OnLastTrainCleared(SceneTrain&) override {}
  void OnTrainCleared(const Vector2&, float, Players) override { ++cleared; }
  bool GetTrainsRemaining() const override { return false; }
  int cleared = 0;
};

// A ball shot of a flavour.
class BallShot : public FlyingShot {
 public:
  BallShot(Vector2 position, Vector2 velocity, const std::string& flavor)
      : FlyingShot(position, velocity, 14.0f), m_flavor(GamePieceFlavor::FromName(flavor, PLAYER_1)) {}
  const GamePieceFlavor* GetFlavor() const override { return &m_flavor; }
  // The test track lies above the canvas (its file's y is up).
  bool IsFinished() const override { return GetPosition().y < -2000.0f; }

 private:
  GamePieceFlavor m_flavor;
};

class RealTrainSceneTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  RealTrainSceneTest() { scene.SetTrack(track.get()); }
  SceneTrain& Add(const std::vector<std::string>& names, float lead) {
    auto strategy = std::make_unique<traintest::ListStrategy>(names, track->FindSectionByName("A"), lead, 1);
    scene.AddTrain(MakeSceneTrain(std::move(strategy), track.get(), PLAYER_1, 1, 25));
    return *scene.GetTrains().back();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      scene.Tick(now, now + 1.0 / 60.0);
      now += 1.0 / 60.0;
    }
  }
  PlainTrainScene scene;
  double now = 0.0;
};

TEST_F(RealTrainSceneTest, AShotIsInsertedIntoARealTrain) {
  SceneTrain& train = Add({"P", "red", "blue", "green", "red", "blue"}, 500.0f);
  ASSERT_EQ(train.GetNumPieces(), 6);
  const Vector2 middle = GetTrainOf(train)->GetPieces()[3]->GetPosition();
  scene.AddProjectile(std::make_unique<BallShot>(middle + Vector2(0, 200), Vector2(0, -1200), "yellow"));
  Frames(30);
  EXPECT_TRUE(scene.GetProjectiles().empty());
  ASSERT_EQ(scene.GetTrains().size(), 1u);
  EXPECT_EQ(scene.GetTrains()[0]->GetNumPieces(), 7);
}

TEST_F(RealTrainSceneTest, AClearedRealTrainLeavesTheScene) {
  Add({"P"}, 500.0f);
  Frames(1);
  EXPECT_TRUE(scene.GetTrains().empty());
  EXPECT_EQ(scene.cleared, 1);
}

// The classic chooser reads the real trains: the next ball is a colour on
// the field, and not the held one while another is there.
TEST_F(RealTrainSceneTest, TheClassicChooserLoadsColoursOfTheRealTrains) {
  InstallSceneAmmoStrategies();
  auto strategy = GetSceneTrainLinks().makeClassicAmmoStrategy(scene);
  GetSceneTrainLinks().makeClassicAmmoStrategy = nullptr;
  ASSERT_NE(strategy, nullptr);
  EXPECT_EQ(strategy->NextAmmo(nullptr, PLAYER_1, 1), nullptr) << "no trains, no balls";
  Add({"P", "red", "blue", "red", "blue"}, 500.0f);
  const GamePieceFlavor red = GamePieceFlavor::FromName("red", PLAYER_1);
  SeedRandom(77);
  for (int i = 0; i < 20; ++i) {
    auto ball = strategy->NextAmmo(&red, PLAYER_1, 1);
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->GetFlavor(), nullptr);
    EXPECT_EQ(ball->GetFlavor()->GetName(), "blue");
  }
  EXPECT_TRUE(strategy->AcceptsFlavor(&red, PLAYER_1, 1));
  const GamePieceFlavor green = GamePieceFlavor::FromName("green", PLAYER_1);
  EXPECT_FALSE(strategy->AcceptsFlavor(&green, PLAYER_1, 1));
}

}  // namespace
}  // namespace tesk::scenetests

namespace tesk::scenetests {
namespace {

// A real train whose lead stands in the danger zone: the classic chooser
// picks from the train's own runs (the longest unmatched run nearest the
// lead), and a pusher in a merged train's middle never gives a ball
// without a colour.
class DangerAmmoTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  DangerAmmoTest() {
    std::string data = "StartSpeed A 100\nEndSpeed C 100\nDanger C\n";
    dangerTrack = tracktest::MakeTrack(traintest::kLongLine, &data);
    scene.SetTrack(dangerTrack.get());
    InstallSceneAmmoStrategies();
    strategy = GetSceneTrainLinks().makeClassicAmmoStrategy(scene);
    GetSceneTrainLinks().makeClassicAmmoStrategy = nullptr;
  }
  ~DangerAmmoTest() override {
    PercentChanceDangerAmmoSelectionPicksChainReaction.value = oldChance;
  }
  void Add(const std::vector<std::string>& names) {
    auto build = std::make_unique<traintest::ListStrategy>(names, dangerTrack->FindSectionByName("C"), 500.0f, 1);
    scene.AddTrain(MakeSceneTrain(std::move(build), dangerTrack.get(), PLAYER_1, 1, 25));
    ASSERT_TRUE(scene.GetTrains().back()->IsLeadPieceInDanger());
  }
  // The colours of `draws` balls chosen with `held` in hand.
  std::set<std::string> Draw(const std::string& held, int draws = 40) {
    const GamePieceFlavor flavor = GamePieceFlavor::FromName(held, PLAYER_1);
    std::set<std::string> colours;
    for (int i = 0; i < draws; ++i) {
      auto ball = strategy->NextAmmo(&flavor, PLAYER_1, 1);
      if (!ball || !ball->GetFlavor() || !ball->GetFlavor()->IsSet()) {
        colours.insert("<none>");
      } else {
        colours.insert(ball->GetFlavor()->GetName());
      }
    }
    return colours;
  }

  float oldChance = PercentChanceDangerAmmoSelectionPicksChainReaction.value;
  std::unique_ptr<Track> dangerTrack;
  PlainTrainScene scene;
  std::unique_ptr<SceneAmmoStrategy> strategy;
};

TEST_F(DangerAmmoTest, TheDangerPickCompletesTheLongestRunNearestTheLead) {
  PercentChanceDangerAmmoSelectionPicksChainReaction.value = 2.0f;  // always
  SeedRandom(11);
  struct Case {
    std::vector<std::string> train;  // tail to lead
    std::string held;
    std::set<std::string> chosen;
  };
  const Case cases[] = {
      {{"P", "blue", "red", "red", "green"}, "blue", {"red"}},
      {{"P", "green", "green", "blue", "red", "red"}, "blue", {"red"}},  // ties go to the lead
      {{"P", "red", "red", "P", "blue", "green"}, "blue", {"red"}},      // a merged train's middle pusher
      {{"P", "red", "blue", "P", "green", "yellow"}, "purple", {"yellow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.train));
    scene.DeleteAllTrains();
    Add(c.train);
    EXPECT_EQ(Draw(c.held), c.chosen);
  }
}

TEST_F(DangerAmmoTest, TheWeightedPickGivesOnlyColoursOfTheTrain) {
  PercentChanceDangerAmmoSelectionPicksChainReaction.value = 0.0f;  // never the run pick
  SeedRandom(12);
  Add({"P", "red", "blue", "P", "green", "yellow"});
  const std::set<std::string> colours = Draw("purple", 200);
  EXPECT_EQ(colours, (std::set<std::string>{"red", "blue", "green", "yellow"}));
}

}  // namespace
}  // namespace tesk::scenetests
