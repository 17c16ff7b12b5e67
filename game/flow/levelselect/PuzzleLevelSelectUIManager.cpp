/*
 * Builds the puzzle level list from the LevelSelectSource and drives the puzzle screen from it.
 * Populate fills m_list with the entries, the unlocked map and the thumbnails, puts the page at
 * the reached puzzle, then sends the two thumbnails and the hint. The arrow handlers move
 * m_pagePosition and resend both. The thumbnail handlers pick through SelectLevel. m_pageModulus
 * is the entry count, and every method that indexes the entries first checks that it is above 0,
 * so an empty list sends only the hint.
 */
#include "game/flow/levelselect/PuzzleLevelSelectUIManager.h"

#include <algorithm>
#include <limits>

#include "engine/core/NamedParams.h"
#include "engine/data/LocalizedString.h"
#include "game/campaigndata/PuzzleLockText.h"

namespace tesk {
// Each handler is bound to this manager through the base Subscribe, which casts the member pointer
// to the base handler type. The four events are the screen's two thumbnail picks and two page
// arrows.
PuzzleLevelSelectUIManager::PuzzleLevelSelectUIManager(std::unique_ptr<LevelSelectSource> source)
    : LevelSelectUIManager(std::move(source)) {
  Subscribe("OnLeftPuzzleThumbnailSelected", &PuzzleLevelSelectUIManager::OnLeftThumbnailSelected);
  Subscribe("OnRightPuzzleThumbnailSelected", &PuzzleLevelSelectUIManager::OnRightThumbnailSelected);
  Subscribe("OnLeftPuzzleArrowSelected", &PuzzleLevelSelectUIManager::OnLeftArrowSelected);
  Subscribe("OnRightPuzzleArrowSelected", &PuzzleLevelSelectUIManager::OnRightArrowSelected);
}

PuzzleLevelSelectUIManager::~PuzzleLevelSelectUIManager() = default;

void PuzzleLevelSelectUIManager::Populate() {
  m_list.Clear();
  m_list.entries = Source().GetPuzzleLevels();
  // All wrapping and clamping below uses this count, so it must be set before the reached position
  // is clamped.
  m_pageModulus = static_cast<int>(m_list.entries.size());
  const std::uint32_t reached = Source().GetReachedPuzzle();
  // The statistic may name a puzzle the (shorter) list no longer has: the
  // page starts at the last one then.
  m_reachedPosition = Clamp(static_cast<long long>(reached), m_pageModulus);
  m_pagePosition = m_reachedPosition;
  // Positions count along the source's unlocked-name list, not along m_list.entries. With reached
  // 3 and names p0..p5, p0 to p3 are stored as true and p4 and p5 as false.
  std::uint32_t position = 0;
  for (const std::string& name : Source().GetUnlockedPuzzleLevelNames()) {
    m_list.unlocked[name] = position <= reached;
    // The counter stops at the uint32 maximum instead of wrapping to 0, where a later name would
    // again compare at or below reached.
    if (position < std::numeric_limits<std::uint32_t>::max()) ++position;
  }
  // A puzzle once solved stays open for replay, whatever else changed.
  for (const LevelListEntry& entry : m_list.entries) {
    if (Source().IsPuzzleSolved(entry.LevelName)) m_list.unlocked[entry.LevelName] = true;
  }
  for (const auto& [name, picture] : Source().GetPuzzleLevelThumbnails()) {
    m_list.thumbnails[name] = Source().GetThumbnail(picture);
  }
  // The thumbnails go out first, then the hint, which reads the same page position.
  SendSelectionDataToUI();
  SendHint();
}

void PuzzleLevelSelectUIManager::SendHint() {
  m_hint.clear();
  // The shut puzzle the hint speaks of: the one on the left, else the one on
  // the right, else the first in the list.
  auto locked = m_list.entries.end();
  // Entries are only indexed when there are some: with none, begin() equals end() and cannot be
  // dereferenced.
  if (m_pageModulus > 0) {
    for (const int position : {m_pagePosition, RightOf(m_pagePosition, m_pageModulus)}) {
      const auto shown = m_list.entries.begin() + Clamp(position, m_pageModulus);
      if (!m_list.IsUnlocked(shown->LevelName)) {
        locked = shown;
        break;
      }
    }
  }
  if (locked == m_list.entries.end()) {
    locked = std::find_if(m_list.entries.begin(), m_list.entries.end(),
                          [&](const LevelListEntry& entry) { return !m_list.IsUnlocked(entry.LevelName); });
  }
  // The checks run in this order. Without the Sphinx the hint asks for it even when every puzzle
  // is open, and only a non-empty list with the Sphinx reaches the all-open or lock text.
  if (m_list.entries.empty()) {
    m_hint = ExpandLocalizedText("#NoPuzzleLevels");
  } else if (!Source().HasSphinx()) {
    m_hint = ExpandLocalizedText("#PuzzleHintFindSphinx");
  } else if (locked == m_list.entries.end()) {
    m_hint = ExpandLocalizedText("#PuzzleHintAllOpen");
  } else {
    m_hint = DescribePuzzleLock(true, locked->DisplayName, Source().GetPuzzleRegionProgress(locked->LevelName));
  }
  // The expanded text goes out as a LocalizedString under "Text", filled through its UnicodeString
  // base.
  LocalizedString text;
  static_cast<UnicodeString&>(text) = m_hint;
  NamedParams hint;
  hint.Set("Text", text);
  EventSystem::Get().FireEvent("PopulatePuzzleHintData", &hint);
}

void PuzzleLevelSelectUIManager::SendSelectionDataToUI() {
  // An empty list fills nothing. The stored position is also brought back into range, so a list
  // that shrank still indexes inside it. With one entry both sides show it, because RightOf wraps
  // to the same position.
  if (m_pageModulus <= 0) return;
  m_pagePosition = Clamp(m_pagePosition, m_pageModulus);
  SendThumbnail(m_list, m_list.entries[static_cast<std::size_t>(m_pagePosition)].LevelName, "LeftPuzzleThumbnail");
  SendThumbnail(m_list, m_list.entries[static_cast<std::size_t>(RightOf(m_pagePosition, m_pageModulus))].LevelName,
                "RightPuzzleThumbnail");
}

void PuzzleLevelSelectUIManager::SelectLevel(int position) {
  if (m_pageModulus <= 0) return;
  const std::string& name = m_list.entries[static_cast<std::size_t>(Clamp(position, m_pageModulus))].LevelName;
  // A locked puzzle shows its lock and cannot be played from here.
  if (!m_list.IsUnlocked(name)) return;
  // A puzzle fires the selection at once with only its level name; no difficulty dialog is pushed.
  NamedParams selection;
  selection.Set("LevelName", name);
  EventSystem::Get().FireEvent("OnSelectedPuzzleCampaignLevel", &selection);
}

void PuzzleLevelSelectUIManager::OnLeftThumbnailSelected(const NamedParams&) { SelectLevel(m_pagePosition); }

void PuzzleLevelSelectUIManager::OnRightThumbnailSelected(const NamedParams&) {
  // With an empty list RightOf gives 0, and SelectLevel returns before indexing.
  SelectLevel(RightOf(m_pagePosition, m_pageModulus));
}

void PuzzleLevelSelectUIManager::OnLeftArrowSelected(const NamedParams&) {
  // Each arrow moves the page by one with wrap-around (left from 0 on six puzzles lands on 5),
  // then resends both thumbnails and the hint, since the locked puzzle on show may have changed.
  if (m_pageModulus <= 0) return;
  m_pagePosition = StepBack(m_pagePosition, m_pageModulus);
  SendSelectionDataToUI();
  SendHint();
}

void PuzzleLevelSelectUIManager::OnRightArrowSelected(const NamedParams&) {
  if (m_pageModulus <= 0) return;
  m_pagePosition = StepForward(m_pagePosition, m_pageModulus);
  SendSelectionDataToUI();
  SendHint();
}

}  // namespace tesk
