#include "game/flow/TheGame.h"

#include "engine/core/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/TeskException.h"
#include "engine/core/engineCommon.h"
#include "engine/platform/input/BindSystem.h"
#include "engine/platform/input/InputSubsystem.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/ui/GameUI.h"
#include "game/flow/rewards/RewardCodeManager.h"
#include "game/playfield/BallSetShop.h"
#include "game/campaigns/SceneViewportSession.h"
#include "game/playfield/FloatingGameText.h"
#include "game/scenes/LevelMapMaker.h"
#include "game/scenes/LevelMushrooms.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneAmmoSelection.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneWithTrains.h"
#include "engine/ui/ProfileUIMediator.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/ShooterStore.h"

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

}  // namespace

AutoRegisteringSubsystem<TheGame>& GetTheGameSubsystem() { return g_theGameSubsystem; }

TheGame::TheGame() {
  if (Application* application = GetApplication()) {
    std::string version;
    FormatToString(version, "%s (Build #%d) %s, %s", kTitle, kBuildNumber, __DATE__, __TIME__);
    application->SetApplicationInfo(kTitle, kCompany, version, kBuildNumber);
  }
}

void TheGame::Startup() {
  // The scenes' floating texts.
  GetSceneLinks().makeFloatingText = [](const Vector2& position, const UnicodeString& text, const Rgba& tint) {
    return std::make_unique<FloatingGameText>(position, text, tint);
  };
  // The scenes' maps: each level's map folder.
  InstallLevelMapMaker();
  // Their trains, and the level session the campaigns play levels in.
  InstallLevelTrainMaker();
  InstallSceneAmmoStrategies();
  InstallLevelMushrooms();
  InstallSceneViewportSession();
  // The warning heartbeat quickens as a train nears the end.
  SetSceneSoundFrequencySetter([](const std::string& name, float scale) {
    if (SoundSystem2D* sounds = GetSoundSystem()) sounds->SetSoundFrequencyScale(name, scale);
  });
  // The profile dialogs are driven by the interface's mediator.
  if (ProfileSystem* profiles = GetProfileSystem()) {
    profiles->SetMediator(new ProfileUIMediator(profiles->GetProfileList()));
  }
  // Loading is done once the screens are built: the profile dialogs start
  // (with no player yet, the create-profile dialog opens), over whatever
  // screen the command line asked for.
  if (GameUI* ui = GetGameUI()) {
    ui->SetScreensBuiltCallback([] {
      if (ProfileSystem* profiles = GetProfileSystem()) profiles->StartProfileUI();
    });
  }
  // The game draws on the virtual canvas, fitted to the window.
  if (GameRenderWindow* window = GetRenderWindow()) {
    window->SetCanvasRect(AABB2d(0, 0, 910, 512));
    window->SetViewportSize(window->GetSizeAsVector2());
  }
  if (PlatformInputSystem* input = GetInputSystem()) {
    // The ready screen of the user interface sees input first.
    input->AddInputHandler(
        [](const InputEvent& event) {
          GameUI* ui = GetGameUI();
          return ui && ui->OnInput(event);
        },
        0);
    // Key bindings see every input event that no earlier handler took.
    input->AddInputHandler(
        [](const InputEvent& event) {
          BindSystem* binds = GetBindSystem();
          return binds && binds->OnInputEvent(event);
        },
        0);
  }
}

void TheGame::Preload() {
  // The ball sets (their roll animations are read by now: the animation
  // system starts first), then the floating texts' font.
  try {
    LoadGamePieceFlavors("GamePieceFlavors.txt");
  } catch (const TeskException& error) {
    // Already reported where it was found; the game goes on without sets.
    LogSystem::Get().LogColored(Rgba::kRed, "The ball sets could not be read: %s\n", error.GetMessage().c_str());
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
  FloatingGameText::LoadFont();
  // The reward codes; "RewardCode" exists once they are read.
  try {
    RewardCodeManager::Get().Load("RewardCodes.txt");
  } catch (const TeskException& error) {
    LogSystem::Get().LogColored(Rgba::kRed, "The reward codes could not be read: %s\n", error.GetMessage().c_str());
  }
}

void TheGame::Update() {
  PlatformRenderer* renderer = GetRenderer();
  GameRenderWindow* window = GetRenderWindow();
  if (!renderer || !window || !window->GetRenderContext()) return;
  renderer->BeginRenderFrame();
  window->BeginFrameView(Rgba(0, 0, 0, 255));
  if (GameUI* ui = GetGameUI()) ui->Draw();
  renderer->EndRenderFrame();
}

}  // namespace tesk
