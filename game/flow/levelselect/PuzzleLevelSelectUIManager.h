#pragma once
// The puzzle level-select screen's manager: two thumbnails of the puzzle
// list starting at the furthest puzzle the player has reached, arrows to
// page, and a pick that fires "OnSelectedPuzzleCampaignLevel" at once (the
// puzzle campaign always plays at "easy").
//
//   PuzzleLevelSelectUIManager puzzle;
//   puzzle.Populate();   // page at the reached puzzle, the open ones unlocked
//
// A puzzle opens once the adventure opened it (the Sphinx, every city of its
// region) and the one before it is solved; one the player has solved stays
// open for replay. A locked puzzle shows its lock and picking it does
// nothing; the hint under the thumbnails ("PopulatePuzzleHintData", sent
// again as the arrows page) tells what opens the locked puzzle on show (the
// left one first), or with both open the first puzzle still locked: the
// Sphinx, the cities of its region still to visit, or the puzzle before it
// (DescribePuzzleLock). With an empty list no thumbnail is filled and the
// arrows do nothing.

#include <memory>

#include "engine/core/UnicodeString.h"
#include "game/flow/levelselect/LevelSelectUIManager.h"

namespace tesk {

class PuzzleLevelSelectUIManager : public LevelSelectUIManager {
 public:
  explicit PuzzleLevelSelectUIManager(std::unique_ptr<LevelSelectSource> source = MakeGameLevelSelectSource());
  ~PuzzleLevelSelectUIManager() override;

  void Populate() override;
  void SendSelectionDataToUI();

  const LevelSelectList& GetList() const { return m_list; }
  int GetPagePosition() const { return m_pagePosition; }
  int GetReachedPosition() const { return m_reachedPosition; }
  // The hint last sent.
  const UnicodeString& GetHint() const { return m_hint; }

 private:
  void OnLeftThumbnailSelected(const NamedParams& params);
  void OnRightThumbnailSelected(const NamedParams& params);
  void OnLeftArrowSelected(const NamedParams& params);
  void OnRightArrowSelected(const NamedParams& params);
  void SelectLevel(int position);
  void SendHint();

  LevelSelectList m_list;
  int m_reachedPosition = 0;
  int m_pageModulus = 0;
  int m_pagePosition = 0;
  UnicodeString m_hint;
};

}  // namespace tesk
