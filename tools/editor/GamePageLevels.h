#pragma once
// The levels the control panel's "Zemti4" page offers, and the "Load"
// command its Play button runs. Every ".lvl" file anywhere under
// "GameDataPath" is an item shown as "<folder>/<file>"; each item keeps the
// path it was found at, so Play loads that very file's level: the level's
// name and mode come from the kept path. The "Load" command plays
// levels/<mode>/<level>.lvl only, so an item found elsewhere is refused
// with a red log line instead of playing some other file.
//
//   std::vector<GamePageLevel> levels = ListGamePageLevels();
//   std::string why;
//   if (auto args = MakeLoadArguments(levels[0], "hard", &why))
//     ExecuteCommand("Load " + *args);        // "Load Level01 classic hard"

#include <optional>
#include <string>
#include <vector>

#include "engine/files/TeskPath.h"

namespace tesk {

struct GamePageLevel {
  std::string text;  // "classic/Level01.lvl"
  TeskPath path;     // where the file was found
};

// The difficulties the page offers, the first selected.
inline constexpr const char* kGamePageDifficulties[] = {"easy", "medium", "hard", "insane"};

// Every ".lvl" file (any case) below "GameDataPath", in the file list's order.
std::vector<GamePageLevel> ListGamePageLevels();

// "<level> <mode> <difficulty>" for the "Load" command; nothing (with the
// reason in `why`) when the item is not a level the command can find.
std::optional<std::string> MakeLoadArguments(const GamePageLevel& level, const std::string& difficulty,
                                             std::string* why = nullptr);

}  // namespace tesk
