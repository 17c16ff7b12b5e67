// The powerups' shots and track movers in the train scenes, with the
// playfield's own trains on a long straight track (sections A, B, C of 1000
// units along y = 300) and a manual clock: the colour replacer's hit, the
// fireball's and the lightning bolt's way through the shot pass, the
// classic family's scorpion and the train blockers of a catch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/playfield/TrackSection.h"
#include "game/playfield/TrackSwitch.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/powerups/PowerupEffectTrainBlocker.h"
#include "game/powerups/UIPowerupDurationDisplay.h"
#include "game/powerups/Scorpion.h"
#include "game/powerups/SpecialShots.h"
#include "game/powerups/TrackBlocker.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneClassicBase.h"
#include "game/scenes/SceneTrackMovers.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/ShooterServices.h"

namespace tesk::scenetests {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The classic family with nothing of a mode: no train spawns, no end.
class BareClassicScene : public SceneClassicBase {
 public:
  BareClassicScene() : SceneClassicBase(nullptr, nullptr) {}
  const char* GetModeName() const override { return "Classic"; }
  std::string GetHudScreenName() const override { return "Classic_Hud"; }
  std::string GetLevelIntroScreenName() const override { return "Classic_LevelIntro"; }
  void OnLastTrainCleared(SceneTrain&) override {}
  bool GetTrainsRemaining() const override { return true; }
  std::vector<std::string> GetAllowableTreasureFlavors() const override { return {}; }
  void OnVictory() override {}
  bool IsReadyToFinish() const override { return false; }
  void OnDefeat() override {}
  bool IsGameWon() const override { return false; }
  bool IsGameLost() const override { return false; }
  void SpawnTrain(int, int, int) override {}
  double GetMinSecondsBeforeNextTrain() const override { return 1.0e9; }
  void SpawnMatchReward(const Vector2&, Players) override {}
};

class PowerupMoversSceneTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  PowerupMoversSceneTest() {
    scene.SetTrack(track.get());
    GetShooterServices().playfieldRect = [] { return AABB2d(-4000.0f, -4000.0f, 4000.0f, 4000.0f); };
  }
  ~PowerupMoversSceneTest() override {
    GetShooterServices().playfieldRect = nullptr;
  }

  // A train of the names (tail to lead) whose lead stands `lead` units into
  // the section.
  Train& Add(const std::vector<std::string>& names, float lead, Players player = PLAYER_1,
             const char* section = "A") {
    auto strategy = std::make_unique<traintest::ListStrategy>(names, track->FindSectionByName(section), lead, 1);
    scene.AddTrain(MakeSceneTrain(std::move(strategy), track.get(), player, 1, 25));
    return *GetTrainOf(*scene.GetTrains().back());
  }
  // A shot flying straight up into the piece from below.
  template <class Shot>
  Shot* FireAt(const TrainPiece* piece, std::unique_ptr<Shot> shot) {
    Shot* raw = shot.get();
    shot->SetPosition(piece->GetPosition() + Vector2(0, 60));
    shot->SetVelocity(Vector2(0, -1200));
    scene.AddProjectile(std::move(shot));
    return raw;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      scene.Tick(now, now + kFrame);
      now += kFrame;
    }
  }
  static GamePieceFlavor Flavor(const char* name) { return GamePieceFlavor::FromName(name, PLAYER_1); }

  BareClassicScene scene;
  double now = 0.0;
};

TEST_F(PowerupMoversSceneTest, AColourReplacerRecoloursTheStruckColourInEveryTrain) {
  struct Case {
    const char* name;
    int struck;  // index in the train list, tail (the pusher) first
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"a red ball", 2, "P blue purple green purple", "P purple yellow"},
      {"the pusher: the ball in front of it", 0, "P purple red green red", "P red yellow"},
      // Every ball matches a wild one.
      {"a wild ball", 1, "P purple purple purple purple", "P purple purple"},
  };
  for (const Case& c : cases) {
    scene.DeleteAllTrains();
    Train& first = Add({"P", c.struck == 1 ? "wild" : "blue", "red", "green", "red"}, 900.0f);
    Train& second = Add({"P", "red", "yellow"}, 300.0f);
    EventRecorder recorder({"PlaySound"});
    FireAt(first.GetPieces()[static_cast<std::size_t>(c.struck)],
           std::make_unique<ColorReplacerProjectile>(Flavor("purple")));
    Frames(12);
    EXPECT_TRUE(scene.GetProjectiles().empty()) << c.name;
    EXPECT_EQ(Names(first), c.first) << c.name;
    EXPECT_EQ(Names(second), c.second) << c.name;
    EXPECT_EQ(recorder.Count("PlaySound CollapseColorReplacer"), 1) << c.name;
  }
}

TEST_F(PowerupMoversSceneTest, AFireballStrikesWithItsBlastRadiusAndIsNotInserted) {
  // Struck at its lead, the train keeps its tail whatever the blast takes.
  Train& train = Add({"P", "red", "blue", "green", "red", "blue", "green", "red", "blue", "green"}, 900.0f);
  std::vector<NamedParams> hits;
  auto connection = EventSystem::Get().RegisterHandler("OnPowerupFireballHit",
                                                       [&](const NamedParams& p) { hits.push_back(p); });
  FireAt(train.GetPieces().back(), std::make_unique<FireballProjectile>(85.0f, 3));
  Frames(12);
  connection.disconnect();
  ASSERT_EQ(hits.size(), 1u);
  float radius = 0.0f;
  int level = -1;
  hits[0].Get("Radius", &radius);
  hits[0].Get("Level", &level);
  EXPECT_FLOAT_EQ(radius, 85.0f);
  EXPECT_EQ(level, 3);
  // The blast took balls around the lead, and nothing was added.
  EXPECT_GT(train.GetNumPieces(), 1);
  EXPECT_LT(train.GetNumPieces(), 10);
  EXPECT_TRUE(scene.GetProjectiles().empty());
}

TEST_F(PowerupMoversSceneTest, ALaunchedLightningBoltLeavesAfterOneFrameWithoutAMiss) {
  Train& train = Add({"P", "red", "blue"}, 900.0f);
  // The strike itself (a strip through the shooter, which this scene lacks)
  // is the scene's handler's, with its own count of a strike that takes
  // nothing; the bolt as a shot counts no miss.
  EventRecorder recorder({"OnShotMiss", "OnShotNoMatch", "OnShootLightningBolt"});
  auto bolt = std::make_unique<LightningBoltProjectile>(60.0f, 0);
  LightningBoltProjectile* raw = bolt.get();
  raw->SetVelocity(Vector2(0, -1200));
  // Right under the train: its sweep would touch the balls.
  raw->Launch(train.GetPieces()[1]->GetPosition() + Vector2(0, 20), scene, PLAYER_1, std::move(bolt));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"OnShootLightningBolt"}));
  Frames(2);
  EXPECT_TRUE(scene.GetProjectiles().empty());
  EXPECT_EQ(recorder.events.size(), 1u) << "no miss and no ball counted for the bolt";
  EXPECT_EQ(Names(train), "P red blue") << "never inserted as a ball";
}

TEST_F(PowerupMoversSceneTest, ACaughtScorpionEatsItsBallsFromTheTrainNearestTheEnd) {
  Train& behind = Add({"P", "red", "blue", "green"}, 300.0f);
  Train& ahead = Add({"P", "red", "blue", "green", "yellow"}, 900.0f);
  NamedParams catchIt;
  catchIt.Set("Player", PLAYER_1);
  catchIt.Set("NumBalls", 2);
  EventSystem::Get().FireEvent("OnCatchPowerupScorpion", &catchIt);
  Scorpion* scorpion = scene.GetActiveScorpion();
  ASSERT_NE(scorpion, nullptr);
  EXPECT_NEAR(scorpion->GetTrackPosition().GetDistanceFromStart(), 3000.0f, 0.1f);

  // A second catch while it runs changes nothing.
  EventSystem::Get().FireEvent("OnCatchPowerupScorpion", &catchIt);
  EXPECT_EQ(scene.GetActiveScorpion(), scorpion);

  for (int frame = 0; frame < 400 && scene.GetActiveScorpion(); ++frame) Frames(1);
  EXPECT_EQ(scene.GetActiveScorpion(), nullptr);
  EXPECT_EQ(Names(ahead), "P red blue") << "the lead ball of the nearer train, then the next";
  EXPECT_EQ(Names(behind), "P red blue green") << "full before it got there";
  Frames(2);
  for (const auto& object : scene.GetObjects()) EXPECT_EQ(dynamic_cast<Scorpion*>(object.get()), nullptr);
}

TEST_F(PowerupMoversSceneTest, AScorpionCatchWithoutATrainOfThatPlayerIsIgnored) {
  NamedParams catchIt;
  catchIt.Set("Player", PLAYER_1);
  catchIt.Set("NumBalls", 3);
  EventSystem::Get().FireEvent("OnCatchPowerupScorpion", &catchIt);
  EXPECT_EQ(scene.GetActiveScorpion(), nullptr) << "no train at all";
  Add({"P", "red", "blue"}, 900.0f, PLAYER_2);
  EventSystem::Get().FireEvent("OnCatchPowerupScorpion", &catchIt);
  EXPECT_EQ(scene.GetActiveScorpion(), nullptr) << "only the other player's train";
  // A missing player counts as the first.
  Add({"P", "red", "blue"}, 300.0f, PLAYER_1);
  NamedParams noPlayer;
  noPlayer.Set("NumBalls", 3);
  EventSystem::Get().FireEvent("OnCatchPowerupScorpion", &noPlayer);
  ASSERT_NE(scene.GetActiveScorpion(), nullptr);
  EXPECT_EQ(scene.GetActiveScorpion()->GetPlayer(), PLAYER_1);
}

TEST_F(PowerupMoversSceneTest, ATrainBlockerCatchBlocksTheEndsAndDropsABlockerBeforeThem) {
  auto* end = dynamic_cast<EndOfTrackBlockerSwitch*>(track->GetSwitches().back());
  ASSERT_NE(end, nullptr);
  // As a catch does it: the effect first, then the catch's own event.
  scene.AddObject(std::make_unique<PowerupEffectTrainBlocker>(5, PLAYER_1));
  NamedParams catchIt;
  catchIt.Set("Player", PLAYER_1);
  EventSystem::Get().FireEvent("OnCatchPowerupTrainBlocker", &catchIt);
  EventSystem::Get().FireEvent("OnCatchPowerupTrainBlocker", &catchIt);
  EXPECT_TRUE(end->IsBlocking());
  Frames(1);
  std::vector<TrackBlocker*> blockers;
  for (const auto& object : scene.GetObjects()) {
    if (auto* blocker = dynamic_cast<TrackBlocker*>(object.get())) blockers.push_back(blocker);
  }
  ASSERT_EQ(blockers.size(), 1u) << "one end section, and the second catch placed nothing";
  EXPECT_EQ(blockers[0]->GetPlayer(), PLAYER_1);
  EXPECT_EQ(blockers[0]->GetStopPosition().GetSection(), track->FindSectionByName("B"));

  // Its player's balls that arrive break on it.
  Train& train = Add({"P", "red", "blue", "green"}, 900.0f, PLAYER_1, "B");
  Frames(90);
  EXPECT_LT(train.GetNumPieces(), 4);

  EventSystem::Get().FireEvent("OnPowerupTrainBlockerExpire");
  EXPECT_FALSE(end->IsBlocking());
  Frames(2);
  for (const auto& object : scene.GetObjects()) EXPECT_EQ(dynamic_cast<TrackBlocker*>(object.get()), nullptr);
}

TEST_F(PowerupMoversSceneTest, TheOtherPlayersCatchDropsNoBlockerOnTheFirstPlayersEnds) {
  scene.AddObject(std::make_unique<PowerupEffectTrainBlocker>(5, PLAYER_2));
  NamedParams catchIt;
  catchIt.Set("Player", PLAYER_2);
  EventSystem::Get().FireEvent("OnCatchPowerupTrainBlocker", &catchIt);
  Frames(1);
  for (const auto& object : scene.GetObjects()) EXPECT_EQ(dynamic_cast<TrackBlocker*>(object.get()), nullptr);
}

// The classic family keeps the bookkeeper of the HUD's powerup rings from
// its start: a timed powerup's notice is counted down with the scene's
// frames, and the scene's end clears the rings.
TEST_F(PowerupMoversSceneTest, AClassicSceneCountsDownThePowerupRingsAndClearsThemAsItEnds) {
  EventRecorder recorder({"UIUpdateCurrentPowerups", "UIClearAllPowerupDurations"});
  std::vector<double> remaining;
  auto connection = EventSystem::Get().RegisterHandler("UIUpdateCurrentPowerups", [&](const NamedParams& p) {
    UIPowerupDurationDisplay::ExistingPowerupTickData data;
    if (p.Get("UpdateData", &data) == NamedParams::kFound) remaining.push_back(data.remaining);
  });
  {
    BareClassicScene own;
    own.Tick(0.0, 0.5);
    EXPECT_TRUE(recorder.events.empty());
    NamedParams notice;
    notice.Set("Name", std::string("Slow"));
    notice.Set("Duration", 1.0);
    EventSystem::Get().FireEvent("OnPowerupEffectTimeChange", &notice);
    own.Tick(0.5, 1.0);
    own.Tick(1.0, 1.5);
    own.Tick(1.5, 2.0);  // listed no more
    EXPECT_EQ(remaining, (std::vector<double>{0.5, 0.0}));
  }
  connection.disconnect();
  EXPECT_EQ(recorder.Count("UIClearAllPowerupDurations"), 1);
}

}  // namespace
}  // namespace tesk::scenetests
