// The sample crossing-the-Nile level "Vale01" played headless in the real
// level session on the built data (map, trains, shooters, treasures), seeded
// and frame by frame: the intro fills the river at ten times the speed and
// winds down to normal; a scripted player that sends each shot at a pair of
// one colour in the raft's train clears it and wins ("OnGameWonBegin",
// "CrossingTheNileLevelBeaten", eight treasures, "OnGameWon"); with no shot
// at all the raft reaches its landing and the level is lost.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/campaigns/tests/ScriptedPlay.h"
#include "game/playfield/Track.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainPiece.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneCatchables.h"
#include "game/scenes/SceneCrossingTheNile.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/FallingCatchableTreasure.h"
#include "game/shooter/Treasures.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;
constexpr double kStep = 1.0 / 60.0;

class ScriptedNile : public SampleLevelTest {
 protected:
  ScriptedNile() : SampleLevelTest({"maps/ValeNile", "levels/CrossingTheNile"}, {"CrossingTheNile"}) {
    PutFromSourceData("TreasureFlavors.txt");
    GetTreasures().Clear();
    GetTreasures().Load("TreasureFlavors.txt");
    InstallSceneCatchables();
    SeedRandom(38);
  }
  ~ScriptedNile() override { GetTreasures().Clear(); }

  void Start() {
    campaign = std::make_unique<SingleLevelCampaign>("Vale01", "crossingthenile", "medium");
    campaign->Start();
    ASSERT_FALSE(campaign->IsFinished()) << campaign->GetFailureText();
    ASSERT_NE(viewed, nullptr);
    nile = dynamic_cast<SceneCrossingTheNile*>(viewed->GetScene());
    ASSERT_NE(nile, nullptr);
    ASSERT_NE(nile->GetTrack(), nullptr);
    ASSERT_NE(nile->GetWinTrain(), nullptr);
  }
  int Treasures() const {
    int count = 0;
    for (const auto& object : nile->GetCollideables()) count += dynamic_cast<FallingCatchableTreasure*>(object.get()) != nullptr;
    return count;
  }
  // Sends a ball of its colour at the lead ball of the first pair of one
  // colour in the raft's train that stands on the play field, from just
  // below it; one shot at a time.
  void ShootAtAPair() {
    if (!nile->GetProjectiles().empty() || !nile->GetWinTrain()) return;
    Train* train = GetTrainOf(*nile->GetWinTrain());
    if (!train) return;
    const auto& pieces = train->GetPieces();
    for (std::size_t i = pieces.size(); i-- > 1;) {
      const TrainPiece* a = pieces[i];
      const TrainPiece* b = pieces[i - 1];
      if (a->IsPusher() || b->IsPusher() || !(a->GetFlavor() == b->GetFlavor())) continue;
      const Vector2 at = a->GetPosition();
      if (at.x < 40.0f || at.x > 870.0f || !a->IsInserted() || !b->IsInserted()) continue;
      nile->AddProjectile(std::make_unique<PlayerShot>(at + Vector2(0.0f, 40.0f), Vector2(0.0f, -900.0f), a->GetFlavor()));
      ++shots;
      return;
    }
  }

  std::unique_ptr<SingleLevelCampaign> campaign;
  SceneCrossingTheNile* nile = nullptr;
  int shots = 0;
};

TEST_F(ScriptedNile, TheIntroRunsAtTenTimesTheSpeedAndWindsDownToNormal) {
  if (!fs::exists(data / "maps" / "ValeNile" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  Start();
  const Track& track = *nile->GetTrack();
  float highest = 0.0f, last = 0.0f;
  bool fellSteadily = true;
  int frame = 0;
  for (; frame < 1200 && nile->GetState() != SceneCrossingTheNile::kPlaying; ++frame) {
    viewed->Update(kStep);
    const float modifier = track.GetSpeedModifier();
    if (highest == 10.0f) fellSteadily = fellSteadily && modifier <= last;
    highest = std::max(highest, modifier);
    last = modifier;
  }
  ASSERT_EQ(nile->GetState(), SceneCrossingTheNile::kPlaying) << "after " << frame << " frames";
  EXPECT_FLOAT_EQ(highest, 10.0f);
  EXPECT_TRUE(fellSteadily);
  EXPECT_FLOAT_EQ(track.GetSpeedModifier(), 1.0f);
  EXPECT_LT(frame * kStep, 8.0) << "the river lines filled in a few seconds";
}

TEST_F(ScriptedNile, ShotsAtTheRaftsPairsClearItAndWinTheLevel) {
  if (!fs::exists(data / "maps" / "ValeNile" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events({"OnGameWonBegin", "CrossingTheNileLevelBeaten", "OnGameWon", "OnGameLostBegin", "LevelOver"});
  Start();
  int frame = 0;
  int treasuresBefore = -1, treasuresAfter = -1;
  for (; frame < 60 * 120 && events.Count("LevelOver") == 0; ++frame) {
    // The shooter is loaded once the intro is over.
    if (nile->GetState() == SceneCrossingTheNile::kPlaying) ShootAtAPair();
    const bool beatenBefore = events.Count("CrossingTheNileLevelBeaten") > 0;
    const int before = Treasures();
    viewed->Update(kStep);
    if (!beatenBefore && events.Count("CrossingTheNileLevelBeaten") > 0) {
      treasuresBefore = before;
      viewed->Update(kStep);  // the new treasures join the scene
      treasuresAfter = Treasures();
    }
  }
  std::printf("Won after %d frames (%.0f s) with %d shots.\n", frame, frame * kStep, shots);
  ASSERT_EQ(events.Count("OnGameLostBegin"), 0);
  ASSERT_EQ(events.Count("OnGameWon"), 1);
  EXPECT_EQ(shots, 10) << "one shot for each pair";
  EXPECT_EQ(treasuresAfter - treasuresBefore, 8);
  const std::vector<std::string> order = {"OnGameWonBegin", "CrossingTheNileLevelBeaten", "OnGameWon", "LevelOver"};
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(events.IndexOf(order[i - 1]), events.IndexOf(order[i]));
}

// The developer's "DestroyTrains", given every half second from the start
// (the intro's river trains among them), wins the level as clearing the
// raft's train does.
TEST_F(ScriptedNile, TheDevelopersDestroyTrainsWinsTheLevel) {
  if (!fs::exists(data / "maps" / "ValeNile" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events({"OnGameWonBegin", "OnGameWon", "OnGameLostBegin", "LevelOver"});
  Start();
  int frame = 0;
  for (; frame < 60 * 60 && events.Count("LevelOver") == 0; ++frame) {
    if (frame % 30 == 0) RequestDestroyAllTrains();
    viewed->Update(kStep);
  }
  std::printf("Over after %d frames (%.0f s), the scene in state %d.\n", frame, frame * kStep, nile->GetState());
  EXPECT_EQ(events.Count("OnGameLostBegin"), 0);
  EXPECT_EQ(events.Count("OnGameWon"), 1);
}

TEST_F(ScriptedNile, WithoutShotsTheRaftReachesItsLandingAndTheLevelIsLost) {
  if (!fs::exists(data / "maps" / "ValeNile" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events({"OnGameWonBegin", "OnGameWon", "OnGameLostBegin", "OnGameLostEnd", "LevelOver"});
  std::string gameOverText;
  boost::signals2::scoped_connection gameOver =
      EventSystem::Get().RegisterHandler("UISetGameOverText", [&](const NamedParams& params) {
        params.Get("Text", &gameOverText);
      });
  Start();
  int frame = 0;
  for (; frame < 60 * 300 && events.Count("LevelOver") == 0; ++frame) viewed->Update(kStep);
  std::printf("Lost after %d frames (%.0f s).\n", frame, frame * kStep);
  ASSERT_EQ(events.Count("OnGameLostBegin"), 1);
  EXPECT_EQ(events.Count("OnGameLostEnd"), 1);
  EXPECT_EQ(events.Count("OnGameWonBegin"), 0);
  EXPECT_EQ(gameOverText, "#NileLevelFail") << "the box speaks of the raft, as the level's help does";
  EXPECT_GT(frame * kStep, 30.0) << "the raft gives the player time";
  EXPECT_TRUE(nile->GetTrains().empty());
}

}  // namespace
}  // namespace tesk::scenetests
