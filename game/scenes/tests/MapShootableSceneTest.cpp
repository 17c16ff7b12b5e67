// Golden scarabs and treasure chests in the classic scene on the sample map
// "vale" (two spawn points): when one appears and where, what shooting it
// pays (points, the artifact's text, the difficulty's coins through the
// coin maker), and that a chest shot by the first player is the last.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/texture/TextureManager.h"
#include "game/playfield/MapShootable.h"
#include "game/scenes/CampaignDataLink.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelMapMaker.h"
#include "game/scenes/SceneClassic.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "testing/GameProcess.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;

// A train lying across x in [minX, maxX] at height y: a shot falling
// through that stretch touches it.
class LyingTrain : public FakeTrain {
 public:
  LyingTrain(float y, float minX, float maxX) : FakeTrain("lying", 12), m_y(y), m_minX(minX), m_maxX(maxX) {}
  // Only a shot moving toward larger y, at or above the train's line and within its x range, can
  // hit. t is the time to reach the line: a shot at y 100 moving at 800 reaches y 500 after 0.5. A
  // hit later than the current `step` is refused; otherwise `step` is cut to t and the train's
  // piece is returned.
  const SceneTrainPiece* EvaluateShot(const SceneShot& shot, float& step) override {
    const Vector2 p = shot.GetPosition(), v = shot.GetVelocity();
    if (v.y <= 0.0f || p.y > m_y || p.x < m_minX || p.x > m_maxX) return nullptr;
    const float t = (m_y - p.y) / v.y;
    if (t > step) return nullptr;
    step = t;
    return &piece;
  }

 private:
  float m_y, m_minX, m_maxX;
};

// Sets a game variable for one scope and puts back the value it held when destroyed, so a test's
// setting does not carry into later tests.
class ScopedBool {
 public:
  ScopedBool(GameVarBool& var, bool value) : m_var(var), m_old(var.value) { var.value = value; }
  ~ScopedBool() { m_var.value = m_old; }

 private:
  GameVarBool& m_var;
  bool m_old;
};

class MapShootableSceneTest : public DataTest {
 protected:
  MapShootableSceneTest() {
    // Built data comes from the folder in ZEMTI_BINARY_DIR, or from the working folder when it is
    // unset. Missing folders are skipped, and each file found is put under its path relative to
    // `data`.
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    data = fs::path(binary ? binary : ".") / "bin" / "data";
    for (const char* folder : {"maps/vale", "anims", "gfx/placeables"}) {
      if (!fs::is_directory(data / folder)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(data / folder)) {
        if (entry.is_regular_file()) {
          Put(fs::relative(entry.path(), data).generic_string(), ::tesk::testing::ReadWholeFile(entry.path()));
        }
      }
    }
    // The hand-written files from the source tree (a build of the tests
    // alone has not copied them).
    for (const char* name : {"levels/Classic/Vale01.lvl", "levels/Classic/Progression.inc",
                             "DifficultyGameVariables.txt", "maps/vale/MapInfo.txt", "maps/vale/Placeables.txt"}) {
      PutFromSourceData(name);
    }
    InstallLevelMapMaker();
    // Every train the scene asks for is a fake named "far". LyingTrain is only added by hand where
    // a test needs a train at a given place.
    GetSceneTrainLinks().makeTrain = [](Track*, const TrainSpawnSettings&, bool) {
      return std::make_unique<FakeTrain>("far", 12);
    };
    // Coins are only recorded, with where they were made and for whom. No coin object goes back to
    // the scene.
    GetSceneLinks().makeAnkhCoin = [this](const Vector2& position, Players player)
        -> std::unique_ptr<GameObjectCollideable> {
      coins.push_back({position, player});
      return nullptr;
    };
    // The wait between map shootables becomes 1 to 2 seconds, so WaitForShootable's few seconds of
    // frames are enough. The fixed seed makes the rolls repeat from run to run.
    minTime.value = 1.0f;
    maxTime.value = 2.0f;
    SeedRandom(7);
  }
  // The scene is destroyed before the links and variables it was built with are reset. The spawn
  // waits then return to 20 and 25 seconds, and the texture manager is shut down.
  ~MapShootableSceneTest() override {
    scene.reset();
    GetSceneLinks() = SceneLinks();
    GetSceneTrainLinks() = SceneTrainLinks();
    CampaignDataLink::SetHasScarab(nullptr);
    minTime.value = 20.0f;
    maxTime.value = 25.0f;
    textures.Shutdown();
  }
  // Without the sample map's track file the data is taken as unbuilt, and each test skips.
  bool Built() const { return fs::exists(data / "maps" / "vale" / "path.trk"); }

  // The classic scene of "Vale01" in play.
  SceneClassic* Playing(GameCampaignBehavior& campaign) {
    // Replaces any earlier scene with a new one for Medium difficulty. It then ticks 0.05 s
    // frames, at most 5000 of them (250 s of game time), until the flow reaches playing.
    campaign.SetDifficulty("Medium");
    level = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), "Classic", "Vale01.lvl", false, "");
    EXPECT_TRUE(level);
    scene.reset(dynamic_cast<SceneClassic*>(level->CreateScene(campaign)));
    EXPECT_TRUE(scene);
    scene->Load(*level);
    EXPECT_NE(scene->GetMap(), nullptr);
    scene->StartPlaying();
    for (int i = 0; i < 5000 && scene->GetFlowState() != SceneClassicBase::kPlaying; ++i) Frame(0.05);
    EXPECT_EQ(scene->GetFlowState(), SceneClassicBase::kPlaying);
    return scene.get();
  }
  // Ticks from the fixture's clock, so each tick starts where the last one ended.
  void Frame(double step = 0.1) {
    scene->Tick(now, now + step);
    now += step;
  }
  // Picks map shootables out of the scene's collideables by their dynamic type, in the scene's own
  // order.
  std::vector<MapShootable*> Shootables() const {
    std::vector<MapShootable*> found;
    for (const auto& object : scene->GetCollideables()) {
      if (auto* s = dynamic_cast<MapShootable*>(object.get())) found.push_back(s);
    }
    return found;
  }
  // Frames until a map shootable stands on the field (at most `seconds`).
  MapShootable* WaitForShootable(double seconds = 5.0) {
    // Checks every 0.1 s, so the default waits at most about 50 frames. Returns the first
    // shootable found, or null.
    for (double t = 0.0; t < seconds && Shootables().empty(); t += 0.1) Frame();
    return Shootables().empty() ? nullptr : Shootables().front();
  }

  // References to process-wide game variables: setting them here changes them for everything until
  // the destructor restores them.
  GameVarStreamableType<float>& minTime = MinTimeBeforeSpawningAnotherMapShootable;
  GameVarStreamableType<float>& maxTime = MaxTimeBeforeSpawningAnotherMapShootable;
  fs::path data;
  RecordingRenderer renderer;
  TextureManager textures{&renderer};
  AnimSystem anims;
  std::unique_ptr<LevelData> level;
  std::unique_ptr<SceneClassic> scene;
  // Each coin the scene asked makeAnkhCoin to make, in order.
  std::vector<std::pair<Vector2, Players>> coins;
  double now = 0.0;
};

TEST_F(MapShootableSceneTest, TheSpawnPointAboveATrainIsPreferred) {
  if (!Built()) GTEST_SKIP() << "the sample data is not built";
  GameCampaignBehavior freeplay("Freeplay");
  SceneClassic* classic = Playing(freeplay);
  const std::vector<Vector2>& points = classic->GetMap()->GetSpawnPoints();
  ASSERT_EQ(points.size(), 2u);
  // With no train below either point, both are taken.
  std::set<std::pair<float, float>> chosen;
  // Forty draws with no train below either point are expected to reach both.
  for (int i = 0; i < 40; ++i) {
    const Vector2 p = classic->ChooseSpawnPoint();
    chosen.insert({p.x, p.y});
  }
  EXPECT_EQ(chosen.size(), 2u);
  // A train lies between the two points (a second's drop at 800 from the
  // upper one reaches it, the lower one stands below it): the lower point
  // is then never taken.
  const Vector2 upper = points[0].y < points[1].y ? points[0] : points[1];
  const Vector2 lower = points[0].y < points[1].y ? points[1] : points[0];
  // The upper point must lie more than 20 units above the lower one, so the line at their midpoint
  // falls between them.
  ASSERT_LT(upper.y + 20.0f, lower.y);
  // The train spans 100 units centred on the upper point's x, at the midpoint height. For example,
  // points at y 100 and 500 put it at y 300.
  classic->AddTrain(std::make_unique<LyingTrain>((upper.y + lower.y) * 0.5f, upper.x - 50.0f, upper.x + 50.0f));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(classic->ChooseSpawnPoint(), upper);
}

TEST_F(MapShootableSceneTest, AChestShotByTheFirstPlayerPaysAndIsTheLast) {
  if (!Built()) GTEST_SKIP() << "the sample data is not built";
  // Chests are turned on for this test only; the ScopedBool restores the variable afterward.
  ScopedBool chests(ShouldSpawnArtifact, true);
  EventRecorder events({"PlaySound", "OnShotArtifact"});
  GameCampaignBehavior freeplay("Freeplay");
  SceneClassic* classic = Playing(freeplay);
  MapShootable* chest = WaitForShootable();
  ASSERT_NE(chest, nullptr);
  EXPECT_NE(dynamic_cast<ShootableArtifact*>(chest), nullptr);
  EXPECT_EQ(events.Count("PlaySound ShootableArtifactSpawn"), 1);
  // A new countdown of 1 to 2 seconds is rolled with each spawn.
  EXPECT_GT(classic->GetSecondsUntilMapShootable(), 0.8);
  EXPECT_LE(classic->GetSecondsUntilMapShootable(), 2.0);
  const Vector2 at = chest->GetPosition();
  // Points are compared as a difference, since s_playerPoints is static and carries values over
  // from earlier tests.
  const int points = Scene::s_playerPoints[0];
  EXPECT_TRUE(chest->OnHitByLightning(PLAYER_1));
  EXPECT_EQ(Scene::s_playerPoints[0] - points,
            static_cast<int>(ArtifactPointValue.value * freeplay.GetDifficulty().GetScoreMultiplier()));
  EXPECT_EQ(events.Count("PlaySound NEF_EXCELLENT"), 1);
  EXPECT_TRUE(classic->WasArtifactShot());
  // Coins match the difficulty's scarab coin count, each made where the chest stood and for the
  // player who shot it.
  ASSERT_EQ(static_cast<int>(coins.size()), freeplay.GetDifficulty().GetGoldenScarabNumCoins());
  for (const auto& [position, player] : coins) {
    EXPECT_EQ(position, at);
    EXPECT_EQ(player, PLAYER_1);
  }
  // The hit chest leaves the collideables only on the next tick.
  Frame();
  EXPECT_TRUE(Shootables().empty()) << "the hit chest is removed";
  // No further chest in this level, and no scarab without the campaign.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_TRUE(Shootables().empty());
  EXPECT_EQ(events.Count("OnShotArtifact"), 1);
}

TEST_F(MapShootableSceneTest, AChestShotByTheSecondPlayerLeavesTheNextToCome) {
  if (!Built()) GTEST_SKIP() << "the sample data is not built";
  ScopedBool chests(ShouldSpawnArtifact, true);
  EventRecorder events({"PlaySound"});
  GameCampaignBehavior freeplay("Freeplay");
  Playing(freeplay);
  MapShootable* chest = WaitForShootable();
  ASSERT_NE(chest, nullptr);
  // Hit by the second player, the chest gives no "excellent" sound and is not counted as shot, so
  // spawning goes on.
  EXPECT_TRUE(chest->OnHitByExplosion(PLAYER_2));
  EXPECT_FALSE(scene->WasArtifactShot());
  EXPECT_EQ(events.Count("PlaySound NEF_EXCELLENT"), 0);
  Frame();
  EXPECT_NE(WaitForShootable(), nullptr) << "another chest comes";
}

TEST_F(MapShootableSceneTest, GoldenScarabsNeedTheCampaignAndTheScarabArtifact) {
  if (!Built()) GTEST_SKIP() << "the sample data is not built";
  struct Case {
    bool adventure;
    bool hasScarab;
    bool appears;
  };
  // Only the adventure campaign together with the scarab artifact brings a scarab. Freeplay with
  // the artifact, or adventure without it, brings none.
  const Case cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "adventure " << c.adventure << ", scarab " << c.hasScarab);
    // `c` is an element of `cases`, which lives through the whole loop. The next round replaces
    // the check, and the destructor clears it.
    CampaignDataLink::SetHasScarab([&c] { return c.hasScarab; });
    coins.clear();
    std::unique_ptr<GameCampaignBehavior> campaign =
        c.adventure ? std::make_unique<AdventureGameCampaignBehavior>() : std::make_unique<GameCampaignBehavior>("Freeplay");
    Playing(*campaign);
    MapShootable* scarab = WaitForShootable();
    EXPECT_EQ(scarab != nullptr, c.appears);
    if (scarab) {
      EXPECT_NE(dynamic_cast<GoldenScarab*>(scarab), nullptr);
      const int points = Scene::s_playerPoints[0];
      coins.clear();  // the coin the adventure's scene made at its load
      EXPECT_TRUE(scarab->OnHitByExplosion(PLAYER_1));
      EXPECT_EQ(Scene::s_playerPoints[0] - points,
                static_cast<int>(GoldenScarabPointValue.value * campaign->GetDifficulty().GetScoreMultiplier()));
      EXPECT_EQ(static_cast<int>(coins.size()), campaign->GetDifficulty().GetGoldenScarabNumCoins());
    }
    // The scene goes before this round's campaign, which the scene was created with, leaves scope
    // at the end of the iteration.
    scene.reset();
  }
}

}  // namespace
}  // namespace tesk::scenetests
