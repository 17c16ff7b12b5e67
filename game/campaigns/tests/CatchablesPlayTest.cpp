// Coins and treasures in a seeded headless play of the sample classic level
// "Vale01" (the single level plays with the adventure rules, which give
// coins), in the real level session with the real map, trains, shooter, the
// sample "TreasureFlavors.txt" and the makers the game installs: a match of
// five or more releases a coin, which the scripted player runs under and
// catches; a coin it leaves falls past the bottom and is missed once; the
// trains destroyed from the console drop their treasures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigns/tests/SampleCatchablesTest.h"
#include "game/playfield/BallSetShop.h"
#include "game/stats/EndOfLevelStatsManager.h"
#include "game/scenes/LevelMapMaker.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneAmmoSelection.h"
#include "game/scenes/SceneCatchables.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/shooter/FallingCatchable.h"
#include "game/shooter/FallingCatchableTreasure.h"
#include "game/shooter/Treasures.h"
#include "testing/GameProcess.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;

class CatchablesPlay : public SampleCatchablesTest {
 protected:
  CatchablesPlay() {
    GetLocalBallSetAccount().SetAnkhCoinCount(0);
    SeedRandom(7);
  }
  ~CatchablesPlay() override {
    GetLocalBallSetAccount().SetAnkhCoinCount(0);
  }

  // Starts Vale01 and plays until it is under way.
  void Start() {
    campaign = std::make_unique<SingleLevelCampaign>("Vale01", "classic", "easy");
    campaign->Start();
    ASSERT_NE(viewed, nullptr);
    scene = dynamic_cast<SceneWithTrains*>(viewed->GetScene());
    ASSERT_NE(scene, nullptr);
    shooter = dynamic_cast<Shooter*>(scene->GetShooter1());
    ASSERT_NE(shooter, nullptr);
    sink = std::make_unique<SceneSink>(*scene);
    player = std::make_unique<CoinCatchingPlayer>(*scene);
    player->Attach(shooter, sink.get());
  }
  // One frame of play.
  void Frame() {
    if (viewed->viewport.GetState() == SceneViewport::kPlaying && !idle) player->Update(kStep);
    viewed->Update(kStep);
  }
  bool Over(const EventRecorder& events) const {
    return events.Count("OnGameWon") > 0 || events.Count("OnGameLostBegin") > 0;
  }

  static constexpr double kStep = 1.0 / 60.0;
  // The player's hands are off the controls.
  bool idle = false;
  std::unique_ptr<SingleLevelCampaign> campaign;
  SceneWithTrains* scene = nullptr;
  Shooter* shooter = nullptr;
  std::unique_ptr<SceneSink> sink;
  std::unique_ptr<CoinCatchingPlayer> player;
};

TEST_F(CatchablesPlay, AFiveBallMatchReleasesACoinTheShooterCatchesAndALeftCoinIsMissedOnce) {
  if (!fs::exists(data / "maps" / "vale" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  ASSERT_EQ(GetTreasures().GetFlavors().size() >= 3, true);
  // The statistics count the first player's (or no player's) coins.
  Players coinPlayer = PLAYER_2;
  boost::signals2::scoped_connection coins = EventSystem::Get().RegisterHandler(
      "OnCatchAnkhCoin", [&](const NamedParams& params) { params.Get("Player", &coinPlayer); });
  EventRecorder events({"CatchableSpawned", "OnCatchAnkhCoin", "CatchableCaught", "MissCatchable", "OnGameWon",
                        "OnGameLostBegin"});
  // The sizes of the runs removed, in order.
  std::vector<int> runs;
  boost::signals2::scoped_connection matches =
      EventSystem::Get().RegisterHandler("OnChainReactionMatch", [&](const NamedParams& params) {
        int pieces = 0;
        params.Get("NumPieces", &pieces);
        runs.push_back(pieces);
        // The coin (if any) comes right after: note the match's size with it.
        events.events.push_back("match " + std::string(pieces >= 5 ? "5+" : "small"));
      });
  Start();
  ASSERT_NE(shooter, nullptr);
  const std::size_t before = events.events.size();
  int frame = 0;
  for (; frame < 36000 && events.Count("OnCatchAnkhCoin") == 0 && !Over(events); ++frame) Frame();
  ASSERT_EQ(events.Count("OnCatchAnkhCoin"), 1) << "no coin caught in " << frame << " frames; runs: " << runs.size();
  // The play field the scene, shooter and coin used is the stored one,
  // wider than the canvas.
  // Without a window the session shows the whole canvas: the rectangle it
  // stores is that view, the same on every frame (it does not grow from the
  // one stored before).
  const AABB2d view = ComputePlayfieldView(AABB2d(0, 0, 910, 512));
  EXPECT_EQ(GetSceneLinks().GetPlayfieldRect().mins, view.mins);
  EXPECT_EQ(GetSceneLinks().GetPlayfieldRect().maxs, view.maxs);
  EXPECT_LT(view.mins.x, 0.0f);
  EXPECT_GT(view.maxs.x, 910.0f);

  // The caught coin: released by a match of five or more, then caught.
  std::vector<std::string> play(events.events.begin() + static_cast<std::ptrdiff_t>(before), events.events.end());
  const auto spawned = std::find(play.begin(), play.end(), "CatchableSpawned");
  ASSERT_NE(spawned, play.end());
  ASSERT_NE(spawned, play.begin());
  EXPECT_EQ(*(spawned - 1), "match 5+");
  const auto caught = std::find(spawned, play.end(), "OnCatchAnkhCoin");
  ASSERT_NE(caught, play.end());
  ASSERT_NE(caught + 1, play.end());
  EXPECT_EQ(*(caught + 1), "CatchableCaught");
  EXPECT_EQ(coinPlayer, PLAYER_1);
  EXPECT_EQ(events.Count("MissCatchable"), 0);

  // From now on coins are left to fall: a coin that does not land on the
  // shooter at once is missed, and each is caught or missed once.
  player->leaveCoins = true;
  const int spawnedBefore = events.Count("CatchableSpawned");
  const int caughtBefore = events.Count("CatchableCaught");
  for (; frame < 72000 && events.Count("MissCatchable") == 0 && !Over(events); ++frame) Frame();
  ASSERT_EQ(events.Count("MissCatchable"), 1) << "no coin missed";
  for (int i = 0; i < 120 && !Over(events); ++i) Frame();
  int falling = 0;
  for (const auto& object : scene->GetCollideables()) falling += dynamic_cast<FallingCatchable*>(object.get()) != nullptr;
  EXPECT_EQ(events.Count("CatchableSpawned") - spawnedBefore,
            events.Count("CatchableCaught") - caughtBefore + events.Count("MissCatchable") + falling);
  // Every coin caught is the first player's: one more for the statistics.
  EXPECT_EQ(coinPlayer, PLAYER_1);
}

TEST_F(CatchablesPlay, DestroyedTrainsDropTheirTreasures) {
  if (!fs::exists(data / "maps" / "vale" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events({"CatchableSpawned", "OnGameWon", "OnGameLostBegin"});
  Start();
  ASSERT_NE(shooter, nullptr);
  // Play until the first train is well on the field, then clear it.
  for (int i = 0; i < 600 && viewed->viewport.GetState() != SceneViewport::kPlaying; ++i) Frame();
  // Until the whole first train has rolled onto the field (its treasures come
  // from its last piece).
  auto onField = [&] {
    if (scene->GetTrains().empty()) return false;
    Train* train = GetTrainOf(*scene->GetTrains().front());
    if (!train || train->GetPieces().empty()) return false;
    for (const TrainPiece* piece : train->GetPieces()) {
      if (!GetSceneLinks().GetPlayfieldRect().Contains(piece->GetPosition())) return false;
    }
    return true;
  };
  for (int i = 0; i < 3600 && !onField(); ++i) Frame();
  ASSERT_TRUE(onField());
  // The shooter goes to the side away from where the train came in.
  idle = true;
  const float entry = GetTrainOf(*scene->GetTrains().front())->GetPieces().front()->GetPosition().x;
  for (int i = 0; i < 120; ++i) {
    shooter->Move(entry < 455.0f ? 12 : -12);
    Frame();
  }
  RequestDestroyAllTrains();
  std::vector<const FallingCatchableTreasure*> treasures;
  for (int i = 0; i < 120 && treasures.empty(); ++i) {
    Frame();
    for (const auto& object : scene->GetCollideables()) {
      if (auto* treasure = dynamic_cast<const FallingCatchableTreasure*>(object.get())) treasures.push_back(treasure);
    }
  }
  ASSERT_FALSE(treasures.empty());
  EXPECT_GE(events.Count("CatchableSpawned"), static_cast<int>(treasures.size()));
  // Each of the level's flavours, falling: it rises, then comes down.
  const FallingCatchableTreasure* treasure = treasures.front();
  ASSERT_NE(treasure->GetFlavor(), nullptr);
  const std::string name = treasure->GetFlavor()->name;
  EXPECT_TRUE(name == "Ruby" || name == "Emerald" || name == "Sapphire") << name;
  EXPECT_NE(treasure->GetCurrentFrame(), nullptr) << "the sample animation of " << name;
  // It is caught or lost some time: it is only looked at while the scene has it.
  auto alive = [&] {
    for (const auto& object : scene->GetCollideables()) {
      if (object.get() == treasure) return true;
    }
    return false;
  };
  const float startY = treasure->GetPosition().y;
  bool rose = false;
  for (int i = 0; i < 30 && alive(); ++i) {
    rose = rose || treasure->GetPosition().y < startY;
    Frame();
  }
  EXPECT_TRUE(rose);
  // Down again.
  bool fell = false;
  bool caught = false;
  for (int i = 0; i < 240 && alive(); ++i) {
    fell = fell || treasure->GetVelocity().y > 0.0f;
    caught = treasure->IsCaught();
    Frame();
  }
  EXPECT_TRUE(fell);
  EXPECT_FALSE(caught);
}

}  // namespace
}  // namespace tesk::scenetests
