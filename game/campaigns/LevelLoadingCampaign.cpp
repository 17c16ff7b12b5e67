#include "game/campaigns/LevelLoadingCampaign.h"

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Thread.h"
#include "engine/core/app/ThreadSystem.h"
#include "engine/ui/GameUI.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/LevelTextureLoading.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scene.h"

namespace tesk {

LevelLoadingCampaign::LevelLoadingCampaign(bool releaseLevelOnLeavingPlay)
    : m_mutex(std::make_unique<Mutex>()), m_releaseLevelOnLeavingPlay(releaseLevelOnLeavingPlay) {
  m_machine.AddTransition(kLoadingLevel, kEndCampaign, kIdle);
  m_machine.AddTransition(kPlaying, kEndCampaign, kIdle);
  m_machine.AddTransition(kIdle, kLoadLevel, kLoadingLevel);
  m_machine.AddTransition(kPlaying, kLoadLevel, kLoadingLevel);
  m_machine.AddTransition(kLoadingLevel, kLevelLoaded, kPlaying);
  m_machine.AddTransition(kPlaying, kFinish, kFinished);
  // A level that could not be built ends the campaign from the loading screen.
  m_machine.AddTransition(kLoadingLevel, kFinish, kFinished);

  m_machine.AddEnterCallback(kLoadingLevel, &LevelLoadingCampaign::LoadingLevel_Entry);
  m_machine.AddUpdateCallback(kLoadingLevel, &LevelLoadingCampaign::LoadingLevel_Update);
  m_machine.AddExitCallback(kLoadingLevel, &LevelLoadingCampaign::LoadingLevel_Exit);
  m_machine.AddEnterCallback(kPlaying, &LevelLoadingCampaign::Playing_Entry);
  m_machine.AddUpdateCallback(kPlaying, &LevelLoadingCampaign::Playing_Update);
  m_machine.AddExitCallback(kPlaying, &LevelLoadingCampaign::Playing_Exit);
}

LevelLoadingCampaign::~LevelLoadingCampaign() {
  // The loader writes into this campaign's slots and flag until it ends.
  JoinLoader();
  m_level.Release();
}

void LevelLoadingCampaign::JoinLoader() {
  if (!m_loader) return;
  m_loader->Wait();
  m_loader.reset();
}

CampaignLevelSession* LevelLoadingCampaign::GetLevelSession() const {
  return m_loaderStarted ? nullptr : m_level.session.get();
}
LevelData* LevelLoadingCampaign::GetLevelData() const {
  return m_loaderStarted ? nullptr : m_level.levelData.get();
}
GameCampaignBehavior* LevelLoadingCampaign::GetBehavior() const {
  return m_loaderStarted ? nullptr : m_level.behaviour.get();
}

void LevelLoadingCampaign::Draw() {
  if (GetState() == kPlaying && m_level.session) m_level.session->Draw();
}

bool LevelLoadingCampaign::OnInput(const InputEvent& event) {
  // The session offers the event to the scene's input hook, then to the
  // player's shooter.
  if (GetState() != kPlaying || !m_level.session) return false;
  return m_level.session->OnInput(event);
}

void LevelLoadingCampaign::FinishWithFailure(const std::string& text) {
  m_failureText = text;
  RaiseEvent(kFinish);
}

void LevelLoadingCampaign::LoadingLevel_Entry() {
  if (m_loaderStarted) return;
  JoinLoader();
  m_level.Release();
  {
    ScopedLock lock(*m_mutex);
    m_loaded = false;
  }
  m_request = MakeLoadRequest();
  m_loader = std::make_unique<Thread>(new CampaignLevelLoader(m_request, &m_level), true,
                                      [this] { OnLevelLoaderDone(); }, CampaignLevelLoader::kThreadName);
  m_loader->SetPriority(CampaignLevelLoader::kPriority);
  m_loaderStarted = true;
  if (!m_loader->Start()) {
    // No thread: read the level here instead.
    m_loader.reset();
    CampaignLevelLoader::ReadLevel(m_request, m_level);
    OnLevelLoaderDone();
  }
}

void LevelLoadingCampaign::OnLevelLoaderDone() {
  ScopedLock lock(*m_mutex);
  m_loaded = true;
}

bool LevelLoadingCampaign::IsLoaded() {
  ScopedLock lock(*m_mutex);
  return m_loaded;
}

void LevelLoadingCampaign::LoadingLevel_Update() {
  if (IsLoaded()) {
    // The completion runs at the end of the loader's body; its thread ends
    // right after.
    JoinLoader();
    CampaignLevelLoader::BuildPlay(m_request, m_level);
    if (m_level.IsPlayable()) {
      RaiseEvent(kLevelLoaded);
    } else {
      LogSystem::Get().LogColored(Rgba::kRed, "'%s' is not a valid level: %s.\n", DescribeLevel().c_str(),
                                  m_level.error.c_str());
      m_level.Release();
      FinishWithFailure(kLevelLoadFailedText);
    }
  }
  if (ThreadSystem* threads = GetThreadSystem()) {
    threads->Sleep(kLoadPollMilliseconds);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(kLoadPollMilliseconds));
  }
}

void LevelLoadingCampaign::LoadingLevel_Exit() {
  // Leaving before the level is built (the campaign ends): wait for the
  // loader, so that nothing writes into the slots once another load starts
  // or the campaign goes.
  JoinLoader();
  m_loaderStarted = false;
}

void LevelLoadingCampaign::Playing_Entry() {
  // Beginning the level makes its map, which asks for the map's pictures:
  // they are the level's, decoded and handed over before its first frame.
  LevelTextureLoading textures;
  if (GameUI* ui = GetGameUI()) ui->GotoScreen("Playing", "", {}, true);
  // Beginning the level attaches the player's controller to shooter 1 and
  // the computer's to shooter 2; the session updates both while it plays.
  if (m_level.session) m_level.session->AdvanceToNextLevel();
  textures.Commit();
  LogSystem::Get().Log("Playing the level '%s' of the %s campaign.\n", DescribeLevel().c_str(), GetName().c_str());
}

void LevelLoadingCampaign::Playing_Update() {
  if (m_level.session) m_level.session->Update(GetCampaignFrameStep());
}

void LevelLoadingCampaign::Playing_Exit() {
  if (m_releaseLevelOnLeavingPlay) m_level.Release();
}

}  // namespace tesk
