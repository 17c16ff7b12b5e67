#include "game/flow/levelselect/PuzzleLevelSelectUIManager.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "engine/core/NamedParams.h"
#include "engine/data/LocalizedString.h"

namespace tesk {
namespace {

// The text with each "%s" replaced by the next of the parts, in order.
UnicodeString FillIn(UnicodeString text, std::initializer_list<UnicodeString> parts) {
  const UnicodeString mark = u"%s";
  std::size_t from = 0;
  for (const UnicodeString& part : parts) {
    const std::size_t at = text.find(mark, from);
    if (at == UnicodeString::npos) break;
    text.replace(at, mark.size(), part);
    from = at + part.size();
  }
  return text;
}

}  // namespace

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
  m_pageModulus = static_cast<int>(m_list.entries.size());
  const std::uint32_t reached = Source().GetReachedPuzzle();
  // The statistic may name a puzzle the (shorter) list no longer has: the
  // page starts at the last one then.
  m_reachedPosition = Clamp(static_cast<long long>(reached), m_pageModulus);
  m_pagePosition = m_reachedPosition;
  std::uint32_t position = 0;
  for (const std::string& name : Source().GetUnlockedPuzzleLevelNames()) {
    m_list.unlocked[name] = position <= reached;
    if (position < std::numeric_limits<std::uint32_t>::max()) ++position;
  }
  for (const auto& [name, picture] : Source().GetPuzzleLevelThumbnails()) {
    m_list.thumbnails[name] = Source().GetThumbnail(picture);
  }
  SendSelectionDataToUI();
  SendHint();
}

void PuzzleLevelSelectUIManager::SendHint() {
  m_hint.clear();
  const auto locked = std::find_if(m_list.entries.begin(), m_list.entries.end(),
                                   [&](const LevelListEntry& entry) { return !m_list.IsUnlocked(entry.LevelName); });
  if (m_list.entries.empty()) {
    m_hint = ExpandLocalizedText("#NoPuzzleLevels");
  } else if (!Source().HasSphinx()) {
    m_hint = ExpandLocalizedText("#PuzzleHintFindSphinx");
  } else if (locked == m_list.entries.end()) {
    m_hint = ExpandLocalizedText("#PuzzleHintAllOpen");
  } else {
    const PuzzleRegionProgress progress = Source().GetPuzzleRegionProgress(locked->LevelName);
    if (progress.Region.empty() || progress.CitiesToVisit.empty()) {
      // Its region is visited: the puzzle before it, once solved, opens it.
      m_hint = ExpandLocalizedText("#PuzzleHint");
    } else {
      std::string cities;
      for (const std::string& city : progress.CitiesToVisit) cities += (cities.empty() ? "" : ", ") + city;
      m_hint = FillIn(ExpandLocalizedText("#PuzzleHintVisitRegion"),
                      {ExpandLocalizedText(locked->DisplayName), ExpandLocalizedText(progress.Region),
                       ExpandLocalizedText(cities)});
    }
  }
  LocalizedString text;
  static_cast<UnicodeString&>(text) = m_hint;
  NamedParams hint;
  hint.Set("Text", text);
  EventSystem::Get().FireEvent("PopulatePuzzleHintData", &hint);
}

void PuzzleLevelSelectUIManager::SendSelectionDataToUI() {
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
  NamedParams selection;
  selection.Set("LevelName", name);
  EventSystem::Get().FireEvent("OnSelectedPuzzleCampaignLevel", &selection);
}

void PuzzleLevelSelectUIManager::OnLeftThumbnailSelected(const NamedParams&) { SelectLevel(m_pagePosition); }

void PuzzleLevelSelectUIManager::OnRightThumbnailSelected(const NamedParams&) {
  SelectLevel(RightOf(m_pagePosition, m_pageModulus));
}

void PuzzleLevelSelectUIManager::OnLeftArrowSelected(const NamedParams&) {
  if (m_pageModulus <= 0) return;
  m_pagePosition = StepBack(m_pagePosition, m_pageModulus);
  SendSelectionDataToUI();
}

void PuzzleLevelSelectUIManager::OnRightArrowSelected(const NamedParams&) {
  if (m_pageModulus <= 0) return;
  m_pagePosition = StepForward(m_pagePosition, m_pageModulus);
  SendSelectionDataToUI();
}

}  // namespace tesk
