#pragma once
// The freeplay level-select screen's manager: two thumbnails of the current
// mode's levels ("classic" or "survival"), arrows to page through them and
// to switch the mode, and a pick that asks the difficulty
// ("difficultyFreeplay") before it fires "OnSelectedFreeplayCampaignLevel".
//
//   FreeplayLevelSelectUIManager freeplay;   // mode "classic", no lists yet
//   freeplay.Populate();                     // both modes' lists, page 0
//
// A level that is still locked (its map not yet played) shows its lock, and
// picking it does nothing. With an empty list no thumbnail is filled and the
// arrows do nothing.

#include <memory>
#include <string>
#include <vector>

#include "engine/data/LocalizedString.h"
#include "game/flow/levelselect/LevelSelectUIManager.h"

namespace tesk {

class FreeplayLevelSelectUIManager : public LevelSelectUIManager {
 public:
  explicit FreeplayLevelSelectUIManager(std::unique_ptr<LevelSelectSource> source = MakeGameLevelSelectSource());
  ~FreeplayLevelSelectUIManager() override;

  void Populate() override;
  // Fires what the screen shows of the current list (mode, thumbnails, locks).
  void SendSelectionDataToUI();

  // For the screens' tests and the game's checks.
  const std::string& GetCurrentMode() const { return m_currentMode; }
  int GetPagePosition() const { return m_pagePosition; }
  const std::string& GetSelectedLevel() const { return m_selectedLevel; }
  bool IsPopulated() const { return m_populated; }
  const LevelSelectList* GetCurrentList() const { return m_currentList; }

 private:
  struct FreeplayModeEntry {
    std::string name;
    std::string key;  // "#FPClassic"
    LocalizedString displayKey;
  };

  void OnLeftThumbnailSelected(const NamedParams& params);
  void OnRightThumbnailSelected(const NamedParams& params);
  void OnLeftArrowSelected(const NamedParams& params);
  void OnRightArrowSelected(const NamedParams& params);
  void OnModeArrowSelected(const NamedParams& params);
  void OnDifficultySelected(const NamedParams& params);
  void OnResendSelectionData(const NamedParams& params);

  void SelectLevel(int position);
  void SwitchMode();
  // Makes the mode's list current; the page position is brought into it.
  void UseListOfCurrentMode();
  std::unique_ptr<LevelSelectList> BuildList(const std::string& mode);

  LevelSelectList* m_currentList = nullptr;
  int m_pageModulus = 0;
  int m_pagePosition = 0;
  std::string m_selectedLevel;
  std::vector<FreeplayModeEntry> m_modes;
  std::string m_currentMode = "classic";
  bool m_populated = false;
  std::unique_ptr<LevelSelectList> m_classicList;
  std::unique_ptr<LevelSelectList> m_survivalList;
};

}  // namespace tesk
