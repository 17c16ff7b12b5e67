/*
 * Supplies the freeplay campaign's level request to the shared loading machinery. The chosen level
 * name, mode and difficulty become a file under the mode's folder, the "freeplay" behaviour, and
 * the level's position in the mode's freeplay list. A "RestartLevel" event raises LoadLevel again,
 * and ending the campaign saves the current profile before raising EndCampaign.
 */
#include "game/campaigns/FreeplayCampaign.h"

#include <cstddef>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/platform/profile/ProfileSystem.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigns/SingleLevelCampaign.h"

namespace tesk {

FreeplayCampaign::FreeplayCampaign(std::string levelName, std::string levelMode, std::string difficulty)
    : LevelLoadingCampaign(false),
      m_levelName(std::move(levelName)),
      m_levelMode(std::move(levelMode)),
      m_difficulty(std::move(difficulty)) {
  // The handler captures this, so the connection is cut in the destructor.
  m_restartConnection = EventSystem::Get().RegisterHandler("RestartLevel", [this](const NamedParams&) { Start(); });
}

FreeplayCampaign::~FreeplayCampaign() {
  // Joined here, while this class's members still exist, rather than only in the base destructor.
  WaitForLoader();
  m_restartConnection.disconnect();
}

void FreeplayCampaign::End() {
  if (ProfileSystem* profiles = GetProfileSystem()) profiles->SaveCurrentProfile();
  RaiseEvent(kEndCampaign);
}

std::string FreeplayCampaign::LevelFolderOf(const std::string& levelMode) {
  if (CompareNoCase(levelMode, "survival") == 0 || CompareNoCase(levelMode, "endless") == 0) return "survival";
  return levelMode;
}

LevelLoadRequest FreeplayCampaign::MakeLoadRequest() const {
  LevelLoadRequest request;
  // Names from the screens (or the console) are plain names; anything that
  // would leave the levels folder reads nothing.
  if (IsPlainLevelName(m_levelName) && IsPlainLevelName(m_levelMode)) {
    request.mode = LevelFolderOf(m_levelMode);
    // For example, level "Vale01" in mode "endless" gives mode "survival" and file "Vale01.lvl"; a
    // name failing the check leaves both empty, so the read finds no level.
    request.fileName = m_levelName + ".lvl";
  }
  request.behaviourName = "freeplay";
  request.difficultyName = m_difficulty;
  // The heads-up display shows the level's place in its mode's freeplay
  // list, as the level-select screen orders it.
  if (CampaignDataManager* data = GetCampaignDataManager()) {
    int unlocked = 0;
    // Looked up by the mode as chosen, not by its folder; a level missing from the list keeps
    // index 0.
    const std::vector<LevelListEntry>& levels = data->GetFreeplayLevels(m_levelMode, unlocked);
    for (std::size_t k = 0; k < levels.size(); ++k) {
      if (CompareNoCase(levels[k].LevelName, m_levelName) != 0) continue;
      request.levelIndex = static_cast<int>(k);
      break;
    }
  }
  return request;
}

std::string FreeplayCampaign::DescribeLevel() const {
  return m_levelName + " " + m_levelMode + " " + m_difficulty;
}

}  // namespace tesk
