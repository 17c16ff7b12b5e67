// The shared campaign machine and its loader thread, through the freeplay
// campaign: the machine's transitions, the mode's level folder, restarts,
// failures of the level, and deleting the campaign at every moment of a
// load (the loader runs on a real thread; run under ASan and TSan too).

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/core/EventSystem.h"
#include "engine/core/TeskException.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/time/Clock.h"
#include "game/campaigns/CampaignBehavior.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/tests/QuietScene.h"
#include "game/campaigns/FreeplayCampaign.h"
#include "game/campaigns/tests/ThreadGate.h"
#include "game/scenes/LevelData.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/scenes/Scene.h"
#include "game/scenes/tests/SceneTestSupport.h"

#include <utility>

namespace tesk::scenetests {
namespace {

// Sessions are made on the loader thread: counted atomically.
struct SessionLog {
  // made counts every session built and alive rises and falls with construction and destruction,
  // so alive equals made minus destroyed; the tests read alive to see when the campaign dropped a
  // session.
  std::atomic<int> made{0}, alive{0}, advanced{0}, updates{0}, draws{0};
  // Stays at -1 until a session is updated; the clock test compares it with the clock's last step.
  double lastStep = -1.0;
  std::atomic<int> stage{-2}, level{-2};  // what the last session was told to show
};

// A level session that plays nothing: it owns the scene it is given and records each call in the
// shared SessionLog, so the tests can observe what the campaign asks of its session.
class FakeSession : public CampaignLevelSession {
 public:
  // Takes ownership of the scene the campaign built; the log must outlive the session, which holds
  // because the log is a fixture member and every campaign is destroyed inside its test.
  FakeSession(std::unique_ptr<Scene> scene, SessionLog& log) : m_scene(std::move(scene)), m_log(log) {
    ++m_log.made;
    ++m_log.alive;
  }
  // Dropping the count here is what lets tests check that a restart or the campaign's deletion
  // destroyed the running session.
  ~FakeSession() override { --m_log.alive; }
  Scene* GetScene() override { return m_scene.get(); }
  // The campaign calls this once per session it puts in play: the restart test expects 2 after two
  // loads.
  void AdvanceToNextLevel() override { ++m_log.advanced; }
  void Update(double seconds) override {
    ++m_log.updates;
    // Kept so the test can check that the step passed on is the game clock's last step.
    m_log.lastStep = seconds;
  }
  void Draw() override { ++m_log.draws; }
  // Accepting every event lets the tests read campaign.OnInput's result as whether input reached a
  // session at all.
  bool OnInput(const InputEvent&) override { return true; }
  void SetStageAndLevel(int stage, int level) override {
    m_log.stage = stage;
    m_log.level = level;
  }

 private:
  std::unique_ptr<Scene> m_scene;
  SessionLog& m_log;
};

// Freeplay campaign whose load request is wrapped so tests can hold the loader thread at a gate,
// throw from the read or the scene build, and count what the loader did.
class TestFreeplay : public FreeplayCampaign {
 public:
  using FreeplayCampaign::FreeplayCampaign;
  using LevelLoadingCampaign::RaiseEvent;
  // The loader calls back into this object's members.
  ~TestFreeplay() override { WaitForLoader(); }

  Gate* gate = nullptr;               // holds the read
  std::function<void()> readThrower;  // on the loader thread
  std::function<void()> thrower;      // when the scene is made
  // Raised on the loader thread only after a level was read, so a throwing readThrower leaves it
  // unchanged; one test spins on it to know the build finished.
  std::atomic<int> reads{0};
  // Counted before thrower runs, so a scene build that throws still counts.
  std::atomic<int> scenesMade{0};
  // The mode name the loaded level data reports, written by makeScene and read by the test once
  // the load is over.
  std::string modeRead;

 protected:
  // Starts from the freeplay request and replaces only its read and build steps; the const_cast
  // lets the lambdas update the counters from a const method.
  LevelLoadRequest MakeLoadRequest() const override {
    LevelLoadRequest request = FreeplayCampaign::MakeLoadRequest();
    auto* self = const_cast<TestFreeplay*>(this);
    // Order matters: the gate is passed first so a test can stop the loader before any reading,
    // then the optional throw, then the real read from the levels folder for the request's mode
    // and file.
    request.readLevel = [self](const LevelLoadRequest& r) {
      if (self->gate) self->gate->Pass();
      if (self->readThrower) self->readThrower();
      auto level = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), r.mode, r.fileName, false, "");
      ++self->reads;
      return level;
    };
    // Records the mode, counts the build, may throw, then returns a QuietScene over the level and
    // behaviour.
    request.makeScene = [self](LevelData& level, GameCampaignBehavior& behaviour) -> std::unique_ptr<Scene> {
      self->modeRead = level.GetModeName();
      ++self->scenesMade;
      if (self->thrower) self->thrower();
      return std::make_unique<QuietScene>(&level, &behaviour);
    };
    return request;
  }
};

class FreeplayCampaignTest : public DataTest {
 protected:
  // Writes the difficulty file, an empty classic Vale01.lvl that the tests still expect to load
  // into play, and the sample survival Vale01.
  FreeplayCampaignTest() {
    PutFromSourceData(GameDifficulty::kDataFileName);
    Put("levels/Classic/Vale01.lvl", "");
    PutFromSourceData("levels/Survival/Vale01.lvl");
    // Only a single-player, stage 1 game that is neither practice nor replay gets a FakeSession;
    // any other request gets nullptr.
    GetCampaignLevelSessionMaker() = [this](std::unique_ptr<Scene> scene, int players, int stage, bool practice,
                                            bool replay) -> std::unique_ptr<CampaignLevelSession> {
      if (players != 1 || stage != 1 || practice || replay) return nullptr;
      return std::make_unique<FakeSession>(std::move(scene), sessions);
    };
  }
  // Clears the global maker, whose lambda captures this fixture, and the game clock, so later
  // tests see neither.
  ~FreeplayCampaignTest() override {
    GetCampaignLevelSessionMaker() = nullptr;
    SetCampaignGameClock(nullptr);
  }

  // Frames until the campaign leaves the loading state (the loader runs on
  // its own thread; each frame waits a little, as the game's does).
  static void RunUntilLoaded(LevelLoadingCampaign& campaign) {
    while (campaign.GetState() == LevelLoadingCampaign::kLoadingLevel) campaign.Update();
  }

  // Failures are checked through the log: true when a red line contains the given text.
  bool RedLineHas(const std::string& text) {
    for (const auto& line : log.Lines()) {
      if (line.color == Rgba::kRed && line.text.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Shared by every session of one test, so counts add up across loop iterations and restarts.
  SessionLog sessions;
  InputEvent key{};
};

// The heads-up display shows the level's place in its mode's freeplay list
// (the level-select screen's order).
TEST_F(FreeplayCampaignTest, TheLevelShowsItsPlaceInTheFreeplayList) {
  for (const char* name : {"levels/Classic/Progression.inc", "levels/Classic/Vale01.lvl", "levels/Classic/Vale02.lvl",
                           "levels/Classic/Vale03.lvl"})
    PutFromSourceData(name);
  // The freeplay list for Classic is this order, which gives Vale01, Vale02 and Vale03 places 0, 1
  // and 2.
  Put("levels/alllevels.campaign",
      "LinearCampaign Progression { LevelType Classic { Levels { \"Vale01\" \"Vale02\" \"Vale03\" } } }");
  CampaignDataManager data;
  data.ParseLinearCampaign(TeskPath("GameDataPath", "levels/alllevels.campaign"));
  // "vale02" written in lower case still finds place 1, so the lookup ignores case.
  for (const auto& [name, place] : {std::pair{"Vale03", 2}, std::pair{"vale02", 1}, std::pair{"Vale01", 0}}) {
    SCOPED_TRACE(name);
    TestFreeplay campaign(name, "classic", "medium");
    campaign.Start();
    RunUntilLoaded(campaign);
    ASSERT_EQ(campaign.GetState(), LevelLoadingCampaign::kPlaying);
    EXPECT_EQ(sessions.stage, 0);
    EXPECT_EQ(sessions.level, place);
    campaign.End();
  }
}

TEST_F(FreeplayCampaignTest, LoadsOnTheLoaderThreadThenPlaysWithTheFreeplayBehaviour) {
  // A manual clock: the campaign passes its last step to the session, so the step below is known
  // exactly.
  Clock clock;
  SetCampaignGameClock(&clock);
  TestFreeplay campaign("Vale01", "classic", "hard");
  EXPECT_EQ(campaign.GetName(), "freeplay");
  EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kIdle);
  campaign.Start();
  EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kLoadingLevel);
  EXPECT_TRUE(campaign.IsLoaderStarted());
  // Nothing is drawn or played from the loading screen.
  EXPECT_FALSE(campaign.OnInput(key));
  // Drawing while loading must reach no session: draws is still 0 when checked below.
  campaign.Draw();
  RunUntilLoaded(campaign);
  ASSERT_EQ(campaign.GetState(), LevelLoadingCampaign::kPlaying);
  EXPECT_FALSE(campaign.IsLoaderStarted());
  EXPECT_EQ(sessions.advanced, 1);
  ASSERT_NE(campaign.GetBehavior(), nullptr);
  EXPECT_EQ(campaign.GetBehavior()->GetName(), "freeplay");
  // The test expects "hard" to give difficulty 2.
  EXPECT_EQ(campaign.GetBehavior()->GetDifficulty().GetDifficulty(), 2);
  EXPECT_FALSE(campaign.GetBehavior()->HasSurvivalTimeLimit());

  // Advancing the clock by 0.025 s and updating once forwards exactly one step of that length.
  clock.Update(0.025);
  campaign.Update();
  campaign.Draw();
  EXPECT_EQ(sessions.updates, 1);
  EXPECT_DOUBLE_EQ(sessions.lastStep, clock.GetLastStep());
  EXPECT_EQ(sessions.draws, 1);
  EXPECT_TRUE(campaign.OnInput(key));
  EXPECT_FALSE(campaign.IsFinished());

  // After End the campaign is idle and forwards nothing, yet the session itself is destroyed only
  // with the campaign.
  campaign.End();
  EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kIdle);
  EXPECT_FALSE(campaign.OnInput(key));
  campaign.Draw();
  campaign.Update();
  EXPECT_EQ(sessions.draws, 1);
  EXPECT_EQ(sessions.updates, 1);
  // The level stays until the campaign goes.
  EXPECT_EQ(sessions.alive, 1);
}

// Mode names are matched without regard to case, and "Endless" reads from the Survival folder as
// survival does.
TEST_F(FreeplayCampaignTest, TheModePicksTheLevelFolderAndTheKindOfLevelData) {
  struct Case {
    const char* level;
    const char* mode;
    const char* modeRead;
  } cases[] = {
      {"Vale01", "Endless", "Survival"},  {"Vale01", "ENDLESS", "Survival"},
      {"Vale01", "survival", "Survival"}, {"Vale01", "Survival", "Survival"},
      {"Vale01", "classic", "Classic"},    {"Vale01", "Classic", "Classic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " " + c.mode);
    TestFreeplay campaign(c.level, c.mode, "easy");
    campaign.Start();
    RunUntilLoaded(campaign);
    EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kPlaying) << log.All();
    EXPECT_EQ(campaign.modeRead, c.modeRead);
  }
  // The folder name comes back in lower case whatever the case of the mode given.
  EXPECT_EQ(FreeplayCampaign::LevelFolderOf("eNdLeSs"), "survival");
  EXPECT_EQ(FreeplayCampaign::LevelFolderOf("classic"), "classic");
}

// Which events move the machine, from each state it can be in.
TEST_F(FreeplayCampaignTest, TheMachineMovesOnlyOnItsTransitions) {
  using C = LevelLoadingCampaign;
  // Each row raises one event from one state; pairs not listed are not checked.
  struct Case {
    int from;
    int event;
    int to;
  } cases[] = {
      {C::kIdle, C::kEndCampaign, C::kIdle},        {C::kIdle, C::kLevelLoaded, C::kIdle},
      {C::kIdle, C::kFinish, C::kIdle},             {C::kIdle, 1, C::kIdle},
      {C::kIdle, C::kLoadLevel, C::kLoadingLevel},  {C::kLoadingLevel, C::kLoadLevel, C::kLoadingLevel},
      {C::kLoadingLevel, C::kEndCampaign, C::kIdle}, {C::kPlaying, C::kLoadLevel, C::kLoadingLevel},
      {C::kPlaying, C::kEndCampaign, C::kIdle},     {C::kPlaying, C::kFinish, C::kFinished},
      {C::kPlaying, C::kLevelLoaded, C::kPlaying},  {C::kFinished, C::kEndCampaign, C::kFinished},
      {C::kFinished, C::kLoadLevel, C::kFinished},  {C::kFinished, C::kLevelLoaded, C::kFinished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " on " + std::to_string(c.event));
    TestFreeplay campaign("Vale01", "classic", "medium");
    // Reach the starting state: Start alone leaves it loading (nothing polls the loader without
    // Update), polling reaches playing, and kFinish from playing reaches finished.
    if (c.from != C::kIdle) {
      campaign.Start();
      if (c.from != C::kLoadingLevel) RunUntilLoaded(campaign);
      if (c.from == C::kFinished) campaign.RaiseEvent(C::kFinish);
    }
    ASSERT_EQ(campaign.GetState(), c.from);
    campaign.RaiseEvent(c.event);
    EXPECT_EQ(campaign.GetState(), c.to);
    // IsFinished must be true exactly when the state is kFinished.
    EXPECT_EQ(campaign.IsFinished(), c.to == C::kFinished);
  }
}

TEST_F(FreeplayCampaignTest, RestartRebuildsThePlayedLevelAndIsIgnoredWhileLoading) {
  Gate gate;
  TestFreeplay campaign("Vale01", "classic", "medium");
  campaign.Start();
  RunUntilLoaded(campaign);
  ASSERT_EQ(sessions.alive, 1);

  // Set only now, so the first load ran through and only the restart's read is held.
  campaign.gate = &gate;
  EventSystem::Get().FireEvent("RestartLevel");
  EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kLoadingLevel);
  // The running level went when the new load started.
  EXPECT_EQ(sessions.alive, 0);
  // The new loader is now blocked inside readLevel.
  gate.WaitUntilReached();
  // A second restart before the level is built starts no second loader.
  EventSystem::Get().FireEvent("RestartLevel");
  gate.Open();
  RunUntilLoaded(campaign);
  EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kPlaying);
  // One scene per load: the ignored second restart added no build.
  EXPECT_EQ(campaign.scenesMade, 2);
  EXPECT_EQ(sessions.made, 2);
  EXPECT_EQ(sessions.alive, 1);
  EXPECT_EQ(sessions.advanced, 2);

  // Only "RestartLevel" moves it.
  for (const char* event : {"NextLevel", "NextPuzzleLevel", "EndPuzzleMode"}) {
    EventSystem::Get().FireEvent(event);
    EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kPlaying) << event;
  }
  EXPECT_EQ(sessions.made, 2);
}

TEST_F(FreeplayCampaignTest, ALevelThatCannotBeBuiltFinishesWithAFailureText) {
  const std::function<void()> syntaxError = [] {
    throw TeskException("Syntax error occured on line number 3 in file 'Vale01.lvl'", "Syntax Error");
  };
  const std::function<void()> outOfPictures = [] { throw std::runtime_error("out of pictures"); };
  // A thrown value that is no exception still fails the load, logged with the generic
  // invalid-level text.
  const std::function<void()> notAnError = [] { throw 7; };
  enum Where { kNowhere, kWhileReading, kWhileMakingTheScene };
  struct Case {
    const char* level;
    const char* mode;
    Where where;
    std::function<void()> thrower;
    bool withSessions;
    const char* logged;
  } cases[] = {
      {"Missing", "classic", kNowhere, {}, true, "'Missing classic medium' is not a valid level"},
      {"Vale01", "battleship", kNowhere, {}, true, "'Vale01 battleship medium' is not a valid level"},
      {"", "classic", kNowhere, {}, true, "' classic medium' is not a valid level"},
      {"../Classic/Vale01", "classic", kNowhere, {}, true, "is not a valid level"},
      {"Vale01", "../levels/Classic", kNowhere, {}, true, "is not a valid level"},
      {"Vale01", "classic", kWhileReading, syntaxError, true, "line number 3"},
      {"Vale01", "classic", kWhileReading, notAnError, true, "'Vale01 classic medium' is not a valid level"},
      {"Vale01", "classic", kWhileMakingTheScene, syntaxError, true, "line number 3"},
      {"Vale01", "classic", kWhileMakingTheScene, outOfPictures, true, "out of pictures"},
      {"Vale01", "classic", kWhileMakingTheScene, notAnError, true, "'Vale01 classic medium' is not a valid level"},
      {"Vale01", "classic", kNowhere, {}, false, "no level session can play it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + "|" + c.mode);
    log.Mark();
    // Last case: without a maker the level is read but no session can play it.
    if (!c.withSessions) GetCampaignLevelSessionMaker() = nullptr;
    TestFreeplay campaign(c.level, c.mode, "medium");
    (c.where == kWhileReading ? campaign.readThrower : campaign.thrower) = c.thrower;
    campaign.Start();
    RunUntilLoaded(campaign);
    // Every failure ends finished with the shared failure text, no session and no level data, and
    // End keeps it finished.
    EXPECT_EQ(campaign.GetState(), LevelLoadingCampaign::kFinished);
    EXPECT_TRUE(campaign.IsFinished());
    EXPECT_EQ(campaign.GetFailureText(), LevelLoadingCampaign::kLevelLoadFailedText);
    EXPECT_TRUE(RedLineHas(c.logged)) << log.All();
    EXPECT_EQ(campaign.GetLevelSession(), nullptr);
    EXPECT_EQ(campaign.GetLevelData(), nullptr);
    EXPECT_FALSE(campaign.OnInput(key));
    campaign.Draw();
    campaign.End();
    EXPECT_TRUE(campaign.IsFinished());
  }
  // No failing case left a session alive or advanced one.
  EXPECT_EQ(sessions.alive, 0);
  EXPECT_EQ(sessions.advanced, 0);
}

// The loader writes into the campaign until it ends: whenever the campaign
// goes, nothing is left running into freed memory (ASan) or racing (TSan).
TEST_F(FreeplayCampaignTest, TheCampaignMayGoAtEveryMomentOfALoad) {
  // The moments at which the campaign is deleted, from never loading to mid-build and after a
  // restart.
  enum Moment { kNeverStarted, kInsideTheBuild, kBuiltNotPolled, kPlaying, kEndedWhileLoading, kRestartedThenGone };
  for (Moment moment : {kNeverStarted, kInsideTheBuild, kBuiltNotPolled, kPlaying, kEndedWhileLoading,
                        kRestartedThenGone}) {
    SCOPED_TRACE(static_cast<int>(moment));
    Gate gate;
    std::thread opener;
    {
      auto campaign = std::make_unique<TestFreeplay>("Vale01", "classic", "medium");
      switch (moment) {
        case kNeverStarted:
          break;
        case kInsideTheBuild:
          campaign->gate = &gate;
          campaign->Start();
          // The loader is now blocked in the gate inside the build.
          gate.WaitUntilReached();
          // Let the build go on while the campaign is being deleted.
          opener = std::thread([&gate] { gate.Open(); });
          break;
        case kBuiltNotPolled:
          campaign->Start();
          while (campaign->reads == 0) std::this_thread::yield();
          break;
        case kPlaying:
          campaign->Start();
          RunUntilLoaded(*campaign);
          break;
        case kEndedWhileLoading:
          campaign->gate = &gate;
          campaign->Start();
          gate.WaitUntilReached();
          opener = std::thread([&gate] { gate.Open(); });
          // Ending while the loader resumes must return to idle with no loader left running.
          campaign->End();
          EXPECT_EQ(campaign->GetState(), LevelLoadingCampaign::kIdle);
          EXPECT_FALSE(campaign->IsLoaderStarted());
          // Started again from Idle, it loads afresh.
          campaign->gate = nullptr;
          campaign->Start();
          RunUntilLoaded(*campaign);
          EXPECT_EQ(campaign->GetState(), LevelLoadingCampaign::kPlaying);
          EXPECT_EQ(sessions.alive, 1);
          break;
        case kRestartedThenGone:
          campaign->Start();
          RunUntilLoaded(*campaign);
          // The restart starts a new load that is still running when the campaign is deleted.
          EventSystem::Get().FireEvent("RestartLevel");
          break;
      }
      // Deleting the campaign here runs TestFreeplay's destructor, which waits for the loader.
      campaign.reset();
    }
    // Joined only after the campaign is gone; the gate is declared outside the inner scope, so it
    // outlives both.
    if (opener.joinable()) opener.join();
    EXPECT_EQ(sessions.alive, 0);
    // A deleted campaign no longer hears the level events.
    EventSystem::Get().FireEvent("RestartLevel");
    EXPECT_EQ(sessions.alive, 0);
  }
}

}  // namespace
}  // namespace tesk::scenetests
