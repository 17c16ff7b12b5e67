// The battle scene on the sample battle level with a manual clock: the
// treasure holder, replacement trains and force balls, the tug of war and
// its looks, the scarab explosion, winning and losing by the holder, the
// spawn step refilling an empty side, the range check of the spawn events'
// "Params", and the wedges of the train scene (moved once per train,
// pushed by a real train's lead).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/Random.h"
#include "game/playfield/ScriptedPlaceable.h"
#include "game/playfield/PlaceableDefinition.h"
#include "game/playfield/CollisionDisc.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainWedge.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/scenes/BattleLevelData.h"
#include "game/scenes/BattleSpawnParams.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneBattle.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/scenes/tests/TrainSceneFakes.h"

namespace tesk::scenetests {
namespace {

// A fake train of a side with a number of force balls.
class SideTrain : public FakeTrain {
 public:
  SideTrain(std::string name, int facing, int forceBalls = 0) : FakeTrain(std::move(name)), forceBalls(forceBalls) {
    this->facing = facing;
    player = PLAYER_NONE;
  }
  int CountForceBalls() const override { return forceBalls; }
  bool HasOrdinaryBall() const override { return ordinary; }
  // Its head stands at `head` once it has one (a train just made has not).
  bool GetLeadContact(TrackPosition& position, float& reach) const override {
    if (!head) return false;
    position = *head;
    reach = 16.0f;
    return true;
  }
  bool InsertForceBall(Players side, float) override {
    if (!head) return false;
    insertedForceBalls.push_back(side);
    ++forceBalls;
    return true;
  }
  void SetForceBallEffectsActive(bool active) override { effectsOn = active; }
  Vector2 CollapseAfterScarab(float& remaining) override {
    ++collapses;
    return FakeTrain::CollapseAfterScarab(remaining);
  }
  int forceBalls;
  std::optional<TrackPosition> head;
  std::vector<Players> insertedForceBalls;
  bool ordinary = true;
  bool effectsOn = false;
  int collapses = 0;
};

// "PlayEffect" and "DestroyForceBalls" as they were fired.
class BattleEvents : public boost::signals2::trackable {
 public:
  BattleEvents() {
    EventSystem& events = EventSystem::Get();
    m_connections.emplace_back(events.RegisterHandler("PlayEffect", [this](const NamedParams& p) {
      std::string name;
      p.Get("EffectName", &name);
      effects.push_back(name);
    }));
    m_connections.emplace_back(events.RegisterHandler("DestroyForceBalls", [this](const NamedParams& p) {
      int n = -1;
      p.Get("NumberOfPieces", &n);
      destroyed.push_back(n);
    }));
  }
  std::vector<std::string> effects;
  std::vector<int> destroyed;

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
};

class BattleSceneTest : public DataTest {
 protected:
  BattleSceneTest() {
    for (const char* name : {"levels/Battle/Vale01.lvl", "levels/Battle/Progression.inc", "DifficultyGameVariables.txt"}) {
      PutFromSourceData(name);
    }
    SeedRandom(1);
    GetSceneLinks().makeShooter = [](int placement, Players) -> std::unique_ptr<SceneShooter> {
      return std::make_unique<FakeShooter>(placement == 1 ? Vector2(455, 480) : Vector2(455, 30));
    };
    GetSceneTrainLinks().makeBattleTrain = [this](Track*, const TrainSpawnSettings&, Players, int facing,
                                                   int count) -> std::unique_ptr<SceneTrain> {
      auto train = std::make_unique<SideTrain>("t" + std::to_string(made.size()), facing);
      train->pieces = count + 1;
      spawned.push_back({facing, count});
      made.push_back(train.get());
      return train;
    };
    behaviour.SetDifficulty("Easy");  // no force-ball threshold increment
    track = LoadSampleTrack("ValeBattle");
  }
  ~BattleSceneTest() override {
    scene.reset();
    GetSceneLinks() = SceneLinks();
    GetSceneTrainLinks() = SceneTrainLinks();
  }
  SceneBattle* Make() {
    level = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), "Battle", "Vale01.lvl", false, "");
    EXPECT_TRUE(level);
    scene.reset(level->CreateScene(behaviour));
    auto* battle = dynamic_cast<SceneBattle*>(scene.get());
    EXPECT_NE(battle, nullptr);
    battle->Load(*level);
    battle->SetTrack(track.get());
    return battle;
  }
  // Started: the green tracer runs back, the red one forward, the holder
  // stands; play begins when both tracers are done (no train yet).
  SceneBattle* Playing() {
    SceneBattle* battle = Make();
    battle->StartPlaying();
    for (int i = 0; i < 1200 && battle->GetFlowState() != SceneClassicBase::kPlaying; ++i) Frame();
    EXPECT_EQ(battle->GetFlowState(), SceneClassicBase::kPlaying);
    EXPECT_EQ(battle->GetHolders().size(), 1u);
    EXPECT_TRUE(spawned.empty());
    return battle;
  }
  void Frame(double step = 1.0 / 60.0) {
    scene->Tick(now, now + step);
    now += step;
  }
  void FireMatch(Players player, int balls, int chains) {
    NamedParams params;
    params.Set("NumPieces", balls);
    params.Set("NumChainReactions", chains);
    params.Set("Player", player);
    EventSystem::Get().FireEvent("OnChainReactionMatch", &params);
  }
  SideTrain* AddSide(int facing, int forceBalls) {
    auto train = std::make_unique<SideTrain>("side", facing, forceBalls);
    SideTrain* raw = train.get();
    static_cast<SceneBattle*>(scene.get())->AddTrain(std::move(train));
    return raw;
  }

  GameCampaignBehavior behaviour{"Freeplay"};
  std::unique_ptr<Track> track;
  std::unique_ptr<LevelData> level;
  std::unique_ptr<Scene> scene;
  std::vector<SideTrain*> made;
  std::vector<std::pair<int, int>> spawned;  // facing, balls
  double now = 0.0;
};

TEST_F(BattleSceneTest, TheLevelBuildsABattleThatSwitchesPowerupsOffAndStartsItsCountsAfresh) {
  Train::s_successiveMatches[1] = 7;
  Train::s_successiveMatches[2] = 2;
  SceneBattle::SetLeader(2);
  ASSERT_TRUE(IsPowerupSpawningOn());
  SceneBattle* battle = Make();
  EXPECT_TRUE(battle->IsBattle());
  EXPECT_STREQ(battle->GetModeName(), "Battle");
  EXPECT_EQ(battle->GetHudScreenName(), "Battle_Hud");
  EXPECT_EQ(battle->GetLevelIntroScreenName(), "Battle_LevelIntro");
  EXPECT_FALSE(IsPowerupSpawningOn());
  EXPECT_EQ(Train::s_successiveMatches[1], 0) << "matches of an earlier level do not count";
  EXPECT_EQ(Train::s_successiveMatches[2], 0);
  EXPECT_EQ(SceneBattle::GetLeader(), 0);
  scene.reset();
  EXPECT_TRUE(IsPowerupSpawningOn());
}

TEST_F(BattleSceneTest, TheHolderStandsHalfwayAlongTheTrackFromItsStart) {
  SceneBattle* battle = Make();
  NamedParams params;
  params.Set("AnimationName", std::string("BattleDefault"));
  battle->OnSpawnTreasureHolder(params);
  ASSERT_EQ(battle->GetHolders().size(), 1u);
  ASSERT_EQ(battle->GetWedges().size(), 1u);
  const TrainWedge& holder = *battle->GetHolders()[0];
  EXPECT_EQ(holder.GetAnimationName(), "BattleDefault");
  EXPECT_FLOAT_EQ(holder.GetSize(), 24.0f);
  const float fromStart = holder.GetTrackPosition().GetDistanceFromStart();
  const float toEnd = holder.GetTrackPosition().GetDistanceToEnd();
  EXPECT_NEAR(fromStart, toEnd, 1.0f);
  EXPECT_GT(fromStart, 500.0f);
}

// A track whose sections link into a ring has no starting section: the
// holder is refused with a red line naming the map, nothing is placed.
TEST_F(BattleSceneTest, AMapWithoutAStartingSectionGetsNoHolder) {
  SceneBattle* battle = Make();
  auto ring = tracktest::MakeTrack(
      "Verts { Vert 0 0 0  Vert 100 0 0  Vert 100 100 0 }\n"
      "Sections { \"A\" { 0 1 }  \"B\" { 1 2 }  \"C\" { 2 0 } }\n");
  ASSERT_TRUE(ring);
  battle->SetTrack(ring.get());
  battle->Load(*level);
  EXPECT_TRUE(log.Contains("has no starting section: it cannot hold a battle")) << log.All();
  battle->OnSpawnTreasureHolder(NamedParams());
  EXPECT_TRUE(battle->GetHolders().empty());
  EXPECT_TRUE(log.Contains("has no starting section: no treasure holder placed")) << log.All();
  battle->SetTrack(track.get());
}

TEST_F(BattleSceneTest, AMatchQueuesAReplacementTrainOfTheBallsLessOne) {
  struct Case {
    int balls;
    int chains;
    float velocityFactor;
  };
  const Case cases[] = {{3, 1, 1.0f}, {3, 2, 2.0f}, {5, 0, 1.0f}};
  for (const Case& c : cases) {
    SceneBattle* battle = Make();
    const float replacement = level ? static_cast<BattleLevelData*>(level.get())->GetReplacementSpawnVelocity(
                                          behaviour.GetDifficulty())
                                    : 0.0f;
    FireMatch(PLAYER_1, c.balls, c.chains);
    ASSERT_EQ(battle->GetReplacementOrders().size(), 1u);
    const auto& order = battle->GetReplacementOrders()[0];
    EXPECT_EQ(order.count, c.balls - 1);
    EXPECT_FLOAT_EQ(order.velocity, c.velocityFactor * replacement) << c.chains;
    EXPECT_EQ(order.player, PLAYER_1);
  }
  DisableReplacementTrains = true;
  SceneBattle* battle = Make();
  FireMatch(PLAYER_2, 3, 1);
  EXPECT_TRUE(battle->GetReplacementOrders().empty());
  DisableReplacementTrains = false;
}

// The level's count of matches (here at Easy, without an increment) earns
// a force ball, and the count starts again.
TEST_F(BattleSceneTest, TheLevelsCountOfMatchesEarnsAForceBall) {
  SceneBattle* battle = Make();
  const int threshold = NumberOfMatchesBeforeForceBallIsSpawned.value;
  ASSERT_GT(threshold, 1);
  for (int match = 1; match <= threshold + 1; ++match) {
    ++Train::s_successiveMatches[PLAYER_1];  // the trains count the player's matches
    FireMatch(PLAYER_1, 3, 1);
    EXPECT_EQ(battle->GetPendingForceBalls().size(), match >= threshold ? 1u : 0u) << match;
  }
  EXPECT_EQ(Train::s_successiveMatches[PLAYER_1], 1) << "the count starts again";
  EXPECT_EQ(battle->GetPlayerForceBalls(), 1);
  EXPECT_EQ(battle->GetOpponentForceBalls(), 0);
}

TEST_F(BattleSceneTest, TheHolderShowsWhoLeadsWithItsAnimationAndEffect) {
  struct Case {
    int player;
    int opponent;
    const char* animation;
    const char* effect;
    int leader;
  };
  const Case cases[] = {
      {0, 0, "BattleDefault", "", 0},
      {2, 2, "BattleNeutral", "", 0},   // no change of leader: the effect name is empty
      {3, 1, "BattlePlayer1", "battle_green", 1},
      {1, 3, "BattlePlayer2", "battle_red", 2},
  };
  for (const Case& c : cases) {
    BattleEvents events;
    SceneBattle* battle = Playing();
    SideTrain* mine = AddSide(-1, c.player);
    SideTrain* theirs = AddSide(1, c.opponent);
    Frame();
    EXPECT_EQ(battle->GetHolders()[0]->GetAnimationName(), c.animation);
    ASSERT_FALSE(events.effects.empty());
    EXPECT_EQ(events.effects.back(), c.effect) << c.animation;
    EXPECT_EQ(SceneBattle::GetLeader(), c.leader);
    EXPECT_EQ(mine->effectsOn, c.leader == 1);
    EXPECT_EQ(theirs->effectsOn, c.leader == 2);
    // Every frame, for every holder; empty once the leader stands.
    Frame();
    EXPECT_EQ(events.effects.back(), "");
  }
}

TEST_F(BattleSceneTest, ALeaderChangeWhileATracerRunsKeepsTheOldLeader) {
  SceneBattle* battle = Make();
  battle->StartLevel();  // the green tracer runs, the red one is ordered
  EventSystem::Get().FireEvent("StopTrackTracer");
  ASSERT_NE(battle->GetActiveTracer(), nullptr);
  AddSide(-1, 2);
  BattleEvents events;
  for (int frame = 0; frame < 2; ++frame) {
    Frame();
    EXPECT_EQ(battle->GetHolders()[0]->GetAnimationName(), "BattlePlayer1");
    EXPECT_EQ(events.effects.back(), "battle_green") << "tried again every frame";
    EXPECT_EQ(SceneBattle::GetLeader(), 0);
  }
}

TEST_F(BattleSceneTest, ForceBallsAboveTheMaximumOnBothSidesBlowUp) {
  struct Case {
    int player;
    int opponent;
    std::vector<int> destroyed;
  };
  const Case cases[] = {{6, 6, {5}}, {5, 6, {}}, {6, 5, {}}};
  for (const Case& c : cases) {
    BattleEvents events;
    Playing();
    MaximumNumberOfForceBalls = 5;
    AddSide(-1, c.player);
    AddSide(1, c.opponent);
    Frame();
    EXPECT_EQ(events.destroyed, c.destroyed) << c.player << " / " << c.opponent;
  }
}

TEST_F(BattleSceneTest, TheHolderOffTheStartWinsOnlyWhileTheComputerDoesNotLead) {
  for (int leader : {2, 0, 1}) {
    SceneBattle* battle = Make();
    battle->OnSpawnTreasureHolder(NamedParams());
    TrainWedge& holder = *battle->GetHolders()[0];
    TrackPosition before(track->FindSectionByName("Start"));
    before.Advance(-10.0f);
    holder.SetTrackPosition(before);
    SceneBattle::SetLeader(leader);
    EXPECT_EQ(battle->IsGameWon(), leader != 2) << leader;
    EXPECT_FALSE(battle->IsGameLost());
    if (leader != 2) {
      EXPECT_EQ(SceneBattle::GetLeader(), 1);
    }
  }
  SceneBattle* battle = Make();
  battle->OnSpawnTreasureHolder(NamedParams());
  TrackPosition past(track->FindSectionByName("FarEnd"));
  past.Advance(track->FindSectionByName("FarEnd")->m_length + 10.0f);
  battle->GetHolders()[0]->SetTrackPosition(past);
  SceneBattle::SetLeader(1);
  EXPECT_FALSE(battle->IsGameLost()) << "not while the player leads";
  SceneBattle::SetLeader(0);
  EXPECT_TRUE(battle->IsGameLost());
  EXPECT_EQ(SceneBattle::GetLeader(), 2);
}

TEST_F(BattleSceneTest, TheSpawnStepRefillsAnEmptySideOnce) {
  SceneBattle* battle = Playing();
  // The first frame of play: no train at all, each side gets its first.
  Frame();
  ASSERT_EQ(spawned.size(), 2u);
  const BattleSpawnRequest defaults = battle->GetSpawnDefaults();
  EXPECT_EQ(spawned[0], std::make_pair(-1, defaults.count));
  EXPECT_EQ(spawned[1], std::make_pair(1, defaults.count));
  Frame();
  EXPECT_EQ(spawned.size(), 2u) << "both sides have balls";
  // The player's train holds nothing but force balls: it collapses once and
  // the side gets a new train.
  made[0]->ordinary = false;
  Frame();
  EXPECT_EQ(made[0]->collapses, 1);
  ASSERT_EQ(spawned.size(), 3u);
  EXPECT_EQ(spawned[2].first, -1);
  Frame();
  EXPECT_EQ(made[0]->collapses, 1);
  EXPECT_EQ(spawned.size(), 3u);
}

TEST_F(BattleSceneTest, ForceBallsWaitForAHolderAndATrain) {
  SceneBattle* battle = Make();
  Train::s_successiveMatches[PLAYER_2] = NumberOfMatchesBeforeForceBallIsSpawned.value;
  FireMatch(PLAYER_2, 3, 1);
  ASSERT_EQ(battle->GetPendingForceBalls().size(), 1u);
  Frame();
  EXPECT_EQ(battle->GetPendingForceBalls().size(), 1u) << "no holder, no train yet";
  battle->OnSpawnTreasureHolder(NamedParams());
  SideTrain* computer = AddSide(1, 0);
  computer->head = battle->GetHolders().front()->GetTrackPosition();
  Frame();
  EXPECT_TRUE(battle->GetPendingForceBalls().empty());
  EXPECT_EQ(computer->insertedForceBalls, std::vector<Players>{PLAYER_2});
}

// The match that earns a side its force ball may empty that side's train;
// its next train has no head until it rolls in. The ball waits for that
// head (the other side's train never gets it) instead of being lost.
TEST_F(BattleSceneTest, AForceBallWaitsForItsSidesNextTrainWhenTheEarningMatchEmptiedIt) {
  SceneBattle* battle = Make();
  battle->OnSpawnTreasureHolder(NamedParams());
  const TrackPosition holder = battle->GetHolders().front()->GetTrackPosition();
  SideTrain* player = AddSide(-1, 0);
  player->head = holder;
  SideTrain* computer = AddSide(1, 0);  // just made: no head yet
  Train::s_successiveMatches[PLAYER_2] = NumberOfMatchesBeforeForceBallIsSpawned.value;
  FireMatch(PLAYER_2, 3, 1);
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_EQ(battle->GetPendingForceBalls(), std::vector<Players>{PLAYER_2});
  EXPECT_TRUE(player->insertedForceBalls.empty());
  EXPECT_TRUE(computer->insertedForceBalls.empty());

  computer->head = holder;
  Frame();
  EXPECT_TRUE(battle->GetPendingForceBalls().empty());
  EXPECT_EQ(computer->insertedForceBalls, std::vector<Players>{PLAYER_2});
  EXPECT_TRUE(player->insertedForceBalls.empty());
  EXPECT_EQ(battle->GetOpponentForceBalls(), 1);
  Frame();
  EXPECT_EQ(computer->insertedForceBalls.size(), 1u) << "inserted once";
}

// The heartbeat follows the holder in the danger sections; a track without
// a danger length leaves it alone.
TEST_F(BattleSceneTest, TheHeartbeatQuickensAsTheHolderNearsTheEnd) {
  std::vector<float> scales;
  SetSceneSoundFrequencySetter([&](const std::string& name, float scale) {
    if (name == "WarningHeartbeat") scales.push_back(scale);
  });
  SceneBattle* battle = Make();
  battle->OnSpawnTreasureHolder(NamedParams());
  TrackSection* farEnd = track->FindSectionByName("FarEnd");
  TrackPosition at(farEnd);
  at.Advance(farEnd->m_length - 0.01f);  // at the very end
  battle->GetHolders()[0]->SetTrackPosition(at);
  EXPECT_TRUE(battle->IsAnyTrainInDanger());
  battle->UpdateDangerMusic();
  ASSERT_EQ(scales.size(), 1u);
  EXPECT_NEAR(scales[0], 2.0f, 1e-3f);
  battle->SetTrack(nullptr);
  battle->UpdateDangerMusic();
  EXPECT_EQ(scales.size(), 1u);
  battle->SetTrack(track.get());
  SetSceneSoundFrequencySetter(nullptr);
}

// The pyramids show how close the holder is: each frame every pyramid goes
// dark and those named like the last section ahead of a holder in the
// danger zone (whatever the case) light up.
TEST_F(BattleSceneTest, PyramidsNamedLikeTheLastSectionLightWhileTheHolderIsInDanger) {
  SceneBattle* battle = Make();
  std::vector<Pyramid*> pyramids;
  for (const char* name : {"farend", "NearEnd", "FarEnd"}) {
    PlaceableDefinition definition;
    definition.name = name;
    auto pyramid = std::make_unique<Pyramid>(definition, std::vector<CollisionDisc>{}, "");
    pyramids.push_back(pyramid.get());
    battle->AddCollideable(std::move(pyramid));
  }
  Frame();  // the pending collideables join the scene
  battle->OnSpawnTreasureHolder(NamedParams());
  auto lit = [&] {
    std::vector<bool> flags;
    for (Pyramid* p : pyramids) flags.push_back(p->IsActive());
    return flags;
  };
  auto standAt = [&](const char* section, float distance) {
    TrackPosition at(track->FindSectionByName(section));
    at.Advance(distance);
    battle->GetHolders()[0]->SetTrackPosition(at);
    battle->UpdateDangerMusic();
  };
  standAt("NearEnd", 1.0f);  // a danger section: the track ends on FarEnd
  EXPECT_EQ(lit(), (std::vector<bool>{true, false, true}));
  standAt("TopRun", 1.0f);  // out of danger: all dark again
  EXPECT_EQ(lit(), (std::vector<bool>{false, false, false}));
  standAt("FarEnd", 1.0f);
  EXPECT_EQ(lit(), (std::vector<bool>{true, false, true}));
}

TEST(BattleSpawnParams, ParamsTextIsRangeChecked) {
  const BattleSpawnRequest defaults{20, 300.0f};
  struct Case {
    const char* text;
    int count;
    float velocity;
  };
  const Case cases[] = {
      {"12 450", 12, 450.0f},
      {"12", 12, 300.0f},
      {"", 20, 300.0f},
      {"-5 -100", 0, 0.0f},
      {"99999999999 1e30", kMaxSpawnBalls, kMaxSpawnVelocity},
      {"nan inf", 20, kMaxSpawnVelocity},
      {"-inf -inf", 0, 0.0f},
      {"7.9 12.5", 7, 12.5f},
      {"seven fast", 20, 300.0f},
      {"\"3 4", 20, 4.0f},  // a stray quote spoils only its own token
      {"8 \"unclosed", 8, 300.0f},
  };
  for (const Case& c : cases) {
    const BattleSpawnRequest r = ReadBattleSpawnParamsText(c.text, defaults);
    EXPECT_EQ(r.count, c.count) << c.text;
    EXPECT_FLOAT_EQ(r.velocity, c.velocity) << c.text;
  }
  NamedParams direct;
  direct.Set("NumberOfBalls", -3);
  direct.Set("SpawnVelocity", std::numeric_limits<float>::infinity());
  const BattleSpawnRequest r = ReadBattleSpawnRequest(direct, defaults);
  EXPECT_EQ(r.count, 0);
  EXPECT_FLOAT_EQ(r.velocity, kMaxSpawnVelocity);
  NamedParams text;
  text.Set("Params", std::string("4 100"));
  EXPECT_EQ(ReadBattleSpawnRequest(text, defaults).count, 4);
  EXPECT_EQ(ReadBattleSpawnRequest(NamedParams(), defaults).count, 20);
}

// --- the train scene's wedges ------------------------------------------------------------

using WedgeScene = BareTrainScene;

class WedgeTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  WedgeTest() {
    scene.SetTrack(track.get());
    TrackPosition at(track->FindSectionByName("B"));
    at.Advance(500.0f);
    wedge.SetTrackPosition(at);
    wedge.SetSize(24.0f);
    scene.AddWedge(&wedge);
  }
  ~WedgeTest() override { scene.ClearWedges(); }
  float WedgeAt() const { return wedge.GetTrackPosition().GetDistanceFromStart(); }
  void Frame(double step) {
    scene.Tick(now, now + step);
    now += step;
  }
  WedgeScene scene;
  TrainWedge wedge{"BattleDefault"};
  double now = 0.0;
};

TEST_F(WedgeTest, AWedgeMovesOncePerTrainAndNotWithoutTrains) {
  wedge.SetVelocity(10.0f);
  const float start = WedgeAt();
  Frame(0.5);
  EXPECT_FLOAT_EQ(WedgeAt(), start) << "no train: no motion";
  auto a = std::make_unique<FakeTrain>("a", 10);
  auto b = std::make_unique<FakeTrain>("b", 10);
  a->hitLineY = b->hitLineY = -1.0e9f;
  scene.AddTrain(std::move(a));
  scene.AddTrain(std::move(b));
  Frame(0.5);
  EXPECT_NEAR(WedgeAt(), start + 2 * 10.0f * 0.5f, 1e-3f);
}

TEST_F(WedgeTest, ARealTrainRunningIntoTheWedgeIsPushedOutAndSharesItsMomentum) {
  auto strategy = std::make_unique<traintest::ListStrategy>(
      std::vector<std::string>{"P", "red", "blue", "green"}, track->FindSectionByName("B"), 470.0f, 1);
  scene.AddTrain(MakeSceneTrain(std::move(strategy), track.get(), PLAYER_1, 1, 25));
  SceneTrain& train = *scene.GetTrains()[0];
  train.ClearBehaviourFlags();
  train.SetAllPieceVelocities(200.0f);
  for (int i = 0; i < 30; ++i) Frame(1.0 / 60.0);
  EXPECT_GT(wedge.GetVelocity(), 0.0f) << "pushed forward";
  TrackPosition lead;
  float reach = 0.0f;
  ASSERT_TRUE(train.GetLeadContact(lead, reach));
  const float gap = lead.DistanceTo(wedge.GetTrackPosition());
  EXPECT_GE(gap, 24.0f + reach - 20.0f) << "the lead stays out of the wedge (within a frame's step)";
}

// A train set to break up is crushed every frame; its balls leave coins
// through the coin maker, and nothing when none is installed.
TEST_F(WedgeTest, ABreakingTrainIsCrushedIntoCoins) {
  class BreakingTrain : public FakeTrain {
   public:
    BreakingTrain() : FakeTrain("breaking", 5) {}
    bool IsBreakingUp() const override { return true; }
    void CrushBalls(const std::function<void(const Vector2&, Players)>& spawnCoin) override {
      ++crushes;
      for (int i = 0; i < 3; ++i) spawnCoin(Vector2(10.0f * i, 0), PLAYER_1);
    }
    int crushes = 0;
  };
  auto owned = std::make_unique<BreakingTrain>();
  BreakingTrain* train = owned.get();
  scene.AddTrain(std::move(owned));
  Frame(0.1);
  EXPECT_EQ(train->crushes, 1);
  EXPECT_EQ(scene.GetPendingCollideableCount(), 0u) << "no coin maker, no coins";
  int coins = 0;
  GetSceneLinks().makeAnkhCoin = [&](const Vector2&, Players) -> std::unique_ptr<GameObjectCollideable> {
    ++coins;
    return std::make_unique<GameObjectCollideable>();
  };
  Frame(0.1);
  EXPECT_EQ(train->crushes, 2);
  EXPECT_EQ(coins, 3);
  GetSceneLinks().makeAnkhCoin = nullptr;
}

}  // namespace
}  // namespace tesk::scenetests
