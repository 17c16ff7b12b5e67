// The survival scene with a manual clock and fake trains: the timer and its
// countdown, the endless face, when trains enter, the colours of the
// trains, losing, and the won clean-up with its storm.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/Random.h"
#include "game/playfield/EffectSandstorm.h"
#include "game/playfield/GameObjectSurvivalText.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/SceneSurvival.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/SessionResults.h"
#include "game/scenes/SurvivalLevelData.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/scenes/tests/TrainSceneFakes.h"

namespace tesk::scenetests {
namespace {

// The level's upgrades: three colours from the first train, a fourth from
// the third.
const char* const kLevel =
    "WinTimeSeconds 60\n"
    "MinSecondsBeforeNextTrainCanSpawn 4\n"
    "MaxSecondsUntilForceTrainToSpawn 10\n"
    "AllowableTreasureFlavors { Ruby }\n"
    "TrainConstructionData { NumSpheresToSpawnWith 20 ColorSpawnStreak 0.5 }\n"
    "TrainUpgradeData {\n"
    "  Medium { ColorSpawnStreakDelta -0.1 Train 1 { AddFlavor Red AddFlavor Blue AddFlavor Green }"
    " Train 3 { AddFlavor Yellow } }\n"
    "  Easy { Train 2 { AddFlavor Red } }\n"
    "}\n";

// A survival train as the scene asked for it.
struct MadeTrain {
  FakeTrain* train;
  int number;
  double seconds;
  SurvivalTrainSettings settings;
};

class SurvivalSceneTest : public DataTest {
 protected:
  SurvivalSceneTest() {
    PutFromSourceData("DifficultyGameVariables.txt");
    SeedRandom(3);
    GetSceneTrainLinks().makeSurvivalTrain = [this](Track*, const SurvivalTrainSettings& settings, int number,
                                                    double seconds) {
      auto train = std::make_unique<FakeTrain>("t" + std::to_string(number), 12);
      train->tailDistance = 0.0f;  // every new train stands at the start
      made.push_back({train.get(), number, seconds, settings});
      return train;
    };
    timer = EventSystem::Get().RegisterHandler("UIDisplaySurvivalTimer", [this](const NamedParams& params) {
      std::string text;
      params.Get("Text", &text);
      timerTexts.push_back(text);
    });
  }
  ~SurvivalSceneTest() override {
    scene.reset();
    GetSceneLinks() = SceneLinks();
    GetSceneTrainLinks() = SceneTrainLinks();
  }
  SceneSurvival* Make(GameCampaignBehavior& behaviour, const std::string& text = kLevel) {
    Put("levels/Survival/t.lvl", text);
    level = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), "Survival", "t.lvl", false, "");
    EXPECT_TRUE(level && !level->GetName().empty());
    behaviour.SetDifficulty(difficulty);
    scene.reset(level->CreateScene(behaviour));
    auto* survival = dynamic_cast<SceneSurvival*>(scene.get());
    EXPECT_NE(survival, nullptr);
    survival->Load(*level);
    return survival;
  }
  // Straight into play (no track, so no tracer).
  SceneSurvival* Playing(GameCampaignBehavior& behaviour, const std::string& text = kLevel) {
    SceneSurvival* survival = Make(behaviour, text);
    survival->StartPlaying();
    Frame();  // Starting -> Playing
    return survival;
  }
  void Frame(double step = 0.5) {
    scene->Tick(now, now + step);
    now += step;
  }
  // Moves every train in far enough for the next.
  void AllIn() {
    for (const MadeTrain& m : made) m.train->tailDistance = 150.0f;
  }
  int CountTexts() const {
    int n = 0;
    for (const auto& object : scene->GetObjects()) n += dynamic_cast<GameObjectSurvivalText*>(object.get()) ? 1 : 0;
    return n;
  }

  AdventureGameCampaignBehavior timed;
  GameCampaignBehavior endless{"Freeplay"};
  std::string difficulty = "Medium";
  std::unique_ptr<LevelData> level;
  std::unique_ptr<Scene> scene;
  std::vector<MadeTrain> made;
  std::vector<std::string> timerTexts;
  boost::signals2::scoped_connection timer;
  double now = 0.0;
};

TEST_F(SurvivalSceneTest, TheTimerCountsDownAndElevenBellsRingTheLastSeconds) {
  EventRecorder events({"PlaySound", "OnGameWonBegin", "PlayGodEffect"});
  SceneSurvival* survival = Make(timed);
  EXPECT_STREQ(survival->GetModeName(), "Survival");
  EXPECT_EQ(survival->GetLevelIntroScreenName(), "Survival_LevelIntro");
  EXPECT_EQ(survival->GetHudScreenName(), "Survival_Hud");
  survival->StartPlaying();
  EXPECT_EQ(events.Count("PlayGodEffect"), 1);
  Frame(0.25);
  ASSERT_EQ(survival->GetFlowState(), SceneClassicBase::kPlaying);
  EXPECT_EQ(timerTexts.back(), "01:00");  // play begins: the clock has not run yet
  Frame(0.25);
  EXPECT_EQ(timerTexts.back(), "0:59");
  std::vector<int> shownAt;
  std::vector<std::string> bellsAt;
  double wonAt = -1.0;
  while (now < 70.0 && wonAt < 0.0) {
    AllIn();
    const int before = events.Count("PlaySound TimerBell");
    Frame(0.25);
    if (events.Count("PlaySound TimerBell") > before) shownAt.push_back(static_cast<int>(survival->GetTimerSeconds()));
    if (events.Count("OnGameWonBegin")) wonAt = survival->GetSecondsPlayed();
  }
  EXPECT_EQ(events.Count("PlaySound TimerBell"), 11);
  EXPECT_EQ(shownAt, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(wonAt, 60.0);  // won in the frame the elapsed time reaches 60 s
  EXPECT_EQ(timerTexts.back(), "0:00");
  EXPECT_EQ(survival->GetFlowState(), SceneClassicBase::kWinning);
}

TEST_F(SurvivalSceneTest, TheCountdownNumbersStandAtThePlayFieldsCentre) {
  SceneSurvival* survival = Playing(timed);
  while (survival->GetTimerSeconds() >= 10.0f) {
    AllIn();
    Frame();
  }
  ASSERT_EQ(CountTexts(), 1);
  EXPECT_EQ(SurvivalEndTextFontCenterPos.value, Vector2(455.0f, 256.0f));
  EXPECT_EQ(survival->GetNextBell(), 9.0);
}

TEST_F(SurvivalSceneTest, EndlessCountsUpAndIsNeverWon) {
  EventRecorder events({"PlaySound", "OnGameWonBegin"});
  SceneSurvival* survival = Playing(endless);
  EXPECT_STREQ(survival->GetModeName(), "Endless");
  EXPECT_EQ(survival->GetLevelIntroScreenName(), "Endless_LevelIntro");
  EXPECT_EQ(survival->GetHudScreenName(), "Survival_Hud");
  EXPECT_EQ(timerTexts.back(), "0:00");
  for (int i = 0; i < 300; ++i) {
    AllIn();
    Frame();
  }
  EXPECT_EQ(timerTexts.back(), "02:30");
  EXPECT_EQ(events.Count("PlaySound TimerBell"), 0);
  EXPECT_EQ(events.Count("OnGameWonBegin"), 0);
  EXPECT_EQ(survival->GetFlowState(), SceneClassicBase::kPlaying);
  EXPECT_EQ(CountTexts(), 0);
}

TEST_F(SurvivalSceneTest, TheClockStandsDuringTheTracerAndAfterALoss) {
  auto track = LoadSampleTrack("vale");
  ASSERT_TRUE(track);
  SceneSurvival* survival = Make(timed);
  static_cast<SceneWithTrains*>(survival)->SetTrack(track.get());
  survival->StartPlaying();
  int frames = 0;
  for (; frames < 4000 && survival->GetFlowState() == SceneClassicBase::kStarting; ++frames) Frame(0.05);
  ASSERT_EQ(survival->GetFlowState(), SceneClassicBase::kPlaying);
  EXPECT_GT(frames, 20);
  EXPECT_EQ(survival->GetSecondsPlayed(), 0.0);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(timerTexts.back(), "01:00");
  for (int i = 0; i < 10; ++i) Frame(0.5);
  EXPECT_EQ(survival->GetSecondsPlayed(), 5.0);
  ASSERT_FALSE(made.empty());
  made[0].train->reachedEnd = true;
  Frame(0.5);
  EXPECT_EQ(survival->GetFlowState(), SceneClassicBase::kLosing);
  const double at = survival->GetSecondsPlayed();
  const std::string shown = timerTexts.back();
  const float speed = survival->GetSpeedFactor();
  for (int i = 0; i < 10; ++i) Frame(0.5);
  EXPECT_EQ(survival->GetSecondsPlayed(), at);
  EXPECT_EQ(timerTexts.back(), shown);
  // The trains keep speeding up as they roll out.
  EXPECT_GT(survival->GetSpeedFactor(), speed);
  EXPECT_FLOAT_EQ(track->GetSceneSpeedFactor(),
                  timed.GetDifficulty().GetSurvivalTrainSpeedMultiplier() * survival->GetSpeedFactor());
  scene.reset();
}

TEST_F(SurvivalSceneTest, ANewTrainWaitsForEveryTailToBe150UnitsIn) {
  SceneSurvival* survival = Playing(timed);
  Frame();  // the empty track takes the first train at once
  ASSERT_EQ(made.size(), 1u);
  made[0].train->tailDistance = 149.0f;
  // Past the forced spawn's 10 s: the tail is still too near the start.
  for (int i = 0; i < 24; ++i) Frame();
  EXPECT_EQ(made.size(), 1u);
  made[0].train->tailDistance = 150.0f;
  made[0].train->tailRestrictive = true;  // the forced spawn skips this test
  Frame();
  EXPECT_EQ(made.size(), 2u);
  EXPECT_EQ(survival->GetTrainsSpawned(), 2);
}

TEST_F(SurvivalSceneTest, WithoutAForcedSpawnTheIntervalAndTheRestrictiveSectionsRule) {
  std::string text = kLevel;
  text.replace(text.find("MaxSecondsUntilForceTrainToSpawn 10"), 35, "MaxSecondsUntilForceTrainToSpawn 0 ");
  Playing(timed, text);
  Frame();
  ASSERT_EQ(made.size(), 1u);
  AllIn();
  made[0].train->tailRestrictive = true;
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(made.size(), 1u);
  made[0].train->tailRestrictive = false;
  Frame();
  EXPECT_EQ(made.size(), 2u);
  AllIn();
  for (int i = 0; i < 7; ++i) Frame();  // 3.5 s: not yet 4
  EXPECT_EQ(made.size(), 2u);
  Frame();  // 4.0 s: the interval must have passed, not only been reached
  EXPECT_EQ(made.size(), 2u);
  Frame();
  EXPECT_EQ(made.size(), 3u);
}

TEST_F(SurvivalSceneTest, NoTrainEntersWhileTheTrackRunsReversed) {
  auto track = LoadSampleTrack("vale");
  ASSERT_TRUE(track);
  SceneSurvival* survival = Playing(timed);
  static_cast<SceneWithTrains*>(survival)->SetTrack(track.get());
  track->SetReversed(true);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_TRUE(made.empty());
  track->SetReversed(false);
  Frame();
  EXPECT_EQ(made.size(), 1u);
  scene.reset();
}

TEST_F(SurvivalSceneTest, TrainsGetTheirNumberThePlayTimeAndTheDifficultysColours) {
  SceneSurvival* survival = Playing(timed);
  for (int i = 0; i < 60 && made.size() < 3; ++i) {
    AllIn();
    Frame();
  }
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0].number, 1);
  EXPECT_EQ(made[2].number, 3);
  EXPECT_LT(made[0].seconds, made[2].seconds);
  const FlavorsByTrain medium{{0, {"Red", "Blue", "Green"}}, {2, {"Yellow"}}};
  EXPECT_EQ(made[0].settings.AddedFlavors, medium);
  EXPECT_EQ(made[0].settings.ColorSpawnStreakDelta, -0.1f);
  EXPECT_EQ(made[0].settings.NumSpheresToSpawnWith, 20);
  EXPECT_EQ(survival->GetAllowableTreasureFlavors(), std::vector<std::string>{"Ruby"});
}

// A first train without a colour would be an empty train entering every
// frame: the level says so once as it loads, and no train enters.
TEST_F(SurvivalSceneTest, ADifficultyWhoseFirstTrainHasNoColourIsReportedOnceAndSpawnsNothing) {
  difficulty = "Easy";  // its colours come with the second train
  log.Mark();
  Playing(timed);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_TRUE(made.empty());
  int reports = 0;
  for (const std::string& line : log.Errors()) reports += line.find("no ball colour") != std::string::npos ? 1 : 0;
  EXPECT_EQ(reports, 1) << log.All();
}

TEST_F(SurvivalSceneTest, OnlyAFirstPlayerTrainAtTheEndLoses) {
  SceneSurvival* survival = Playing(timed);
  Frame();
  ASSERT_EQ(made.size(), 1u);
  FakeTrain& train = *made[0].train;
  train.player = PLAYER_2;
  train.reachedEnd = true;
  EXPECT_FALSE(survival->IsGameLost());
  train.player = PLAYER_NONE;
  EXPECT_TRUE(survival->IsGameLost());
  train.player = PLAYER_1;
  EXPECT_TRUE(survival->IsGameLost());
}

TEST_F(SurvivalSceneTest, AWonLevelEndsWithTheStormThenTheWonEvents) {
  EventRecorder events({"OnGameWonBegin", "OnPowerupTrainBlockerExpire", "OnGameWon", "PlayEffect"});
  std::vector<std::string> effects;
  int stormRects = 0;
  boost::signals2::scoped_connection storm =
      EventSystem::Get().RegisterHandler("DestroyBallsInRect", [&](const NamedParams& params) {
        std::string name;
        params.Get("DestroyEffect", &name);
        effects.push_back(name);
        ++stormRects;
      });
  SceneSurvival* survival = Playing(timed);
  while (survival->GetFlowState() == SceneClassicBase::kPlaying && now < 70.0) {
    AllIn();
    Frame();
  }
  ASSERT_EQ(survival->GetFlowState(), SceneClassicBase::kWinning);
  // Let the last countdown numbers fade (they keep the field busy).
  int frames = 0;
  for (; frames < 100 && survival->GetFlowState() == SceneClassicBase::kWinning; ++frames) Frame(0.1);
  EXPECT_EQ(survival->GetFlowState(), SceneClassicBase::kWon);
  EXPECT_GE(frames, 20);  // the two-second storm blew first
  EXPECT_GT(stormRects, 10);
  EXPECT_EQ(effects.front(), "cloudstorm_ball_burst");
  EXPECT_TRUE(survival->GetTrains().empty());
  const std::size_t expire = events.IndexOf("OnPowerupTrainBlockerExpire");
  const std::size_t won = events.IndexOf("OnGameWon");
  EXPECT_LT(events.IndexOf("OnGameWonBegin"), expire);
  EXPECT_LT(expire, won);
  EXPECT_LT(won, events.events.size());
  // A train cleared by the storm drops no treasure.
  const std::size_t collideables = survival->GetCollideables().size() + survival->GetPendingCollideableCount();
  survival->OnTrainCleared(Vector2(100, 100), 1.0f, PLAYER_1);
  EXPECT_EQ(survival->GetCollideables().size() + survival->GetPendingCollideableCount(), collideables);
}

}  // namespace
}  // namespace tesk::scenetests

namespace tesk::scenetests {
namespace {

// Stands for the end-of-stage jar award: busy until told.
class BusyAward : public GameObject {
 public:
  explicit BusyAward(bool& done) : m_done(done) {}
  bool IsIdle() const override { return m_done; }

 private:
  bool& m_done;
};

// The end of the stage waits for the jar award the campaign map installs,
// also in the frame that makes it, and goes on once it is over.
TEST_F(SurvivalSceneTest, TheEndOfTheStageWaitsForTheCanopicJarAward) {
  bool awardDone = false;
  int made = 0;
  GetSceneLinks().makeCanopicJarAward = [&]() -> std::unique_ptr<GameObject> {
    ++made;
    return std::make_unique<BusyAward>(awardDone);
  };
  EventRecorder events({"AdvanceLevel"});
  SceneSurvival* survival = Playing(timed);
  // Straight from play, as the end-of-level screens may ask for it.
  EventSystem::Get().FireEvent("BeginEndOfStage");
  ASSERT_EQ(survival->GetFlowState(), SceneClassicBase::kEndOfStage);
  EXPECT_EQ(made, 1);
  for (int frame = 0; frame < 10; ++frame) Frame(0.1);
  EXPECT_EQ(events.Count("AdvanceLevel"), 0);
  EXPECT_EQ(survival->GetFlowState(), SceneClassicBase::kEndOfStage);
  awardDone = true;
  for (int frame = 0; frame < 50 && events.Count("AdvanceLevel") == 0; ++frame) Frame(0.1);
  EXPECT_EQ(events.Count("AdvanceLevel"), 1);
  EXPECT_EQ(survival->GetFlowState(), SceneClassicBase::kIdle);
  EXPECT_EQ(made, 1);
}

// Counts the results shown.
class CountedResults : public SessionResults {
 public:
  explicit CountedResults(int& shown) : m_shown(shown) {}
  void Update(double) override {}
  void ShowResults(const NamedParams&, Scene&) override { ++m_shown; }

 private:
  int& m_shown;
};

// Keeps the names of the dialogs pushed.
class PushedScreens : public SessionScreens {
 public:
  void PushDialog(const std::string& name) override { pushed.push_back(name); }
  void PopDialogs(unsigned) override {}
  void GotoScreen(const std::string&) override {}
  bool HasScreen(const std::string&) const override { return true; }
  bool IsCurrentReadyScreen(const std::string&) const override { return false; }
  void ExecuteCommand(const std::string&) override {}
  std::vector<std::string> pushed;
};

// A lost level of a campaign whose behaviour is named Survival (any case)
// goes to the results; so does no other lost survival level, whichever face
// the behaviour gives it: those show the game-over box.
TEST_F(SurvivalSceneTest, ALostLevelShowsTheResultsOnlyWhenTheBehaviourIsNamedSurvival) {
  int shown = 0;
  PushedScreens screens;
  GetSessionLinks().screens = &screens;
  GetSessionLinks().makeResults = [&] { return std::make_unique<CountedResults>(shown); };
  GameCampaignBehavior survivalNamed{"Survival"};
  GameCampaignBehavior lowerCase{"survival"};
  AdventureGameCampaignBehavior timedSurvivalNamed{"SURVIVAL"};
  GameCampaignBehavior freeplay{"Freeplay"};
  const struct {
    GameCampaignBehavior* behaviour;
    bool results;
  } cases[] = {{&survivalNamed, true}, {&lowerCase, true}, {&timedSurvivalNamed, true},
               {&freeplay, false},     {&timed, false}};
  for (const auto& c : cases) {
    shown = 0;
    screens.pushed.clear();
    Make(*c.behaviour);
    SceneViewport session(scene.release(), 1, 1, false);
    EventSystem::Get().FireEvent("OnGameLostEnd");
    const std::string name = c.behaviour->GetName();
    EXPECT_EQ(shown, c.results ? 1 : 0) << name;
    EXPECT_EQ(screens.pushed, c.results ? std::vector<std::string>() : std::vector<std::string>{"GameOver"})
        << name;
  }
  GetSessionLinks() = SessionLinks();
}

}  // namespace
}  // namespace tesk::scenetests
