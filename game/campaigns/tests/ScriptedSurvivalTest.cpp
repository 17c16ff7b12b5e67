// Seeded headless runs of the sample survival level "Vale01" through the
// real level session, map, trains and shooters:
//  - timed survival with a scripted player whose every shot completes a run
//    holds out for the minute; the closing storm sweeps the remaining balls
//    away, and only then is the level won ("OnGameWon");
//  - timed survival without a shot: a train reaches the end and the level is
//    lost before the minute is up;
//  - the endless face ("-Load Vale01 endless") is never won, however long it
//    is played.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/EventSystem.h"
#include "engine/core/Random.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/campaigns/tests/ScriptedPlay.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainPiece.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneSurvival.h"
#include "game/scenes/tests/TrainSceneFakes.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;

// Sends a ball of its colour at the ball on the field nearest the end, from
// a little way off the track: two shots clear a single ball, one a pair. One
// shot in flight at a time.
class RunMaker {
 public:
  explicit RunMaker(SceneWithTrains& scene) : m_scene(scene) {}

  void Update() {
    if (!m_scene.GetProjectiles().empty()) return;
    const TrainPiece* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& entry : m_scene.GetTrains()) {
      Train* train = entry ? GetTrainOf(*entry) : nullptr;
      if (!train) continue;
      const auto& pieces = train->GetPieces();
      for (const TrainPiece* a : pieces) {
        if (!a || a->IsPusher() || !a->IsInserted() || !OnField(a->GetPosition())) continue;
        const float distance = a->GetTrackPosition().GetDistanceFromStart();
        if (!best || distance > bestDistance) {
          best = a;
          bestDistance = distance;
        }
      }
    }
    if (!best) return;
    const Vector2 along = best->GetTrackPosition().GetDirection();
    const Vector2 side(-along.y, along.x);
    m_scene.AddProjectile(
        std::make_unique<PlayerShot>(best->GetPosition() + side * 40.0f, side * -900.0f, best->GetFlavor()));
    ++shots;
  }
  int shots = 0;

 private:
  static bool OnField(const Vector2& p) { return p.x > 20 && p.x < 890 && p.y > 20 && p.y < 490; }
  SceneWithTrains& m_scene;
};

class ScriptedSurvival : public SampleLevelTest {
 protected:
  ScriptedSurvival() : SampleLevelTest({"maps/ValeSurvival", "levels/Survival"}, {"Survival", "Endless"}) {
    SeedRandom(37);
  }
  bool HasLevel() const { return Built() && fs::exists(data / "maps" / "ValeSurvival" / "path.trk"); }
  static constexpr double kStep = 1.0 / 60.0;
};

TEST_F(ScriptedSurvival, RunsHoldTheTrainsOffUntilTheTimeIsUpAndTheStormClearsTheTrack) {
  if (!HasLevel()) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events({"OnGameWonBegin", "OnPowerupTrainBlockerExpire", "OnGameWon", "OnGameLostBegin",
                        "OnChainReactionMatch", "DestroyBallsInRect"});
  SingleLevelCampaign campaign("Vale01", "survival", "medium");
  campaign.Start();
  ASSERT_FALSE(campaign.IsFinished()) << campaign.GetFailureText();
  ViewedSession* session = viewed;
  ASSERT_NE(session, nullptr);
  auto* survival = dynamic_cast<SceneSurvival*>(session->GetScene());
  ASSERT_NE(survival, nullptr);
  ASSERT_TRUE(survival->GetTrack());
  EXPECT_TRUE(survival->IsTimed());
  RunMaker player(*survival);
  int frame = 0;
  int mostTrains = 0;
  bool trainsAtStorm = false;
  for (; frame < 60 * 120 && !events.Count("OnGameWon") && !events.Count("OnGameLostBegin"); ++frame) {
    if (session->viewport.GetState() == SceneViewport::kPlaying &&
        survival->GetFlowState() == SceneClassicBase::kPlaying) {
      player.Update();
    }
    session->Update(kStep);
    mostTrains = std::max(mostTrains, survival->GetTrainsSpawned());
    if (events.Count("OnPowerupTrainBlockerExpire") && !events.Count("DestroyBallsInRect")) {
      trainsAtStorm = !survival->GetTrains().empty();
    }
  }
  std::printf("%s after %d frames (%.0f s): %d shots, %d runs, %d trains.\n",
              events.Count("OnGameWon") ? "Won" : "Not won", frame, frame * kStep, player.shots,
              events.Count("OnChainReactionMatch"), mostTrains);
  ASSERT_EQ(events.Count("OnGameLostBegin"), 0);
  ASSERT_EQ(events.Count("OnGameWon"), 1);
  EXPECT_GE(survival->GetSecondsPlayed(), 60.0);
  EXPECT_GE(mostTrains, 3);
  EXPECT_TRUE(trainsAtStorm) << "balls were left for the storm";
  EXPECT_GT(events.Count("DestroyBallsInRect"), 60);  // two seconds of storm
  EXPECT_LT(events.IndexOf("OnGameWonBegin"), events.IndexOf("OnPowerupTrainBlockerExpire"));
  EXPECT_LT(events.IndexOf("DestroyBallsInRect"), events.IndexOf("OnGameWon"));
  EXPECT_TRUE(survival->GetTrains().empty());
}

TEST_F(ScriptedSurvival, WithoutAShotATrainReachesTheEndBeforeTheMinuteIsUp) {
  if (!HasLevel()) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events({"OnGameWonBegin", "OnGameLostBegin", "OnGameLostEnd"});
  SingleLevelCampaign campaign("Vale01", "survival", "medium");
  campaign.Start();
  ASSERT_FALSE(campaign.IsFinished()) << campaign.GetFailureText();
  auto* survival = dynamic_cast<SceneSurvival*>(viewed->GetScene());
  ASSERT_NE(survival, nullptr);
  int frame = 0;
  for (; frame < 60 * 120 && !events.Count("OnGameLostEnd"); ++frame) {
    viewed->Update(kStep);
  }
  std::printf("Lost after %.0f s of play, %d trains.\n", survival->GetSecondsPlayed(), survival->GetTrainsSpawned());
  EXPECT_EQ(events.Count("OnGameLostBegin"), 1);
  EXPECT_EQ(events.Count("OnGameLostEnd"), 1);
  EXPECT_EQ(events.Count("OnGameWonBegin"), 0);
  EXPECT_LT(survival->GetSecondsPlayed(), 60.0);
}

TEST_F(ScriptedSurvival, EndlessIsNeverWon) {
  if (!HasLevel()) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events({"OnGameWonBegin", "OnGameWon", "OnGameLostBegin", "PlaySound"});
  SingleLevelCampaign campaign("Vale01", "endless", "easy");
  campaign.Start();
  ASSERT_FALSE(campaign.IsFinished()) << campaign.GetFailureText();
  auto* survival = dynamic_cast<SceneSurvival*>(viewed->GetScene());
  ASSERT_NE(survival, nullptr);
  EXPECT_FALSE(survival->IsTimed());
  EXPECT_STREQ(survival->GetModeName(), "Endless");
  RunMaker player(*survival);
  for (int frame = 0; frame < 60 * 125 && !events.Count("OnGameLostBegin"); ++frame) {
    if (viewed->viewport.GetState() == SceneViewport::kPlaying) player.Update();
    viewed->Update(kStep);
  }
  std::printf("Endless: %.0f s played, %d trains, %s.\n", survival->GetSecondsPlayed(), survival->GetTrainsSpawned(),
              events.Count("OnGameLostBegin") ? "lost" : "still playing");
  EXPECT_EQ(events.Count("OnGameWonBegin"), 0);
  EXPECT_EQ(events.Count("OnGameWon"), 0);
  EXPECT_EQ(events.Count("PlaySound TimerBell"), 0);
  if (!events.Count("OnGameLostBegin")) EXPECT_GE(survival->GetSecondsPlayed(), 120.0);
}

}  // namespace
}  // namespace tesk::scenetests
