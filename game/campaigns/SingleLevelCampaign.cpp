/*
 * Plays one named level in one mode at one difficulty as a whole campaign. Start releases any
 * earlier level, then builds the level data, behaviour, scene and session in that order, and any
 * missing piece or thrown error finishes the campaign through Fail with kLevelLoadFailedText.
 * Update, Draw and OnInput forward to the session only while one exists, so a failed campaign
 * draws and answers nothing. The constructor's handlers make "RestartLevel" rebuild the level from
 * its file and hide the next-level and skip-level buttons, since a single level has nothing to go
 * on to.
 */
#include "game/campaigns/SingleLevelCampaign.h"

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/files/TeskPath.h"
#include "engine/ui/GameUI.h"
#include "game/campaigns/CampaignBehavior.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/LevelTextureLoading.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scene.h"

namespace tesk {

SingleLevelCampaign::SingleLevelCampaign(std::string levelName, std::string modeName, std::string difficultyName)
    : m_levelName(std::move(levelName)),
      m_modeName(std::move(modeName)),
      m_difficultyName(std::move(difficultyName)) {
  // Start releases and rebuilds everything, so a restart rereads the level file rather than
  // reusing the loaded data.
  m_restartConnection = EventSystem::Get().RegisterHandler("RestartLevel", [this](const NamedParams&) { Start(); });
  m_nextConnection = EventSystem::Get().RegisterHandler("NextLevel", [this](const NamedParams&) { OnNextLevel(); });
  // The adventure's tally goes on through its cliffhanger test; a level
  // played with the adventure's rules has no cliffhanger and simply goes on.
  m_cliffhangerConnection =
      EventSystem::Get().RegisterHandler("TestForCliffhanger", [this](const NamedParams&) { OnNextLevel(); });
  m_resultsConnection = EventSystem::Get().RegisterHandler(
      "LevelComplete", [](const NamedParams&) { EventSystem::Get().FireEvent("UIHideNextLevelButton"); });
  // Nor is there a level to skip to from a lost puzzle: its box keeps "Play
  // again" and "Main menu" (after the box's own answer to the show).
  m_skipConnection = EventSystem::Get().RegisterHandlerWithPriority(
      "ShowSkipLevelButton", kAfterTheScreens,
      [](const NamedParams&) { EventSystem::Get().FireEvent("HideSkipLevelButton"); });
}

// The handlers capture this, so they are disconnected before anything else is torn down.
SingleLevelCampaign::~SingleLevelCampaign() {
  m_restartConnection.disconnect();
  m_nextConnection.disconnect();
  m_cliffhangerConnection.disconnect();
  m_resultsConnection.disconnect();
  m_skipConnection.disconnect();
  ReleaseLevel();
}

void SingleLevelCampaign::ReleaseLevel() {
  // The session holds the scene made from the level data and behaviour, so it goes first and the
  // scene never outlives them.
  m_levelSession.reset();
  m_levelData.reset();
  m_behaviour.reset();
}

void SingleLevelCampaign::Start() {
  // A restart replaces the old level instead of keeping two at once.
  ReleaseLevel();
  m_finished = false;
  m_failureText.clear();
  // Commit at the end runs after the try, on the failure path as well as on success.
  LevelTextureLoading textures;
  try {
    BuildLevel();
  } catch (const std::exception& error) {
    // A level file (or its scene) whose reader gave up: the level cannot be
    // played, and the game goes back to the menus.
    LogSystem::Get().LogColored(Rgba::kRed, "'%s %s %s' is not a valid level: %s\n", m_levelName.c_str(),
                                m_modeName.c_str(), m_difficultyName.c_str(), error.what());
    // Fail also drops whatever pieces were built before the throw.
    Fail();
  }
  textures.Commit();
}

void SingleLevelCampaign::Fail() {
  ReleaseLevel();
  m_finished = true;
  m_failureText = kLevelLoadFailedText;
}

void SingleLevelCampaign::BuildLevel() {
  // Both names go into the level's file path and mode; a name refused here leaves m_levelData null
  // and is caught by the next check.
  if (IsPlainLevelName(m_levelName) && IsPlainLevelName(m_modeName)) {
    m_levelData = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), LevelModeOf(m_modeName),
                                           m_levelName + ".lvl", false, "");
  }
  // Level data without a name counts as unreadable too.
  if (!m_levelData || m_levelData->GetName().empty()) {
    LogSystem::Get().LogColored(Rgba::kRed, "'%s %s %s' is not a valid level.\n", m_levelName.c_str(),
                                m_modeName.c_str(), m_difficultyName.c_str());
    Fail();
    return;
  }

  // "endless" plays with "freeplay" at the given difficulty; every other mode uses "adventure".
  m_behaviour = CreateGameCampaignBehavior(BehaviourOf(m_modeName), m_difficultyName);
  std::unique_ptr<Scene> scene = MakeScene(*m_levelData, *m_behaviour);
  if (!scene) {
    LogSystem::Get().LogColored(Rgba::kRed, "The %s mode has no scene to play '%s' yet.\n",
                                m_levelData->GetModeName(), m_levelName.c_str());
    Fail();
    return;
  }
  // The last false means winning this level never completes a campaign.
  m_levelSession = MakeCampaignLevelSession(std::move(scene), 1, 1, false, false);
  if (!m_levelSession) {
    LogSystem::Get().LogColored(Rgba::kRed, "No level session can play '%s' yet.\n", m_levelName.c_str());
    Fail();
    return;
  }
  LogSystem::Get().Log("Playing the level '%s' (%s, %s).\n", m_levelName.c_str(), m_modeName.c_str(),
                       m_difficultyName.c_str());
  if (GameUI* ui = GetGameUI()) ui->GotoScreen("Playing", "", {}, true);
  // Only reached once every piece exists, so Update, Draw and OnInput see either a full level or
  // none.
  m_levelSession->AdvanceToNextLevel();
}

std::unique_ptr<Scene> SingleLevelCampaign::MakeScene(LevelData& level, GameCampaignBehavior& behaviour) {
  return std::unique_ptr<Scene>(level.CreateScene(behaviour));
}

void SingleLevelCampaign::Update() {
  if (m_levelSession) m_levelSession->Update(GetCampaignFrameStep());
}

void SingleLevelCampaign::Draw() {
  if (m_levelSession) m_levelSession->Draw();
}

bool SingleLevelCampaign::OnInput(const InputEvent& event) {
  // False without a session, leaving the input to whoever asks next.
  return m_levelSession && m_levelSession->OnInput(event);
}

std::string SingleLevelCampaign::LevelModeOf(const std::string& modeName) {
  // "Endless" or "endless" gives "Survival"; "classic" stays "classic".
  return CompareNoCase(modeName, "endless") == 0 ? std::string("Survival") : modeName;
}

std::string SingleLevelCampaign::BehaviourOf(const std::string& modeName) {
  return CompareNoCase(modeName, "endless") == 0 ? std::string("freeplay") : std::string("adventure");
}

// "Vale01" passes; "../x" fails on its slash, "C:x" on its colon and "Vale..01" on its "..", so no
// name can leave the levels folder.
bool IsPlainLevelName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\:") != std::string::npos) return false;
  if (name.find("..") != std::string::npos) return false;
  return true;
}

}  // namespace tesk
