// A seeded scripted player wins the sample classic level "Vale01" by aiming:
// the single-level campaign plays it in the real level session with the
// real map, trains, shooter and ammunition chooser; the player slides the
// shooter under a train ball of its loaded ball's colour whose way up is
// clear, swaps when only the other ball has a target, and fires. The level
// is won within a bounded number of frames, the session reaches its won
// state with the end-of-level screen on top, and that screen's "NextLevel"
// ends the single level. All along, the heads-up score shows the points
// scored.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/core/StringHelpers.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/playfield/BallSetShop.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainPiece.h"
#include "game/playfield/MapShootable.h"
#include "game/stats/EndOfLevelStatsManager.h"
#include "game/scenes/GameDifficulty.h"
#include "game/scenes/SceneClassicBase.h"
#include "game/scenes/LevelScore.h"
#include "game/scenes/LevelMapMaker.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneAmmoSelection.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/campaigns/tests/ScriptedPlay.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterController.h"
#include "game/shooter/ShooterServices.h"
#include "testing/GameProcess.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;

class ScriptedWin : public SampleLevelTest {
 protected:
  ScriptedWin() : SampleLevelTest({"maps/vale", "levels/Classic"}, {"Classic"}) {
    // A seed the scripted player wins with. It fires whenever its shot has
    // landed (the shooter reloads at once then), and so wins about one seed
    // in four.
    SeedRandom(13);
  }
};

TEST_F(ScriptedWin, AnAimingPlayerWinsValeAndGoesOnFromTheEndOfLevelScreen) {
  if (!fs::exists(data / "maps" / "vale" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  EventRecorder events({"OnGameWon", "OnGameLostBegin", "LevelComplete", "OnChainReactionMatch"});
  SingleLevelCampaign campaign("Vale01", "classic", "easy");
  campaign.Start();
  ASSERT_FALSE(campaign.IsFinished());
  ASSERT_NE(campaign.GetLevelSession(), nullptr);
  ASSERT_EQ(campaign.GetLevelSession(), viewed);
  ViewedSession* session = viewed;
  auto* scene = dynamic_cast<SceneWithTrains*>(session->GetScene());
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->GetMap(), nullptr);
  auto* shooter = dynamic_cast<Shooter*>(scene->GetShooter1());
  ASSERT_NE(shooter, nullptr);
  // What the heads-up score shows, against the points scored.
  LevelScoreCount levelScore;
  std::string hud;
  int scored = 0;
  EventSystem& system = EventSystem::Get();
  boost::signals2::scoped_connection hudListener =
      system.RegisterHandler("UIDisplayScore", [&](const NamedParams& params) {
        LocalizedString text;
        if (params.Get("Text", &text) == NamedParams::kFound) hud = NarrowString(text);
      });
  boost::signals2::scoped_connection scoreListener =
      system.RegisterHandler("AddToLevelScore", [&](const NamedParams& params) {
        int score = 0;
        params.Get("Score", &score);
        scored += score;
      });
  SceneSink sink(*scene);
  AimingPlayer player(*scene);
  player.Attach(shooter, &sink);

  // Ten minutes of play at 60 frames a second at most.
  constexpr double kStep = 1.0 / 60.0;
  int frame = 0;
  for (; frame < 36000 && events.Count("OnGameWon") == 0 && events.Count("OnGameLostBegin") == 0; ++frame) {
    if (session->viewport.GetState() == SceneViewport::kPlaying) player.Update(kStep);
    session->Update(kStep);
  }
  ASSERT_EQ(events.Count("OnGameLostBegin"), 0) << "lost after " << frame << " frames, " << player.shots
                                                << " shots";
  ASSERT_EQ(events.Count("OnGameWon"), 1) << player.shots << " shots";
  // Won by play: the trains held balls, and the shots made runs vanish.
  EXPECT_GT(events.Count("OnChainReactionMatch"), 5);
  EXPECT_GT(player.shots, 20);
  EXPECT_GT(scored, 0);
  // Its digits (the thousands delimiter is a localized text).
  const std::string delimiter = "#ThousandDelimiter";
  for (std::size_t at; (at = hud.find(delimiter)) != std::string::npos;) hud.erase(at, delimiter.size());
  std::erase(hud, ',');
  EXPECT_EQ(hud, std::to_string(scored)) << "the heads-up score";
  std::printf("Won after %d frames (%.0f s), %d shots, %d swaps, %d runs.\n", frame, frame * kStep, player.shots,
              player.swaps, events.Count("OnChainReactionMatch"));

  // The won state with its end screen on top; the level is complete.
  for (int i = 0; i < 10; ++i) session->Update(kStep);
  EXPECT_EQ(session->viewport.GetState(), SceneViewport::kWon);
  EXPECT_EQ(events.Count("LevelComplete"), 1);
  ASSERT_FALSE(screens.stack.empty());
  EXPECT_EQ(screens.stack.back(), "EndOfLevelAdventureClassic");

  // Its "Next level" button: the single level ends, for the menus.
  EventSystem::Get().FireEvent("NextLevel");
  EXPECT_TRUE(campaign.IsFinished());
  EXPECT_EQ(campaign.GetFailureText(), "");
}

// Another try of a level ("Play again" after a loss restarts it) shows its
// own score from 0: the statistics count from 0 at the level's start, and
// the heads-up display is refreshed after that, not left at the lost try's
// points.
TEST_F(ScriptedWin, AnotherTryOfALevelShowsItsScoreFromZero) {
  if (!fs::exists(data / "maps" / "vale" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  LevelScoreCount levelScore;
  std::vector<std::string> hud;
  boost::signals2::scoped_connection hudListener =
      EventSystem::Get().RegisterHandler("UIDisplayScore", [&](const NamedParams& params) {
        LocalizedString text;
        if (params.Get("Text", &text) == NamedParams::kFound) hud.push_back(NarrowString(text));
      });
  SingleLevelCampaign campaign("Vale01", "classic", "easy");
  campaign.Start();
  ASSERT_EQ(campaign.GetLevelSession(), viewed);
  ASSERT_FALSE(hud.empty());
  EXPECT_EQ(hud.back(), "0");
  NamedParams points;
  points.Set("Score", 975);
  EventSystem::Get().FireEvent("AddToLevelScore", &points);
  viewed->GetScene()->UpdateScoreDisplay();
  EXPECT_EQ(hud.back(), "975");

  hud.clear();
  EventSystem::Get().FireEvent("RestartLevel");
  ASSERT_FALSE(hud.empty());
  EXPECT_EQ(hud.back(), "0") << "the new try's score at its start";
  EXPECT_EQ(levelScore.Get(), 0);
}

}  // namespace
}  // namespace tesk::scenetests

namespace tesk::scenetests {
namespace {

// A seeded run of "Vale01" with treasure chests on: the scripted player
// slides under the chest as soon as it shows up and fires until a shot
// reaches it; the shot chest releases the difficulty's number of coins
// through the coin maker, all at the chest, for the first player.
TEST_F(ScriptedWin, AShotChestReleasesTheDifficultysCoins) {
  if (!fs::exists(data / "maps" / "vale" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  struct Vars {
    Vars() {
      ShouldSpawnArtifact.value = true;
      MinTimeBeforeSpawningAnotherMapShootable.value = 1.0f;
      MaxTimeBeforeSpawningAnotherMapShootable.value = 2.0f;
    }
    ~Vars() {
      ShouldSpawnArtifact.value = false;
      MinTimeBeforeSpawningAnotherMapShootable.value = 20.0f;
      MaxTimeBeforeSpawningAnotherMapShootable.value = 25.0f;
    }
  } vars;
  std::vector<std::pair<Vector2, Players>> coins;
  GetSceneLinks().makeAnkhCoin = [&coins](const Vector2& position, Players player)
      -> std::unique_ptr<GameObjectCollideable> {
    coins.push_back({position, player});
    return nullptr;
  };
  EventRecorder events({"OnShotArtifact", "OnGameLostBegin"});
  SingleLevelCampaign campaign("Vale01", "classic", "medium");
  campaign.Start();
  ASSERT_EQ(campaign.GetLevelSession(), viewed);
  ViewedSession* session = viewed;
  auto* scene = dynamic_cast<SceneClassicBase*>(session->GetScene());
  ASSERT_NE(scene, nullptr);
  auto* shooter = dynamic_cast<Shooter*>(scene->GetShooter1());
  ASSERT_NE(shooter, nullptr);
  SceneSink sink(*scene);

  constexpr double kStep = 1.0 / 60.0;
  Vector2 chestAt(-1, -1);
  int shots = 0;
  for (int frame = 0; frame < 60 * 120 && events.Count("OnShotArtifact") == 0 && events.Count("OnGameLostBegin") == 0;
       ++frame) {
    session->Update(kStep);
    if (session->viewport.GetState() != SceneViewport::kPlaying) continue;
    const ShootableArtifact* chest = nullptr;
    for (const auto& object : scene->GetCollideables()) {
      if (auto* found = dynamic_cast<const ShootableArtifact*>(object.get()); found && !found->IsFinished()) {
        chest = found;
      }
    }
    if (!chest) continue;
    // What came before (the adventure behaviour's coin made at the load) is
    // not the chest's.
    if (chestAt.x < 0.0f) coins.clear();
    chestAt = chest->GetPosition();
    const float dx = chestAt.x - shooter->GetPosition().x;
    if (std::fabs(dx) > AimingPlayer::kAimed) {
      shooter->Move(static_cast<int>(std::lround(std::clamp(dx, -AimingPlayer::kSlide, AimingPlayer::kSlide))));
    } else if (scene->GetProjectiles().empty() && shooter->GetPrimaryShooterAmmo()) {
      shooter->Fire(sink);
      ++shots;
    }
  }
  ASSERT_EQ(events.Count("OnShotArtifact"), 1) << shots << " shots at the chest at " << chestAt.x << "," << chestAt.y;
  EXPECT_TRUE(scene->WasArtifactShot());
  const int expected = GameDifficulty::FromName("medium").GetGoldenScarabNumCoins();
  ASSERT_EQ(static_cast<int>(coins.size()), expected);
  for (const auto& [position, player] : coins) {
    EXPECT_EQ(position, chestAt);
    EXPECT_EQ(player, PLAYER_1);
  }
  std::printf("The chest was shot after %d shots at it.\n", shots);
}

}  // namespace
}  // namespace tesk::scenetests
