// The game's two machines (every state and event), switching the current
// campaign, the pause and focus handlers, the console commands' events and
// messages, and the debug keys' gate.

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/time/Clock.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigns/CampaignBase.h"
#include "game/flow/GameCommands.h"
#include "game/flow/GameVars.h"
#include "game/flow/SplashScreenSequence.h"
#include "game/flow/TheGame.h"
#include "game/playfield/FloatingGameText.h"
#include "game/playfield/Players.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/StatsLink.h"
#include "game/stats/StatsManager.h"

namespace tesk {
namespace {

// Shared by every FakeCampaign a test makes, so calls from several campaigns land in one sequence,
// and a test can check order across them, such as one campaign's end and deletion coming before
// the next one's start.
struct CampaignLog {
  std::vector<std::string> calls;
};

// Records each call TheGame makes as "name:call". The destructor records ":deleted", which shows
// when the game destroys the unique_ptr it was handed. `finished` and `consume` are public so a
// test can steer the game from outside.
class FakeCampaign : public CampaignBase {
 public:
  FakeCampaign(std::string name, CampaignLog& log) : m_name(std::move(name)), m_log(log) {}
  // Writes through the reference, so the CampaignLog must outlive the campaign. The fixture's
  // TearDown relies on this when it resets the game first.
  ~FakeCampaign() override { m_log.calls.push_back(m_name + ":deleted"); }
  void Start() override { m_log.calls.push_back(m_name + ":start"); }
  void Update() override { m_log.calls.push_back(m_name + ":update"); }
  void End() override { m_log.calls.push_back(m_name + ":end"); }
  void Draw() override { m_log.calls.push_back(m_name + ":draw"); }
  // The return value is what a test chooses through `consume`. Its default of true is what the
  // pause test expects OnInputEvent to pass back once the game is unpaused.
  bool OnInput(const InputEvent&) override {
    m_log.calls.push_back(m_name + ":input");
    return consume;
  }
  // A test sets `finished` on the running campaign. On the next frame, the game then ends and
  // deletes the campaign instead of updating it.
  bool IsFinished() const override { return finished; }
  std::string GetName() const override { return m_name; }
  bool finished = false;
  bool consume = true;

 private:
  std::string m_name;
  CampaignLog& m_log;
};

// Derives from boost::signals2::trackable, the library's base for objects whose bound slots can be
// tracked. Being a fixture member, a fresh one exists for each test.
struct Recorder : boost::signals2::trackable {
  std::vector<std::string> fired;
  std::vector<NamedParams> params;
  // Takes the event's name from the "EventName" key, which is the name the tests compare. It keeps
  // the whole bag so a test can read other keys later; if the key is absent, an empty name is
  // stored.
  void On(const NamedParams& p) {
    std::string name;
    p.Get("EventName", &name);
    fired.push_back(name);
    params.push_back(p);
  }
  // Binds On once per name. Events fired before this call are not seen. All names share the one
  // `fired` vector, so the order across different events is kept.
  void Listen(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      EventSystem::Get().RegisterHandler(name, boost::bind(&Recorder::On, this, boost::placeholders::_1));
    }
  }
};

// Built on ConsoleTest, which supplies the `commands`, `log`, `calls` and AddRecorder used below.
// Each test starts with cinematics and developer mode switched off.
class TheGameTest : public testing::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // With cinematics off, LoadCompleted takes the game machine straight to LoadingMenus instead
    // of the intro. Developer off closes the debug keys' gate.
    PlayCinematics = false;
    Developer = false;
  }
  void TearDown() override {
    // The game is reset before ConsoleTest's teardown and before the members are destroyed.
    // Members die in reverse order, `campaigns` before `game`, and a campaign's destructor still
    // writes into `campaigns`.
    game.reset();
    PlayCinematics = true;
    Developer = false;
    ConsoleTest::TearDown();
  }
  // Replaces any earlier game. Destroying that game's unique_ptr deletes its campaign, which
  // ToGameState's recursion and the per-case loops rely on.
  void Make() {
    game = std::make_unique<TheGame>();
    game->SetReady(true);
  }
  // A game whose main machine is in `state` (splash without pictures).
  void ToMainState(int state) {
    // The main machine only advances on the event equal to its state, so raising events[0..state)
    // moves it one step each. For example, state 2 raises ShowSplashScreensAndStartLoading and
    // SplashScreensShown. The array holds four events, so `state` may be 0 to 4.
    Make();
    const int events[] = {TheGame::kShowSplashScreensAndStartLoading, TheGame::kSplashScreensShown,
                          TheGame::kLoadingEnd, TheGame::kLoadingScreenFaded};
    for (int i = 0; i < state; ++i) game->RaiseMainEvent(events[i]);
    // Under gtest, a failed ASSERT here only returns from this helper; the calling test keeps
    // running.
    ASSERT_EQ(game->GetMainState(), state);
  }
  // A game whose game machine is in `state`.
  void ToGameState(int state) {
    // Replays the shortest path to each game state on a fresh game. For a state with no case, no
    // event is raised and the final ASSERT fails.
    Make();
    switch (state) {
      case TheGame::kGameInitial:
        break;
      case TheGame::kIntroCinematic:
        // Entering the intro switches PlayCinematics off again (see the intro test), so it has to
        // be on just before LoadCompleted.
        PlayCinematics = true;  // so the intro stays
        game->RaiseGameEvent(TheGame::kLoadCompleted);
        break;
      case TheGame::kLoadingMenus:
        game->RaiseGameEvent(TheGame::kLoadCompleted);
        game->RaiseGameEvent(TheGame::kBackToMenus);
        break;
      case TheGame::kMenus:
        game->RaiseGameEvent(TheGame::kLoadCompleted);
        game->RaiseGameEvent(TheGame::kBackToMenus);
        game->RaiseGameEvent(TheGame::kMenusLoaded);
        break;
      // Recurses to reach the menus, which makes a new game. Setting a campaign from the menus
      // then starts "a" and enters PlayingCampaign, as the switching test checks.
      case TheGame::kPlayingCampaign:
        ToGameState(TheGame::kMenus);
        game->SetCurrentCampaign(std::make_unique<FakeCampaign>("a", campaigns));
        break;
    }
    ASSERT_EQ(game->GetGameState(), state);
  }

  std::unique_ptr<TheGame> game;
  CampaignLog campaigns;
  Recorder recorder;
};

// Each state/event pair gets a fresh game. Only the event numbered like the current state advances
// it: for example, state 1 moves to 2 on event 1 and stays at 1 on any other event.
TEST_F(TheGameTest, TheStartUpMachineOnlyMovesForwardOneStepAtATime) {
  for (int state = 0; state < TheGame::kNumMainStates; ++state) {
    for (int event = 0; event < TheGame::kNumMainEvents; ++event) {
      SCOPED_TRACE(std::to_string(state) + " on " + std::to_string(event));
      ToMainState(state);
      game->RaiseMainEvent(event);
      EXPECT_EQ(game->GetMainState(), event == state ? state + 1 : state);
    }
  }
  Make();
  // Main states have text names. The game state name comes back as its number: kIntroCinematic
  // gives "1".
  EXPECT_EQ(game->GetMainStateName(TheGame::kMainRunning), "Main Running");
  EXPECT_EQ(game->GetGameStateName(TheGame::kIntroCinematic), "1");
}

TEST_F(TheGameTest, TheGameStateMachineFollowsItsTable) {
  // [state][event] -> state; events: LoadCompleted, BackToMenus, MenusLoaded, RequestCampaign, StartCampaign.
  const int I = TheGame::kGameInitial, C = TheGame::kIntroCinematic, L = TheGame::kLoadingMenus,
            M = TheGame::kMenus, P = TheGame::kPlayingCampaign;
  const int expected[5][5] = {
      /* Initial */ {C, I, I, C, I},
      /* Intro   */ {C, L, C, C, P},
      /* Loading */ {L, L, M, L, L},
      /* Menus   */ {M, M, M, C, P},
      /* Playing */ {P, L, P, P, P},
  };
  for (int state = 0; state < TheGame::kNumGameStates; ++state) {
    for (int event = 0; event < TheGame::kNumGameEvents; ++event) {
      SCOPED_TRACE(std::to_string(state) + " on " + std::to_string(event));
      ToGameState(state);
      // Set after ToGameState, which can leave the flag off. This is why Initial on LoadCompleted
      // gives C here rather than L.
      PlayCinematics = true;  // an intro entered stays
      game->RaiseGameEvent(event);
      EXPECT_EQ(game->GetGameState(), expected[state][event]);
    }
  }
}

TEST_F(TheGameTest, TheIntroPlaysOnceAndIsSkippedWhenSwitchedOff) {
  Make();
  PlayCinematics = true;
  game->RaiseGameEvent(TheGame::kLoadCompleted);
  EXPECT_EQ(game->GetGameState(), TheGame::kIntroCinematic);
  EXPECT_FALSE(PlayCinematics.value);
  game->QuitToMainMenu();  // the intro's screen goes on
  EXPECT_EQ(game->GetGameState(), TheGame::kLoadingMenus);
  Make();
  game->RaiseGameEvent(TheGame::kLoadCompleted);  // switched off: straight on
  EXPECT_EQ(game->GetGameState(), TheGame::kLoadingMenus);
  Make();
  game->DoPlayCinematics();
  game->CampaignRequested();
  EXPECT_EQ(game->GetGameState(), TheGame::kIntroCinematic);
}

TEST_F(TheGameTest, TheLoadingScreenFadesIntoTheMenusAndStartsThePlayTimeReports) {
  Make();
  // A sequence with no pictures. The main machine's timing below is driven only by the seconds
  // passed to UpdateFrame.
  game->StartSplash(std::make_unique<SplashScreenSequence>(2.0f, std::vector<Texture*>{}, nullptr, nullptr, nullptr));
  game->GetSplashScreenSequence()->SetSleepMilliseconds(0);
  game->UpdateFrame(0.1);  // no pictures: the fade into the logo begins
  EXPECT_EQ(game->GetMainState(), TheGame::kStartLoadingAndShowSplash);
  // 0.1 + 1.1 = 1.2 seconds in total. That is enough to finish the fade into the logo, whereas 0.1
  // seconds alone was not.
  game->UpdateFrame(1.1);  // faded: the logo and its bar
  EXPECT_EQ(game->GetMainState(), TheGame::kWaitingOnLoadingThread);
  game->UpdateFrame(0.1);
  EXPECT_EQ(game->GetMainState(), TheGame::kWaitingOnLoadingThread);  // the loader is not done
  // Loading finishing is seen one frame after SetLoadingDone. The main state moves one frame after
  // that, so two frames pass before kFadingLoadingScreen.
  game->SetLoadingDone();
  game->UpdateFrame(0.1);  // sees the loader: loading done
  EXPECT_TRUE(game->IsLoadingFinished());
  game->UpdateFrame(0.1);  // one frame later
  EXPECT_EQ(game->GetMainState(), TheGame::kFadingLoadingScreen);
  EXPECT_FALSE(game->GetPlayTime().IsReporting());
  game->UpdateFrame(0.5);
  EXPECT_EQ(game->GetMainState(), TheGame::kFadingLoadingScreen);
  // 0.5 seconds of fading is not enough; 0.5 + 0.6 = 1.1 seconds is. Reaching MainRunning releases
  // the splash sequence and starts the play-time reports. It also moves the game machine from
  // Initial to LoadingMenus, since cinematics are off.
  game->UpdateFrame(0.6);
  EXPECT_EQ(game->GetMainState(), TheGame::kMainRunning);
  EXPECT_EQ(game->GetSplashScreenSequence(), nullptr);
  EXPECT_TRUE(game->GetPlayTime().IsReporting());
  EXPECT_EQ(game->GetGameState(), TheGame::kLoadingMenus);  // no intro: on to the menus
}

TEST_F(TheGameTest, SwitchingCampaignsStartsEndsAndDeletesThemByTheRules) {
  ToGameState(TheGame::kGameInitial);
  recorder.Listen({"NewCampaign"});
  // Not started outside the menus and the intro; replaced unstarted later.
  game->SetCurrentCampaign(std::make_unique<FakeCampaign>("early", campaigns));
  EXPECT_EQ(game->GetGameState(), TheGame::kGameInitial);
  game->RaiseGameEvent(TheGame::kLoadCompleted);
  game->RaiseGameEvent(TheGame::kBackToMenus);
  game->RaiseGameEvent(TheGame::kMenusLoaded);
  game->SetCurrentCampaign(std::make_unique<FakeCampaign>("a", campaigns));
  EXPECT_EQ(campaigns.calls, (std::vector<std::string>{"early:deleted", "a:start"}));
  EXPECT_EQ(game->GetGameState(), TheGame::kPlayingCampaign);
  // Replaced while playing: ended, deleted, the new one starts at once.
  campaigns.calls.clear();
  game->SetCurrentCampaign(std::make_unique<FakeCampaign>("b", campaigns));
  EXPECT_EQ(campaigns.calls, (std::vector<std::string>{"a:end", "a:deleted", "b:start"}));
  EXPECT_EQ(game->GetGameState(), TheGame::kPlayingCampaign);
  // Of the three campaigns set, two fire NewCampaign, and the second of those events carries "b".
  ASSERT_EQ(recorder.fired.size(), 2u);
  std::string name;
  recorder.params[1].Get("CampaignName", &name);
  EXPECT_EQ(name, "b");
}

TEST_F(TheGameTest, AFinishedCampaignIsNeitherUpdatedNorDrawnAndReturnsToTheMenus) {
  // ToGameState leaves the main machine at its start. Raising its four events makes the next frame
  // a running one, in which the campaign is updated and then drawn.
  ToGameState(TheGame::kPlayingCampaign);
  game->RaiseMainEvent(TheGame::kShowSplashScreensAndStartLoading);
  game->RaiseMainEvent(TheGame::kSplashScreensShown);
  game->RaiseMainEvent(TheGame::kLoadingEnd);
  game->RaiseMainEvent(TheGame::kLoadingScreenFaded);
  game->UpdateFrame(0.016);
  EXPECT_EQ(campaigns.calls, (std::vector<std::string>{"a:start", "a:update", "a:draw"}));
  // The cast holds because the current campaign is the FakeCampaign that ToGameState made.
  static_cast<FakeCampaign*>(game->GetCurrentCampaign())->finished = true;
  campaigns.calls.clear();
  game->UpdateFrame(0.016);
  // A finished campaign gets no update or draw, only end and deletion. The game returns to
  // LoadingMenus and marks the other campaign data stale.
  EXPECT_EQ(campaigns.calls, (std::vector<std::string>{"a:end", "a:deleted"}));
  EXPECT_EQ(game->GetGameState(), TheGame::kLoadingMenus);
  EXPECT_TRUE(game->IsOtherCampaignDataStale());
}

TEST_F(TheGameTest, QuitToMainMenuOnlyLeavesACampaign) {
  // Outside a campaign, QuitToMainMenu leaves the state as it is. The intro's case is checked in
  // the intro test.
  for (int state : {TheGame::kGameInitial, TheGame::kLoadingMenus, TheGame::kMenus}) {
    ToGameState(state);
    game->QuitToMainMenu();
    EXPECT_EQ(game->GetGameState(), state);
  }
  ToGameState(TheGame::kPlayingCampaign);
  game->QuitToMainMenu();
  EXPECT_EQ(game->GetGameState(), TheGame::kLoadingMenus);
  EXPECT_EQ(game->GetCurrentCampaign(), nullptr);
}

TEST_F(TheGameTest, PauseHoldsTheGameClockOnceAndUnpauseReleasesIt) {
  ToGameState(TheGame::kPlayingCampaign);
  recorder.Listen({"QuitWithWarning", "QuitNoWarning"});
  // ConfirmType picks the event fired on pause. Only "NoWarning" fires QuitNoWarning, in any
  // letter case; any other value, or no parameter, fires QuitWithWarning.
  struct Case {
    const char* confirm;  // null: no parameter
    const char* fired;
  } cases[] = {{nullptr, "QuitWithWarning"}, {"NoWarning", "QuitNoWarning"}, {"nowarning", "QuitNoWarning"},
               {"NOWARNING", "QuitNoWarning"}, {"Other", "QuitWithWarning"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confirm ? c.confirm : "(none)");
    recorder.fired.clear();
    NamedParams params;
    if (c.confirm) params.Set("ConfirmType", std::string(c.confirm));
    game->Pause(params);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_TRUE(game->GetGameClock()->IsPaused());
    EXPECT_TRUE(game->IsGamePaused());
    // A second pause while already paused fires nothing more, so each case records exactly one
    // event. One Unpause then releases the clock.
    game->Pause(params);  // a second pause: nothing
    EXPECT_EQ(recorder.fired, std::vector<std::string>{c.fired});
    game->Unpause();
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(game->GetGameClock()->IsPaused());
  }
  // Paused, no campaign update; the campaign still draws.
  game->RaiseMainEvent(TheGame::kShowSplashScreensAndStartLoading);
  game->RaiseMainEvent(TheGame::kSplashScreensShown);
  game->RaiseMainEvent(TheGame::kLoadingEnd);
  game->RaiseMainEvent(TheGame::kLoadingScreenFaded);
  game->Pause(NamedParams());
  campaigns.calls.clear();
  game->UpdateFrame(0.016);
  EXPECT_EQ(campaigns.calls, std::vector<std::string>{"a:draw"});
  // Input does not reach a paused campaign.
  InputEvent press{};
  press.type = INPUT_EVENT_PRESSED;
  press.code = INPUT_KEY_SPACE;
  campaigns.calls.clear();
  // While paused, input is refused before reaching the campaign. Once unpaused, OnInputEvent
  // returns the campaign's `consume`, which is true.
  EXPECT_FALSE(game->OnInputEvent(press));
  EXPECT_TRUE(campaigns.calls.empty());
  game->Unpause();
  EXPECT_TRUE(game->OnInputEvent(press));
  EXPECT_EQ(campaigns.calls, std::vector<std::string>{"a:input"});
}

// The menus offer Continue only while the statistics hold a saved
// adventure; without statistics there is none.
TEST_F(TheGameTest, TheMenusEnableContinueForASavedAdventure) {
  // Listening starts before ToGameState reaches the menus, so that first arrival fires the first
  // "UIDisableContinueGameButton"; no statistics exist yet.
  recorder.Listen({"UIEnableContinueGameButton", "UIDisableContinueGameButton"});
  ToGameState(TheGame::kMenus);
  // Back from a campaign to the menus.
  auto backToMenus = [this] {
    game->SetCurrentCampaign(std::make_unique<FakeCampaign>("a", campaigns));
    game->RaiseGameEvent(TheGame::kBackToMenus);
    game->RaiseGameEvent(TheGame::kMenusLoaded);
  };
  {
    StatsManager stats;
    stats.ResetStats();
    stats.Startup();
    backToMenus();
    NamedParams adventure;
    adventure.Set("Params", std::string("Medium"));
    EventSystem::Get().FireEvent("StartNewAdventure", &adventure);
    ASSERT_TRUE(stats.CanContinueGame());
    // The four events come from: arriving without statistics, arriving with reset statistics,
    // arriving after "StartNewAdventure", and arriving after `stats` has gone out of scope.
    backToMenus();
  }
  backToMenus();
  EXPECT_EQ(recorder.fired, (std::vector<std::string>{"UIDisableContinueGameButton", "UIDisableContinueGameButton",
                                                      "UIEnableContinueGameButton",
                                                      "UIDisableContinueGameButton"}));
}

// The puzzles open as the Sphinx is given, wherever the player is (the
// assembly in the adventure, the console on the menus), and shut again when
// the artifacts are taken back; the way back to the menus says it again.
TEST_F(TheGameTest, ThePuzzlesOpenAsTheSphinxIsGivenAndStayOpenOnTheWayBackToTheMenus) {
  recorder.Listen({"UIUnlockPuzzleCampaign", "UILockPuzzleCampaign"});
  ArtifactsManager artifacts;
  artifacts.LoadText("Artifact Sphinx { DisplayName \"The Sphinx\" NumberOfFragments 1 TexturePath \"gfx/\" "
                     "TextureFragmentPrefix \"s\" TextureNormal \"s\" TextureHighlight \"s\" TextureGlow \"s\" }\n",
                     "Artifacts.txt");
  CampaignDataManager data;
  StatsManager stats;
  stats.ResetStats();
  stats.Startup();
  auto giveTheSphinx = [] {
    NamedParams sphinx;
    sphinx.Set("Name", std::string("Sphinx"));
    EventSystem::Get().FireEvent("GiveArtifact", &sphinx);
  };
  // The loop runs once in the menus and once in a campaign, each on a fresh game with its handlers
  // registered. "GiveArtifact" for the Sphinx fires one unlock, and "ResetArtifacts" fires one
  // lock.
  for (int state : {TheGame::kMenus, TheGame::kPlayingCampaign}) {
    SCOPED_TRACE(state);
    ToGameState(state);
    game->RegisterEventHandlers();
    recorder.fired.clear();
    giveTheSphinx();
    EXPECT_EQ(recorder.fired, std::vector<std::string>{"UIUnlockPuzzleCampaign"});
    EventSystem::Get().FireEvent("ResetArtifacts");
    EXPECT_EQ(recorder.fired, (std::vector<std::string>{"UIUnlockPuzzleCampaign", "UILockPuzzleCampaign"}));
  }
  // The campaign that gave it ends: the menus load and open the puzzles.
  for (int event : {TheGame::kShowSplashScreensAndStartLoading, TheGame::kSplashScreensShown, TheGame::kLoadingEnd,
                    TheGame::kLoadingScreenFaded}) {
    game->RaiseMainEvent(event);
  }
  giveTheSphinx();
  recorder.fired.clear();
  EventSystem::Get().FireEvent("ReturnToMainMenu");
  ASSERT_EQ(game->GetGameState(), TheGame::kLoadingMenus);
  // Up to 100 frames, stopping as soon as the menus are loaded. The cap keeps the loop bounded if
  // they never load.
  for (int frame = 0; frame < 100 && game->GetGameState() == TheGame::kLoadingMenus; ++frame) game->UpdateFrame(0.016);
  EXPECT_EQ(game->GetGameState(), TheGame::kMenus);
  // Arriving at the menus with the Sphinx given fires the unlock again, exactly once.
  EXPECT_EQ(recorder.fired, std::vector<std::string>{"UIUnlockPuzzleCampaign"});
}

// The heads-up score and the match streak are the statistics': the game
// neither answers them itself nor takes the statistics' answers away when
// it starts or stops.
TEST_F(TheGameTest, TheHudScoreIsTheStatistics) {
  StatsManager stats;
  stats.ResetStats();
  stats.Startup();
  Make();
  game->Startup();
  NamedParams points;
  points.Set("Score", 120);
  // Two events of 120 points each make 240 in the "adventure" score. Shutdown leaves that score
  // unchanged.
  EventSystem::Get().FireEvent("AddToLevelScore", &points);
  EventSystem::Get().FireEvent("AddToLevelScore", &points);
  EXPECT_EQ(StatsLink::GetCampaignScore("adventure"), 240);
  game->Shutdown();
  EXPECT_EQ(StatsLink::GetCampaignScore("adventure"), 240);
}

// From start-up the game keeps the play field the level session stores and
// answers it to the scenes (the shooters ask the scenes' links), parents the session's clock to its
// own, and makes the scenes' coins and treasures.
TEST_F(TheGameTest, TheGameKeepsTheStoredPlayFieldAndMakesCoins) {
  Make();
  game->Startup();
  const AABB2d wide(-44.0f, -25.0f, 954.0f, 537.0f);
  ASSERT_TRUE(GetSessionLinks().storePlayfieldRect);
  // The rectangle stored through the session link is the one both the game and the scene links
  // answer afterwards.
  GetSessionLinks().storePlayfieldRect(wide);
  EXPECT_EQ(game->GetPlayfieldRect().mins, wide.mins);
  EXPECT_EQ(GetSceneLinks().GetPlayfieldRect().maxs, wide.maxs);
  ASSERT_TRUE(GetSessionLinks().gameClock);
  EXPECT_EQ(GetSessionLinks().gameClock(), game->GetGameClock());
  EXPECT_TRUE(GetSceneLinks().makeAnkhCoin && GetSceneLinks().spawnRandomTreasure &&
              GetSceneLinks().spawnTreasureByName && GetSceneLinks().ankhCoinPointValue);
  EXPECT_EQ(GetSceneLinks().ankhCoinPointValue(), 250);
  // The scenes' score texts stay whole within the field: one made at its
  // left edge is moved in, one in the middle stays centred where it is.
  ASSERT_TRUE(GetSceneLinks().makeFloatingText);
  // The points run from the field's left edge (-44) to its right edge (954). Taking 80 as the
  // line's width, as the checks do, the left must lie within -44 to 874. At 455, a centred line
  // starts at 455 - 40 = 415.
  for (const float x : {-44.0f, -20.0f, 455.0f, 954.0f}) {
    std::unique_ptr<GameObject> made = GetSceneLinks().makeFloatingText(Vector2(x, 300.0f), u"+1250", Rgba::kWhite);
    auto* text = dynamic_cast<FloatingGameText*>(made.get());
    ASSERT_TRUE(text);
    const Vector2 left = text->GetLineLeft(0, 80.0f);
    EXPECT_GE(left.x, wide.mins.x) << x;
    EXPECT_LE(left.x + 80.0f, wide.maxs.x) << x;
    if (x == 455.0f) EXPECT_EQ(left.x, 415.0f);
  }
  // After shutdown and destruction, the session link is empty and the scenes fall back to the 910
  // x 512 canvas.
  game->Shutdown();
  game.reset();
  // Gone with the game: the canvas again.
  EXPECT_FALSE(GetSessionLinks().storePlayfieldRect);
  EXPECT_EQ(GetSceneLinks().GetPlayfieldRect().maxs, Vector2(910, 512));
}

TEST_F(TheGameTest, LosingTheFocusPausesAPlayedCampaignOnlyOutsideDeveloperMode) {
  ToGameState(TheGame::kMenus);
  game->RegisterEventHandlers();
  // In the menus, losing focus does not pause the game.
  EventSystem::Get().FireEvent("OnAppLoseFocus");
  EXPECT_FALSE(game->IsPaused());  // the menus: muted only
  EventSystem::Get().FireEvent("OnAppGainFocus");
  game->SetCurrentCampaign(std::make_unique<FakeCampaign>("a", campaigns));
  // With a campaign playing, developer mode keeps focus loss from pausing. Outside developer mode
  // it pauses, and regaining focus does not unpause; only the "Unpause" event does.
  Developer = true;
  EventSystem::Get().FireEvent("OnAppLoseFocus");
  EXPECT_FALSE(game->IsPaused());
  Developer = false;
  EventSystem::Get().FireEvent("OnAppLoseFocus");
  EXPECT_TRUE(game->IsPaused());
  EventSystem::Get().FireEvent("OnAppGainFocus");
  EXPECT_TRUE(game->IsPaused());  // until "Unpause"
  EventSystem::Get().FireEvent("Unpause");
  EXPECT_FALSE(game->IsPaused());
}

TEST_F(TheGameTest, CommandsFireTheirEventsWithTheirParameters) {
  Make();
  game->RegisterCommands();
  recorder.Listen({"AddToLevelScore", "AddToAnkhCoins", "CityReached", "MovePlayer", "ReloadOtherCampaignData",
                   "GiveSunDisc", "FoundSunDisc", "ResetCities", "RefreshCampaignMap", "SetLevelsPlayed",
                   "ReceiveCanopicJar", "MoveThief"});
  struct Case {
    const char* line;
    std::vector<std::string> events;
    const char* key;
    std::string text;  // expected text value, or
    int number;        // expected number (when text is empty and key is set)
  } cases[] = {
      {"GivePoints", {"AddToLevelScore"}, "Score", "", 500},
      {"GivePoints 0", {"AddToLevelScore"}, "Score", "", 500},
      {"GivePoints lots", {"AddToLevelScore"}, "Score", "", 500},
      {"GivePoints -20", {"AddToLevelScore"}, "Score", "", -20},
      {"GivePoints 12abc", {"AddToLevelScore"}, "Score", "", 12},
      {"GiveCoins", {"AddToAnkhCoins"}, "AnkhCoins", "", 0},
      {"GiveCoins 7", {"AddToAnkhCoins"}, "AnkhCoins", "", 7},
      {"GiveCity", {"CityReached"}, "CityName", "", 0},
      {"GiveCity Tyre Memphis", {"CityReached"}, "CityName", "Tyre", 0},
      {"GiveCity \"New Tyre\"", {"CityReached"}, "CityName", "New Tyre", 0},
      {"MovePlayer Tyre chariot", {"MovePlayer"}, "Chariot", "chariot", 0},
      {"ReloadOtherCampaignData PUZZLE", {"ReloadOtherCampaignData"}, "Params", "PUZZLE", 0},
      {"ReloadOtherCampaignData adventure", {}, nullptr, "", 0},
      {"GiveSunDisc Ra", {"FoundSunDisc", "GiveSunDisc"}, "SunDiscName", "Ra", 0},
      {"SetLevelsPlayed 12 13", {"SetLevelsPlayed"}, "LevelsPlayed", "", 12},
      {"GiveCanopicJar Hapi", {"ReceiveCanopicJar"}, "JarName", "Hapi", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    recorder.fired.clear();
    recorder.params.clear();
    commands->ExecuteCommandString(c.line);
    EXPECT_EQ(recorder.fired, c.events);
    // Rows with no key, or whose command fired nothing, stop after the event check. For text keys,
    // `number` is ignored; for example, GiveCity with no argument expects "".
    if (!c.key || recorder.params.empty()) continue;
    const std::string key = c.key;
    // Only these three keys are read as int; every other key is read as text.
    const bool numeric = key == "Score" || key == "AnkhCoins" || key == "LevelsPlayed";
    if (!numeric) {
      std::string text;
      EXPECT_EQ(recorder.params.back().Get(c.key, &text), NamedParams::kFound);
      EXPECT_EQ(text, c.text);
    } else {
      int number = -1;
      EXPECT_EQ(recorder.params.back().Get(c.key, &number), NamedParams::kFound);
      EXPECT_EQ(number, c.number);
    }
  }
  // GivePoints' other parameters.
  commands->ExecuteCommandString("GivePoints 5");
  // Starts at PLAYER_NONE, so if the key is missing the check against PLAYER_1 fails. The player
  // and the (400, 300) position are GivePoints' own values when only a score is given.
  Players player = PLAYER_NONE;
  Vector2 position;
  recorder.params.back().Get("Player", &player);
  recorder.params.back().Get("Position", &position);
  EXPECT_EQ(player, PLAYER_1);
  EXPECT_EQ(position, Vector2(400, 300));
  // All cities: 20 events, the last bag still holding the last city.
  recorder.fired.clear();
  recorder.params.clear();
  commands->ExecuteCommandString("GiveAllCities");
  ASSERT_EQ(recorder.fired.size(), 20u);
  EXPECT_EQ(recorder.fired.front(), "ResetCities");
  EXPECT_EQ(recorder.fired.back(), "RefreshCampaignMap");
  std::string city;
  // The last bag recorded is RefreshCampaignMap's, and it still carries the CityName of the last
  // city given.
  recorder.params.back().Get("CityName", &city);
  EXPECT_EQ(city, "Hotan");
}

TEST_F(TheGameTest, CommandMessagesAndToggles) {
  Make();
  game->RegisterCommands();
  commands->ExecuteCommandString("SetDebugEffect sparkle");
  EXPECT_EQ(game->GetDebugEffectName(), "sparkle");
  EXPECT_TRUE(log.Contains("Effect name is sparkle"));
  const bool before = ArePowerupsEnabled();
  // Two toggles bring the setting back to where it was, and each logs its own message.
  commands->ExecuteCommandString("Powerups");
  commands->ExecuteCommandString("Powerups");
  EXPECT_EQ(ArePowerupsEnabled(), before);
  EXPECT_TRUE(log.Contains("Powerups disabled"));
  EXPECT_TRUE(log.Contains("Powerups enabled"));
  // A campaign that cannot be loaded is an error, in red, whoever plays.
  ASSERT_FALSE(Developer);
  // Loading a campaign that does not exist is logged as a red error even with developer mode off.
  commands->ExecuteCommandString("LoadCampaign nothere");
  EXPECT_TRUE(log.Has("Error: Could not load campaign 'nothere'.", Rgba::kRed)) << log.All();
}

TEST_F(TheGameTest, LoadReadsLevelModeAndDifficulty) {
  struct Case {
    const char* arguments;
    const char* level;
    const char* mode;
    const char* difficulty;
    const char* invalid;
    bool valid;
  } cases[] = {
      {"Vale01", "Vale01", "classic", "medium", "", true},
      {"Vale01 hard", "Vale01", "classic", "hard", "", true},
      {"Vale01 survival nightmare", "Vale01", "survival", "medium", "nightmare", true},
      {"Vale01 easy hard", "Vale01", "classic", "hard", "", true},
      {"Vale01 Classic INSANE", "Vale01", "Classic", "INSANE", "", true},
      {"", "", "classic", "medium", "", true},
      {"../../etc/passwd", "../../etc/passwd", "classic", "medium", "", false},
      {"Vale01 ../Classic", "Vale01", "../Classic", "medium", "", false},
      {"a/b", "a/b", "classic", "medium", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const LoadCommandArguments load = ReadLoadCommand(c.arguments);
    EXPECT_EQ(load.level, c.level);
    EXPECT_EQ(load.mode, c.mode);
    EXPECT_EQ(load.difficulty, c.difficulty);
    EXPECT_EQ(load.invalidDifficulty, c.invalid);
    EXPECT_EQ(load.valid, c.valid);
  }
}

TEST_F(TheGameTest, LoadPlaysASingleLevelCampaignOrShowsTheUsage) {
  ToGameState(TheGame::kMenus);
  game->RegisterCommands();
  // An invalid level shows the usage and makes no campaign.
  commands->ExecuteCommandString("Load ../secret classic");
  EXPECT_TRUE(log.Contains("Load a level file. Syntax is load <levelName> [campaignName] [difficulty]"));
  EXPECT_EQ(game->GetCurrentCampaign(), nullptr);
  // An unknown difficulty only warns. The level still loads as the "singlelevel" campaign and play
  // starts.
  commands->ExecuteCommandString("Load Vale01 survival bogus");
  EXPECT_TRUE(log.Contains("Invalid level difficulty bogus specified, defaulting to medium."));
  ASSERT_NE(game->GetCurrentCampaign(), nullptr);
  EXPECT_EQ(game->GetCurrentCampaign()->GetName(), "singlelevel");
  EXPECT_EQ(game->GetGameState(), TheGame::kPlayingCampaign);
}

TEST_F(TheGameTest, DebugKeysAnswerOnlyPressesInDeveloperMode) {
  Make();
  InputEvent event{};
  event.code = INPUT_KEY_F3;
  event.type = INPUT_EVENT_PRESSED;
  // Outside developer mode, neither handler takes F3.
  EXPECT_FALSE(game->OnDebugKey(event));
  EXPECT_FALSE(game->OnDebugEffectKey(event));
  Developer = true;
  EXPECT_TRUE(game->OnDebugKey(event));
  // In developer mode only presses count. A release is refused by OnDebugKey and by OnInputEvent
  // as a whole.
  event.type = INPUT_EVENT_RELEASED;
  EXPECT_FALSE(game->OnDebugKey(event));
  EXPECT_FALSE(game->OnInputEvent(event));
  event.type = INPUT_EVENT_PRESSED;
  // The numpad multiply key belongs to the effect handler. A plain letter such as A is taken by
  // neither handler.
  event.code = INPUT_KEY_NUMPAD_MULTIPLY;
  EXPECT_TRUE(game->OnDebugEffectKey(event));
  event.code = INPUT_KEY_A;
  EXPECT_FALSE(game->OnDebugEffectKey(event));
  EXPECT_FALSE(game->OnDebugKey(event));
}

// The keys made for a level (F and L drop a powerup, F3 clears the trains)
// run the command their scene registers: pressed on the menus of a fresh
// start, where no level was made yet, they do nothing and report nothing;
// once the command is there they run it.
TEST_F(TheGameTest, TheLevelKeysDoNothingBeforeALevelAndRunTheLevelsCommandsAfter) {
  ToGameState(TheGame::kMenus);
  Developer = true;
  const struct {
    int code;
    const char* command;
    const char* ran;
  } keys[] = {{INPUT_KEY_F, "GivePowerup", "GivePowerup:fireball"},
              {INPUT_KEY_L, "GivePowerup", "GivePowerup:lightningbolt"},
              {INPUT_KEY_F3, "DestroyTrains", "DestroyTrains:"}};
  InputEvent event{};
  event.type = INPUT_EVENT_PRESSED;
  log.Mark();
  for (const auto& key : keys) {
    event.code = key.code;
    // The key is reported as handled even though no command exists yet.
    EXPECT_TRUE(game->OnInputEvent(event)) << key.command;
  }
  // Only errors logged since the Mark at 804 count. gtest builds the message only when the check
  // fails, when `front()` has an element.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  EXPECT_TRUE(calls.empty());

  AddRecorder("GivePowerup");
  AddRecorder("DestroyTrains");
  for (const auto& key : keys) {
    event.code = key.code;
    EXPECT_TRUE(game->OnInputEvent(event)) << key.command;
  }
  // AddRecorder's entries read "command:arguments". F and L run GivePowerup with their powerup
  // names, and F3 runs DestroyTrains with none.
  EXPECT_EQ(calls, (std::vector<std::string>{keys[0].ran, keys[1].ran, keys[2].ran}));
}

}  // namespace
}  // namespace tesk
