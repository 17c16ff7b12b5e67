/*
 * Answers from the running campaign data manager and statistics manager which puzzles are solved,
 * which are open when reached, whether a puzzle is the last one unsolved, and what text tells the
 * player how a puzzle opens. IsPuzzleSolved is the base: it finds the puzzle among the "puzzle"
 * level map paths, resolves the name its map's records are kept under, and asks for puzzle-mode
 * wins. IsPuzzleOpenWhenReached and AreOtherPuzzlesSolved build on it, and every name match
 * ignores case through SameName.
 */
#include "game/campaigns/PuzzleLocks.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/UnicodeString.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/PuzzleLockText.h"
#include "game/playfield/Placeable.h"
#include "game/playfield/PlaceablesFile.h"
#include "game/stats/StatsManager.h"

namespace tesk {
namespace {

bool SameName(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }

// The name a map's records are kept under: the one its "MapInfo.txt" gives,
// else its folder's (as the map itself is named when it loads).
std::string MapNameOf(const TeskPath& folder) {
  std::string name;
  try {
    if (ReadMapInfo(folder.Join("MapInfo.txt"), name)) return name;
  } catch (const std::exception&) {
    // A damaged file: the map cannot load either, and was never won.
  }
  // Also reached when ReadMapInfo returns false, so a map without a usable name falls back to its
  // folder's relative path.
  return folder.GetRelativePath();
}

}  // namespace

bool IsPuzzleSolved(const std::string& puzzle) {
  CampaignDataManager* data = GetCampaignDataManager();
  const StatsManager* stats = GetStatsManager();
  if (!data || !stats) return false;
  for (const LevelMapPath& level : data->GetLevelMapPaths("puzzle")) {
    // The first matching entry decides; a puzzle absent from the map paths counts as unsolved.
    if (SameName(level.LevelName, puzzle)) return stats->GetMapWins(MapNameOf(level.MapPath), "puzzle") > 0;
  }
  return false;
}

bool IsPuzzleOpenWhenReached(const std::string& puzzle) {
  if (IsPuzzleSolved(puzzle)) return true;
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return false;
  // The adventure-opened list is only checked after the solved test, so a solved puzzle stays open
  // even if it leaves this list.
  const std::vector<std::string> opened = data->GetUnlockedPuzzleLevelNames();
  return std::any_of(opened.begin(), opened.end(), [&](const std::string& name) { return SameName(name, puzzle); });
}

bool AreOtherPuzzlesSolved(const std::string& puzzle) {
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return false;
  // Each name rescans the map paths through IsPuzzleSolved; an empty list, or one holding only
  // `puzzle`, gives true.
  for (const std::string& name : data->GetPuzzleLevelNames()) {
    if (!SameName(name, puzzle) && !IsPuzzleSolved(name)) return false;
  }
  return true;
}

std::string WhatOpensPuzzle(const std::string& puzzle) {
  const CampaignDataManager* data = GetCampaignDataManager();
  if (!data) return {};
  std::string shown = puzzle;
  // The last matching entry with a display name wins; without any, the puzzle's own name is shown.
  for (const LevelListEntry& entry : data->GetPuzzleLevels()) {
    if (SameName(entry.LevelName, puzzle) && !entry.DisplayName.empty()) shown = entry.DisplayName;
  }
  return UnicodeToUtf8(DescribePuzzleLock(data->HasSphinx(), shown, data->GetPuzzleRegionProgress(puzzle)));
}

}  // namespace tesk
