// TheGame's handlers of the events that screens, campaigns, the window and
// the profile code fire: pausing, the window focus, leaving the options,
// returning to the menus, the intro, the view and the play timer.

#include <chrono>
#include <thread>

#include "engine/core/EventSystem.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/app/Application.h"
#include "engine/core/app/ThreadSystem.h"
#include "engine/render/texture/TextureManager.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UIWidget.h"
#include "game/campaigns/CampaignBase.h"
#include "game/flow/GameVars.h"
#include "game/flow/TheGame.h"
#include "game/flow/levelselect/LevelSelectUIManager.h"
#include "game/flow/levelselect/OtherCampaignDataLoader.h"
#include "game/playfield/GamePieceFlavor.h"

namespace tesk {

namespace {
// A group of handlers that runs after the statistics' (groups 0 to 2).
constexpr int kAfterTheStatistics = 100;
}  // namespace

// Each handler's connection is kept in m_connections. The on helper wraps a handler that ignores
// the event's parameters, and onParams passes them through unchanged.
void TheGame::RegisterEventHandlers() {
  EventSystem& events = EventSystem::Get();
  auto on = [&](const char* name, std::function<void()> handler) {
    m_connections.push_back(events.RegisterHandler(name, [handler](const NamedParams&) { handler(); }));
  };
  auto onParams = [&](const char* name, std::function<void(const NamedParams&)> handler) {
    m_connections.push_back(events.RegisterHandler(name, std::move(handler)));
  };
  onParams("LoadingAnimDraw", [this](const NamedParams& params) { LoadingAnimDraw(params); });
  on("OnAppGainFocus", [this] { OnAppGainFocus(); });
  on("OnAppLoseFocus", [this] { OnAppLoseFocus(); });
  on("OnFinishedWithOptionsScreen", [this] { OnFinishedWithOptionsScreen(); });
  on("DrawOverTest", [this] { DrawOverTest(); });
  on("DoPlayCinematics", [this] { DoPlayCinematics(); });
  on("CampaignRequested", [this] { CampaignRequested(); });
  on("ReturnToMainMenu", [this] { ReturnToMainMenu(); });
  on("QuitToMainMenu", [this] { QuitToMainMenu(); });
  onParams("Pause", [this](const NamedParams& params) { Pause(params); });
  on("Unpause", [this] { Unpause(); });
  onParams("ReloadOtherCampaignData", [this](const NamedParams& params) { ReloadOtherCampaignData(params); });
  on("PlayCliffhangerStory", [this] { PlayCliffhangerStory(); });
  // A resolution change and a widescreen change both rebuild the view the same way.
  on("GameRenderWindowChangeResolution", [this] { IsWidescreenChanged(); });
  on("IsWidescreenChanged", [this] { IsWidescreenChanged(); });
  on("ResetPlayTimer", [this] { ResetPlayTimer(); });
  onParams("OnSelectedFreeplayCampaignLevel",
           [this](const NamedParams& params) { OnSelectedFreeplayCampaignLevel(params); });
  onParams("OnSelectedPuzzleCampaignLevel",
           [this](const NamedParams& params) { OnSelectedPuzzleCampaignLevel(params); });
  // An artifact given or taken (the Sphinx assembled, the console's gifts):
  // the puzzles open or shut at once, after the statistics have recorded it.
  for (const char* name : {"GiveArtifact", "ResetArtifacts"}) {
    m_connections.push_back(events.RegisterMainThreadHandlerWithPriority(
        name, kAfterTheStatistics, [this](const NamedParams&) { TellPuzzleCampaignLock(); }));
  }
}

// The roll loop's name gets player 1's flavour postfix, so only that set's roll sound is touched.
// Pause passes 0 and Unpause passes the effects volume. Without a sound system nothing changes.
void TheGame::SetLoopingSoundVolumes(float volume) {
  SoundSystem2D* sound = GetSoundSystem();
  if (!sound) return;
  sound->SetPlayingSoundVolume("SpheresRoll" + GamePieceFlavor::GetCurrentSetSoundPostfix(PLAYER_1), volume);
  sound->SetPlayingSoundVolume("NetPowerupActive", volume);
  sound->SetPlayingSoundVolume("WarningHeartbeat", volume);
}

// ConfirmType is read before the early return. A second Pause while already paused pushes no
// second dialog and fires no quit event. Only a ConfirmType equal to "NoWarning" in any case (for
// example "nowarning") fires QuitNoWarning. Any other value, or none, fires QuitWithWarning.
void TheGame::Pause(const NamedParams& params) {
  std::string confirmType;
  const char* text = nullptr;
  if (params.Get("ConfirmType", &text) == NamedParams::kFound && text) confirmType = text;
  if (m_isPaused) return;
  m_gameClock->SetPaused(true);
  if (GameUI* ui = GetGameUI()) ui->PushDialog("Paused");
  m_isPaused = true;
  SetLoopingSoundVolumes(0.0f);
  EventSystem::Get().FireEvent(NoCaseString(confirmType) == NoCaseString("NoWarning") ? "QuitNoWarning"
                                                                                          : "QuitWithWarning");
}

// The early return makes this a no-op when not paused, which is why ReturnToMainMenu can call it
// unconditionally.
void TheGame::Unpause() {
  if (!m_isPaused) return;
  // One dialog is popped only while the game clock is still paused. If the clock already runs, the
  // dialog stack is left alone.
  if (m_gameClock->IsPaused()) {
    if (GameUI* ui = GetGameUI()) ui->PopDialogs(1);
  }
  m_gameClock->SetPaused(false);
  SoundSystem2D* sound = GetSoundSystem();
  if (sound) sound->UnpauseAllSounds();
  m_isPaused = false;
  // The loops get the current effects volume, not a value saved at pause time.
  if (sound) SetLoopingSoundVolumes(sound->GetSoundEffectsVolume());
}

void TheGame::OnAppLoseFocus() {
  // Muted through the master volume, which is not one of the player's
  // options: the saved music and effects volumes stay as they are.
  if (SoundSystem2D* sound = GetSoundSystem()) {
    // The volume is saved only on the first loss. For example, at master 0.8 the first loss saves
    // 0.8 and sets 0. A second loss before any gain keeps 0.8 rather than saving the 0.
    if (!m_mutedByFocusLoss) m_masterVolumeBeforeFocusLoss = sound->GetMasterVolume();
    m_mutedByFocusLoss = true;
    sound->SetMasterVolume(0.0f);
  }
  // The game pauses only outside Developer mode, while a campaign with a non-empty name is being
  // played.
  if (!Developer && m_currentCampaign && !m_currentCampaign->GetName().empty() &&
      m_gameState.GetCurrentState() == kPlayingCampaign) {
    if (SoundSystem2D* sound = GetSoundSystem()) sound->PauseMusic();
    EventSystem::Get().FireEvent("Pause");
  }
}

// The master volume is restored only if a focus loss muted it. The flag is cleared even when there
// is no sound system.
void TheGame::OnAppGainFocus() {
  if (SoundSystem2D* sound = GetSoundSystem(); sound && m_mutedByFocusLoss) {
    sound->SetMasterVolume(m_masterVolumeBeforeFocusLoss);
  }
  m_mutedByFocusLoss = false;
}

void TheGame::OnFinishedWithOptionsScreen() {
  EventSystem::Get().FireEvent(m_gameState.GetCurrentState() == kMenus ? "UIReturnToMenuFromOptions"
                                                                         : "UIReturnToGameFromOptions");
}

// Unpausing first keeps a pause from outliving the trip to the menus. When a "Transition" screen
// exists, the quit runs as that dialog's callback; otherwise it runs at once.
void TheGame::ReturnToMainMenu() {
  Unpause();
  if (GameUI* ui = GetGameUI()) {
    if (ui->FindScreen("Transition")) {
      ui->PushDialog("Transition", [this] { QuitToMainMenu(); });
      return;
    }
  }
  QuitToMainMenu();
}

void TheGame::QuitToMainMenu() {
  // Behind a "Transition" screen that is still arriving, the step waits for
  // a later frame.
  GameUI* ui = GetGameUI();
  UIScreen* top = ui ? ui->GetTopActiveScreen() : nullptr;
  if (top && top == ui->FindScreen("Transition") && !ui->IsTopScreenReady()) {
    // The flag stays set until a call that does send kBackToMenus, which clears it.
    m_pendingQuitToMainMenu = true;
    return;
  }
  m_pendingQuitToMainMenu = false;
  m_gameState.HandleEvent(kBackToMenus, this);
}

void TheGame::CampaignRequested() {
  // Asked while the menus load (the profile dialogs start there): the intro
  // comes once they are up.
  if (m_gameState.GetCurrentState() == kLoadingMenus) {
    m_introRequestedWhileLoading = true;
    return;
  }
  m_gameState.HandleEvent(kRequestCampaign, this);
}

// IntroCinematic_Entry reads this variable and sets it back to false when the intro plays.
void TheGame::DoPlayCinematics() { PlayCinematics = true; }

void TheGame::PlayCliffhangerStory() {
  if (GameUI* ui = GetGameUI()) ui->PushDialog("CliffhangerTransition");
}

// The canvas is always the fixed 910 by 512 box, whatever the window's shape. The viewport takes
// the window's whole size and the view is then applied.
void TheGame::IsWidescreenChanged() {
  m_viewRect = AABB2d(0, 0, 910, 512);
  if (GameRenderWindow* window = GetRenderWindow()) {
    window->SetCanvasRect(m_viewRect);
    window->SetViewportSize(window->GetSizeAsVector2());
    window->ApplyView();
  }
}

// Timing resumes from the saved PlayTimer value in seconds instead of restarting from zero.
void TheGame::ResetPlayTimer() { m_playTime.Start(PlayTimer.value); }

// A translucent magenta fill and a white outline over the same box, drawn only when a renderer
// exists.
void TheGame::DrawOverTest() {
  if (PlatformRenderer* renderer = GetRenderer()) {
    renderer->DrawAABB2d(Vector2(100, 100), Vector2(600, 350), Rgba(255, 0, 255, 120), true);
    renderer->DrawAABB2d(Vector2(100, 100), Vector2(600, 350), Rgba::kWhite, false);
  }
}

// Takes ownership; a replaced animation is destroyed by the assignment.
void TheGame::SetLoadingAnimation(std::unique_ptr<UIImagePlayback> animation) {
  m_loadingAnimation = std::move(animation);
}

// This is the handler a GameDrawCallback widget fires. Its "Position" is the widget's top-left
// corner, so the frame's centre lands on that corner. The frame is drawn at its own pixel size,
// unrotated, at scale 1. Tint stays white when the event has none.
void TheGame::LoadingAnimDraw(const NamedParams& params) {
  if (!m_loadingAnimation) return;
  Vector2 position;
  Rgba tint = Rgba::kWhite;
  params.Get("Position", &position);
  params.Get("Tint", &tint);
  Texture* frame = m_loadingAnimation->GetFrame();
  PlatformRenderer* renderer = GetUIRenderer();
  if (!frame || !renderer) return;
  const Vector2 size(static_cast<float>(frame->GetWidth()), static_cast<float>(frame->GetHeight()));
  renderer->DrawTexturedRectCentered2d(frame, position, size, 0.0f, Vector2(1, 1), tint);
}

// A linear scan with a case-insensitive comparison. If keys differ only in case, the first one in
// map order wins. Null when nothing matches.
LevelSelectUIManager* TheGame::GetLevelSelectUIManager(const std::string& word) const {
  for (const auto& [key, manager] : m_levelSelectUIManagers) {
    if (CompareNoCase(key, word) == 0) return manager.get();
  }
  return nullptr;
}

// The key is stored as given and replaces, destroying, any manager under exactly that key. Keys
// differing only in case coexist, although lookup ignores case.
void TheGame::SetLevelSelectUIManager(const std::string& key, std::unique_ptr<LevelSelectUIManager> manager) {
  m_levelSelectUIManagers[key] = std::move(manager);
}

// Lists are rebuilt only when marked stale (EndAndDeleteCampaign sets this) and "Params" names a
// known manager. Either way the game then goes to the Puzzle screen for "puzzle" in any case, else
// to Freeplay, and the stale mark is cleared.
void TheGame::ReloadOtherCampaignData(const NamedParams& params) {
  std::string which;
  const char* text = nullptr;
  if (params.Get("Params", &text) == NamedParams::kFound && text) which = text;
  if (m_otherCampaignDataStale) {
    // Without this reset, a done flag left by an earlier load would end the wait below
    // immediately.
    ClearLoaderDone();
    if (GetLevelSelectUIManager(which)) {
      // The loader rebuilds every manager's lists (freeplay first) and
      // decodes their thumbnails; this thread waits, then puts the
      // thumbnails on the device.
      OtherCampaignDataLoader::Managers managers;
      // The loader gets raw pointers while the map keeps ownership. This thread blocks until the
      // loader finishes, so the managers outlive its use of them.
      for (const auto& [key, manager] : m_levelSelectUIManagers) managers[key] = manager.get();
      auto done = [this](bool succeeded) { SetLoadingDone(succeeded); };
      ThreadSystem* threads = GetThreadSystem();
      if (!threads || !threads->StartThread(new OtherCampaignDataLoader(managers, done), 3, {}, "Unspecified")) {
        // No worker: the lists are built here instead.
        OtherCampaignDataLoader(managers, done).Run();
      }
      // The loader's callback calls SetLoadingDone, which ends this loop. The main thread checks
      // every 15 ms and does nothing else meanwhile.
      while (!IsLoaderThreadDone()) {
        if (threads) {
          threads->Sleep(15);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
      }
      // Textures are committed only after the wait, on this thread, once every thumbnail has been
      // decoded.
      if (TextureManager* textures = TextureManager::Get()) textures->CommitRegisteredTextures();
    }
  }
  if (GameUI* ui = GetGameUI()) {
    ui->GotoScreen(NoCaseString(which) == NoCaseString("puzzle") ? "Puzzle" : "Freeplay", "", {}, true);
  }
  m_otherCampaignDataStale = false;
}

}  // namespace tesk
