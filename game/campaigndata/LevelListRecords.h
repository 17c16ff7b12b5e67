#pragma once
// The records of the freeplay and puzzle level lists that the campaign data
// reads from "levels/alllevels.campaign" (CampaignDataManager answers with
// them): a level's name and the name shown, a level and its map's folder,
// what still keeps a puzzle shut, and the owner of a listed level's data.
//
//   int unlocked = 0;
//   for (const LevelListEntry& level : data->GetFreeplayLevels("classic", unlocked)) ...

#include <memory>
#include <string>
#include <vector>

#include "engine/files/TeskPath.h"

namespace tesk {

class LevelData;

// A listed level: its name (the level file's name without folder and
// extension) and the name shown for it.
struct LevelListEntry {
  std::string LevelName;
  std::string DisplayName;
};

// A listed level and the folder of its map ("maps/vale").
struct LevelMapPath {
  std::string LevelName;
  TeskPath MapPath;
};

// The region a puzzle opens with (its puzzles open once all its cities are
// visited and the Sphinx is held): the region's shown name, and the shown
// names of its cities not visited yet, in the region's order. Region empty:
// no region lists the puzzle.
struct PuzzleRegionProgress {
  std::string Region;
  std::vector<std::string> CitiesToVisit;
};

// Deletes a listed level's data (through its virtual destructor), so that
// holders of the lists need not see the level data's class.
struct LevelDataDeleter {
  void operator()(LevelData* data) const;
};
using OwnedLevelData = std::unique_ptr<LevelData, LevelDataDeleter>;

}  // namespace tesk
