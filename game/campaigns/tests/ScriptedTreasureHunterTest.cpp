// The sample treasure-hunter level "Vale01" played headless, seeded, through
// the single-level campaign and the real level session: an aiming player
// clears trains, every cleared train drops as many treasures as the
// player's current run of matching shots (at most ten), and the level is
// won once the minute is over and the last train has gone. Without a shot
// the trains roll off the end from all three ways in, and nothing else
// happens: the level is still won, never lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/EventSystem.h"
#include "engine/core/Random.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/campaigns/tests/ScriptedPlay.h"
#include "game/playfield/tests/TrackTestSupport.h"
#include "game/scenes/LevelScore.h"
#include "game/scenes/SceneTreasureHunter.h"
#include "game/shooter/Shooter.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;

class ScriptedTreasureHunter : public SampleLevelTest {
 protected:
  ScriptedTreasureHunter() : SampleLevelTest({"maps/ValeHunter", "levels/TreasureHunter"}, {"TreasureHunter"}) {
    SeedRandom(37);
    GetSceneLinks().spawnRandomTreasure = [this](const Vector2& at, const std::vector<std::string>& flavors,
                                                 Players player) -> std::unique_ptr<GameObjectCollideable> {
      drops.push_back({frame, at, flavors, player, streak.GetMatchStreak()});
      return nullptr;
    };
  }

  // Plays until the level is won or lost, or ten minutes have passed; with
  // `aim`, the aiming player shoots.
  void Play(bool aim) {
    campaign = std::make_unique<SingleLevelCampaign>("Vale01", "treasurehunter", "easy");
    campaign->Start();
    ASSERT_FALSE(campaign->IsFinished());
    ASSERT_NE(viewed, nullptr);
    scene = dynamic_cast<SceneTreasureHunter*>(viewed->GetScene());
    ASSERT_NE(scene, nullptr);
    auto* shooter = dynamic_cast<Shooter*>(scene->GetShooter1());
    ASSERT_NE(shooter, nullptr);
    SceneSink sink(*scene);
    AimingPlayer player(*scene);
    player.Attach(shooter, &sink);
    for (; frame < 36000 && events.Count("OnGameWon") == 0 && events.Count("OnGameLostBegin") == 0; ++frame) {
      if (aim && viewed->viewport.GetState() == SceneViewport::kPlaying) player.Update(kStep);
      viewed->Update(kStep);
      if (scene->GetTrains().size() > mostTrains) mostTrains = scene->GetTrains().size();
    }
    shots = player.shots;
  }

  struct Drop {
    int frame;
    Vector2 at;
    std::vector<std::string> flavors;
    Players player;
    int streak;
  };
  static constexpr double kStep = 1.0 / 60.0;
  LevelScoreCount streak;
  EventRecorder events{{"OnGameWon", "OnGameLostBegin", "OnGameLostEnd", "TrainDestroyed", "OnChainReactionMatch"}};
  tracktest::EventRecorder entered{{"OnTrainEnter"}};
  std::unique_ptr<SingleLevelCampaign> campaign;
  SceneTreasureHunter* scene = nullptr;
  std::vector<Drop> drops;
  std::size_t mostTrains = 0;
  int frame = 0;
  int shots = 0;
};

TEST_F(ScriptedTreasureHunter, AnAimingPlayerClearsTrainsForTreasuresAndWinsAfterTheMinute) {
  if (!Built() || !fs::exists(data / "maps" / "ValeHunter" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  Play(true);
  ASSERT_EQ(events.Count("OnGameLostBegin"), 0);
  ASSERT_EQ(events.Count("OnGameWon"), 1) << frame << " frames, " << shots << " shots";
  EXPECT_GT(scene->GetSecondsPlayed(), 60.0) << "won only after the level's minute";
  EXPECT_EQ(scene->GetFlowState(), SceneTreasureHunter::kDone);
  EXPECT_TRUE(scene->GetTrains().empty());
  EXPECT_LE(mostTrains, 4u) << "never more than the level allows";
  const int cleared = events.Count("TrainDestroyed");
  EXPECT_GT(cleared, 3) << shots << " shots";
  ASSERT_FALSE(drops.empty()) << "cleared trains dropped treasures";
  // Each cleared train drops its treasures in one frame: as many as the
  // run of matches then, at most ten, of the level's treasures.
  std::map<int, std::vector<const Drop*>> byFrame;
  for (const Drop& drop : drops) byFrame[drop.frame].push_back(&drop);
  for (const auto& [at, batch] : byFrame) {
    EXPECT_EQ(static_cast<int>(batch.size()), std::min(10, batch.front()->streak)) << "frame " << at;
    for (const Drop* drop : batch) {
      EXPECT_EQ(drop->flavors, (std::vector<std::string>{"Ruby", "Emerald", "Sapphire", "Topaz"}));
      EXPECT_EQ(drop->player, PLAYER_1);
    }
  }
  std::printf("Won after %d frames (%.0f s): %d shots, %d trains cleared, %zu treasures.\n", frame, frame * kStep,
              shots, cleared, drops.size());
  // The session's won state with the end-of-level screen on top.
  for (int i = 0; i < 10; ++i) viewed->Update(kStep);
  EXPECT_EQ(viewed->viewport.GetState(), SceneViewport::kWon);
  ASSERT_FALSE(screens.stack.empty());
  EXPECT_EQ(screens.stack.back(), "EndOfLevelAdventureClassic");
}

TEST_F(ScriptedTreasureHunter, WithoutAShotTheTrainsLeaveFromEveryWayInAndTheLevelIsWonAnyway) {
  if (!Built() || !fs::exists(data / "maps" / "ValeHunter" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  Play(false);
  ASSERT_EQ(events.Count("OnGameLostBegin"), 0);
  ASSERT_EQ(events.Count("OnGameWon"), 1);
  EXPECT_EQ(events.Count("TrainDestroyed"), 0) << "no train was cleared";
  EXPECT_TRUE(drops.empty()) << "a train that leaves drops nothing";
  // New trains announce their way in; trains moving on announce the
  // sections they enter further down.
  std::multiset<std::string> ways;
  for (const std::string& seen : entered.Seen()) ways.insert(seen.substr(seen.find(' ') + 1));
  for (const char* way : {"StartLeft", "StartMiddle", "StartRight"}) EXPECT_GE(ways.count(way), 3u) << way;
  EXPECT_GE(ways.count("Exit"), 9u) << "the trains went on to the way out";
  EXPECT_GT(scene->GetSecondsPlayed(), 60.0);
}

}  // namespace
}  // namespace tesk::scenetests
