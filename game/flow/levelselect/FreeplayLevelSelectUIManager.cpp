/*
 * Turns the campaign data's freeplay levels into what the freeplay level-select screen shows, and
 * turns the player's clicks into a level choice. Populate builds one list per mode, "classic" and
 * "survival". UseListOfCurrentMode then points m_currentList and m_pageModulus at one of them, and
 * every handler reads that pair. Paging, switching the mode or a resend request all end in
 * SendSelectionDataToUI. A thumbnail click opens the "difficultyFreeplay" dialog, and the
 * difficulty picked there fires "OnSelectedFreeplayCampaignLevel" with the level and mode kept
 * meanwhile.
 */
#include "game/flow/levelselect/FreeplayLevelSelectUIManager.h"

#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"

namespace tesk {

namespace {
constexpr char kClassic[] = "classic";
constexpr char kSurvival[] = "survival";
constexpr char kPicture[] = "thumb_back_01";
}  // namespace

// Both mode arrows go to the same handler, since either one only toggles between the two modes.
// The handlers stay connected until the base class's destructor disconnects them.
FreeplayLevelSelectUIManager::FreeplayLevelSelectUIManager(std::unique_ptr<LevelSelectSource> source)
    : LevelSelectUIManager(std::move(source)) {
  // The display keys stay keys: the screen's text widget looks them up.
  for (const auto& [name, key] : {std::pair{kClassic, "#FPClassic"}, std::pair{kSurvival, "#FPEndless"}}) {
    m_modes.push_back({name, key, LocalizedString()});
    m_modes.back().displayKey.assign(m_modes.back().key.begin(), m_modes.back().key.end());
  }
  Subscribe("OnLeftFreeplayThumbnailSelected", &FreeplayLevelSelectUIManager::OnLeftThumbnailSelected);
  Subscribe("OnRightFreeplayThumbnailSelected", &FreeplayLevelSelectUIManager::OnRightThumbnailSelected);
  Subscribe("OnLeftFreeplayArrowSelected", &FreeplayLevelSelectUIManager::OnLeftArrowSelected);
  Subscribe("OnRightFreeplayArrowSelected", &FreeplayLevelSelectUIManager::OnRightArrowSelected);
  Subscribe("OnLeftFreeplayModeArrowSelected", &FreeplayLevelSelectUIManager::OnModeArrowSelected);
  Subscribe("OnRightFreeplayModeArrowSelected", &FreeplayLevelSelectUIManager::OnModeArrowSelected);
  Subscribe("FreeplayLevelDifficultySelected", &FreeplayLevelSelectUIManager::OnDifficultySelected);
  Subscribe("ResendFreeplaySelectionDataToUI", &FreeplayLevelSelectUIManager::OnResendSelectionData);
}

FreeplayLevelSelectUIManager::~FreeplayLevelSelectUIManager() = default;

// Marks the first unlockedCount entries as unlocked. The count is first clamped into 0..size,
// because Clamp with a modulus of size+1 tops out at size. With 5 entries, a count of 7 gives
// Clamp(7, 6) = 5, so all five are open; a negative count opens none. Thumbnails are keyed by each
// map path's level name, so an entry with no map path gets no picture.
std::unique_ptr<LevelSelectList> FreeplayLevelSelectUIManager::BuildList(const std::string& mode) {
  auto list = std::make_unique<LevelSelectList>();
  int unlockedCount = 0;
  list->entries = Source().GetFreeplayLevels(mode, unlockedCount);
  const int open = Clamp(unlockedCount, static_cast<int>(list->entries.size()) + 1);
  for (int i = 0; i < open; ++i) list->unlocked[list->entries[static_cast<std::size_t>(i)].LevelName] = true;
  for (const LevelMapPath& level : Source().GetLevelMapPaths(mode)) {
    list->thumbnails[level.LevelName] = Source().GetThumbnail(level.MapPath.Join(kPicture));
  }
  return list;
}

// The current pointer is cleared first because assigning the new lists destroys the old ones it
// may point into. The page also goes back to 0.
void FreeplayLevelSelectUIManager::Populate() {
  m_currentList = nullptr;
  m_classicList = BuildList(kClassic);
  m_survivalList = BuildList(kSurvival);
  m_pagePosition = 0;
  UseListOfCurrentMode();
  m_populated = true;
  SendSelectionDataToUI();
}

// Any mode other than "classic" (letter case ignored) selects the survival list. A null list gives
// a modulus of 0.
void FreeplayLevelSelectUIManager::UseListOfCurrentMode() {
  m_currentList = CompareNoCase(m_currentMode, kClassic) == 0 ? m_classicList.get() : m_survivalList.get();
  m_pageModulus = m_currentList ? static_cast<int>(m_currentList->entries.size()) : 0;
  // The two modes' lists differ in length: a kept position may lie beyond.
  m_pagePosition = Clamp(m_pagePosition, m_pageModulus);
}

// The mode text is sent even when the list is empty. If several modes match, the last one wins. If
// none matches, an empty key is sent. The left thumbnail shows the page position and the right one
// shows RightOf it.
void FreeplayLevelSelectUIManager::SendSelectionDataToUI() {
  NamedParams mode;
  std::string key;
  for (const FreeplayModeEntry& entry : m_modes) {
    if (CompareNoCase(entry.name, m_currentMode) == 0) key = entry.key;
  }
  mode.Set("Text", key);
  EventSystem::Get().FireEvent("PopulateFreeplayModeSelectedData", &mode);
  // Nothing to show of an empty list; the thumbnails keep what they had.
  if (!m_currentList || m_pageModulus <= 0) return;
  m_pagePosition = Clamp(m_pagePosition, m_pageModulus);
  const auto& entries = m_currentList->entries;
  SendThumbnail(*m_currentList, entries[static_cast<std::size_t>(m_pagePosition)].LevelName, "LeftFreeplayThumbnail");
  SendThumbnail(*m_currentList, entries[static_cast<std::size_t>(RightOf(m_pagePosition, m_pageModulus))].LevelName,
                "RightFreeplayThumbnail");
}

// The position is clamped, so an out-of-range index picks the last entry instead of reading past
// the list. m_selectedLevel changes only for an unlocked level, which keeps it valid for
// OnDifficultySelected.
void FreeplayLevelSelectUIManager::SelectLevel(int position) {
  if (!m_currentList || m_pageModulus <= 0) return;
  const std::string& name = m_currentList->entries[static_cast<std::size_t>(Clamp(position, m_pageModulus))].LevelName;
  // A locked level shows its lock and cannot be played from here.
  if (!m_currentList->IsUnlocked(name)) return;
  m_selectedLevel = name;
  Source().PushDialog("difficultyFreeplay");
}

void FreeplayLevelSelectUIManager::OnLeftThumbnailSelected(const NamedParams&) { SelectLevel(m_pagePosition); }

void FreeplayLevelSelectUIManager::OnRightThumbnailSelected(const NamedParams&) {
  SelectLevel(RightOf(m_pagePosition, m_pageModulus));
}

void FreeplayLevelSelectUIManager::OnLeftArrowSelected(const NamedParams&) {
  if (m_pageModulus <= 0) return;
  m_pagePosition = StepBack(m_pagePosition, m_pageModulus);
  SendSelectionDataToUI();
}

void FreeplayLevelSelectUIManager::OnRightArrowSelected(const NamedParams&) {
  if (m_pageModulus <= 0) return;
  m_pagePosition = StepForward(m_pagePosition, m_pageModulus);
  SendSelectionDataToUI();
}

void FreeplayLevelSelectUIManager::OnModeArrowSelected(const NamedParams&) { SwitchMode(); }

// Before the first Populate there are no lists, so switching builds both lists and starts at page
// 0. After that the page position is kept and brought into the other list's length.
void FreeplayLevelSelectUIManager::SwitchMode() {
  // Two modes: either arrow goes to the other one.
  m_currentMode = CompareNoCase(m_currentMode, kClassic) == 0 ? kSurvival : kClassic;
  if (!m_populated) {
    Populate();
    return;
  }
  UseListOfCurrentMode();
  SendSelectionDataToUI();
}

// A missing "Params" value sends an empty difficulty. The level and mode are the ones current when
// this fires. If no level was picked yet, the level name is empty.
void FreeplayLevelSelectUIManager::OnDifficultySelected(const NamedParams& params) {
  std::string difficulty;
  if (params.Get("Params", &difficulty) != NamedParams::kFound) difficulty.clear();
  NamedParams selection;
  selection.Set("LevelName", m_selectedLevel);
  selection.Set("LevelMode", m_currentMode);
  selection.Set("Difficulty", difficulty);
  EventSystem::Get().FireEvent("OnSelectedFreeplayCampaignLevel", &selection);
}

void FreeplayLevelSelectUIManager::OnResendSelectionData(const NamedParams&) { SendSelectionDataToUI(); }

}  // namespace tesk
