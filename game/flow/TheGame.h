#pragma once
// TheGame: the game's subsystem ("TheGame", update priority 5), one of the two
// roots from which the subsystem manager finds the program: it registers
// itself at static initialisation, and its declared dependencies and linked
// subsystems bring in the rest. Creating it hands the program's identity
// (title, company, build text, build number) to the application.
//
// Two machines carry the game's flow:
//   "GameMainState": Initial -> StartLoadingThreadAndShowSplashScreens (the
//     splash pictures) -> WaitingOnLoadingThread (logo and loading bar until
//     the start-up loading is done) -> FadingLoadingScreen (the logo fades
//     over the menus) -> Main Running.
//   "GameState": Initial -> intro ("1") -> LoadingMenus (a loader thread) ->
//     Menus <-> PlayingCampaign (the one current campaign).
// Each frame (TheGame::Update) draws inside one renderer frame: the main
// machine's state, and once running the campaign, the screens, the debug
// effect and the developer overlays.
//
//   if (TheGame* game = GetTheGame()) game->SetCurrentCampaign(std::move(campaign));

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/StateMachine.h"
#include "engine/core/UnicodeString.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/core/math/AABB2d.h"
#include "game/flow/PlayTimeReport.h"

namespace tesk {

class Application;
class AchievementNotice;
class CampaignBase;
class Clock;
class EffectEmitter;
class LevelSelectUIManager;
class NamedParams;
class SplashScreenSequence;
struct InputEvent;
struct UIImagePlayback;

class TheGame : public SubsystemImplementation {
 public:
  static constexpr const char* kTitle = "Zemti - Trail Of The Ember Vale";
  static constexpr const char* kCompany = "Hollowmere";
  static constexpr int kBuildNumber = 82;
  // The exit code of a run stopped because its start-up loading failed.
  static constexpr int kStartupLoadingFailedExitCode = 1;
  // Shown on the menus when their pictures could not all be loaded.
  static constexpr const char* kMenuLoadFailedText = "#MenuLoadFailed";
  // Gives the application the game's name, maker and version, which name the
  // user data folder. The program does it before the application starts, so
  // that the check for a copy already running on that folder finds it; the
  // game's subsystem does it again when it is made (in-process runs).
  static void NameTheApplication(Application* application);

  enum MainState { kMainInitial, kStartLoadingAndShowSplash, kWaitingOnLoadingThread, kFadingLoadingScreen,
                   kMainRunning, kNumMainStates };
  enum MainEvent { kShowSplashScreensAndStartLoading, kSplashScreensShown, kLoadingEnd, kLoadingScreenFaded,
                   kNumMainEvents };
  enum GameStateId { kGameInitial, kIntroCinematic, kLoadingMenus, kMenus, kPlayingCampaign, kNumGameStates };
  enum GameEvent { kLoadCompleted, kBackToMenus, kMenusLoaded, kRequestCampaign, kStartCampaign, kNumGameEvents };

  TheGame();
  ~TheGame() override;

  // --- subsystem steps ---------------------------------------------------------
  void Startup() override;
  // Loading thread: the ball sets, the floating texts' font.
  void Preload() override;
  // Loading thread, after every subsystem's preload: the loader is done.
  void AfterPreload() override { SetLoadingDone(); }
  void BeginShutdown() override;
  // Reports the unreported play time and saves the current profile.
  void SaveForExit() override;
  void Shutdown() override;
  void Update() override;

  // One frame with the given real-time step (Update uses the application
  // clock's last step).
  void UpdateFrame(double frameDelta);

  // --- the flow ----------------------------------------------------------------
  // Shows the splash sequence and starts the start-up machine.
  void StartSplash(std::unique_ptr<SplashScreenSequence> splash);
  // Makes the campaign the one played (see the game-state rules).
  void SetCurrentCampaign(std::unique_ptr<CampaignBase> campaign);
  CampaignBase* GetCurrentCampaign() const { return m_currentCampaign.get(); }
  bool IsGamePaused() const;
  bool OnInputEvent(const InputEvent& event);

  // Loader threads' completion (any thread), read by the main thread.
  void SetLoadingDone(bool succeeded = true);
  bool IsLoaderThreadDone() const;
  // Main thread, once the start-up loading is done.
  void OnLoadingDone();
  // Tells the player that something could not be loaded: the text is shown
  // as given (its keys expanded by the caller; names, places and lines of
  // files in it as written) in a message box on the menus, at once when they
  // are shown, else when the game next arrives there.
  //   ReportLoadingError(ExpandLocalizedText("#MenuLoadFailed"));
  void ReportLoadingError(const UnicodeString& text);
  const UnicodeString& GetPendingLoadingError() const { return m_pendingLoadingError; }

  // --- the event handlers (registered by OnLoadingDone) ---------------------------
  void RegisterEventHandlers();
  // Draws the loading animation's current frame centred on "Position",
  // tinted with "Tint" (a game draw callback widget's parameters); nothing
  // without a loading animation.
  void LoadingAnimDraw(const NamedParams& params);
  void Pause(const NamedParams& params);
  void Unpause();
  void OnAppLoseFocus();
  void OnAppGainFocus();
  void OnFinishedWithOptionsScreen();
  void ReturnToMainMenu();
  void QuitToMainMenu();
  void CampaignRequested();
  void DoPlayCinematics();
  void IsWidescreenChanged();
  void ResetPlayTimer();
  void DrawOverTest();
  void PlayCliffhangerStory();
  void ReloadOtherCampaignData(const NamedParams& params);
  // A level picked on the freeplay or puzzle level-select screen: makes that
  // campaign ("LevelName", "LevelMode", "Difficulty"; each empty when
  // absent) and plays it.
  void OnSelectedFreeplayCampaignLevel(const NamedParams& params);
  void OnSelectedPuzzleCampaignLevel(const NamedParams& params);

  // --- console commands and debug keys ---------------------------------------------
  void RegisterCommands();
  bool OnDebugEffectKey(const InputEvent& event);
  bool OnDebugKey(const InputEvent& event);
  const std::string& GetDebugEffectName() const { return m_debugEffectName; }
  void SetDebugEffectName(const std::string& name) { m_debugEffectName = name; }
  void PlayDebugEffect(const std::string& name);
  bool IsOtherCampaignDataStale() const { return m_otherCampaignDataStale; }
  void SetOtherCampaignDataStale() { m_otherCampaignDataStale = true; }
  // The level-select screens' manager under that word ("freeplay",
  // "puzzle"; letter case ignored), or null.
  LevelSelectUIManager* GetLevelSelectUIManager(const std::string& word) const;
  // Replaces the manager under that key (tests; the game makes its own at start-up).
  void SetLevelSelectUIManager(const std::string& key, std::unique_ptr<LevelSelectUIManager> manager);

  // --- for tests and overlays ---------------------------------------------------------
  int GetMainState() const { return m_gameMainState.GetCurrentState(); }
  int GetGameState() const { return m_gameState.GetCurrentState(); }
  void RaiseMainEvent(int event) { m_gameMainState.HandleEvent(event, this); }
  void RaiseGameEvent(int event) { m_gameState.HandleEvent(event, this); }
  const std::string& GetMainStateName(int state) const { return m_gameMainState.GetStateName(state); }
  const std::string& GetGameStateName(int state) const { return m_gameState.GetStateName(state); }
  bool IsPaused() const { return m_isPaused; }
  bool IsLoadingFinished() const { return m_isLoadingFinished; }
  // The start-up loading failed and the game asked to close.
  bool HasLoadingFailed() const { return m_loadingFailed; }
  Clock* GetGameClock() const { return m_gameClock.get(); }
  SplashScreenSequence* GetSplashScreenSequence() const { return m_splashScreenSequence.get(); }
  PlayTimeReport& GetPlayTime() { return m_playTime; }
  // The animation "LoadingAnimDraw" draws (none by default); the game keeps it.
  void SetLoadingAnimation(std::unique_ptr<UIImagePlayback> animation);
  const AABB2d& GetViewRect() const { return m_viewRect; }
  // The play field the level session last stored (the canvas until then):
  // scenes, shooters and catchables take their edges from it.
  const AABB2d& GetPlayfieldRect() const { return m_playfieldRect; }
  void SetPlayfieldRect(const AABB2d& rect) { m_playfieldRect = rect; }

 private:
  // GameMainState callbacks.
  void StartLoadingThreadAndShowSplashScreens_Update();
  void WaitingOnLoadingThread_Update();
  void FadingLoadingScreen_Entry();
  void FadingLoadingScreen_Update();
  void MainRunning_Update();
  // GameState callbacks.
  void IntroCinematic_Entry();
  void LoadingMenus_Entry();
  void LoadingMenus_Update();
  void Menus_Entry();
  void Menus_Exit();
  void PlayingCampaign_Entry();
  void PlayingCampaign_Update();
  void PlayingCampaign_Exit();

  void BuildMachines();
  void ClearLoaderDone();
  void EndAndDeleteCampaign();
  void DrawTimingOverlay();
  void DrawCursorPosition();
  void SetLoopingSoundVolumes(float volume);
  bool DidLoaderSucceed() const;
  // While the start-up loading runs: when it has failed (the engine showed
  // the error), the game closes in order instead of waiting for it.
  void CheckStartupLoadingFailed();
  void ShowLoadingError();
  // Tells the screens whether the puzzle campaign is open: it is once the
  // player owns the Sphinx ("UIUnlockPuzzleCampaign", else
  // "UILockPuzzleCampaign").
  void TellPuzzleCampaignLock();
  // Reports what the profile system says the player must learn (their file
  // kept aside or left alone, a missing file, progress that cannot be
  // saved).
  void TellProfileNotices();
  // The save as the game closes failed: the player is told in a box before
  // it closes; when the system ended the game, it is logged and kept in a
  // note the next start tells (UnsavedSessionNote.h).
  void TellUnsavedProgress();
  // What earlier parts and an earlier session left for the player
  // (PlayerNotices.h, the note of an unsaved session), told on the menus.
  void TellLeftNotices();

  double m_frameDelta = 0.0;
  bool m_isLoaderThreadDone = false;  // guarded by m_loaderMutex
  bool m_loaderSucceeded = true;      // guarded by m_loaderMutex
  bool m_loadingFailed = false;
  UnicodeString m_pendingLoadingError;
  bool m_isLoadingFinished = false;
  // The profile could not be saved as the game closes.
  bool m_exitSaveFailed = false;
  // The note of an earlier session was looked for.
  bool m_earlierSessionNoteTaken = false;
  bool m_pendingQuitToMainMenu = false;
  bool m_profileUIStarted = false;
  // A new player: the intro first, then the name is asked over the menus.
  bool m_introRequestedWhileLoading = false;
  bool m_askNameAfterIntro = false;
  std::unique_ptr<EffectEmitter> m_debugEffectEmitter;
  // Shows each unlocked achievement over the screens.
  std::unique_ptr<AchievementNotice> m_achievementNotice;
  std::string m_debugEffectName = "fireball_explode";
  std::unique_ptr<Clock> m_gameClock;
  std::unique_ptr<SplashScreenSequence> m_splashScreenSequence;
  mutable std::mutex m_loaderMutex;
  std::unique_ptr<UIImagePlayback> m_loadingAnimation;
  std::unique_ptr<CampaignBase> m_currentCampaign;
  bool m_isPaused = false;
  float m_masterVolumeBeforeFocusLoss = 1.0f;
  bool m_mutedByFocusLoss = false;
  PlayTimeReport m_playTime;
  bool m_otherCampaignDataStale = true;
  // "puzzle" and "freeplay": the managers behind the level-select screens.
  std::map<std::string, std::unique_ptr<LevelSelectUIManager>> m_levelSelectUIManagers;
  StateMachine<TheGame, kNumMainStates, kNumMainEvents> m_gameMainState{kMainInitial, "GameMainState"};
  StateMachine<TheGame, kNumGameStates, kNumGameEvents> m_gameState{kGameInitial, "GameState"};
  AABB2d m_viewRect;
  AABB2d m_playfieldRect{0, 0, 910, 512};
  std::vector<EventConnection> m_connections;
  std::vector<std::unique_ptr<CommandHandle>> m_commands;
  double m_timers[5] = {0, 0, 0, 0, 0};  // UI draw, debug effects, state update, game update, game draw (s)
};

AutoRegisteringSubsystem<TheGame>& GetTheGameSubsystem();
// The running game, or null before creation / after shutdown.
TheGame* GetTheGame();

}  // namespace tesk
