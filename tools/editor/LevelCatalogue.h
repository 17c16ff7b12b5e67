#pragma once
// What the level editor lists from the raw data folder ("RawGameDataPath"):
// the tree of level folders and their levels, the map folders (the "Map"
// choice), and the path a tree entry opens.
//
//   for (const LevelFolder& folder : ListLevelTree()) {
//     for (const std::string& level : folder.levels) ...   // "vale01"
//   }
//   TeskPath file = LevelFilePath("classic", "vale01");    // levels/classic/vale01.lvl
//
// Names are shown in lower case and the paths built from them are lower case
// too; the file system finds files ignoring case. Listing happens once per
// editor window, on the main thread.

#include <optional>
#include <string>
#include <vector>

#include "engine/files/TeskPath.h"

namespace tesk {

struct LevelFolder {
  std::string name;                 // the folder's name, lower case
  std::vector<std::string> levels;  // its ".lvl" files' names without extension, lower case
};

// The folders directly under "levels" of the raw data, in the file list's
// order, each with its level files (the extension ".lvl" exactly: a file
// whose extension is written in capitals is not listed). Empty without a
// raw data folder.
std::vector<LevelFolder> ListLevelTree();

// "RawGameDataPath" levels/<folder>/<level>.lvl, leading slashes of the
// parts dropped.
TeskPath LevelFilePath(const std::string& folder, const std::string& level);

// The name the editor knows an open level by, and shows on its tab: the
// file's relative path in lower case, as the tree lists it, whatever case
// the file itself has ("levels/classic/vale02.lvl").
std::string LevelPageName(const TeskPath& path);

// The level path of a file on disk (native path) in a folder directly under
// the raw data's "levels" folder whose name ends in ".lvl" (any case):
// "RawGameDataPath" levels/<folder>/<file> with the names as given. Nothing
// for any other place, or without a writable raw data folder.
std::optional<TeskPath> LevelPathOfNativeFile(const std::string& nativePath);

// The maps a level may name (the "Map" choice): for every track file
// (".trk", any case) anywhere in the raw data, in the file list's order, the
// relative path of the folder holding it, when that folder also holds the
// map's picture ("BACK_01" as ".dds", ".jpg", ".png" or ".tga", any case),
// without which no level loads on it. A folder of other track files (the
// puzzle queue's under "ui") is no map; a map with two track files is listed
// twice.
std::vector<std::string> ListMapFolders();

}  // namespace tesk
