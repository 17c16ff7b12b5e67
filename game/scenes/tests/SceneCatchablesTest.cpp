// Coins and treasures in a scene: the makers installed as the game installs
// them, the scene's catch pass over real coins (one catch a frame, by the
// first shooter first), a missed coin's one "MissCatchable", the points a
// catch pays with the Cow of Hathor, the coins counted for the shop, and a
// coin or treasure still falling holding up the level's end.

#include <gtest/gtest.h>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "game/playfield/BallSetShop.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneCatchables.h"
#include "game/scenes/tests/HeldAmmoShooter.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/FallingCatchable.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/Treasures.h"

namespace tesk::scenetests {
namespace {

// A shooter whose catch area is a 100 x 40 box around its position.
class CatchingShooter : public HeldAmmoShooter {
 public:
  explicit CatchingShooter(Vector2 position) : m_position(position) {}
  Vector2 GetPosition() const override { return m_position; }
  AABB2d GetCatchBounds() const override {
    return AABB2d(m_position - Vector2(50, 20), m_position + Vector2(50, 20));
  }
  void MoveTo(Vector2 position) { m_position = position; }

 private:
  Vector2 m_position;
};

class CatchScene : public Scene {
 public:
  using Scene::Scene;
  void StartGame() override {}
  const char* GetModeName() const override { return "Classic"; }
  std::string GetHudScreenName() const override { return "HUD"; }
  std::string GetLevelIntroScreenName() const override { return "Intro"; }
  void Update(double, double) override {}
  void EnqueueDraw(RenderQueue&) override {}
  void UpdateVisuals() override {}
};

class SceneCatchablesTest : public DataTest {
 protected:
  SceneCatchablesTest() {
    Put("levels/Classic/t.lvl", "Progression { Level 1 { AllowableTreasureFlavors { Ruby } } }");
    level = std::make_unique<ClassicLevelData>(TeskPath("GameDataPath", "levels/Classic/t.lvl"), true);
    behaviour = std::make_unique<GameCampaignBehavior>("Freeplay");
    behaviour->SetDifficulty("Medium");
    GetSceneLinks() = SceneLinks();
    InstallSceneCatchables();
    // Both shooters stand in the middle of the field, one catch area over the other.
    GetSceneLinks().makeShooter = [](int, Players) {
      return std::make_unique<CatchingShooter>(Vector2(455, 400));
    };
    GetShooterServices().playfieldRect = [] { return AABB2d(0, 0, 910, 512); };
    GetTreasures().Clear();
    GetTreasures().LoadText("Flavor Ruby { TreasureAnim none Points 100 }", "TreasureFlavors.txt");
    GetLocalBallSetAccount().SetAnkhCoinCount(0);
    SeedRandom(3);
    scene = std::make_unique<CatchScene>(level.get(), behaviour.get());
    scene->Load(*level);
    Scene::s_playerPoints[0] = Scene::s_playerPoints[1] = 0;
  }
  ~SceneCatchablesTest() override {
    scene.reset();
    GetSceneLinks() = SceneLinks();
    GetShooterServices() = ShooterServices();
    GetTreasures().Clear();
    GetLocalBallSetAccount().SetAnkhCoinCount(0);
    SetCowOfHathorAnswer(nullptr);
    s_isTwoPlayerGame = 0;
  }
  // A coin at the position, as the scenes' maker makes it, falling straight down.
  FallingCatchable* AddCoin(Vector2 at, Players player) {
    auto made = GetSceneLinks().makeAnkhCoin(at, player);
    auto* coin = dynamic_cast<FallingCatchable*>(made.get());
    scene->AddCollideable(std::move(made));
    return coin;
  }

  std::unique_ptr<ClassicLevelData> level;
  std::unique_ptr<GameCampaignBehavior> behaviour;
  std::unique_ptr<CatchScene> scene;
};

TEST_F(SceneCatchablesTest, ACoinInBothCatchAreasIsCaughtOnceByTheFirstShooter) {
  s_isTwoPlayerGame = 1;
  EventRecorder events({"OnCatchAnkhCoin", "CatchableCaught", "DisplayFloatingText"});
  Players coinPlayer = PLAYER_NONE;
  boost::signals2::scoped_connection caught = EventSystem::Get().RegisterHandler(
      "OnCatchAnkhCoin", [&](const NamedParams& params) { params.Get("Player", &coinPlayer); });
  FallingCatchable* coin = AddCoin(Vector2(455, 400), PLAYER_NONE);
  ASSERT_NE(coin, nullptr);
  scene->Tick(0.0, 0.0);  // joins the list, caught in its first catch pass
  EXPECT_EQ(events.Count("OnCatchAnkhCoin"), 1);
  EXPECT_EQ(events.Count("CatchableCaught"), 1);
  EXPECT_EQ(events.Count("DisplayFloatingText"), 1);
  EXPECT_EQ(coin->GetPlayer(), PLAYER_1);
  // The coin is the first player's (the statistics count it for the shop);
  // the scene paid its points.
  EXPECT_EQ(coinPlayer, PLAYER_1);
  EXPECT_GT(Scene::s_playerPoints[0], 0);
  EXPECT_EQ(Scene::s_playerPoints[1], 0);
  scene->Tick(0.0, 0.016);
  EXPECT_TRUE(scene->GetCollideables().empty());
  EXPECT_EQ(events.Count("OnCatchAnkhCoin"), 1);
}

TEST_F(SceneCatchablesTest, TheSecondPlayersCoinIsNotCountedForTheShop) {
  s_isTwoPlayerGame = 1;
  Players coinPlayer = PLAYER_NONE;
  boost::signals2::scoped_connection caught = EventSystem::Get().RegisterHandler(
      "OnCatchAnkhCoin", [&](const NamedParams& params) { params.Get("Player", &coinPlayer); });
  AddCoin(Vector2(455, 400), PLAYER_2);
  scene->Tick(0.0, 0.0);
  // The statistics count only the first player's (or no player's) coins.
  EXPECT_EQ(coinPlayer, PLAYER_2);
  EXPECT_GT(Scene::s_playerPoints[1], 0);
}

TEST_F(SceneCatchablesTest, AMissedCoinPostsMissCatchableOnceAsItLeaves) {
  EventRecorder events({"MissCatchable", "CatchableCaught"});
  // Far from the catch area, it falls off the bottom.
  AddCoin(Vector2(60, 480), PLAYER_1);
  int frames = 0;
  scene->Tick(0.0, 0.0);
  for (double now = 0.0; frames < 600 && !scene->GetCollideables().empty(); ++frames, now += 1.0 / 60) {
    scene->Tick(now, now + 1.0 / 60);
  }
  ASSERT_TRUE(scene->GetCollideables().empty()) << "still falling after " << frames << " frames";
  EXPECT_EQ(events.Count("MissCatchable"), 1);
  EXPECT_EQ(events.Count("CatchableCaught"), 0);
  for (int i = 0; i < 5; ++i) scene->Tick(0.0, 0.016);
  EXPECT_EQ(events.Count("MissCatchable"), 1);
}

TEST_F(SceneCatchablesTest, WithTheCowOfHathorTheScenePaysWhatTheTextShows) {
  auto paid = [&](bool cow, const char* event, int points) {
    SetCowOfHathorAnswer([cow] { return cow; });
    Scene::s_playerPoints[0] = 0;
    NamedParams params;
    params.Set("Points", points);
    params.Set("Player", PLAYER_1);
    EventSystem::Get().FireEvent(event, &params);
    return Scene::s_playerPoints[0];
  };
  TreasureMultiplier.value = 2.0f;
  EXPECT_EQ(paid(true, "OnCatchTreasure", 100), 2 * paid(false, "OnCatchTreasure", 100));
  EXPECT_EQ(paid(true, "OnCatchAnkhCoin", 0), 2 * paid(false, "OnCatchAnkhCoin", 0));
  TreasureMultiplier.value = 0.5f;
  EXPECT_EQ(paid(true, "OnCatchTreasure", 100), paid(false, "OnCatchTreasure", 100));
  TreasureMultiplier.value = 2.0f;
}

TEST_F(SceneCatchablesTest, SpawnTreasureReleasesTheLevelsTreasures) {
  EventRecorder events({"CatchableSpawned"});
  NamedParams params;
  params.Set("Position", Vector2(300, 200));
  params.Set("Player", PLAYER_1);
  EventSystem::Get().FireEvent("SpawnTreasure", &params);
  scene->Tick(0.0, 0.0);
  EXPECT_EQ(scene->GetCollideables().size(), 3u);
  EXPECT_EQ(events.Count("CatchableSpawned"), 3);
}

// The level (or a stage) ends only once every coin and treasure still falling
// is caught or lost: while one is in the scene, pending or falling, the
// scene's objects are not idle, so the modes' end sequences wait for it and a
// catch in the level's last moments counts for the level.
TEST_F(SceneCatchablesTest, AFallingCoinOrTreasureHoldsUpTheEndUntilCaughtOrLost) {
  struct Case {
    const char* name;
    bool coin;
    bool caught;
  };
  const Case cases[] = {{"coin caught", true, true},
                        {"coin lost", true, false},
                        {"treasure caught", false, true},
                        {"treasure lost", false, false}};
  auto* shooter = dynamic_cast<CatchingShooter*>(scene->GetShooter1());
  ASSERT_NE(shooter, nullptr);
  for (const Case& c : cases) {
    // The shooter waits at the far side; to catch, it goes under the
    // object once it is on its way down.
    shooter->MoveTo(Vector2(850, 480));
    EventRecorder events({"CatchableCaught", "MissCatchable", "OnCatchAnkhCoin", "OnCatchTreasure"});
    ASSERT_TRUE(scene->AreAllObjectsIdle()) << c.name;
    const Vector2 at(100, 250);
    std::unique_ptr<GameObjectCollideable> made = c.coin ? GetSceneLinks().makeAnkhCoin(at, PLAYER_1)
                                                         : GetSceneLinks().spawnRandomTreasure(at, {"Ruby"}, PLAYER_1);
    auto* object = dynamic_cast<FallingCatchable*>(made.get());
    ASSERT_NE(object, nullptr) << c.name;
    scene->AddCollideable(std::move(made));
    EXPECT_FALSE(scene->AreAllObjectsIdle()) << c.name << ": waiting to join the scene";
    auto inScene = [&] {
      for (const auto& collideable : scene->GetCollideables()) {
        if (collideable.get() == object) return true;
      }
      return false;
    };
    double now = 0.0;
    int frames = 0;
    int idleFrames = 0;
    scene->Tick(now, now);
    for (; frames < 600 && inScene(); ++frames, now += 1.0 / 60) {
      idleFrames += scene->AreAllObjectsIdle() ? 1 : 0;
      if (c.caught && object->GetVelocity().y > 0.0f && object->GetPosition().y > 300.0f) {
        shooter->MoveTo(Vector2(object->GetPosition().x, 480));
      }
      scene->Tick(now, now + 1.0 / 60);
    }
    ASSERT_FALSE(inScene()) << c.name << ": still in the scene after " << frames << " frames";
    EXPECT_GT(frames, 10) << c.name;
    EXPECT_EQ(idleFrames, 0) << c.name << ": idle while it fell, " << idleFrames << " of " << frames << " frames";
    EXPECT_TRUE(scene->AreAllObjectsIdle()) << c.name;
    EXPECT_EQ(events.Count("CatchableCaught"), c.caught ? 1 : 0) << c.name;
    EXPECT_EQ(events.Count("MissCatchable"), c.caught ? 0 : 1) << c.name;
    EXPECT_EQ(events.Count(c.coin ? "OnCatchAnkhCoin" : "OnCatchTreasure"), c.caught ? 1 : 0) << c.name;
  }
}

}  // namespace
}  // namespace tesk::scenetests
