#include "game/flow/TheGame.h"

#include <cstdio>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/TeskException.h"
#include "engine/core/app/Application.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/engineCommon.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/platform/input/BindSystem.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputSubsystem.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/platform/time/TimeSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/texture/TextureManager.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIWidget.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaignmap/CampaignMapInstall.h"
#include "game/campaigns/LinearCampaign.h"
#include "game/campaigns/AdventureCampaign.h"
#include "game/campaigns/CampaignBase.h"
#include "game/flow/GameVars.h"
#include "game/flow/SplashScreenSequence.h"
#include "game/flow/profile/Zemti4ProfileUIMediator.h"
#include "game/flow/rewards/RewardCodeManager.h"
#include "game/playfield/BallSetShop.h"
#include "game/campaigns/SceneViewportSession.h"
#include "game/playfield/FloatingGameText.h"
#include "game/powerups/UIPowerupDurationDisplay.h"
#include "game/shooter/ShooterHudWidgets.h"
#include "game/stats/EndOfLevelStatsManager.h"
#include "game/scenes/LevelMapMaker.h"
#include "game/scenes/LevelMushrooms.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneCatchables.h"
#include "game/scenes/ScenePowerups.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/SceneAmmoSelection.h"
#include "game/scenes/SceneTargetingIndicator.h"
#include "game/flow/profile/Zemti4SessionProfile.h"
#include "game/flow/profile/Zemti4ProfileData.h"
#include "game/flow/levelselect/FreeplayLevelSelectUIManager.h"
#include "game/flow/levelselect/PuzzleLevelSelectUIManager.h"
#include "game/powerups/Powerups.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/ShooterStore.h"
#include "game/shooter/Treasures.h"
#include "game/stats/AchievementNotice.h"

namespace tesk {

namespace {

AutoRegisteringSubsystem<TheGame> g_theGameSubsystem(
    "TheGame", 5,
    {.dependencies = {"Input System", "UI System", "Animation System", "TheThreadSystem",
                      "Renderer System", "Time System", "Effect System", "Cursor System",
                      "Bind System", "Developer Console System", "Font System", "SoundSystem2D",
                      "The Profile System", "GameVar/Command .cfg file loader",
                      "GameRenderWindow"},
     .linked = {"Zemti4 Profile Data", "Stats system", "Powerups", "CampaignData System",
                "wxTeskControlPanel", "Zemti4 Level Editor"}});

double ApplicationStep() {
  PlatformTimeSystem* time = GetTimeSystem();
  return time && time->GetApplicationClock() ? time->GetApplicationClock()->GetLastStep() : 0.0;
}

double Now() {
  PlatformTimeSystem* time = GetTimeSystem();
  return time ? time->GetTime() : 0.0;
}

}  // namespace

GameVarStreamableType<double> PlayTimer("PlayTimer", 0.0, true, "Timed events are based off of this timer value");
GameVarBool ShowTiming("ShowTiming", false, false);
GameVarBool ShowCursorPos("ShowCursorPos", false, false);
GameVarStreamableType<float> LoadingScreenVelocity(
    "LoadingScreenVelocity", 3.0f, true, "Specifies the velocity of the rushing scarabs during loading screen exit.");
GameVarBool PlayCinematics("PlayCinematics", true, true, "Plays the cinematics on the next game launch");
GameVarBool DisplaySubtitles("DisplaySubtitles", true, false, "Displays subtitles over the cinematics");

AutoRegisteringSubsystem<TheGame>& GetTheGameSubsystem() { return g_theGameSubsystem; }

TheGame* GetTheGame() {
  return g_theGameSubsystem.DoesExist() ? g_theGameSubsystem.Get() : nullptr;
}

void TheGame::NameTheApplication(Application* application) {
  if (!application) return;
  std::string version;
  FormatToString(version, "%s (Build #%d) %s, %s", "Zemti: Trail of the Ember Vale", kBuildNumber, __DATE__,
                 __TIME__);
  application->SetApplicationInfo(kTitle, kCompany, version, kBuildNumber);
}

TheGame::TheGame() : m_gameClock(std::make_unique<Clock>()), m_viewRect(0, 0, 910, 512) {
  BuildMachines();
  NameTheApplication(GetApplication());
}

TheGame::~TheGame() {
  for (EventConnection& connection : m_connections) connection.disconnect();
  SetCampaignGameClock(nullptr);
  UIPowerupDurationDisplay::SetGameClock(nullptr);
  UIPuzzleAmmoQueue::SetGameClock(nullptr);
  GetSessionLinks().storePlayfieldRect = nullptr;
  GetSessionLinks().gameClock = nullptr;
  GetSceneLinks().playfieldRect = nullptr;
  SetPowerupUpgradeRevealer(nullptr);
}

void TheGame::Startup() {
  if (PlatformTimeSystem* time = GetTimeSystem()) m_gameClock->SetParent(time->GetApplicationClock());
  SetCampaignGameClock(m_gameClock.get());
  UIPowerupDurationDisplay::SetGameClock(m_gameClock.get());
  UIPuzzleAmmoQueue::SetGameClock(m_gameClock.get());
  // The scenes' floating texts, each kept whole within the play field the
  // window shows (a match at the field's edge scores there too).
  GetSceneLinks().makeFloatingText = [](const Vector2& position, const UnicodeString& text, const Rgba& tint) {
    auto made = std::make_unique<FloatingGameText>(position, text, tint);
    made->KeepWithin(GetSceneLinks().GetPlayfieldRect());
    return made;
  };
  // The scenes' maps: each level's map folder.
  InstallLevelMapMaker();
  // Their trains, and the level session the campaigns play levels in.
  InstallLevelTrainMaker();
  InstallSceneAmmoStrategies();
  InstallSceneTargetingIndicator();
  InstallLevelMushrooms();
  InstallSceneViewportSession();
  RegisterLinearCampaignMaker();
  RegisterAdventureCampaignMaker();
  InstallZemti4SessionProfile();
  InstallEndOfLevelResults();
  // Coins and treasures; the play field the level session stores.
  InstallSceneCatchables();
  // Powerups released by matches and given by the commands.
  InstallScenePowerups();
  // The adventure's campaign map, made by the adventure campaign.
  InstallCampaignMap({.isGamePaused = [this] { return IsGamePaused(); },
                      .hasViewedMapHelp = [] {
                        const Zemti4ProfileData* data = GetZemti4ProfileData();
                        return data && data->HasViewedMapHelp();
                      }});
  // The ball colours the player has met reveal their upgrade-shop entries.
  SetPowerupUpgradeRevealer([](const std::string& color) {
    if (Powerups* powerups = GetPowerups()) powerups->ShowPowerupUpgrade(color);
  });
  GetSessionLinks().storePlayfieldRect = [this](const AABB2d& rect) { SetPlayfieldRect(rect); };
  GetSessionLinks().gameClock = [this] { return m_gameClock.get(); };
  GetSceneLinks().playfieldRect = [this] { return m_playfieldRect; };
  m_achievementNotice = std::make_unique<AchievementNotice>();
  // The warning heartbeat quickens as a train nears the end.
  SetSceneSoundFrequencySetter([](const std::string& name, float scale) {
    if (SoundSystem2D* sounds = GetSoundSystem()) sounds->SetSoundFrequencyScale(name, scale);
  });
  // The profile dialogs are driven by the interface's mediator; it starts
  // when the menus are first shown (TheGame::LoadingMenus_Update).
  // The profile dialogs and the new-player flow are driven by the game's
  // mediator.
  if (ProfileSystem* profiles = GetProfileSystem()) {
    auto mediator = std::make_unique<Zemti4ProfileUIMediator>(profiles->GetProfileList());
    // The puzzle campaign opens for a player who owns the Sphinx.
    mediator->SetPuzzleUnlockQuery([] {
      const CampaignDataManager* data = GetCampaignDataManager();
      return data && data->HasSphinx();
    });
    profiles->SetMediator(mediator.release());
  }
  IsWidescreenChanged();

  std::unique_ptr<SplashScreenSequence> splash = SplashScreenSequence::FromFolder(2.0f);
  splash->SetView(m_viewRect.GetCenter(), m_viewRect.GetSize());
  // The first frame shows the first picture at once.
  PlatformRenderer* renderer = GetRenderer();
  GameRenderWindow* window = GetRenderWindow();
  if (renderer && window && window->GetRenderContext()) {
    renderer->BeginRenderFrame();
    window->BeginFrameView(Rgba(0, 0, 0, 255));
    splash->Draw();
    renderer->EndRenderFrame();
  }

  if (PlatformInputSystem* input = GetInputSystem()) {
    // The screens see input first, then the key bindings, then the game.
    input->AddInputHandler(
        [](const InputEvent& event) {
          GameUI* ui = GetGameUI();
          return ui && ui->OnInput(event);
        },
        0);
    input->AddInputHandler(
        [](const InputEvent& event) {
          BindSystem* binds = GetBindSystem();
          return binds && binds->OnInputEvent(event);
        },
        0);
    input->AddInputHandler([this](const InputEvent& event) { return OnInputEvent(event); }, 0);
  }
  // The level-select screens' managers live until the game ends.
  m_levelSelectUIManagers["puzzle"] = std::make_unique<PuzzleLevelSelectUIManager>();
  m_levelSelectUIManagers["freeplay"] = std::make_unique<FreeplayLevelSelectUIManager>();
  if (SoundSystem2D* sound = GetSoundSystem()) {
    sound->SetMusicVolume(0.2f);
    sound->SetSoundEffectsVolume(0.7f);
  }
  // The game's commands exist before the command line runs, so that
  // "-Load <level>" plays that level once the menus are loaded.
  RegisterCommands();
  StartSplash(std::move(splash));
}

void TheGame::StartSplash(std::unique_ptr<SplashScreenSequence> splash) {
  m_splashScreenSequence = std::move(splash);
  m_gameMainState.HandleEvent(kShowSplashScreensAndStartLoading, this);
}

void TheGame::Preload() {
  LogSystem& log = LogSystem::Get();
  log.Log("Begin Game Threaded Loading...\n");
  log.Log("Loading game piece flavors...\n");
  try {
    LoadGamePieceFlavorsOnce("GamePieceFlavors.txt");
  } catch (const TeskException& error) {
    // Already reported where it was found; the game goes on without sets.
    log.LogColored(Rgba::kRed, "The ball sets could not be read: %s\n", error.GetMessage().c_str());
  }
  // The shooters' skins; a missing or empty file leaves a plain built-in one.
  LogSystem::Get().Log("Loading shooter definitions...\n");
  GetShooterStore().Load("ShooterDefs.txt");
  ShooterServices& shooters = GetShooterServices();
  shooters.playfieldRect = [] { return GetSceneLinks().GetPlayfieldRect(); };
  shooters.playerScore = [](int player) {
    return player == 1 || player == 2 ? Scene::s_playerPoints[player - 1] : 0;
  };
  GetSceneLinks().makeShooter = [](int placement, Players player) -> std::unique_ptr<SceneShooter> {
    return std::make_unique<Shooter>(placement, player);
  };
  log.Log("Loading treasure flavors...\n");
  GetTreasures().Load("TreasureFlavors.txt");
  log.Log("Loading floating game text font...\n");
  FloatingGameText::LoadFont();
  // The reward codes; "RewardCode" exists once they are read. "RewardCode" exists once they are read.
  // The random names of new players (the localized texts are read by now).
  if (ProfileSystem* profiles = GetProfileSystem()) {
    if (auto* mediator = dynamic_cast<Zemti4ProfileUIMediator*>(profiles->GetMediator()))
      mediator->RefreshRandomNames();
  }
  // The reward codes; "RewardCode" exists once they are read.
  try {
    RewardCodeManager::Get().Load("RewardCodes.txt");
  } catch (const TeskException& error) {
    LogSystem::Get().LogColored(Rgba::kRed, "The reward codes could not be read: %s\n", error.GetMessage().c_str());
  }
  log.Log("Done Game Loading...\n");
}

void TheGame::SetLoadingDone(bool succeeded) {
  std::lock_guard<std::mutex> lock(m_loaderMutex);
  m_isLoaderThreadDone = true;
  m_loaderSucceeded = m_loaderSucceeded && succeeded;
}

bool TheGame::IsLoaderThreadDone() const {
  std::lock_guard<std::mutex> lock(m_loaderMutex);
  return m_isLoaderThreadDone;
}

bool TheGame::DidLoaderSucceed() const {
  std::lock_guard<std::mutex> lock(m_loaderMutex);
  return m_loaderSucceeded;
}

void TheGame::ClearLoaderDone() {
  std::lock_guard<std::mutex> lock(m_loaderMutex);
  m_isLoaderThreadDone = false;
  m_loaderSucceeded = true;
}

void TheGame::OnLoadingDone() {
  if (PlatformCursorSystem* cursors = GetCursorSystem()) cursors->SetCursorVisible(true);
  // The loader decoded the pictures; the device takes them here, on the
  // main thread.
  if (TextureManager* textures = TextureManager::Get()) textures->CommitRegisteredTextures();
  RegisterCommands();
  RegisterEventHandlers();
  m_debugEffectEmitter = std::make_unique<EffectEmitter>(Vector2(0, 0), 0.0);
  if (PlatformTimeSystem* time = GetTimeSystem(); time && time->IsReady() && time->GetSystemMasterClock()) {
    LogSystem::Get().Log("Loading done after %f seconds\n", time->GetSystemMasterClock()->GetTotalTime());
  }
  // Fired here rather than on the loading thread so that its handlers run
  // on the main thread.
  EventSystem::Get().FireEvent("GameThreadedLoadComplete");
  m_playTime.Start(PlayTimer.value);
  m_isLoadingFinished = true;
}

void TheGame::Update() { UpdateFrame(ApplicationStep()); }

void TheGame::UpdateFrame(double frameDelta) {
  m_frameDelta = frameDelta;
  PlatformRenderer* renderer = GetRenderer();
  GameRenderWindow* window = GetRenderWindow();
  const bool drawing = renderer && window && window->GetRenderContext();
  if (drawing) {
    renderer->BeginRenderFrame();
    window->BeginFrameView(Rgba(0, 0, 0, 255));
  }
  m_gameMainState.Update(this);
  for (int seconds : m_playTime.Advance(frameDelta)) {
    NamedParams params;
    params.Set("Seconds", seconds);
    EventSystem::Get().FireEvent("AddTotalGameTime", &params);
  }
  if (drawing) renderer->EndRenderFrame();
}

void TheGame::MainRunning_Update() {
  double start = Now();
  if (m_pendingQuitToMainMenu) QuitToMainMenu();
  m_gameState.Update(this);
  // A save that failed in play, or a player read again, is told on the menus.
  if (m_gameState.GetCurrentState() == kMenus) TellProfileNotices();
  m_timers[2] = Now() - start;

  if (PlatformInputSystem* input = GetInputSystem(); input && m_debugEffectEmitter) {
    m_debugEffectEmitter->SetPosition(input->GetInputVector2(INPUT_MOUSE_X, INPUT_MOUSE_Y));
  }
  start = Now();
  if (GameUI* ui = GetGameUI()) ui->Draw();
  m_timers[0] = Now() - start;
  start = Now();
  if (m_debugEffectEmitter) {
    m_debugEffectEmitter->Update(m_frameDelta);
    if (GetRenderer()) m_debugEffectEmitter->Draw();
  }
  m_timers[1] = Now() - start;
  DrawTimingOverlay();
  DrawCursorPosition();
}

void TheGame::DrawTimingOverlay() {
  PlatformRenderer* renderer = GetRenderer();
  if (!ShowTiming || !renderer) return;
  static const char* const kLines[] = {"%3.2f ms: UI draw", "%3.2f ms: Debug effects",
                                       "%3.2f ms: Game state machine update", "   %3.2f ms: Game update",
                                       "   %3.2f ms: Game draw"};
  for (int i = 0; i < 5; ++i) {
    char text[96];
    std::snprintf(text, sizeof text, kLines[i], m_timers[i] * 1000.0);
    renderer->DrawTextWithCurrentFont(Vector2(15.0f, 30.0f + 16.0f * i), WidenAscii(text), Rgba::kGreen, 16.0f, 0.0f);
  }
}

void TheGame::DrawCursorPosition() {
  PlatformRenderer* renderer = GetRenderer();
  GameUI* ui = GetGameUI();
  if (!ShowCursorPos || !renderer || !ui) return;
  const Vector2 cursor = ui->GetCursorPosition();
  char label[96];
  std::snprintf(label, sizeof label, "( %g, %g )", cursor.x, cursor.y);
  renderer->DrawTextWithCurrentFont(cursor + Vector2(8, 8), WidenAscii(label), Rgba::kWhite, 16.0f, 0.0f);
  renderer->DrawCircle2d(cursor, 6.0f, Rgba::kWhite);
  renderer->DrawVector2d(cursor - Vector2(10, 0), cursor + Vector2(10, 0), Rgba::kWhite, Rgba::kWhite, 1.0f);
  renderer->DrawVector2d(cursor - Vector2(0, 10), cursor + Vector2(0, 10), Rgba::kWhite, Rgba::kWhite, 1.0f);
}

bool TheGame::IsGamePaused() const {
  Application* application = GetApplication();
  const bool focused = !application || application->HasFocus();
  return !focused || m_gameClock->IsPaused();
}

bool TheGame::OnInputEvent(const InputEvent& event) {
  if (m_gameState.GetCurrentState() == kPlayingCampaign && m_currentCampaign && !IsGamePaused() &&
      m_currentCampaign->OnInput(event)) {
    return true;
  }
  if (event.type != INPUT_EVENT_PRESSED) return false;
  return OnDebugEffectKey(event) || OnDebugKey(event);
}

void TheGame::BeginShutdown() {
  // Every loader thread has been asked to stop and is joined by the thread
  // system's own begin-shutdown step, which follows this one.
  SaveForExit();
  // The window is still there: a save that failed is told before it goes
  // (ended by the system, at the next start). (Ending at once, with the
  // display gone, only saves.)
  if (m_exitSaveFailed) TellUnsavedProgress();
}

void TheGame::SaveForExit() {
  const int seconds = m_playTime.TakeRemainder();
  if (m_isLoadingFinished) PlayTimer.value = m_playTime.GetPlayTime();
  if (!m_isLoadingFinished) return;
  NamedParams params;
  params.Set("Seconds", seconds);
  EventSystem::Get().FireEvent("AddTotalGameTime", &params);
  // Only a profile whose chunks were all read is written back: quitting
  // during the start-up loading must not save a half-read profile.
  if (ProfileSystem* profiles = GetProfileSystem())
    m_exitSaveFailed = !profiles->SaveCurrentProfile() && !profiles->GetLastSaveProblem().player.empty();
}

void TheGame::Shutdown() {
  if (SoundSystem2D* sound = GetSoundSystem()) sound->StopAllSounds();
  for (EventConnection& connection : m_connections) connection.disconnect();
  m_connections.clear();
  // Ended like any campaign the player leaves.
  if (m_currentCampaign) m_currentCampaign->End();
  m_currentCampaign.reset();
  RemoveCampaignMap();
  m_debugEffectEmitter.reset();
  m_achievementNotice.reset();
  m_splashScreenSequence.reset();
  SetCampaignGameClock(nullptr);
  UIPowerupDurationDisplay::SetGameClock(nullptr);
  UIPuzzleAmmoQueue::SetGameClock(nullptr);
}

}  // namespace tesk
