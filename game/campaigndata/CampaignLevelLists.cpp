// The level lists of "levels/alllevels.campaign" (a linear campaign file of
// the level-list form) and the freeplay and puzzle questions answered from
// them.

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/engineCommon.h"
#include "engine/data/GameDataParser.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/CampaignFile.h"
#include "game/scenes/LevelData.h"

namespace tesk {
namespace {

// Built once at first use and shared by every later call; listed levels are looked up in "levels"
// under GameDataPath.
const TeskPath& LevelsFolder() {
  static const TeskPath folder("GameDataPath", "levels");
  return folder;
}

// The level's data as the lists read it; null for a mode without level data
// or a file that could not be read (the level file reports its own errors),
// and for a name that is no plain file name: a listed level lies in its
// type's folder.
OwnedLevelData ReadListedLevel(const std::string& levelType, const std::string& levelName) {
  if (levelName.empty() || levelName == "." || levelName == ".." ||
      levelName.find_first_of("/\\:") != std::string::npos) {
    return nullptr;
  }
  // Lists name levels without an extension, so ".lvl" is added here: "Dunes" of type "puzzle" is
  // read as "Dunes.lvl".
  std::unique_ptr<LevelData> data = LevelData::CreateForMode(LevelsFolder(), levelType, levelName + ".lvl", false, "");
  // A missing file gives data without a name: nothing to play either.
  if (data && data->GetName().empty()) data.reset();
  // Ownership passes from the unique_ptr to OwnedLevelData, whose deleter is defined below; a null
  // data gives a null result.
  return OwnedLevelData(data.release());
}

// Returns the text after the last '/' or '\\', or the whole path when it has neither:
// "puzzle/Dunes" gives "Dunes".
std::string LastPart(const std::string& relativePath) {
  const std::size_t slash = relativePath.find_last_of("/\\");
  return slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
}

// The level's name: its file's name without folder and extension.
std::string LevelName(const LevelData& level) { return LastPart(level.GetName()); }

}  // namespace

// delete needs LevelData as a complete type, and this file includes its definition.
void LevelDataDeleter::operator()(LevelData* data) const { delete data; }

// A missing file is skipped without a word, a wrong kind is logged and skipped, and a file that
// ends after its kind is reported. The total-limit counters are reset only after the file has been
// accepted, so each read gets its own limit and its own single report.
void CampaignDataManager::ParseLinearCampaign(const TeskPath& path) {
  std::string kind;
  std::unique_ptr<ParseBuffer> buffer = OpenCampaignFile(path, kind);
  if (!buffer) return;
  // The comparison ignores case, so "LinearCampaign" in the file matches.
  if (!IsCampaignKind(kind, "linearcampaign")) {
    LogSystem::Get().LogColored(Rgba::kRed, "Invalid campaign name found while parsing puzzle campaign file: %s",
                                LastPart(path.GetRelativePath()).c_str());
    return;
  }
  if (ReportIfCampaignFileEnds(*buffer, "Progression")) return;
  m_levelsListedInAll = 0;
  m_tooManyLevelsReported = false;
  GameDataParser parser(*buffer);
  parser.AddRequiredBlockHandler("Progression", [this](ParseBuffer& b) { ParseLevelListProgression(b); });
  parser.Parse();
}

void CampaignDataManager::ParseLevelListProgression(ParseBuffer& buffer) {
  GameDataParser block(buffer);
  block.AddRequiredBlockHandler("LevelType", [this](ParseBuffer& b) { ParseLevelType(b); });
  block.ParseBlock();
}

void CampaignDataManager::ParseLevelType(ParseBuffer& buffer) {
  // The type is lowered so that GetFreeplayLevels and GetLevelMapPaths, which lower the mode, find
  // it in any case.
  const std::string levelType = ToLower(buffer.ReadString());
  GameDataParser block(buffer);
  block.AddRequiredBlockHandler("Levels", [this, levelType](ParseBuffer& b) { ParseLevels(b, levelType); });
  block.ParseBlock();
}

void CampaignDataManager::ParseLevels(ParseBuffer& buffer, const std::string& levelType) {
  // operator[] creates a type's lists when the type is first seen; a type named by two blocks gets
  // both blocks' levels in the same lists.
  std::vector<LevelListEntry>& entries = m_levelEntriesByType[levelType];
  std::vector<OwnedLevelData>& levels = m_levelDataByType[levelType];
  buffer.ExpectChar('{');
  bool tooLong = false;
  std::size_t listed = 0;
  for (char next = buffer.PeekChar(); next != '}'; next = buffer.PeekChar()) {
    // A file cut off inside the list must not read on without end.
    if (next == '\0') buffer.ThrowSyntaxError("The list of levels ends before its closing '}'.");
    const int line = buffer.GetLineAt(buffer.GetPosition());
    const std::string levelName = buffer.ReadQuotedString();
    // listed++ passes the name's position in this block, starting at 0, and counts every name
    // whether it is kept or not.
    if (!KeepDataListEntry(buffer, listed++, tooLong)) continue;
    // This limit counts levels across all blocks of the file. Names past it are still read so that
    // the list reaches its '}', but only the first one is logged.
    if (m_levelsListedInAll >= kMaxListedLevelsInAll) {
      // Each block within its own limit, many blocks together are not.
      if (!m_tooManyLevelsReported) {
        m_tooManyLevelsReported = true;
        LogSystem::Get().LogColored(Rgba::kRed,
                                    "Level '%s' of type '%s' (line %d of '%s'): the level lists name more than %zu "
                                    "levels in all; it and the rest are left out.",
                                    levelName.c_str(), levelType.c_str(), line, buffer.GetName().c_str(),
                                    kMaxListedLevelsInAll);
      }
      continue;
    }
    // Counted before loading, so a level that fails to read still uses up a place in the total.
    ++m_levelsListedInAll;
    OwnedLevelData data = ReadListedLevel(levelType, levelName);
    if (!data) {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "Level '%s' of type '%s' (line %d of '%s') could not be read; it is left out of "
                                  "the level lists.",
                                  levelName.c_str(), levelType.c_str(), line, buffer.GetName().c_str());
      continue;
    }
    // entries and levels always grow together, so index i in one describes the level at index i in
    // the other.
    entries.push_back({levelName, data->GetDisplayName()});
    levels.push_back(std::move(data));
  }
  buffer.ExpectChar('}');
  ThrowIfDataListTooLong(tooLong);
}

void CampaignDataManager::ReleaseLevelData() {
  // Only the loaded level data is cleared; the type keys and the entry lists stay. After this, the
  // puzzle lists still answer, while the freeplay lists and map-path lists come back empty.
  for (auto& [type, levels] : m_levelDataByType) levels.clear();
}

std::vector<LevelListEntry> CampaignDataManager::GetPuzzleLevels() const {
  // Returns a copy, or an empty list when no "puzzle" type was read.
  auto found = m_levelEntriesByType.find("puzzle");
  return found == m_levelEntriesByType.end() ? std::vector<LevelListEntry>{} : found->second;
}

std::vector<std::string> CampaignDataManager::GetPuzzleLevelNames() const {
  std::vector<std::string> names;
  for (const LevelListEntry& entry : GetPuzzleLevels()) names.push_back(entry.LevelName);
  return names;
}

// Searches in list order and ignores case: "dunes" finds "Dunes". Returns -1 for an empty name or
// a name that is not found.
int CampaignDataManager::GetPuzzleLevelIndex(const std::string& levelName) const {
  if (levelName.empty()) return -1;
  const std::vector<std::string> names = GetPuzzleLevelNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (CompareNoCase(names[i], levelName) == 0) return static_cast<int>(i);
  }
  return -1;
}

// Returns an empty string for an index out of range, including any negative one.
std::string CampaignDataManager::GetPuzzleLevelName(int index) const {
  const std::vector<std::string> names = GetPuzzleLevelNames();
  if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return {};
  return names[static_cast<std::size_t>(index)];
}

std::map<std::string, TeskPath> CampaignDataManager::GetPuzzleLevelThumbnails() const {
  std::map<std::string, TeskPath> thumbnails;
  for (const std::string& name : GetPuzzleLevelNames()) {
    // Each puzzle file is read again rather than taken from m_levelDataByType, so thumbnails are
    // still answered after ReleaseLevelData.
    OwnedLevelData data = ReadListedLevel("puzzle", name);
    if (!data) continue;
    // Texture names carry no extension; the first of a repeated name stays.
    thumbnails.emplace(name, data->GetMapPath().Join("thumb_back_01"));
  }
  return thumbnails;
}

std::vector<LevelListEntry> CampaignDataManager::GetUnlockedPuzzleLevels() const {
  std::vector<LevelListEntry> unlocked;
  // Nothing is unlocked before the "Sphinx" artifact is given or when no puzzle list was read.
  // After that, the puzzles come region by region in m_regions order, only from regions whose
  // cities have all been visited, and a puzzle whose file cannot be read is left out.
  if (!AdventureProgressLink::IsArtifactGiven("Sphinx") || !m_levelEntriesByType.contains("puzzle")) return unlocked;
  for (const RegionInfo& region : m_regions) {
    if (!AreAllRegionCitiesVisited(region.Name)) continue;
    for (const std::string& name : region.Puzzles) {
      OwnedLevelData data = ReadListedLevel("puzzle", name);
      // The entry's name comes from the level's own file name, not from how the region wrote it.
      if (data) unlocked.push_back({LevelName(*data), data->GetDisplayName()});
    }
  }
  return unlocked;
}

// The first region that lists the level, ignoring case, gives the answer: its DisplayName, or its
// Name when that is empty, and the display names of its unvisited cities in the region's order.
// With no such region, Region stays empty and there are no cities.
PuzzleRegionProgress CampaignDataManager::GetPuzzleRegionProgress(const std::string& levelName) const {
  PuzzleRegionProgress progress;
  for (const RegionInfo& region : m_regions) {
    const bool lists = std::any_of(region.Puzzles.begin(), region.Puzzles.end(),
                                   [&](const std::string& name) { return CompareNoCase(name, levelName) == 0; });
    if (!lists) continue;
    progress.Region = region.DisplayName.empty() ? region.Name : region.DisplayName;
    for (const std::string& city : region.Cities) {
      if (AdventureProgressLink::IsCityVisited(city)) continue;
      const CityInfo info = GetCityInfo(city);
      progress.CitiesToVisit.push_back(info.DisplayName.empty() ? city : info.DisplayName);
    }
    break;
  }
  return progress;
}

std::vector<std::string> CampaignDataManager::GetUnlockedPuzzleLevelNames() const {
  std::vector<std::string> names;
  for (const LevelListEntry& entry : GetUnlockedPuzzleLevels()) names.push_back(entry.LevelName);
  return names;
}

// Played maps come first, in list order, and are counted in unlockedCount; the rest follow in list
// order. With A, B and C listed and only B played, the result is B, A, C with a count of 1. The
// result is a member buffer refilled on every call, so a reference kept from an earlier call sees
// the new content.
const std::vector<LevelListEntry>& CampaignDataManager::GetFreeplayLevels(const std::string& mode, int& unlockedCount) {
  m_freeplayLevelsBuffer.clear();
  unlockedCount = 0;
  auto found = m_levelDataByType.find(ToLower(mode));
  if (found == m_levelDataByType.end()) return m_freeplayLevelsBuffer;
  const std::vector<OwnedLevelData>& levels = found->second;
  for (const auto& level : levels) {
    if (!AdventureProgressLink::HasPlayedMap(level->GetMapPath().GetRelativePath())) continue;
    m_freeplayLevelsBuffer.push_back({LevelName(*level), level->GetDisplayName()});
    ++unlockedCount;
  }
  for (const auto& level : levels) {
    // Leaves out levels the first loop already added, comparing names without regard to case.
    const bool listed = std::any_of(m_freeplayLevelsBuffer.begin(), m_freeplayLevelsBuffer.end(),
                                    [&](const LevelListEntry& e) { return CompareNoCase(e.LevelName, LevelName(*level)) == 0; });
    if (!listed) m_freeplayLevelsBuffer.push_back({LevelName(*level), level->GetDisplayName()});
  }
  return m_freeplayLevelsBuffer;
}

// Like GetFreeplayLevels, this refills one member buffer on each call; it is empty for an unknown
// mode or after ReleaseLevelData.
const std::vector<LevelMapPath>& CampaignDataManager::GetLevelMapPaths(const std::string& mode) {
  m_levelMapPathsBuffer.clear();
  auto found = m_levelDataByType.find(ToLower(mode));
  if (found == m_levelDataByType.end()) return m_levelMapPathsBuffer;
  for (const auto& level : found->second) m_levelMapPathsBuffer.push_back({LevelName(*level), level->GetMapPath()});
  return m_levelMapPathsBuffer;
}

}  // namespace tesk
