#pragma once
// FreeplayCampaign ("freeplay"): plays one level of the freeplay collection
// in the mode and at the difficulty the player chose on the freeplay
// level-select screen, with the plain "freeplay" behaviour. The level is
// built on a loader thread (LevelLoadingCampaign). The modes "survival" and
// "endless" (any letter case) read the level from the "survival" folder;
// any other mode is the folder's name as given ("classic").
//
// "RestartLevel" loads the level again (ignored while it is loading);
// nothing else moves it on, so it never finishes by itself unless its level
// cannot be built: the game ends it when the player leaves for the menus or
// picks another level. Ending it saves the player's profile.
//
//   game.SetCurrentCampaign(std::make_unique<FreeplayCampaign>("Vale01", "classic", "medium"));

#include <string>

#include "engine/core/EventSystem.h"
#include "game/campaigns/LevelLoadingCampaign.h"

namespace tesk {

class FreeplayCampaign : public LevelLoadingCampaign {
 public:
  FreeplayCampaign(std::string levelName, std::string levelMode, std::string difficulty);
  ~FreeplayCampaign() override;

  void Start() override { RaiseEvent(kLoadLevel); }
  void End() override;
  std::string GetName() const override { return "freeplay"; }

  // The level folder (and kind of level data) a freeplay mode reads.
  static std::string LevelFolderOf(const std::string& levelMode);

  const std::string& GetLevelName() const { return m_levelName; }
  const std::string& GetLevelMode() const { return m_levelMode; }
  const std::string& GetDifficulty() const { return m_difficulty; }

 protected:
  LevelLoadRequest MakeLoadRequest() const override;
  std::string DescribeLevel() const override;

 private:
  std::string m_levelName;
  std::string m_levelMode;
  std::string m_difficulty;
  EventConnection m_restartConnection;
};

}  // namespace tesk
