// TheGame's two machines: "GameMainState" (start-up, splash screens, loading)
// and "GameState" (intro, loading the menus, menus, playing a campaign), with
// the rules for switching the current campaign.

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/PlayerNotices.h"
#include "engine/core/StringHelpers.h"
#include "engine/core/ThreadRunnable.h"
#include "engine/core/app/Application.h"
#include "engine/core/app/SubsystemManager.h"
#include "engine/core/app/ThreadSystem.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "engine/platform/time/Clock.h"
#include "engine/render/texture/TextureManager.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIDialogs.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigns/CampaignBase.h"
#include "game/flow/GameVars.h"
#include "game/flow/profile/ProfileNoticeText.h"
#include "game/flow/profile/SafeTextFormat.h"
#include "game/flow/SplashScreenSequence.h"
#include "game/flow/TheGame.h"
#include "game/flow/UnsavedSessionNote.h"
#include "game/scenes/LevelEditCopies.h"
#include "game/stats/StatsManager.h"

namespace tesk {

namespace {

// Decodes the menus' pictures on a worker thread; the main thread hands
// them to the device when it sees the loader done.
// A body that throws still reports its end, as a failure.
class MenuLoader : public ThreadRunnable {
 public:
  explicit MenuLoader(TheGame& game) : m_game(game) {}
  void Run() override {
    bool succeeded = true;
    try {
      if (TextureManager* textures = TextureManager::Get()) {
        textures->SetLoadingChannel(1);
        textures->GetTexture(TeskPath("GameDataPath", "gfx/ui/menu_backdrop"));
        textures->LoadChannelImages();
      }
    } catch (const std::exception& error) {
      LogSystem::Get().LogColored(Rgba::kRed, "Loading the menus failed: %s\n", error.what());
      succeeded = false;
    } catch (...) {
      LogSystem::Get().LogColored(Rgba::kRed, "Loading the menus failed: an unknown error.\n");
      succeeded = false;
    }
    m_game.SetLoadingDone(succeeded);
  }

 private:
  TheGame& m_game;
};


}  // namespace

void TheGame::ReportLoadingError(const UnicodeString& text) {
  if (m_pendingLoadingError.empty()) {
    m_pendingLoadingError = text;
  } else {
    // Both are told in one box.
    m_pendingLoadingError += u"\n\n" + text;
  }
  if (m_gameState.GetCurrentState() == kMenus) ShowLoadingError();
}

void TheGame::ShowLoadingError() {
  if (m_pendingLoadingError.empty()) return;
  const UnicodeString text = std::move(m_pendingLoadingError);
  m_pendingLoadingError.clear();
  GameUI* ui = GetGameUI();
  if (ui && ui->FindScreen("MessageBox")) {
    // The box pops itself when the player confirms it.
    std::unique_ptr<UIMessageBox>(tesk::ShowMessageBox(text, "PopDialog", "", "#OK", ""));
    return;
  }
  // No interface to show it in: the system's box.
  tesk::ShowMessageBox(UnicodeToUtf8(text), TheGame::kTitle, MessageBoxButtons::Ok, MessageBoxIcon::Error);
}

void TheGame::TellLeftNotices() {
  std::vector<PlayerNotice> notices = TakePlayerNotices();
  if (!m_earlierSessionNoteTaken) {
    m_earlierSessionNoteTaken = true;
    if (std::optional<PlayerNotice> note = TakeUnsavedSessionNote()) notices.push_back(std::move(*note));
    for (PlayerNotice& kept : KeptLevelEditNotices()) notices.push_back(std::move(kept));
  }
  for (const PlayerNotice& notice : notices) {
    // What fills the places (a player's name, a line of a note) is shown as
    // written: a "#" in it is no text key.
    std::vector<UnicodeString> values;
    for (const std::string& value : notice.arguments) values.push_back(Utf8ToUnicode(value));
    const UnicodeString text = SubstituteText(ExpandLocalizedText(notice.key), values);
    LogSystem::Get().LogColored(Rgba::kRed, "%s\n", UnicodeToUtf8(text).c_str());
    ReportLoadingError(text);
  }
}

void TheGame::TellProfileNotices() {
  TellLeftNotices();
  ProfileSystem* profiles = GetProfileSystem();
  if (!profiles) return;
  // Many notices of one kind (thousands of listed players whose files are
  // missing) are told once, with how many more there are.
  for (const UnicodeString& text : ProfileNoticeTexts(profiles->TakeNotices())) {
    ReportLoadingError(text);
  }
}

void TheGame::TellUnsavedProgress() {
  const ProfileSystem* profiles = GetProfileSystem();
  if (!profiles) return;
  const ProfileSaveProblem problem = profiles->GetLastSaveProblem();
  const std::string text = UnicodeToUtf8(SubstituteText(
      ExpandLocalizedText("#ProfileNotSavedOnQuit"),
      {Utf8ToUnicode(problem.player), Utf8ToUnicode(problem.place), Utf8ToUnicode(problem.why)}));
  LogSystem::Get().LogColored(Rgba::kRed, "%s\n", text.c_str());
  const Application* application = GetApplication();
  if (!application || !application->IsEndingOnSignal()) {
    tesk::ShowMessageBox(text, TheGame::kTitle, MessageBoxButtons::Ok, MessageBoxIcon::Error);
    return;
  }
  // Ended by the system: no one may be there to answer a box.
  if (KeepUnsavedSessionNote(problem.player, problem.place, problem.why))
    LogSystem::Get().LogColored(Rgba::kRed, "Ended by the system: this is told at the next start.\n");
  else
    LogSystem::Get().LogColored(Rgba::kRed, "Ended by the system: no note of it could be kept for the next start.\n");
}

void TheGame::BuildMachines() {
  auto& main = m_gameMainState;
  main.SetTrace(true);
  const char* mainStates[] = {"Initial", "StartLoadingThreadAndShowSplashScreens", "WaitingOnLoadingThread",
                              "FadingLoadingScreen", "Main Running"};
  for (int s = 0; s < kNumMainStates; ++s) main.SetStateName(s, mainStates[s]);
  const char* mainEvents[] = {"ShowSplashScreensAndStartLoading", "SplashScreensShown", "LoadingEnd",
                              "LoadingScreenFaded"};
  for (int e = 0; e < kNumMainEvents; ++e) main.SetEventName(e, mainEvents[e]);
  main.AddTransition(kMainInitial, kShowSplashScreensAndStartLoading, kStartLoadingAndShowSplash);
  main.AddTransition(kStartLoadingAndShowSplash, kSplashScreensShown, kWaitingOnLoadingThread);
  main.AddTransition(kWaitingOnLoadingThread, kLoadingEnd, kFadingLoadingScreen);
  main.AddTransition(kFadingLoadingScreen, kLoadingScreenFaded, kMainRunning);
  main.AddUpdateCallback(kStartLoadingAndShowSplash, &TheGame::StartLoadingThreadAndShowSplashScreens_Update);
  main.AddUpdateCallback(kWaitingOnLoadingThread, &TheGame::WaitingOnLoadingThread_Update);
  main.AddEnterCallback(kFadingLoadingScreen, &TheGame::FadingLoadingScreen_Entry);
  main.AddUpdateCallback(kFadingLoadingScreen, &TheGame::FadingLoadingScreen_Update);
  main.AddUpdateCallback(kMainRunning, &TheGame::MainRunning_Update);

  auto& game = m_gameState;
  game.SetTrace(true);
  game.SetStateName(kGameInitial, "Initial");
  game.SetStateName(kLoadingMenus, "LoadingMenus");
  game.SetStateName(kMenus, "Menus");
  game.SetStateName(kPlayingCampaign, "PlayingCampaign");
  game.SetEventName(kLoadCompleted, "ApplicationLoadCompleted");
  game.AddTransition(kGameInitial, kLoadCompleted, kIntroCinematic);
  game.AddTransition(kGameInitial, kRequestCampaign, kIntroCinematic);
  game.AddTransition(kIntroCinematic, kBackToMenus, kLoadingMenus);
  game.AddTransition(kIntroCinematic, kStartCampaign, kPlayingCampaign);
  game.AddTransition(kLoadingMenus, kMenusLoaded, kMenus);
  game.AddTransition(kMenus, kRequestCampaign, kIntroCinematic);
  game.AddTransition(kMenus, kStartCampaign, kPlayingCampaign);
  game.AddTransition(kPlayingCampaign, kBackToMenus, kLoadingMenus);
  game.AddEnterCallback(kIntroCinematic, &TheGame::IntroCinematic_Entry);
  game.AddEnterCallback(kLoadingMenus, &TheGame::LoadingMenus_Entry);
  game.AddUpdateCallback(kLoadingMenus, &TheGame::LoadingMenus_Update);
  game.AddEnterCallback(kMenus, &TheGame::Menus_Entry);
  game.AddExitCallback(kMenus, &TheGame::Menus_Exit);
  game.AddEnterCallback(kPlayingCampaign, &TheGame::PlayingCampaign_Entry);
  game.AddUpdateCallback(kPlayingCampaign, &TheGame::PlayingCampaign_Update);
  game.AddExitCallback(kPlayingCampaign, &TheGame::PlayingCampaign_Exit);
}

// --- GameMainState ----------------------------------------------------------------

void TheGame::CheckStartupLoadingFailed() {
  if (m_loadingFailed || m_isLoadingFinished || !GetSubsystemManager().HasPreloadFailed()) return;
  // The loading-done flag will never be set. Settings and bindings are
  // saved as on any quit; the half-read profile is not (see BeginShutdown).
  m_loadingFailed = true;
  LogSystem::Get().LogColored(Rgba::kRed, "The start-up loading failed; the game closes.\n");
  if (Application* application = GetApplication()) {
    application->SetExitCode(kStartupLoadingFailedExitCode);
    application->RequestShutdown(true);
  }
}

void TheGame::StartLoadingThreadAndShowSplashScreens_Update() {
  CheckStartupLoadingFailed();
  if (m_splashScreenSequence) {
    m_splashScreenSequence->Update(m_frameDelta);
    m_splashScreenSequence->Draw();
  }
  if (!m_splashScreenSequence || m_splashScreenSequence->GetState() == SplashScreenSequence::kLogoAndLoadingBar) {
    m_gameMainState.HandleEvent(kSplashScreensShown, this);
  }
}

void TheGame::WaitingOnLoadingThread_Update() {
  if (m_splashScreenSequence) {
    m_splashScreenSequence->Update(m_frameDelta);
    m_splashScreenSequence->Draw();
  }
  if (m_isLoadingFinished) {
    m_gameMainState.HandleEvent(kLoadingEnd, this);
  } else if (IsLoaderThreadDone()) {
    OnLoadingDone();
  } else {
    CheckStartupLoadingFailed();
  }
}

void TheGame::FadingLoadingScreen_Entry() {
  if (m_splashScreenSequence) m_splashScreenSequence->FadeOut();
}

void TheGame::FadingLoadingScreen_Update() {
  if (GameUI* ui = GetGameUI()) ui->Draw();
  if (m_splashScreenSequence) {
    m_splashScreenSequence->Update(m_frameDelta);
    m_splashScreenSequence->Draw();
  }
  if (!m_splashScreenSequence || m_splashScreenSequence->IsDone()) {
    m_splashScreenSequence.reset();
    m_gameMainState.HandleEvent(kLoadingScreenFaded, this);
    m_gameState.HandleEvent(kLoadCompleted, this);
    m_playTime.SetReporting(true);
  }
}

// --- GameState ----------------------------------------------------------------------

void TheGame::IntroCinematic_Entry() {
  // Without a player the name is asked once the intro has been seen.
  if (const ProfileSystem* profiles = GetProfileSystem()) {
    const ProfileList* list = profiles->GetProfileList();
    if (m_profileUIStarted && list && list->GetNames().empty()) m_askNameAfterIntro = true;
  }
  // A first start without profiles asks for the intro through
  // "DoPlayCinematics" (the profile screens); the variable decides.
  if (!PlayCinematics) {
    m_gameState.HandleEvent(kBackToMenus, this);
    return;
  }
  PlayCinematics = false;
  EventSystem::Get().FireEvent(DisplaySubtitles ? "SubtitlesEnabled" : "SubtitlesDisabled");
  if (SoundSystem2D* sound = GetSoundSystem()) sound->PlaySound("LevelMusicOnslaught");
  if (GameUI* ui = GetGameUI()) ui->GotoScreen("IntroCinematic", "", {}, true);
}

void TheGame::LoadingMenus_Entry() {
  ClearLoaderDone();
  m_gameClock->SetPaused(true);
  ThreadSystem* threads = GetThreadSystem();
  if (!threads || !threads->StartThread(new MenuLoader(*this), 2, {}, "MenuLoader")) {
    // No worker: the menus load on the next frame all the same.
    SetLoadingDone();
  }
}

void TheGame::LoadingMenus_Update() {
  if (!IsLoaderThreadDone()) return;
  if (!DidLoaderSucceed()) ReportLoadingError(ExpandLocalizedText(kMenuLoadFailedText));
  if (TextureManager* textures = TextureManager::Get()) textures->CommitRegisteredTextures();
  // Fired here, on the main thread, where the screens live.
  TellPuzzleCampaignLock();
  // A campaign chosen before the menus existed (a "Load" on the command
  // line) starts below and goes to its own screens: the main menu is not
  // shown under it (its arrival would still be under way when the level's
  // screens replace the stack, and it would stay beneath them).
  if (!m_currentCampaign) {
    if (GameUI* ui = GetGameUI()) ui->GotoScreen("MainMenu", "", {}, true);
  }
  // The profile dialogs start over the first menu (with no player yet, the
  // create-profile dialog opens).
  // Without a player the dialogs ask for the intro as well; here, after the
  // intro state has been left, that request cannot be met any more, and
  // keeping it would play the intro again on the next start.
  if (!m_profileUIStarted) {
    m_profileUIStarted = true;
    const bool playCinematics = PlayCinematics;
    if (ProfileSystem* profiles = GetProfileSystem()) {
      profiles->StartProfileUI();
      profiles->CheckCanSave();
    }
    PlayCinematics = playCinematics;
  }
  if (m_askNameAfterIntro) {
    m_askNameAfterIntro = false;
    const ProfileSystem* profiles = GetProfileSystem();
    const ProfileList* list = profiles ? profiles->GetProfileList() : nullptr;
    GameUI* ui = GetGameUI();
    if (ui && list && list->GetNames().empty() && !m_currentCampaign) ui->PushDialog("NewPlayer");
  }
  // Told once the menus stay: a campaign or the intro that starts at once
  // replaces the screens, and the box with them (a first start without a
  // player plays the intro, then loads the menus again).
  TellProfileNotices();
  m_gameState.HandleEvent(kMenusLoaded, this);
  if (m_currentCampaign) {
    m_gameState.HandleEvent(kStartCampaign, this);
  } else if (m_introRequestedWhileLoading) {
    m_introRequestedWhileLoading = false;
    m_gameState.HandleEvent(kRequestCampaign, this);
  } else {
    ShowLoadingError();
  }
  m_introRequestedWhileLoading = false;
}

void TheGame::TellPuzzleCampaignLock() {
  const CampaignDataManager* campaignData = GetCampaignDataManager();
  const bool puzzleUnlocked = campaignData && campaignData->HasSphinx();
  LogSystem::Get().LogLevel(kLogLevelTrace, "MENUS: the puzzle campaign is %s\n",
                            puzzleUnlocked ? "unlocked" : "locked");
  EventSystem::Get().FireEvent(puzzleUnlocked ? "UIUnlockPuzzleCampaign" : "UILockPuzzleCampaign");
}

void TheGame::Menus_Entry() {
  if (SoundSystem2D* sound = GetSoundSystem()) {
    sound->UnpauseAllSounds();
    sound->PlaySound("MenuMusic");
  }
  m_gameClock->SetPaused(true);
  // A level hides the pointer while it is played; the menus need it again.
  if (PlatformCursorSystem* cursors = GetCursorSystem()) cursors->SetCursorVisible(true);
  // An adventure saved by the statistics can be continued.
  const StatsManager* stats = GetStatsManager();
  EventSystem::Get().FireEvent(stats && stats->CanContinueGame() ? "UIEnableContinueGameButton"
                                                                 : "UIDisableContinueGameButton");
}

void TheGame::Menus_Exit() {
  m_gameClock->SetPaused(false);
  if (SoundSystem2D* sound = GetSoundSystem()) sound->StopAllSounds();
}

void TheGame::PlayingCampaign_Entry() {
  if (!m_currentCampaign) return;
  NamedParams params;
  params.Set("CampaignName", m_currentCampaign->GetName());
  EventSystem::Get().FireEvent("NewCampaign", &params);
  m_currentCampaign->Start();
}

void TheGame::PlayingCampaign_Update() {
  if (!m_currentCampaign || m_currentCampaign->IsFinished()) {
    m_gameState.HandleEvent(kBackToMenus, this);
    return;
  }
  if (!IsGamePaused()) m_currentCampaign->Update();
  // The campaign may have finished (or been replaced) inside its update.
  if (m_currentCampaign) m_currentCampaign->Draw();
}

void TheGame::PlayingCampaign_Exit() {
  EndAndDeleteCampaign();
  // A campaign left while paused leaves no pause behind.
  m_isPaused = false;
}

void TheGame::EndAndDeleteCampaign() {
  if (!m_currentCampaign) return;
  m_currentCampaign->End();
  const std::string failure = m_currentCampaign->GetFailureText();
  m_currentCampaign.reset();
  if (!failure.empty()) ReportLoadingError(ExpandLocalizedText(failure));
  m_otherCampaignDataStale = true;
}

void TheGame::SetCurrentCampaign(std::unique_ptr<CampaignBase> campaign) {
  if (!campaign || campaign.get() == m_currentCampaign.get()) {
    if (campaign) (void)campaign.release();  // the same object: it stays owned once
    return;
  }
  if (m_gameState.GetCurrentState() == kPlayingCampaign) {
    EndAndDeleteCampaign();
    m_currentCampaign = std::move(campaign);
    PlayingCampaign_Entry();
    return;
  }
  m_currentCampaign = std::move(campaign);
  m_gameState.HandleEvent(kStartCampaign, this);
}

}  // namespace tesk
