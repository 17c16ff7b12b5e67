// The level session's computer player on the sample level "Vale01" played
// through the single-level campaign with the game's own session, map,
// trains, shooters and ammunition choice (seeded, on a manual clock): in
// the classic mode it leaves the top shooter alone, even holding balls (the
// test hands it some); once the two-shooter flag is on, as the battle scene
// sets it, it slides the top shooter toward its colour and fires into the
// scene; in the sample battle it plays on its own ("AIOff" holds its fire).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/SceneViewportSession.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/playfield/BallSetShop.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainPiece.h"
#include "game/stats/EndOfLevelStatsManager.h"
#include "game/scenes/LevelMapMaker.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneAmmoSelection.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterGameVars.h"
#include "game/shooter/ShooterServices.h"
#include "testing/GameProcess.h"

namespace tesk::scenetests {
namespace {

namespace fs = std::filesystem;

class AllScreens : public SessionScreens {
 public:
  void PushDialog(const std::string&) override {}
  void PopDialogs(unsigned) override {}
  void GotoScreen(const std::string&) override {}
  bool HasScreen(const std::string&) const override { return true; }
  bool IsCurrentReadyScreen(const std::string&) const override { return true; }
  void ExecuteCommand(const std::string&) override {}
};

class ComputerPlayerSession : public SampleLevelTest {
 protected:
  ComputerPlayerSession()
      : SampleLevelTest({"maps/vale", "levels/Classic", "maps/ValeBattle", "levels/Battle"}, {"Classic", "Battle"}) {
    if (!Built()) return;
    // The game's own level session, with its computer controller.
    InstallSceneViewportSession();
    GetSessionLinks().screens = &allScreens;
    SeedRandom(36);
  }
  ~ComputerPlayerSession() override {
    s_isTwoPlayerGame = 0;
    AIMinProbability = 10.0f;
    AIOff = false;
  }

  // Gives the top shooter balls of a colour on the field, as the battle's
  // chooser gives it its own (the classic chooser serves only the first
  // player's trains).
  static void HandBalls(SceneWithTrains& scene, Shooter& top) {
    for (const auto& sceneTrain : scene.GetTrains()) {
      if (Train* train = GetTrainOf(*sceneTrain)) {
        for (const TrainPiece* piece : train->GetPieces()) {
          if (!piece || piece->IsPusher()) continue;
          while (top.NeedsAmmo()) top.Reload(BallProjectile::Make(piece->GetFlavor()));
          return;
        }
      }
    }
  }

  bool HasSampleData() const { return fs::exists(data / "maps" / "vale" / "path.trk"); }

  AllScreens allScreens;
};

// Counts "OnShot" by the player that fired.
struct ShotCounter {
  ShotCounter()
      : connection(EventSystem::Get().RegisterHandler("OnShot", [this](const NamedParams& params) {
          Players player = PLAYER_NONE;
          params.Get("Player", &player);
          ++byPlayer[player == PLAYER_2 ? 1 : 0];
        })) {}
  int byPlayer[2] = {0, 0};
  boost::signals2::scoped_connection connection;
};

TEST_F(ComputerPlayerSession, InAClassicLevelTheTopShooterStaysStillAndNeverFires) {
  if (!HasSampleData()) GTEST_SKIP() << "the sample data is not built";
  ShotCounter shots;
  SingleLevelCampaign campaign("Vale01", "classic", "easy");
  campaign.Start();
  ASSERT_NE(campaign.GetLevelSession(), nullptr);
  CampaignLevelSession* session = campaign.GetLevelSession();
  auto* scene = dynamic_cast<SceneWithTrains*>(session->GetScene());
  ASSERT_NE(scene, nullptr);
  auto* top = dynamic_cast<Shooter*>(scene->GetShooter2());
  ASSERT_NE(top, nullptr);
  const Vector2 start = top->GetPosition();
  // Twenty seconds of play: several of the computer player's delays.
  constexpr double kStep = 1.0 / 60.0;
  // The shooter holds balls all along, so only the mode keeps it idle.
  AIMinProbability = 100.0f;
  for (int frame = 0; frame < 1200; ++frame) {
    HandBalls(*scene, *top);
    session->Update(kStep);
  }
  ASSERT_TRUE(scene->HasStarted());
  ASSERT_FALSE(scene->GetTrains().empty());
  EXPECT_EQ(s_isTwoPlayerGame, 0);
  EXPECT_NE(top->GetPrimaryShooterAmmo(), nullptr);
  EXPECT_FLOAT_EQ(top->GetPosition().x, start.x);
  EXPECT_EQ(shots.byPlayer[1], 0);
}

TEST_F(ComputerPlayerSession, WithTheTwoShooterFlagOnItSlidesTheTopShooterAndFiresIntoTheScene) {
  if (!HasSampleData()) GTEST_SKIP() << "the sample data is not built";
  // Every decision fires, so the first one shows.
  AIMinProbability = 100.0f;
  ShotCounter shots;
  SingleLevelCampaign campaign("Vale01", "classic", "easy");
  campaign.Start();
  ASSERT_NE(campaign.GetLevelSession(), nullptr);
  CampaignLevelSession* session = campaign.GetLevelSession();
  auto* scene = dynamic_cast<SceneWithTrains*>(session->GetScene());
  ASSERT_NE(scene, nullptr);
  auto* top = dynamic_cast<Shooter*>(scene->GetShooter2());
  ASSERT_NE(top, nullptr);
  constexpr double kStep = 1.0 / 60.0;
  int frame = 0;
  for (; frame < 1200 && !scene->HasStarted(); ++frame) session->Update(kStep);
  ASSERT_TRUE(scene->HasStarted());
  s_isTwoPlayerGame = 1;
  const float startX = top->GetPosition().x;
  bool moved = false;
  bool shotInScene = false;
  for (frame = 0; frame < 1200 && shots.byPlayer[1] == 0; ++frame) {
    HandBalls(*scene, *top);
    session->Update(kStep);
    moved = moved || top->GetPosition().x != startX;
  }
  ASSERT_EQ(shots.byPlayer[1], 1) << "after " << frame << " frames; ammo " << top->GetAmmoCount() << " x " << top->GetPosition().x;
  EXPECT_GT(frame, 2.1 / kStep) << "not before the first delay";
  EXPECT_TRUE(moved) << "it aimed before it fired";
  for (const auto& shot : scene->GetProjectiles()) shotInScene = shotInScene || shot->GetPlayer() == PLAYER_2;
  EXPECT_TRUE(shotInScene) << "the shot flies in the scene";
}

TEST_F(ComputerPlayerSession, InTheSampleBattleTheComputerSlidesItsShooterAndFiresUnlessAIOff) {
  if (!fs::exists(data / "maps" / "ValeBattle" / "path.trk")) GTEST_SKIP() << "the sample data is not built";
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off ? "AIOff 1" : "AIOff 0");
    AIOff = off;
    SeedRandom(36);
    ShotCounter shots;
    SingleLevelCampaign campaign("Vale01", "battle", "medium");
    campaign.Start();
    ASSERT_FALSE(campaign.IsFinished()) << campaign.GetFailureText();
    CampaignLevelSession* session = campaign.GetLevelSession();
    ASSERT_NE(session, nullptr);
    auto* scene = dynamic_cast<SceneWithTrains*>(session->GetScene());
    ASSERT_NE(scene, nullptr);
    auto* top = dynamic_cast<Shooter*>(scene->GetShooter2());
    ASSERT_NE(top, nullptr);
    const float startX = top->GetPosition().x;
    float lowest = startX;
    float highest = startX;
    // Up to a minute of play with no shot of the player's.
    constexpr double kStep = 1.0 / 60.0;
    for (int frame = 0; frame < 3600 && shots.byPlayer[1] < 3; ++frame) {
      session->Update(kStep);
      lowest = std::min(lowest, top->GetPosition().x);
      highest = std::max(highest, top->GetPosition().x);
    }
    EXPECT_EQ(s_isTwoPlayerGame, 1);
    EXPECT_GT(highest - lowest, 20.0f) << "the computer's shooter slides";
    EXPECT_EQ(shots.byPlayer[0], 0);
    if (off) {
      EXPECT_EQ(shots.byPlayer[1], 0);
    } else {
      EXPECT_EQ(shots.byPlayer[1], 3) << "the computer fires";
    }
  }
}

}  // namespace
}  // namespace tesk::scenetests
