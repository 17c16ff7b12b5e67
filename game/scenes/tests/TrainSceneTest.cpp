// The train scene: shot directions and turns, reflector hits and bounces,
// shots inserting into trains, the aim trace and its bound, merging and
// clearing trains, the danger events and the heartbeat.

#include <gtest/gtest.h>

#include "game/playfield/ScriptedPlaceable.h"

#include <cmath>

#include "game/playfield/TrackReflector.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/ShotMotion.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/scenes/tests/TrainSceneFakes.h"

namespace tesk::scenetests {
namespace {

// Each case gives a velocity, the direction class expected for it (0 up, 1 right, 2 down, 3 left,
// with y pointing down), and its value after a clockwise quarter turn. The turn maps (x, y) to
// (-y, x). For example, {300, -400} is mostly upward, so it is class 0, and it turns to {400,
// 300}. Turning back counter-clockwise must restore the velocity exactly, which checks that the
// two turns are inverses.
TEST(ShotMotion, DirectionClassesAndTurns) {
  struct Case {
    Vector2 velocity;
    int direction;
    Vector2 clockwise;
  };
  const Case cases[] = {
      {{0, -800}, 0, {800, 0}},   // up turns right
      {{800, 0}, 1, {0, 800}},    // right turns down
      {{0, 800}, 2, {-800, 0}},   // down turns left
      {{-800, 0}, 3, {0, -800}},  // left turns up
      {{300, -400}, 0, {400, 300}},
      {{-500, 100}, 3, {-100, -500}},
  };
  for (const Case& c : cases) {
    // The velocity's components are streamed because the cases have no label of their own to show
    // which one failed.
    EXPECT_EQ(ClassifyShotDirection(c.velocity), c.direction) << c.velocity.x << "," << c.velocity.y;
    Vector2 v = c.velocity;
    TurnShotClockwise(v);
    EXPECT_EQ(v, c.clockwise);
    TurnShotCounterClockwise(v);
    EXPECT_EQ(v, c.velocity);
  }
}

// BounceVelocityOffReflector turns the velocity in place and returns whether the turn was
// clockwise. Orientation 0 is a mirror rising to the right and 1 is one falling to the right. Each
// bounce is a quarter turn, so the speed of 800 stays the same. Any other orientation, 7 here,
// leaves the velocity alone and returns false.
TEST(ShotMotion, BouncesTurnByOrientationAndKeepTheSpeed) {
  struct Case {
    Vector2 velocity;
    int orientation;
    bool clockwise;
    Vector2 after;
  };
  const Case cases[] = {
      {{0, -800}, 0, true, {800, 0}},    // up into a mirror rising to the right: right
      {{0, -800}, 1, false, {-800, 0}},  // up into a falling mirror: left
      {{800, 0}, 0, false, {0, -800}},   // right into a rising mirror: up
      {{800, 0}, 1, true, {0, 800}},     // right into a falling mirror: down
      {{0, -800}, 7, false, {0, -800}},  // no orientation: no change
  };
  for (const Case& c : cases) {
    Vector2 v = c.velocity;
    EXPECT_EQ(BounceVelocityOffReflector(v, c.orientation), c.clockwise);
    EXPECT_EQ(v, c.after);
  }
}

// SetShotAngle measures degrees from straight up, with positive angles to the right, and keeps the
// speed of 600. At 180 the shot points straight down, (0, 600). At 150 it points 30 degrees right
// of straight down: x = 600 sin 150 = 300 and y = 600 · 0.866 ≈ 519.6. At -150 it mirrors to x =
// -300.
TEST(ShotMotion, ThrowingBackKeepsTheVerticalSpeed) {
  Vector2 v(0, -600);
  SetShotAngle(v, 180.0f);
  EXPECT_NEAR(v.x, 0.0f, 1e-3f);
  EXPECT_NEAR(v.y, 600.0f, 1e-3f);
  v = Vector2(0, -600);
  SetShotAngle(v, 150.0f);
  EXPECT_NEAR(v.y, 600.0f * std::cos(150.0 * 3.141592653589793 / 180.0) * -1.0f, 1e-2f);
  EXPECT_NEAR(v.x, 300.0f, 1e-2f);  // 30 degrees to the right
  v = Vector2(0, -600);
  SetShotAngle(v, -150.0f);
  EXPECT_NEAR(v.x, -300.0f, 1e-2f);
}

// The mirror's midpoint is (100, 100) and it lies on the line x + y = 200. A full second of rising
// at 100 per second would bring the shot's centre onto that point from (100, 200). The radius of
// 10 makes contact come sooner, so the allowed step of 2 must be cut to somewhere between 0.5 and
// 1.
TEST(ShotMotion, AReflectorIsHitOnlyWhileTheShotMovesTowardIt) {
  TrackReflector mirror("m", Vector2(80, 120), Vector2(120, 80));  // rising to the right at (100, 100)
  std::vector<TrackReflector*> list{&mirror};
  FlyingShot toward(Vector2(100, 200), Vector2(0, -100), 10.0f);
  float step = 2.0f;
  EXPECT_EQ(FindReflectorHit(list, toward, step), &mirror);
  EXPECT_GT(step, 0.5f);
  EXPECT_LT(step, 1.0f);  // shortened to the contact

  // Just bounced: at the mirror, now moving away from it.
  FlyingShot away(Vector2(100, 100), Vector2(100, 0), 10.0f);
  // At (108, 108) the centre is 16 / √2 ≈ 11.3 from the line x + y = 200, and moving right raises
  // x + y, so the gap grows. A null result with the step untouched shows that a shot leaving a
  // mirror is not caught by it again.
  away.SetPosition(Vector2(108, 108));  // touching distance on the side it came from
  step = 1.0f;
  EXPECT_EQ(FindReflectorHit(list, away, step), nullptr);
  EXPECT_EQ(step, 1.0f);
}

// A train scene with hooks that record their calls.
class TestTrainScene : public SceneWithTrains {
 public:
  using SceneWithTrains::SceneWithTrains;
  void StartGame() override {}
  const char* GetModeName() const override { return "Classic"; }
  std::string GetHudScreenName() const override { return "Classic_Hud"; }
  std::string GetLevelIntroScreenName() const override { return "Classic_LevelIntro"; }
  // This journal is the same one the fake trains write their "collapse" lines into, so one list
  // shows the order of the scene's calls and the trains' calls together.
  void OnLastTrainCleared(SceneTrain& train) override { journal.push_back("last cleared"); }
  // The player is recorded by number. The tests below see PLAYER_1 as "1" and PLAYER_NONE as "2".
  void OnTrainCleared(const Vector2&, float remaining, Players player) override {
    journal.push_back("cleared for " + std::to_string(player));
  }
  bool GetTrainsRemaining() const override { return trainsRemaining; }
  // False by default, so clearing the only train also reports it as the last one. The empty-train
  // test sets it to true and sees no "last cleared".
  bool trainsRemaining = false;
  std::vector<std::string> journal;
};

class TrainSceneTest : public DataTest {
 protected:
  TrainSceneTest() {
    // Placement 1 gets a shooter at (455, 480) and every other placement one at (455, 30). The aim
    // tests expect x = 455 from this. Shooter1's cast to FakeShooter is valid only because this
    // hook builds every shooter.
    GetSceneLinks().makeShooter = [](int placement, Players player) -> std::unique_ptr<SceneShooter> {
      return std::make_unique<FakeShooter>(placement == 1 ? Vector2(455, 480) : Vector2(455, 30));
    };
    level = std::make_unique<ClassicLevelData>(TeskPath("GameDataPath", "levels/Classic/x.lvl"), false);
    scene = std::make_unique<TestTrainScene>(level.get(), nullptr);
    // The scene is loaded from the classic level before any test body runs, so each test starts
    // with its shooters already made through the hook above.
    scene->Load(*level);
  }
  // The scene goes first, while the links it was built with are still in place. The shared links
  // and the sound-frequency setter are then reset so that no later test inherits this fixture's
  // shooter factory or a capture of a finished test's locals.
  ~TrainSceneTest() override {
    scene.reset();
    GetSceneLinks() = SceneLinks();
    SetSceneSoundFrequencySetter({});
  }
  // This cast is valid only because makeShooter above builds every shooter as a FakeShooter.
  FakeShooter& Shooter1() { return static_cast<FakeShooter&>(*scene->GetShooter1()); }
  FakeTrain& AddTrain(const std::string& name, int pieces = 10) {
    // A reference is kept before the scene takes ownership. The journal pointer sends the train's
    // "collapse" lines into the scene's journal.
    auto train = std::make_unique<FakeTrain>(name, pieces);
    FakeTrain& ref = *train;
    ref.journal = &scene->journal;
    scene->AddTrain(std::move(train));
    return ref;
  }
  void Frame(double seconds = 1.0 / 60.0) {
    // Each frame spans [now, now + seconds], and the clock then moves on, so consecutive frames
    // join without gaps.
    scene->Tick(now, now + seconds);
    now += seconds;
  }
  std::unique_ptr<ClassicLevelData> level;
  std::unique_ptr<TestTrainScene> scene;
  double now = 0.0;
};

// The train's line at 300 plus the radius of 10 puts contact at y = 310. The shot is 20 away
// rising at 1200 per second, so contact comes after 20 / 1200 = 1/60 s, the length of one default
// frame. The shot is inserted and leaves the projectile list.
TEST_F(TrainSceneTest, AShotInsertsIntoTheTrainItReaches) {
  FakeTrain& train = AddTrain("a");
  train.hitLineY = 300.0f;
  scene->AddProjectile(std::make_unique<FlyingShot>(Vector2(400, 330), Vector2(0, -1200)));
  Frame();
  EXPECT_EQ(train.inserted, 1);
  EXPECT_TRUE(scene->GetProjectiles().empty());
}

TEST_F(TrainSceneTest, AReflectorBounceTurnsAndSpeedsTheShotAndItDoesNotHitAgain) {
  // The ValeFork sample map carries reflectors in its generated track. The test asserts this first
  // so that a change of data shows up here and not as a wrong bounce.
  auto track = LoadSampleTrack("ValeFork");
  ASSERT_TRUE(track);
  ASSERT_FALSE(track->GetReflectors().empty());
  scene->SetTrack(track.get());
  EXPECT_TRUE(scene->HasReflectors());
  // Straight up into the middle of the first mirror.
  const TrackReflector::Segment m = track->GetReflectors()[0]->GetSegment();
  const Vector2 middle(m.startX + m.vectorX / 2, m.startY + m.vectorY / 2);
  // The shot starts 60 below the mirror's middle and rises at 600 per second, so it reaches the
  // mirror well within the 12 frames (0.2 s). After the bounce its speed is 1800 on x and 0 on y,
  // three times the speed before.
  scene->AddProjectile(std::make_unique<FlyingShot>(middle + Vector2(0, 60), Vector2(0, -600)));
  EventRecorder events({"PlayEffect"});
  for (int i = 0; i < 12; ++i) Frame();
  ASSERT_EQ(scene->GetProjectiles().size(), 1u);
  const SceneShot& shot = *scene->GetProjectiles()[0];
  EXPECT_EQ(shot.GetReflectorsHit(), 1);  // bounced once, never again
  EXPECT_NEAR(std::fabs(shot.GetVelocity().x), 1800.0f, 1e-2f);
  EXPECT_NEAR(shot.GetVelocity().y, 0.0f, 1e-3f);
  EXPECT_EQ(events.Count("PlayEffect"), 1);
  // The trains and the scene go before the local track, since the scene was handed only a raw
  // pointer to it.
  scene->DeleteAllTrains();
  scene.reset();
}

TEST_F(TrainSceneTest, TheNearerOfTrainAndReflectorWins) {
  // The mirror is centred at (400, 200). In the 0.1 s frame the shot covers 300 units, so either
  // target is in reach. A train line at 250 means contact at y = 260 after 40 / 3000 s, before the
  // mirror.
  auto track = TrackWithReflectors({{Vector2(380, 220), Vector2(420, 180)}});  // mirror at y 200
  scene->SetTrack(track.get());
  FakeTrain& train = AddTrain("a");
  train.hitLineY = 250.0f;  // the train is nearer
  scene->AddProjectile(std::make_unique<FlyingShot>(Vector2(400, 300), Vector2(0, -3000)));
  Frame(0.1);
  EXPECT_EQ(train.inserted, 1);
  EXPECT_TRUE(scene->GetProjectiles().empty());

  // Contact with the train would now be at y = 110, past the mirror at 200. The shot bounces
  // instead, so the train's count stays 1 and the shot survives with one reflector hit.
  train.hitLineY = 100.0f;  // now the mirror is nearer
  scene->AddProjectile(std::make_unique<FlyingShot>(Vector2(400, 300), Vector2(0, -3000)));
  Frame(0.1);
  EXPECT_EQ(train.inserted, 1);
  ASSERT_EQ(scene->GetProjectiles().size(), 1u);
  EXPECT_EQ(scene->GetProjectiles()[0]->GetReflectorsHit(), 1);
  scene.reset();
}

TEST_F(TrainSceneTest, TheReticleIsParkedWithNoAmmoOrNothingAhead) {
  Frame();
  // With no ammo the reticle is parked at (-1, -1).
  EXPECT_EQ(scene->GetTargetingIndicator()->GetOrigin(), Vector2(-1, -1));
  Shooter1().Reload(std::make_unique<FlyingShot>(Vector2(), Vector2(), 12.0f));
  Frame();
  // Ammo alone is not enough: with no train and no reflectors ahead, nothing is hit, so it stays
  // parked.
  EXPECT_EQ(scene->GetTargetingIndicator()->GetOrigin(), Vector2(-1, -1));

  FakeTrain& train = AddTrain("a");
  train.hitLineY = 200.0f;
  train.piece.size = 16.0f;
  Frame();
  const Vector2 origin = scene->GetTargetingIndicator()->GetOrigin();
  EXPECT_NEAR(origin.x, 455.0f, 1e-3f);
  // With the train's line at 200 and ammo of radius 12, the shot's centre meets it at y = 212. The
  // origin sits two piece sizes back from there, at 212 - 32 = 180, and on the shooter's x of 455.
  EXPECT_NEAR(origin.y, 200.0f + 12.0f - 32.0f, 0.1f);  // contact centre less two sizes
  EXPECT_EQ(scene->GetTargetingIndicator()->GetReticleSize(), 16.0f);
}

TEST_F(TrainSceneTest, TheAimTraceFollowsBouncesButStopsInAClosedLoopOfMirrors) {
  // Four mirrors in a square: up -> right -> down -> left -> up ...
  auto track = TrackWithReflectors({
      {Vector2(435, 120), Vector2(475, 80)},   // at (455, 100), rising: up turns right
      {Vector2(635, 80), Vector2(675, 120)},   // at (655, 100), falling: right turns down
      {Vector2(635, 320), Vector2(675, 280)},  // at (655, 300), rising: down turns left
      {Vector2(435, 280), Vector2(475, 320)},  // at (455, 300), falling: left turns up
  });
  scene->SetTrack(track.get());
  // At y = 250 the shooter sits between the mirrors at y 100 and 300, so its upward aim meets the
  // (455, 100) mirror first. From there the line goes right, down, left, and up again without end.
  Shooter1().position = Vector2(455, 250);
  Shooter1().Reload(std::make_unique<FlyingShot>(Vector2(), Vector2(), 8.0f));
  Frame();
  const SceneTargeting& aim = *scene->GetTargetingIndicator();
  // An endless loop is cut off after kMaxAimBounces path entries. With no train at the end, the
  // reticle still has an origin but only size 1.
  EXPECT_EQ(aim.GetPath().size(), static_cast<std::size_t>(SceneWithTrains::kMaxAimBounces));
  EXPECT_NE(aim.GetOrigin(), Vector2(-1, -1));
  EXPECT_EQ(aim.GetReticleSize(), 1.0f);

  // A shot that cannot bounce ends its line at the first mirror.
  static_cast<FlyingShot*>(Shooter1().GetPrimaryAmmo())->canBounce = false;
  // When the ammo cannot bounce, the path stays empty and the origin stops at the first mirror: x
  // = 455 and y above 110, close to the mirror at y = 100.
  Frame();
  EXPECT_TRUE(aim.GetPath().empty());
  EXPECT_NEAR(aim.GetOrigin().x, 455.0f, 1e-3f);
  EXPECT_LT(aim.GetOrigin().y, 110.0f);
  scene.reset();
}

TEST_F(TrainSceneTest, TrainsThatCloseTheirGapMergeInOneFrame) {
  FakeTrain& a = AddTrain("a", 5);
  AddTrain("b", 4);
  FakeTrain& c = AddTrain("c", 3);
  // Only a reports a closed gap, and only to b. c reports none, and b answers 0 because it has no
  // gapAnswer.
  a.gapAnswer = [](const FakeTrain& other, float&) { return other.name == "b" ? 1 : 0; };
  c.gapAnswer = [](const FakeTrain&, float&) { return 0; };
  Frame();
  ASSERT_EQ(scene->GetTrains().size(), 2u);
  EXPECT_EQ(scene->GetTrains()[0].get(), &a);  // keeps its place
  // FakeTrain::MergeTrain adds the other train's pieces less one, so 5 + 4 - 1 = 8. b leaves the
  // list, and a and c keep their order.
  EXPECT_EQ(a.pieces, 8);
  EXPECT_EQ(scene->GetTrains()[1].get(), &c);
}

TEST_F(TrainSceneTest, TheLastClearedTrainIsReportedBeforeItsDestructionAndTreasures) {
  // This recorder is not checked; the order is read from the journal, where the handler below
  // writes "destroyed".
  EventRecorder events({"TrainDestroyed"});
  boost::signals2::scoped_connection destroyed = EventSystem::Get().RegisterHandler(
      "TrainDestroyed", [this](const NamedParams&) { scene->journal.push_back("destroyed"); });
  AddTrain("a", 1);
  Frame();
  EXPECT_TRUE(scene->GetTrains().empty());
  // The train's collapse is logged first, then the scene's last-clear hook. The TrainDestroyed
  // event comes after that, and the cleared report for PLAYER_1 comes last.
  EXPECT_EQ(scene->journal, (std::vector<std::string>{"collapse a", "last cleared", "destroyed", "cleared for 1"}));
  EXPECT_EQ(scene->GetPendingObjectCount(), 1u);  // the pusher joins the objects
}

TEST_F(TrainSceneTest, AnEmptyTrainLeavesNothingBehind) {
  // Setting this to true means more trains are left to come, so no "last cleared" is expected.
  scene->trainsRemaining = true;
  FakeTrain& empty = AddTrain("a", 0);
  empty.facing = 1;
  empty.player = PLAYER_NONE;
  Frame();
  EXPECT_TRUE(scene->GetTrains().empty());
  // A train of zero pieces yields no piece from PopLastPiece, so nothing joins the pending
  // objects. With PLAYER_NONE the report reads "cleared for 2".
  EXPECT_EQ(scene->GetPendingObjectCount(), 0u);
  EXPECT_EQ(scene->journal, (std::vector<std::string>{"collapse a", "cleared for 2"}));
}

TEST_F(TrainSceneTest, DangerIsAnnouncedOnTheFirstFrameAndTheHeartbeatFollowsTheDistance) {
  auto track = LoadSampleTrack("vale");
  ASSERT_TRUE(track);
  const float danger = track->GetDangerDistance();
  ASSERT_GT(danger, 0.0f);
  scene->SetTrack(track.get());
  std::vector<float> pitches;
  // The setter sees every heartbeat pitch change. Only the WarningHeartbeat sound may be retuned.
  SetSceneSoundFrequencySetter([&](const std::string& name, float scale) {
    EXPECT_EQ(name, "WarningHeartbeat");
    pitches.push_back(scale);
  });
  EventRecorder events({"OnDangerZoneOccupied", "OnDangerZoneClear", "PlayMusicTrack", "PlaySound"});
  FakeTrain& train = AddTrain("a");
  train.inDanger = true;
  train.distanceToEnd = 0.0f;
  Frame();
  EXPECT_EQ(events.Count("OnDangerZoneOccupied"), 1);
  EXPECT_EQ(events.Count("PlaySound WarningHeartbeat"), 1) << ::testing::PrintToString(events.events);
  ASSERT_EQ(pitches.size(), 1u);
  // At zero distance from the end the pitch is 2. At exactly the danger distance it is 1, and a
  // distance of five times that is held at 1.
  EXPECT_FLOAT_EQ(pitches.back(), 2.0f);
  train.distanceToEnd = danger;
  Frame();
  EXPECT_FLOAT_EQ(pitches.back(), 1.0f);
  // OnDangerZoneOccupied fires only when the zone changes state, so later frames in danger do not
  // fire it again.
  EXPECT_EQ(events.Count("OnDangerZoneOccupied"), 1);  // only on the change
  train.distanceToEnd = 5.0f * danger;                  // beyond: clamped
  Frame();
  EXPECT_FLOAT_EQ(pitches.back(), 1.0f);
  train.inDanger = false;
  Frame();
  EXPECT_EQ(events.Count("OnDangerZoneClear"), 1);
  scene.reset();
}

TEST_F(TrainSceneTest, PyramidTipsGlowWhileATrainIsInDanger) {
  std::vector<Pyramid*> pyramids;
  for (int i = 0; i < 2; ++i) {
    PlaceableDefinition definition;
    definition.name = "pyramid_tip";
    // Both pyramids share the name pyramid_tip. The test expects both to glow together.
    auto pyramid = std::make_unique<Pyramid>(definition, std::vector<CollisionDisc>{}, "");
    pyramids.push_back(pyramid.get());
    scene->AddCollideable(std::move(pyramid));
  }
  FakeTrain& calm = AddTrain("calm");
  FakeTrain& near = AddTrain("near");
  auto lit = [&] {
    std::vector<bool> flags;
    for (Pyramid* p : pyramids) flags.push_back(p->IsActive());
    return flags;
  };
  Frame();
  EXPECT_EQ(lit(), (std::vector<bool>{false, false}));
  near.inDanger = true;
  Frame();
  EXPECT_EQ(lit(), (std::vector<bool>{true, true}));
  calm.inDanger = true;
  near.inDanger = false;
  // Danger passes from one train to the other within the same frame, so the tips never go dark,
  // because any train in danger keeps them lit.
  Frame();
  EXPECT_EQ(lit(), (std::vector<bool>{true, true})) << "any train in danger";
  calm.inDanger = false;
  Frame();
  EXPECT_EQ(lit(), (std::vector<bool>{false, false})) << "cleared again once the zone is clear";
  scene.reset();
}

TEST_F(TrainSceneTest, NoDangerDistanceLeavesTheHeartbeatAlone) {
  // A track built with no reflectors and no gameplay data has a danger distance of 0.
  auto track = TrackWithReflectors({});
  ASSERT_EQ(track->GetDangerDistance(), 0.0f);
  scene->SetTrack(track.get());
  int pitches = 0;
  SetSceneSoundFrequencySetter([&](const std::string&, float) { ++pitches; });
  FakeTrain& train = AddTrain("a");
  train.inDanger = true;
  train.distanceToEnd = 10.0f;
  Frame();
  // With no danger distance, the setter is never called even though a train is in danger and only
  // 10 from the end, and the scale stays at 1.
  EXPECT_EQ(pitches, 0);
  EXPECT_EQ(scene->GetHeartbeatScale(), 1.0f);
  scene.reset();
}

}  // namespace
}  // namespace tesk::scenetests
