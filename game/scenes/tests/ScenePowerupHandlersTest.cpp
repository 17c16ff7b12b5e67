// What the powerups do to the trains: the train scene's handlers of colour
// bomb and sort, lightning, fireball, colour cloud, sandstorm, the train
// blocker, force balls and the storm's rectangle; and the powerup effects
// going with their scene.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/TrackSwitch.h"
#include "game/powerups/PowerupEffectTrainBlocker.h"
#include "game/powerups/PowerupEffectsTimed.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/scenes/tests/TrainSceneFakes.h"

namespace tesk::scenetests {
namespace {

// A train that writes what the powerups did to it into a shared journal.
class PowerupTrain : public FakeTrain {
 public:
  // The inherited player field is set so the scene's handlers, which filter trains by owner, see
  // this owner. The journal is held by reference, so it has to outlive the train; the fixture
  // resets the scene before its own journal member goes.
  PowerupTrain(std::string name, Players owner, std::vector<std::string>& journal)
      : FakeTrain(std::move(name)), m_journal(journal) {
    player = owner;
  }
  // The rectangle, the effect name and " reported" (only when report is true) go into the journal.
  // pieces drops by ballsToLose, so a sandstorm's next "before" count shrinks: 30 before the first
  // storm, then 26 after it destroys 4.
  int DestroyBallsInRect(const Vector2& mins, const Vector2& maxs, const std::string& effect, bool report) override {
    Note("rect (" + Num(mins.x) + "," + Num(mins.y) + ")-(" + Num(maxs.x) + "," + Num(maxs.y) + ") '" + effect +
         "'" + (report ? " reported" : ""));
    pieces -= ballsToLose;
    return ballsToLose;
  }
  // Returns ballsToLose without touching pieces; only the rectangle path changes the count.
  int DestroyBallsNearPoint(const Vector2& point, float radius) override {
    Note("near (" + Num(point.x) + "," + Num(point.y) + ") r" + Num(radius));
    return ballsToLose;
  }
  void DestroyBallsOfFlavor(const GamePieceFlavor& flavor) override { Note("bomb"); }
  void SortBallsByColor() override { Note("sort"); }
  void RecolorBallsNearPoint(const GamePieceFlavor&, const Vector2& point, float radius, Players p) override {
    Note("recolor (" + Num(point.x) + "," + Num(point.y) + ") r" + Num(radius) + " P" + std::to_string(p));
  }
  // leadForce alone decides whether the force-ball handler calls DestroyFrontPieces on this train.
  bool IsLeadForceBall() const override { return leadForce; }
  void DestroyFrontPieces(int count) override { Note("front " + std::to_string(count)); }

  int ballsToLose = 0;
  bool leadForce = false;

 private:
  // %g prints whole values without decimals (435, not 435.000000) and keeps 307.2 short, so the
  // journal lines can be compared as plain strings.
  static std::string Num(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
  }
  // Each line is prefixed with the train's name, so one shared journal shows which train a handler
  // touched, in order.
  void Note(const std::string& what) { m_journal.push_back(name + ": " + what); }
  std::vector<std::string>& m_journal;
};

// A shootable of the map: a disc, recording the strikes and explosions.
class Target : public GameObjectCollideable {
 public:
  // A disc of radius 10 at zero offset: the target at x 460 lies inside the 435..475 lightning
  // strip while the one at 700 does not, and the one at (205,200) lies inside a fireball of radius
  // 50 at (200,200) while (400,200) does not.
  Target(Vector2 at, Players owner, std::vector<std::string>& journal) : m_at(at), m_journal(journal) {
    AddCollisionDisc(10.0f, Vector2());
    SetPlayer(owner);
  }
  Vector2 GetPosition() const override { return m_at; }
  // Logs the player the strike is credited to; the lightning test expects P1 even for the second
  // player's bolt.
  bool OnHitByLightning(Players p) override {
    m_journal.push_back("lightning P" + std::to_string(p));
    return true;
  }
  bool OnHitByExplosion(Players p) override {
    m_journal.push_back("explosion P" + std::to_string(p));
    return true;
  }

 private:
  Vector2 m_at;
  std::vector<std::string>& m_journal;
};

class ScenePowerupHandlersTest : public DataTest {
 protected:
  // Shooter 1 stands at x 455 and the other at x 300, which places the lightning strips: a 40-wide
  // bolt covers 435..475 for the first player and 280..320 for the second.
  ScenePowerupHandlersTest() {
    GetSceneLinks().makeShooter = [](int placement, Players) -> std::unique_ptr<SceneShooter> {
      return std::make_unique<FakeShooter>(placement == 1 ? Vector2(455, 480) : Vector2(300, 30));
    };
    level = std::make_unique<ClassicLevelData>(TeskPath("GameDataPath", "levels/Classic/x.lvl"), false);
    scene = std::make_unique<BareTrainScene>(level.get());
    scene->Load(*level);
  }
  // The scene goes first, while its links are still installed, because its teardown runs handlers
  // (the blocker test depends on that). Only then are both link tables reset for other tests.
  ~ScenePowerupHandlersTest() override {
    scene.reset();
    GetSceneLinks() = SceneLinks();
    GetSceneTrainLinks() = SceneTrainLinks();
  }
  // The reference stays valid after the move because the scene now owns the same heap object, so
  // tests can tune ballsToLose or leadForce afterwards.
  PowerupTrain& Add(const std::string& name, Players owner) {
    auto train = std::make_unique<PowerupTrain>(name, owner, journal);
    PowerupTrain& ref = *train;
    scene->AddTrain(std::move(train));
    return ref;
  }
  void AddTarget(Vector2 at, Players owner) {
    scene->AddCollideable(std::make_unique<Target>(at, owner, journal));
    // Collideables wait in a pending list until the next step, so a target is not struck before
    // this frame.
    Frame();  // joins the list
  }
  // now moves forward by each step, so successive ticks cover touching time ranges.
  void Frame(double seconds = 1.0 / 60.0) {
    scene->Tick(now, now + seconds);
    now += seconds;
  }
  // params is a by-value copy; its address is valid only while FireEvent runs, which covers every
  // synchronous handler.
  static void Fire(const char* name, NamedParams params) { EventSystem::Get().FireEvent(name, &params); }
  // Swapping empties the journal, so each check sees only what happened since the previous Take.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(journal);
    return taken;
  }

  std::vector<std::string> journal;
  std::unique_ptr<ClassicLevelData> level;
  std::unique_ptr<BareTrainScene> scene;
  double now = 0.0;
};

TEST_F(ScenePowerupHandlersTest, ColourBombAndSortLookAtTheFirstTrainsOfTheList) {
  // List order a (P2), b (P1), c (none): NumTrainsToEffect counts places in this list, not
  // matching trains, so a count of 1 for P1 reaches only a and bombs nothing.
  Add("a", PLAYER_2);
  Add("b", PLAYER_1);
  Add("c", PLAYER_NONE);
  struct Case {
    const char* event;
    int trains;
    Players player;
    std::vector<std::string> done;
  };
  const Case cases[] = {
      // The count limits the places looked at, the other player's too.
      {"OnCatchPowerupColorBomb", 1, PLAYER_1, {}},
      {"OnCatchPowerupColorBomb", 2, PLAYER_1, {"b: bomb"}},
      {"OnCatchPowerupColorBomb", 9, PLAYER_NONE, {"a: bomb", "b: bomb", "c: bomb"}},
      {"OnCatchPowerupColorSort", 9, PLAYER_1, {"b: sort"}},
      // The sort needs the exact player: 0 sorts trains of nobody only.
      {"OnCatchPowerupColorSort", 9, PLAYER_NONE, {"c: sort"}},
      {"OnCatchPowerupColorSort", 0, PLAYER_2, {}},
  };
  // The journal carries over between cases unless the Take in each one empties it, so every case
  // is checked on its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.event << " " << c.trains << " P" << c.player);
    NamedParams p;
    p.Set("Flavor", GamePieceFlavor());
    p.Set("NumTrainsToEffect", c.trains);
    p.Set("Player", c.player);
    Fire(c.event, p);
    EXPECT_EQ(Take(), c.done);
  }
}

TEST_F(ScenePowerupHandlersTest, LightningStripsBelowTheShooterAndMissesCountForTheFirstPlayer) {
  PowerupTrain& mine = Add("a", PLAYER_1);
  Add("b", PLAYER_2);
  AddTarget(Vector2(460, 100), PLAYER_NONE);  // in the first shooter's strip
  AddTarget(Vector2(700, 100), PLAYER_NONE);  // outside it
  EventRecorder misses({"OnShotAccuracyMiss"});
  NamedParams p;
  p.Set("BoltWidth", 40.0f);
  p.Set("Player", PLAYER_1);
  Fire("OnShootLightningBolt", p);
  // Only train a, the bolt player's own, loses the strip from y 0 to 600 with the stats report,
  // and only the target inside the strip is struck.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: rect (435,0)-(475,600) '' reported", "lightning P1"}));
  // The first bolt destroys no balls (ballsToLose is 0) and counts one miss; the second destroys 2
  // and adds none.
  EXPECT_EQ(misses.Count("OnShotAccuracyMiss"), 1);
  mine.ballsToLose = 2;
  Fire("OnShootLightningBolt", p);
  EXPECT_EQ(misses.Count("OnShotAccuracyMiss"), 1);
  // The second player's bolt: its own shooter, its own trains, never a
  // miss, and a strike on the map still the first player's.
  AddTarget(Vector2(300, 200), PLAYER_2);
  Take();
  p.Set("Player", PLAYER_2);
  Fire("OnShootLightningBolt", p);
  // The second player's strip is centred on its shooter at x 300; only train b is touched and the
  // miss count stays at 1.
  EXPECT_EQ(Take(), (std::vector<std::string>{"b: rect (280,0)-(320,600) '' reported", "lightning P1"}));
  EXPECT_EQ(misses.Count("OnShotAccuracyMiss"), 1);
}

TEST_F(ScenePowerupHandlersTest, FireballDestroysAroundItsOriginAndExplodesByLevel) {
  Add("a", PLAYER_1);
  Add("b", PLAYER_2);
  AddTarget(Vector2(205, 200), PLAYER_1);
  AddTarget(Vector2(400, 200), PLAYER_1);
  EventRecorder events({"PlayEffect", "PlaySound"});
  std::vector<std::string> effects;
  boost::signals2::scoped_connection names = EventSystem::Get().RegisterHandler(
      "PlayEffect", [&](const NamedParams& params) {
        std::string name;
        params.Get("EffectName", &name);
        effects.push_back(name);
      });
  // Level 0 and level 3 pick effects 01 and 04, and each blast reaches only train a and the target
  // at (205,200).
  for (int level : {0, 3}) {
    NamedParams p;
    p.Set("Origin", Vector2(200, 200));
    p.Set("Radius", 50.0f);
    p.Set("Level", level);
    p.Set("Player", PLAYER_1);
    Fire("OnPowerupFireballHit", p);
  }
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: near (200,200) r50", "explosion P1", "a: near (200,200) r50",
                                              "explosion P1"}));
  EXPECT_EQ(effects, (std::vector<std::string>{"Fireball_explodeLevel01", "Fireball_explodeLevel04"}));
  EXPECT_EQ(events.Count("PlaySound CollapseFireball"), 2);
  // Player 0 reaches every train.
  NamedParams p;
  p.Set("Origin", Vector2(600, 200));
  p.Set("Radius", 10.0f);
  p.Set("Level", 0);
  p.Set("Player", PLAYER_NONE);
  Fire("OnPowerupFireballHit", p);
  // PLAYER_NONE reaches both trains; no target lies within 10 of (600,200), so no explosion is
  // logged.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: near (600,200) r10", "b: near (600,200) r10"}));
}

// The cloud recolours every train whatever its owner, passes the event's player (P2) on to each,
// and tints the PlayEffect variables with the flavour's own tint.
TEST_F(ScenePowerupHandlersTest, ColourCloudRecoloursEveryTrainForItsPlayerWithTheFlavoursTint) {
  Add("a", PLAYER_1);
  Add("b", PLAYER_2);
  Rgba tint;
  bool hasTint = false;
  boost::signals2::scoped_connection watch =
      EventSystem::Get().RegisterHandler("PlayEffect", [&](const NamedParams& params) {
        NamedParams variables;
        std::string name;
        params.Get("EffectName", &name);
        hasTint = name == "Color_Cloud_Explode" && params.Get("EffectVariables", &variables) == NamedParams::kFound &&
                  variables.Get("tint", &tint) == NamedParams::kFound;
      });
  NamedParams p;
  p.Set("Origin", Vector2(100, 120));
  p.Set("Radius", 64.0f);
  p.Set("Flavor", GamePieceFlavor());
  p.Set("Player", PLAYER_2);
  Fire("OnPowerupColorCloudHit", p);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: recolor (100,120) r64 P2", "b: recolor (100,120) r64 P2"}));
  EXPECT_TRUE(hasTint);
  EXPECT_EQ(tint, GamePieceFlavor().GetTint());
}

// The storm's rectangle runs from TopPosition down to y 600 across x 0..910 and touches only the
// event player's trains. The second player's balls are destroyed without " reported" while the
// first player's are reported.
TEST_F(ScenePowerupHandlersTest, SandstormSweepsTheWholeFieldWidthAndAnswersWithItsCounts) {
  PowerupTrain& first = Add("a", PLAYER_1);
  PowerupTrain& second = Add("b", PLAYER_2);
  first.pieces = 11;
  second.pieces = 21;
  second.ballsToLose = 4;
  std::vector<int> answer;
  boost::signals2::scoped_connection watch =
      EventSystem::Get().RegisterHandler("SandstormDestroyedBalls", [&](const NamedParams& params) {
        int before = -1;
        int destroyed = -1;
        Players player = PLAYER_NONE;
        params.Get("NumBallsBeforeDestruction", &before);
        params.Get("NumBallsDestroyed", &destroyed);
        params.Get("Player", &player);
        answer = {before, destroyed, static_cast<int>(player)};
      });
  NamedParams p;
  p.Set("TopPosition", 307.2f);
  p.Set("Player", PLAYER_2);
  Fire("OnPowerupSandstormUpdate", p);
  // The second player's storm takes the second player's balls, right
  // across the field, without counting them for the statistics.
  EXPECT_EQ(Take(), (std::vector<std::string>{"b: rect (0,307.2)-(910,600) 'sandstorm_ball_burst'"}));
  // The reply carries the before count, the destroyed count and the player: 30, the 4 train b
  // returned, and 2.
  EXPECT_EQ(answer, (std::vector<int>{30, 4, 2}));
  p.Set("Player", PLAYER_1);
  Fire("OnPowerupSandstormUpdate", p);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: rect (0,307.2)-(910,600) 'sandstorm_ball_burst' reported"}));
  EXPECT_EQ(answer, (std::vector<int>{26, 0, 1}));
}

TEST_F(ScenePowerupHandlersTest, ForceBallsGoOnlyFromTrainsLedByOne) {
  Add("a", PLAYER_1).leadForce = true;
  Add("b", PLAYER_2);  // no lead force ball, or no lead at all
  Add("c", PLAYER_2).leadForce = true;
  NamedParams p;
  p.Set("NumberOfPieces", 3);
  Fire("DestroyForceBalls", p);
  // Train b's IsLeadForceBall is false, so it is skipped; a and c each lose NumberOfPieces (3)
  // from the front.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: front 3", "c: front 3"}));
}

TEST_F(ScenePowerupHandlersTest, BallsInARectangleAreTheFirstPlayersOnly) {
  Add("a", PLAYER_1);
  Add("b", PLAYER_2);
  NamedParams p;
  p.Set("RectMins", Vector2(0, 0));
  p.Set("RectMaxs", Vector2(910, 512));
  p.Set("DestroyEffect", "cloudstorm_ball_burst");
  p.Set("ShouldReportToStats", false);
  // The first call's stats flag is false, so its line lacks " reported", and only train a, the
  // first player's, is touched.
  Fire("DestroyBallsInRect", p);
  p.Set("DestroyEffect", std::string("x"));
  // A value of the wrong type is ignored and the flag falls back to reporting, as the second
  // journal line's " reported" shows; the string-typed effect name "x" is read.
  p.Set("ShouldReportToStats", std::string("not a flag"));  // the default holds
  Fire("DestroyBallsInRect", p);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: rect (0,0)-(910,512) 'cloudstorm_ball_burst'",
                                              "a: rect (0,0)-(910,512) 'x' reported"}));
}

// The blockers go at the track's ends once, for the catching player; the
// effect going with the scene ends them while the scene still stands.
TEST_F(ScenePowerupHandlersTest, TrainBlockersArePlacedOnceAndEndWithTheirEffectAndScene) {
  auto track = LoadSampleTrack("vale");
  ASSERT_TRUE(track);
  track->BuildStartingSectionOrder({});  // the exits become the first player's
  scene->SetTrack(track.get());
  std::vector<EndOfTrackBlockerSwitch*> ends;
  for (TrackSwitch* sw : track->GetSwitches()) {
    if (auto* end = dynamic_cast<EndOfTrackBlockerSwitch*>(sw)) ends.push_back(end);
  }
  ASSERT_FALSE(ends.empty());
  // The effect object is only pending when the catch fires; the catch alone places the blockers.
  scene->AddObject(std::make_unique<PowerupEffectTrainBlocker>(5, PLAYER_1));
  NamedParams p;
  p.Set("Player", PLAYER_1);
  Fire("OnCatchPowerupTrainBlocker", p);
  for (const EndOfTrackBlockerSwitch* end : ends) EXPECT_TRUE(end->IsBlocking());
  // One blocker before each end, besides the effect; a second catch while
  // one is active changes nothing.
  EXPECT_EQ(scene->GetPendingObjectCount(), 1u + ends.size());
  Fire("OnCatchPowerupTrainBlocker", p);
  EXPECT_EQ(scene->GetPendingObjectCount(), 1u + ends.size());
  // The level ends with the blocker still waiting for balls: deleting the
  // scene ends the blockers through the scene's own handler.
  scene.reset();
  for (const EndOfTrackBlockerSwitch* end : ends) EXPECT_FALSE(end->IsBlocking());
  EXPECT_FALSE(PowerupEffectTrainBlocker::IsActive());
}

// Reverse and slow act on the track only after a Frame lets the pending effects join and run, and
// destroying the scene puts the track back to forward at speed 1 with no live reverse effects.
TEST_F(ScenePowerupHandlersTest, EffectsGoingWithTheirSceneSwitchOffOnAWholeTrack) {
  auto track = LoadSampleTrack("vale");
  ASSERT_TRUE(track);
  scene->SetTrack(track.get());
  scene->AddObject(std::make_unique<PowerupEffectReverse>(9.0f, PLAYER_1));
  scene->AddObject(std::make_unique<PowerupEffectSlow>(9.0f, 0.25f, PLAYER_1));
  Frame();
  EXPECT_TRUE(track->IsReversed());
  EXPECT_FLOAT_EQ(track->GetSpeedModifier(), 0.25f);
  scene.reset();
  EXPECT_FALSE(track->IsReversed());
  EXPECT_FLOAT_EQ(track->GetSpeedModifier(), 1.0f);
  EXPECT_EQ(PowerupEffectReverse::GetLiveCount(), 0);
}

}  // namespace
}  // namespace tesk::scenetests
