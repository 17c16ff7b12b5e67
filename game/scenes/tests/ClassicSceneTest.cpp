// The classic family on the sample levels with a manual clock and a seeded
// generator: train spawning, chain indicators, treasures, the end run, the
// centipede's mushrooms, the level session's flow, and scripted runs of the
// sample classic level to a win and to a loss.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Random.h"
#include "engine/data/LocalizedString.h"
#include "game/playfield/TurboSnake.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/SceneCentipede.h"
#include "game/scenes/SceneClassic.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/scenes/tests/TrainSceneFakes.h"

namespace tesk::scenetests {
namespace {

TEST(ClassicFamily, TreasureStepsAreBoundedByTheFractionLeft) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float remaining;
    int treasures;
  };
  const Case cases[] = {{0.0f, 0}, {-0.5f, 0}, {0.1f, 1}, {0.2f, 1}, {0.3f, 2}, {0.5f, 3},
                        {1.0f, 5}, {7.0f, 5},  {inf, 5},  {std::nanf(""), 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SceneClassicBase::CountTreasureSteps(c.remaining), c.treasures) << c.remaining;
  }
}

TEST(ClassicFamily, MatchRewardsNeedFiveBalls) {
  const std::pair<int, int> cases[] = {{3, -1}, {4, -1}, {5, 500}, {6, 750}, {7, 1000}, {12, 1000}};
  for (const auto& [balls, limit] : cases) EXPECT_EQ(SceneClassicBase::MatchRewardLimit(balls), limit) << balls;
}

TEST(ClassicFamily, MushroomWeightsKeepMushroomsApartAndAwayFromTheStart) {
  struct Case {
    int highest;
    std::vector<int> active;
    std::vector<int> weights;
  };
  const Case cases[] = {
      {6, {}, {3, 3, 3, 3, 3, 3, 3}},
      {6, {1}, {3, 0, 2, 3, 3, 3, 3}},        // place 0 untouched; crowding 4 empties place 1
      {6, {2}, {3, 2, 0, 2, 3, 3, 3}},        // place 1 at most 2; crowding 4 empties place 2 only
      {6, {1, 2}, {3, 0, 0, 0, 3, 3, 3}},     // crowding 8: places 1..3 empty, 4 keeps 3
      {6, {3}, {3, 3, 2, 1, 2, 3, 3}},        // crowding 2: nothing crowded out
      {6, {5}, {3, 3, 3, 3, 2, 1, 2}},
      {2, {1}, {3, 0, 2, 3, 3}},              // fewer than four places: the table still holds 0..4
      {2, {0, -3, 9}, {3, 3, 3, 3, 3}},       // places outside the map are ignored
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MushroomPlaceWeights(c.highest, c.active), c.weights) << ::testing::PrintToString(c.active);
  }
}

// Hands out plain balls.
class FakeAmmo : public SceneAmmoStrategy {
 public:
  std::unique_ptr<SceneShot> NextAmmo(const GamePieceFlavor*, Players player, int) override {
    return std::make_unique<FlyingShot>(Vector2(), Vector2(), 12.0f, player);
  }
  bool AcceptsFlavor(const GamePieceFlavor*, Players, int) override { return true; }
  const GamePieceFlavor* RandomFlavor(int, int) override { return nullptr; }
};

class FakeScreens : public SessionScreens {
 public:
  void PushDialog(const std::string& name) override {
    log.push_back("push " + name);
    stack.push_back(name);
  }
  void PopDialogs(unsigned count) override {
    log.push_back("pop " + std::to_string(count));
    while (count-- > 0 && !stack.empty()) stack.pop_back();
  }
  void GotoScreen(const std::string& name) override { log.push_back("goto " + name); }
  // Every level intro is there unless named missing.
  bool HasScreen(const std::string& name) const override {
    const bool intro = name.size() > 11 && name.compare(name.size() - 11, 11, "_LevelIntro") == 0;
    return missing.count(name) == 0 && (intro || known.count(name) != 0);
  }
  bool IsCurrentReadyScreen(const std::string& name) const override {
    return !stack.empty() && stack.back() == name;
  }
  void ExecuteCommand(const std::string& line) override { log.push_back(line); }
  std::vector<std::string> log;
  std::vector<std::string> stack;
  std::set<std::string> known{"HowToPlayClassic", "HowToPlayCentipede"};
  std::set<std::string> missing;
};

class ClassicSceneTest : public DataTest {
 protected:
  ClassicSceneTest() {
    for (const char* name : {"levels/Classic/Vale01.lvl", "levels/Classic/Progression.inc",
                             "levels/Centipede/Vale01.lvl", "levels/Centipede/Progression.inc",
                             "DifficultyGameVariables.txt"}) {
      PutFromSourceData(name);
    }
    SeedRandom(1);
    GetSceneLinks().makeShooter = [](int placement, Players) -> std::unique_ptr<SceneShooter> {
      return std::make_unique<FakeShooter>(placement == 1 ? Vector2(455, 480) : Vector2(455, 30));
    };
    GetSceneTrainLinks().makeTrain = [this](Track*, const TrainSpawnSettings&, bool last) {
      auto train = std::make_unique<FakeTrain>("t" + std::to_string(made.size()), 12);
      train->hitLineY = 200.0f;
      if (last) train->name += " final";
      if (onMake) onMake(*train);
      made.push_back(train.get());
      names.push_back(train->name);
      return train;
    };
    GetSceneTrainLinks().makeClassicAmmoStrategy = [](Scene&) { return std::make_unique<FakeAmmo>(); };
    GetSceneTrainLinks().spawnPowerupForFlavor = [this](Scene&, const GamePieceFlavor&, const Vector2&, bool,
                                                        const std::vector<std::string>*, Players) -> std::unique_ptr<GameObjectCollideable> {
      ++powerups;
      return nullptr;
    };
    GetSessionLinks().screens = &screens;
    GetSessionLinks().profile = &profile;
    behaviour.SetDifficulty("Medium");
  }
  ~ClassicSceneTest() override {
    session.reset();
    scene.reset();
    GetSceneLinks() = SceneLinks();
    GetSceneTrainLinks() = SceneTrainLinks();
    GetSessionLinks() = SessionLinks();
  }
  template <class SceneType>
  SceneType* Make(const char* mode) {
    level = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), mode, "Vale01.lvl", false, "");
    EXPECT_TRUE(level);
    scene.reset(level->CreateScene(behaviour));
    auto* typed = dynamic_cast<SceneType*>(scene.get());
    EXPECT_NE(typed, nullptr);
    return typed;
  }
  // The scene on its own, straight into play.
  SceneClassic* Playing() {
    SceneClassic* classic = Make<SceneClassic>("Classic");
    classic->Load(*level);
    classic->StartPlaying();
    Frame();  // Starting -> Playing
    return classic;
  }
  void Frame(double step = 0.5) {
    if (session) {
      session->Update(now + step, step);
    } else {
      scene->Tick(now, now + step);
    }
    now += step;
  }
  void FireMatch(Players player, int balls = 3) {
    NamedParams params;
    params.Set("NumPieces", balls);
    params.Set("Player", player);
    EventSystem::Get().FireEvent("OnChainReactionMatch", &params);
  }

  GameCampaignBehavior behaviour{"Freeplay"};
  std::unique_ptr<LevelData> level;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<SceneViewport> session;
  // Trains made (deleted once cleared: read only the live ones) and their names.
  std::vector<FakeTrain*> made;
  std::vector<std::string> names;
  std::function<void(FakeTrain&)> onMake;
  int powerups = 0;
  FakeScreens screens;
  SessionProfile profile;
  double now = 0.0;
};

TEST_F(ClassicSceneTest, TrainsEnterOnTimeAndTheLastGetsTheFinalPusher) {
  EventRecorder events({"UIDisplayNumTrainsRemaining"});
  SceneClassic* classic = Playing();
  EXPECT_EQ(classic->GetFlowState(), SceneClassicBase::kPlaying);
  const int total = classic->GetTrainsRemainingCount();
  ASSERT_EQ(total, 4);  // two from the level, two more for Medium
  Frame();              // the first train enters at once
  ASSERT_EQ(made.size(), 1u);
  // With a train on the track: not at exactly the minimum, only after it.
  for (int i = 0; i < 22; ++i) Frame();  // 11.0 s
  EXPECT_EQ(made.size(), 1u);
  Frame();
  EXPECT_EQ(made.size(), 2u);
  // A tail in a spawn-restrictive section blocks even when the time has passed.
  made[1]->tailRestrictive = true;
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(made.size(), 2u);
  made[1]->tailRestrictive = false;
  // An empty track takes a train at once.
  made[0]->pieces = 1;
  made[1]->pieces = 1;
  Frame();  // both cleared, and the empty track takes the next in the same frame
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(classic->GetTrains().size(), 1u);
  made[2]->pieces = 1;
  Frame();
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(names, (std::vector<std::string>{"t0", "t1", "t2", "t3 final"}));
  EXPECT_EQ(classic->GetTrainsRemainingCount(), 0);
  EXPECT_FALSE(classic->IsGameWon());  // a train is still on the track
}

TEST_F(ClassicSceneTest, PlayBeginsOnceTheTracerHasRunTheTrack) {
  auto track = LoadSampleTrack("vale");
  ASSERT_TRUE(track);
  SceneClassic* classic = Make<SceneClassic>("Classic");
  classic->Load(*level);
  classic->SetTrack(track.get());
  classic->StartPlaying();
  int starting = 0;
  for (; starting < 2000 && classic->GetFlowState() == SceneClassicBase::kStarting; ++starting) {
    EXPECT_TRUE(classic->GetActiveTracer());
    Frame(0.05);
  }
  EXPECT_EQ(classic->GetFlowState(), SceneClassicBase::kPlaying);
  EXPECT_GT(starting, 20);  // the tracer took its time along the spiral
  EXPECT_EQ(classic->GetActiveTracer(), nullptr);
  EXPECT_TRUE(made.empty());  // no train before play
  Frame();
  EXPECT_EQ(made.size(), 1u);
  scene.reset();
}

TEST_F(ClassicSceneTest, ConsecutiveMatchesDriveTheChainIndicators) {
  Playing();
  EventRecorder events({"UIDisplayNoChainIndicators", "UIDisplayChainIndicator1", "UIDisplayChainIndicator2",
                        "UIDisplayChainIndicator3", "PlaySound"});
  FireMatch(PLAYER_1);
  FireMatch(PLAYER_1);
  FireMatch(PLAYER_1);
  EXPECT_EQ(powerups, 1);
  FireMatch(PLAYER_1);
  EventSystem::Get().FireEvent("OnShotNoMatch");
  FireMatch(PLAYER_2);
  EXPECT_EQ(events.events,
            (std::vector<std::string>{"UIDisplayNoChainIndicators", "UIDisplayChainIndicator1", "PlaySound MatchOne",
                                      "UIDisplayChainIndicator2", "PlaySound MatchTwo", "UIDisplayChainIndicator3",
                                      "PlaySound MatchThree", "UIDisplayNoChainIndicators",
                                      "UIDisplayChainIndicator1", "PlaySound MatchOne", "UIDisplayNoChainIndicators",
                                      "PlaySound MatchOne"}));
}

TEST_F(ClassicSceneTest, TheEndRunCountsTreasuresFromTheLastTrainsLead) {
  onMake = [](FakeTrain& train) { train.leadFraction = 0.5f; };
  SceneClassic* classic = Playing();
  for (int i = 0; i < 4; ++i) {
    Frame();
    ASSERT_FALSE(classic->GetTrains().empty());
    classic->GetTrains().back()->GetNumPieces();
    made.back()->pieces = 1;
    Frame();
  }
  EXPECT_EQ(classic->GetEndRunTreasureCount(), 3);
  EXPECT_TRUE(classic->HasEndRunStarted());
}

// The end run on the sample track: the turbo snake runs from the track's
// end back to where the last train's lead was cleared, drops a coin (in the
// adventure) or a treasure every half second on the way and the counted
// treasures where it stops; only then come the fanfare and the finish.
TEST_F(ClassicSceneTest, TheTurboSnakeRunsTheRecordedPathBeforeTheFanfare) {
  struct Case {
    const char* name;
    bool adventure;
    const char* onTheWay;
    // Where the last train's lead stood, from the track's start: negative
    // when its train was still rolling in from off the screen.
    float leadFromStart;
  };
  const Case cases[] = {{"freeplay", false, "treasure", 300.0f},
                        {"adventure", true, "coin", 300.0f},
                        {"lead off the screen", false, "treasure", -600.0f}};
  auto track = LoadSampleTrack("vale");
  ASSERT_TRUE(track);
  const AABB2d field = GetSceneLinks().GetPlayfieldRect();
  for (const Case& c : cases) {
    TrackPosition target(track->GetFirstSection());
    target.Advance(c.leadFromStart);
    TrackPosition end = target;
    end.Advance(target.GetDistanceToEnd());
    const float runLength = target.DistanceTo(end);
    ASSERT_GT(runLength, 1000.0f);
    const Vector2 lead = target.GetPoint2D();
    const bool leadOnScreen = field.Contains(lead);
    ASSERT_EQ(leadOnScreen, c.leadFromStart > 0.0f) << c.name << " (" << lead.x << ", " << lead.y << ")";
    struct Drop {
      std::string kind;
      Vector2 at;
      std::string state;
    };
    std::vector<Drop> drops;
    SceneClassic* classic = nullptr;
    EventRecorder events(
        {"PlaySound", "StopSound", "OnGameWonBegin", "OnPowerupTrainBlockerExpire", "GameWonBeginFanfare"});
    auto stateName = [&] { return std::to_string(classic ? classic->GetEndRunState() : -1); };
    GetSceneLinks().spawnRandomTreasure = [&](const Vector2& at, const std::vector<std::string>& flavors,
                                              Players) -> std::unique_ptr<GameObjectCollideable> {
      drops.push_back({"treasure", at, stateName()});
      EXPECT_EQ(flavors, classic->GetAllowableTreasureFlavors()) << c.name;
      return std::make_unique<GameObjectCollideable>();
    };
    GetSceneLinks().makeAnkhCoin = [&](const Vector2& at, Players) -> std::unique_ptr<GameObjectCollideable> {
      drops.push_back({"coin", at, stateName()});
      return std::make_unique<GameObjectCollideable>();
    };
    onMake = [&](FakeTrain& train) {
      train.leadFraction = 0.5f;
      train.leadPosition = target;
      train.endPosition = end;
    };
    AdventureGameCampaignBehavior adventure;
    adventure.SetDifficulty("Medium");
    level = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), "Classic", "Vale01.lvl", false, "");
    ASSERT_TRUE(level);
    scene.reset(level->CreateScene(c.adventure ? adventure : behaviour));
    classic = dynamic_cast<SceneClassic*>(scene.get());
    ASSERT_NE(classic, nullptr);
    classic->Load(*level);
    classic->SetTrack(track.get());
    classic->StartPlaying();
    for (int i = 0; i < 4000 && classic->GetFlowState() == SceneClassicBase::kStarting; ++i) Frame(0.05);
    ASSERT_EQ(classic->GetFlowState(), SceneClassicBase::kPlaying) << c.name;
    while (classic->GetTrainsRemainingCount() > 0 || !classic->GetTrains().empty()) {
      Frame(0.05);
      if (!made.empty() && !classic->GetTrains().empty()) made.back()->pieces = 1;
      ASSERT_LT(now, 10000.0) << c.name;
    }
    drops.clear();  // what play itself dropped
    ASSERT_TRUE(classic->HasEndRunStarted()) << c.name;
    EXPECT_EQ(classic->GetEndRunTreasureCount(), 3) << c.name;
    EXPECT_FLOAT_EQ(classic->GetEndRunStart().GetDistanceFromStart(), end.GetDistanceFromStart()) << c.name;
    EXPECT_FLOAT_EQ(classic->GetEndRunTarget().GetDistanceFromStart(), target.GetDistanceFromStart()) << c.name;

    // Frame by frame through the end run.
    bool sawSnake = false;
    for (int i = 0; i < 2000 && classic->GetEndRunState() != SceneClassic::kFanfare; ++i) {
      Frame(1.0 / 60.0);
      if (TurboSnake* snake = classic->GetEndRunSnake()) {
        sawSnake = true;
        EXPECT_EQ(classic->GetEndRunState(), SceneClassic::kRunning) << c.name;
        EXPECT_EQ(snake->IsCoinMode(), c.adventure) << c.name;
      }
    }
    ASSERT_EQ(classic->GetEndRunState(), SceneClassic::kFanfare) << c.name;
    EXPECT_TRUE(sawSnake) << c.name;
    EXPECT_EQ(classic->GetEndRunSnake(), nullptr) << c.name;

    // One drop each half second of the run, then the burst of three.
    const int onTheWay = static_cast<int>(drops.size()) - 3;
    const double seconds = runLength / 1000.0;
    EXPECT_NEAR(onTheWay, std::floor(seconds / 0.5), 1.0) << c.name;
    ASSERT_GE(onTheWay, 2) << c.name;
    for (int i = 0; i < onTheWay; ++i) {
      EXPECT_EQ(drops[i].kind, c.onTheWay) << c.name << " drop " << i;
      EXPECT_EQ(drops[i].state, "1") << c.name << " drop " << i << " while running";
    }
    for (const Drop& drop : drops) EXPECT_TRUE(field.Contains(drop.at)) << c.name << ": drops fall inside the field";
    for (std::size_t i = drops.size() - 3; i < drops.size(); ++i) {
      EXPECT_EQ(drops[i].kind, "treasure") << c.name;
      EXPECT_EQ(drops[i].at.x, drops.back().at.x) << c.name;
      EXPECT_EQ(drops[i].at.y, drops.back().at.y) << c.name;
      if (leadOnScreen) {
        EXPECT_NEAR(drops[i].at.x, lead.x, 20.0f) << c.name;
        EXPECT_NEAR(drops[i].at.y, lead.y, 20.0f) << c.name;
      } else {
        const bool onEdge = drops[i].at.x == field.mins.x || drops[i].at.x == field.maxs.x ||
                            drops[i].at.y == field.mins.y || drops[i].at.y == field.maxs.y;
        EXPECT_TRUE(onEdge) << c.name << ": from the field's edge";
      }
    }
    // The sounds and events in their order: the run's loop starts, the
    // burst sounds where it stops, the loop ends, and then the fanfare.
    // (Cleared trains sounded the burst's sound before, and the win was
    // detected before the run.)
    const std::vector<std::string>& seen = events.events;
    auto after = [&seen](const std::string& line, std::size_t from) {
      for (std::size_t i = from; i < seen.size(); ++i) {
        if (seen[i] == line) return i;
      }
      return seen.size();
    };
    const std::size_t loop = after("PlaySound ScorpionMove", after("OnGameWonBegin", 0));
    const std::size_t expire = after("OnPowerupTrainBlockerExpire", loop);
    const std::size_t burst = after("PlaySound CollapseBonusScarab", expire);
    const std::size_t stop = after("StopSound ScorpionMove", burst);
    const std::size_t fanfare = after("GameWonBeginFanfare", stop);
    EXPECT_LT(fanfare, seen.size()) << c.name;
    EXPECT_EQ(after("GameWonBeginFanfare", 0), fanfare) << c.name << ": no fanfare before the run";
    scene.reset();
    made.clear();
    names.clear();
  }
}

// A train cleared with its last piece off the screen (its tail still
// coming in from below) drops its treasures from the play field's edge, where
// they can be seen and caught; one cleared on the screen drops them where
// its last piece is.
TEST_F(ClassicSceneTest, ClearedTrainsDropTheirTreasuresInsideThePlayField) {
  struct Case {
    Vector2 last;
    Vector2 from;
  };
  const Case cases[] = {{Vector2(155, 923), Vector2(155, 512)},
                        {Vector2(-40, 300), Vector2(0, 300)},
                        {Vector2(300, 200), Vector2(300, 200)}};
  for (const Case& c : cases) {
    std::vector<Vector2> spawned;
    GetSceneLinks().spawnRandomTreasure = [&spawned](const Vector2& at, const std::vector<std::string>&,
                                                     Players) -> std::unique_ptr<GameObjectCollideable> {
      spawned.push_back(at);
      return nullptr;
    };
    onMake = [&c](FakeTrain& train) {
      train.collapseAt = c.last;
      train.remainingFraction = 1.0f;
    };
    Playing();
    for (int i = 0; i < 4 && spawned.empty(); ++i) {
      Frame();
      ASSERT_FALSE(made.empty());
      made.back()->pieces = 1;  // only the pusher left: cleared on the next frame
      Frame();
    }
    ASSERT_EQ(spawned.size(), 5u) << c.last.x << ", " << c.last.y;
    for (const Vector2& at : spawned) {
      EXPECT_EQ(at.x, c.from.x);
      EXPECT_EQ(at.y, c.from.y);
    }
    made.clear();
    scene.reset();
  }
}

TEST_F(ClassicSceneTest, CentipedeStartsPlayWhenTheMapHoldsTooFewMushrooms) {
  struct Jar : GameObjectCollideable, SceneMushroom {
    explicit Jar(int place) : place(place) {}
    int GetPlace() const override { return place; }
    bool IsAvailable() const override { return true; }
    void Spawn() override { ++spawned; }
    void Break() override {}
    int place;
    int spawned = 0;
  };
  struct JarView : SceneMushroom {
    explicit JarView(Jar& jar) : jar(jar) {}
    int GetPlace() const override { return jar.GetPlace(); }
    bool IsAvailable() const override { return jar.IsAvailable(); }
    void Spawn() override { jar.Spawn(); }
    void Break() override { jar.Break(); }
    Jar& jar;
  };
  GetSceneTrainLinks().asMushroom = [](GameObjectCollideable& object) -> std::unique_ptr<SceneMushroom> {
    auto* jar = dynamic_cast<Jar*>(&object);
    return jar ? std::make_unique<JarView>(*jar) : nullptr;
  };
  auto* centipede = Make<SceneCentipede>("Centipede");
  centipede->Load(*level);
  for (int place : {1, 2, 0}) centipede->AddCollideable(std::make_unique<Jar>(place));
  Frame();  // the jars join the collideables
  centipede->CollectMushrooms();
  EXPECT_EQ(centipede->GetAvailableMushrooms().size(), 2u);  // place 0 refused
  EXPECT_EQ(centipede->GetIdealCount(), 2);                  // not 6: the map holds two
  centipede->StartPlaying();
  for (int i = 0; i < 10 && centipede->GetFlowState() != SceneClassicBase::kPlaying; ++i) Frame();
  EXPECT_EQ(centipede->GetFlowState(), SceneClassicBase::kPlaying);
  EXPECT_EQ(centipede->GetActiveMushrooms().size(), 2u);
}

// --- the level session -------------------------------------------------------------------

TEST(LevelSession, StageAndLevelTextAndThePlayfieldView) {
  EXPECT_EQ(FormatStageAndLevel(0, 2), "1 - 3");
  EXPECT_EQ(FormatStageAndLevel(2, kBonusLevelIndex), "3 - #Bonus");
  EXPECT_EQ(FormatStageAndLevel(4, kBattleLevelIndex), "5 - #Battle");
  const AABB2d view = ComputePlayfieldView(AABB2d(Vector2(0, 0), Vector2(800, 600)));
  EXPECT_FLOAT_EQ(view.mins.y, -25.0f);
  EXPECT_FLOAT_EQ(view.maxs.y, 625.0f);
  EXPECT_NEAR((view.maxs.x - view.mins.x) / (view.maxs.y - view.mins.y), 800.0f / 600.0f, 1e-5f);
  EXPECT_NEAR(view.mins.x + view.maxs.x, 800.0f, 1e-3f);
}

// The texts the level session and the scenes send, read with the sample's
// English strings as the heads-up display and the floating texts read
// them: words, never a key.
class SampleTextsTest : public DataTest {
 protected:
  ~SampleTextsTest() override { DeleteLocalizedStringTable(); }
};

TEST_F(SampleTextsTest, TheScenesTextsReadAsWords) {
  PutFromSourceData("locale/strings/English.txt");
  DeleteLocalizedStringTable();
  const std::pair<std::string, std::string> cases[] = {
      {FormatStageAndLevel(0, 2), "1 - 3"},
      {FormatStageAndLevel(0, kBonusLevelIndex), "1 - Bonus"},
      {FormatStageAndLevel(4, kBattleLevelIndex), "5 - Battle"},
      {"#EnemyShooterHit", "Rival hit!"},
      {"#NileLevelFail", "The raft reached its landing."},
  };
  for (const auto& [sent, shown] : cases) {
    const UnicodeString text = ExpandLocalizedText(sent);
    EXPECT_EQ(std::string(text.begin(), text.end()), shown) << sent;
  }
}

TEST_F(ClassicSceneTest, TheSessionShowsIntroHowToPlayAndThenPlays) {
  Make<SceneClassic>("Classic");
  session = std::make_unique<SceneViewport>(scene.release(), 1, 1, false);
  session->Start();
  EXPECT_EQ(session->GetState(), SceneViewport::kIntro);
  EXPECT_EQ(screens.stack, (std::vector<std::string>{"Classic_Hud", "Classic_LevelIntro"}));
  Frame();  // the intro is the ready screen: on to the instructions
  EXPECT_EQ(session->GetState(), SceneViewport::kQuerying);
  Frame();
  EXPECT_EQ(session->GetState(), SceneViewport::kHowToPlay);
  EXPECT_EQ(screens.stack.back(), "HowToPlayClassic");
  EventSystem::Get().FireEvent("OnInstructionScreenComplete");
  EXPECT_TRUE(profile.HasSeenHowToPlay("Classic"));
  Frame();
  EXPECT_EQ(session->GetState(), SceneViewport::kPlaying);
  EXPECT_TRUE(session->GetScene()->HasStarted());
}

// The shooters are made with the scene, before the level's field is known
// (on the first level none is stored yet): starting the level places both
// in the field it has just stored.
TEST_F(ClassicSceneTest, StartingTheLevelPlacesBothShootersInItsPlayField) {
  AABB2d stored(Vector2(0, 0), Vector2(0, 0));
  GetSessionLinks().storePlayfieldRect = [&](const AABB2d& rect) { stored = rect; };
  GetSceneLinks().playfieldRect = [&] { return stored; };
  Make<SceneClassic>("Classic");
  auto* bottom = dynamic_cast<FakeShooter*>(scene->GetShooter1());
  auto* top = dynamic_cast<FakeShooter*>(scene->GetShooter2());
  ASSERT_TRUE(bottom && top);
  session = std::make_unique<SceneViewport>(scene.release(), 1, 1, false);
  session->Start();
  const AABB2d field = ComputePlayfieldView(AABB2d(Vector2(0, 0), Vector2(910, 512)));
  for (FakeShooter* shooter : {bottom, top}) {
    ASSERT_EQ(shooter->heightUpdates.size(), 1u);
    EXPECT_EQ(shooter->heightUpdates[0].mins, field.mins);
    EXPECT_EQ(shooter->heightUpdates[0].maxs, field.maxs);
  }
}

// Each frame without a shot in flight ends the first player's reload wait;
// while a shot flies the wait runs on.
TEST_F(ClassicSceneTest, TheReloadWaitEndsOnceNoShotIsInFlight) {
  SceneClassic* classic = Playing();
  auto& bottom = static_cast<FakeShooter&>(*classic->GetShooter1());
  auto& top = static_cast<FakeShooter&>(*classic->GetShooter2());
  bottom.reloadResets = 0;
  Frame(0.05);
  EXPECT_EQ(bottom.reloadResets, 1);
  classic->AddProjectile(std::make_unique<FlyingShot>(Vector2(455, 400), Vector2(0, 0)));
  Frame(0.05);
  ASSERT_FALSE(classic->GetProjectiles().empty());
  const int before = bottom.reloadResets;
  Frame(0.05);
  EXPECT_EQ(bottom.reloadResets, before);
  EXPECT_EQ(top.reloadResets, 0);  // only the first player's shooter
}

// A level without its intro screen would wait for it for ever: the missing
// screen is reported by name and the level goes on to its instructions,
// the display left in place.
TEST_F(ClassicSceneTest, AMissingIntroScreenIsReportedAndSkipped) {
  testing::LogCapture log;
  screens.missing = {"Classic_LevelIntro"};
  Make<SceneClassic>("Classic");
  session = std::make_unique<SceneViewport>(scene.release(), 1, 1, false);
  session->Start();
  EXPECT_NE(log.All().find("Classic_LevelIntro"), std::string::npos) << log.All();
  Frame();
  EXPECT_EQ(session->GetState(), SceneViewport::kQuerying);
  Frame();
  EXPECT_EQ(session->GetState(), SceneViewport::kHowToPlay);
  EXPECT_EQ(screens.stack, (std::vector<std::string>{"Classic_Hud", "HowToPlayClassic"}));
}

// The display's canopic jars are reset (no behaviour shows them during
// play) through the statistics when they are installed, else by the reset
// event alone.
TEST_F(ClassicSceneTest, TheSessionResetsTheCanopicJarDisplay) {
  std::vector<bool> shows;
  GetSessionLinks().showCanopicJars = [&](bool show) { shows.push_back(show); };
  EventRecorder events({"UIResetCanopicJars"});
  Make<SceneClassic>("Classic");
  session = std::make_unique<SceneViewport>(scene.release(), 1, 1, false);
  session->Start();
  ASSERT_FALSE(shows.empty());
  EXPECT_EQ(std::count(shows.begin(), shows.end(), true), 0);
  EXPECT_EQ(events.Count("UIResetCanopicJars"), 0);

  session.reset();
  GetSessionLinks().showCanopicJars = nullptr;
  Make<SceneClassic>("Classic");
  session = std::make_unique<SceneViewport>(scene.release(), 1, 1, false);
  session->Start();
  EXPECT_GE(events.Count("UIResetCanopicJars"), 1);
}

// The end of the stage: the session shows the display with the award's
// screen over it, and the scene fires "AdvanceLevel" once the award (made
// through the scene links) is over.
TEST_F(ClassicSceneTest, TheEndOfTheStageShowsTheJarAwardThenAdvances) {
  struct Award : GameObject {
    explicit Award(const bool& done) : done(done) {}
    bool IsIdle() const override { return done; }
    const bool& done;
  };
  bool done = false;
  GetSceneLinks().makeCanopicJarAward = [&]() -> std::unique_ptr<GameObject> { return std::make_unique<Award>(done); };
  profile.SetSeenHowToPlay("Classic");
  Make<SceneClassic>("Classic");
  session = std::make_unique<SceneViewport>(scene.release(), 1, 1, false);
  session->Start();
  Frame();
  Frame();
  ASSERT_EQ(session->GetState(), SceneViewport::kPlaying);
  EventRecorder events({"AdvanceLevel"});
  screens.log.clear();
  EventSystem::Get().FireEvent("BeginEndOfStage");
  EXPECT_EQ(screens.log, (std::vector<std::string>{"goto Playing", "push Classic_Hud", "push CanopicJarAward"}));
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(events.Count("AdvanceLevel"), 0);
  done = true;
  for (int i = 0; i < 50 && events.Count("AdvanceLevel") == 0; ++i) Frame();
  EXPECT_EQ(events.Count("AdvanceLevel"), 1);
  GetSceneLinks().makeCanopicJarAward = nullptr;
}

TEST_F(ClassicSceneTest, ASeenOrMissingHowToPlayGoesStraightToPlay) {
  profile.SetSeenHowToPlay("Classic");
  Make<SceneClassic>("Classic");
  session = std::make_unique<SceneViewport>(scene.release(), 1, 1, false);
  session->Start();
  Frame();
  Frame();
  EXPECT_EQ(session->GetState(), SceneViewport::kPlaying);

  session.reset();
  SessionProfile fresh;
  GetSessionLinks().profile = &fresh;
  screens.known.clear();
  screens.stack.clear();
  Make<SceneClassic>("Classic");
  session = std::make_unique<SceneViewport>(scene.release(), 1, -1, false);
  EventRecorder events({"BonusLevelUnlocked"});
  session->Start();
  Frame();
  Frame();
  EXPECT_EQ(session->GetState(), SceneViewport::kPlaying);
  EXPECT_EQ(events.Count("BonusLevelUnlocked"), 1);
  EXPECT_TRUE(log.Contains("No valid how-to-play screen found for mode type Classic"));
}

TEST_F(ClassicSceneTest, TheReflectorIntroductionComesOnceOnAMapWithReflectors) {
  auto track = LoadSampleTrack("ValeFork");
  ASSERT_TRUE(track);
  profile.SetSeenHowToPlay("Classic");  // how-to-play seen before
  SceneClassic* classic = Make<SceneClassic>("Classic");
  session = std::make_unique<SceneViewport>(scene.release(), 1, 1, false);
  session->Start();
  classic->SetTrack(track.get());
  session->SendEvent(SceneViewport::kQueryHowToPlay);
  Frame();
  Frame();
  EXPECT_EQ(session->GetState(), SceneViewport::kReflector);
  EXPECT_EQ(screens.stack.back(), "IntroduceReflector");
  // Its OK button: the profile keeps the flag (the game's profile data
  // takes "OnViewedReflectorHelp"), then back to the choice, which now plays.
  profile.SetViewedReflectorHelp();
  EventSystem::Get().FireEvent("OnPuzzleHelpOK");
  Frame();
  EXPECT_EQ(session->GetState(), SceneViewport::kPlaying);
  session.reset();
}

// --- scripted runs ------------------------------------------------------------------------

// Plays the sample classic level through a session: trains roll toward the
// end; with `shoot`, the shooter fires whenever nothing is in flight and
// every hit completes a run of three.
class ScriptedRun : public ClassicSceneTest {
 protected:
  void Play(bool shoot) {
    profile.SetSeenHowToPlay("Classic");
    onMake = [](FakeTrain& train) {
      train.distanceToEnd = 2000.0f;
      train.onUpdate = [](FakeTrain& t, float seconds) {
        t.distanceToEnd -= 150.0f * seconds;
        t.reachedEnd = t.distanceToEnd <= 0.0f;
        t.exited = t.distanceToEnd <= -200.0f;
      };
      train.onInsert = [](FakeTrain& t) {
        t.pieces = std::max(1, t.pieces - 3);
        NamedParams params;
        params.Set("NumPieces", 3);
        params.Set("Player", PLAYER_1);
        EventSystem::Get().FireEvent("OnChainReactionMatch", &params);
      };
    };
    Make<SceneClassic>("Classic");
    session = std::make_unique<SceneViewport>(scene.release(), 1, 1, false);
    session->Start();
    auto* classic = static_cast<SceneClassic*>(session->GetScene());
    for (int frame = 0; frame < 4000 && session->GetState() != SceneViewport::kWon &&
                        session->GetState() != SceneViewport::kLost;
         ++frame) {
      auto& shooter = static_cast<FakeShooter&>(*classic->GetShooter1());
      if (shoot && classic->GetProjectiles().empty() && !classic->GetTrains().empty()) {
        if (auto shot = shooter.Fire()) {
          shot->SetPosition(shooter.GetPosition());
          shot->SetVelocity(Vector2(0, -1200));
          classic->AddProjectile(std::move(shot));
        }
      }
      Frame(0.05);
    }
  }
};

TEST_F(ScriptedRun, ShotsThatAlwaysCompleteRunsWinTheLevel) {
  EventRecorder events({"OnGameWonBegin", "GameWonBeginFanfare", "OnGameWon", "StopMusic", "PlaySound",
                        "LevelComplete", "OnGameLostBegin", "OnGameLostEnd"});
  Play(true);
  EXPECT_EQ(session->GetState(), SceneViewport::kWon);
  EXPECT_EQ(made.size(), 4u);
  const std::size_t begin = events.IndexOf("OnGameWonBegin");
  const std::size_t fanfare = events.IndexOf("GameWonBeginFanfare");
  const std::size_t won = events.IndexOf("OnGameWon");
  const std::size_t sound = events.IndexOf("PlaySound LevelComplete");
  const std::size_t complete = events.IndexOf("LevelComplete");
  EXPECT_LT(begin, fanfare);
  EXPECT_LT(fanfare, won);
  // The session handles the won event last (its ordered group): the end
  // sound, then the level's completion.
  EXPECT_LT(won, sound);
  EXPECT_LT(sound, complete);
  EXPECT_LT(complete, events.events.size());
  EXPECT_EQ(events.Count("OnGameLostBegin"), 0);
  for (const char* hud : {"Classic_Hud", "Centipede_Hud", "Battle_Hud"}) {
    EXPECT_NE(std::find(screens.log.begin(), screens.log.end(), std::string("PlayUIAnim Closed ") + hud),
              screens.log.end());
  }
}

TEST_F(ScriptedRun, NoShotsLoseTheLevel) {
  EventRecorder events({"OnGameWonBegin", "OnGameLostBegin", "OnGameLostEnd", "StopMusic", "PlaySound",
                        "UISetGameOverText"});
  Play(false);
  EXPECT_EQ(session->GetState(), SceneViewport::kLost);
  const std::size_t begin = events.IndexOf("OnGameLostBegin");
  const std::size_t end = events.IndexOf("OnGameLostEnd");
  const std::size_t sound = events.IndexOf("PlaySound LevelFail");
  EXPECT_LT(begin, end);
  EXPECT_LT(end, sound);
  EXPECT_EQ(events.Count("OnGameWonBegin"), 0);
  EXPECT_EQ(screens.stack.back(), "GameOver");
}

TEST_F(ScriptedRun, TheSameSeedPlaysTheSameRun) {
  Play(true);
  const std::vector<std::string> first = screens.log;
  const double firstTime = now;
  session.reset();
  made.clear();
  names.clear();
  screens = FakeScreens();
  now = 0.0;
  SeedRandom(1);
  Play(true);
  EXPECT_EQ(screens.log, first);
  EXPECT_EQ(now, firstTime);
}

}  // namespace
}  // namespace tesk::scenetests
