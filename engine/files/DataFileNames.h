#pragma once
// File names written in data files (a picture of a placeable, a level's map
// folder, a map's track file) are placed below a folder of the data through
// JoinDataFileName, which keeps them inside it: leading separators are
// dropped, "\" counts as "/", and a name with a ".." component or a drive
// ("C:") is refused.
//
//   TeskPath picture;
//   if (!JoinDataFileName(TeskPath("GameDataPath", ""), name, picture)) ... // refused: log it
//
// The folder trees refuse names that leave their root as well; this check
// lets the reader report the file and line of the bad name instead.

#include <string>

#include "engine/files/TeskPath.h"

namespace tesk {

// False (out untouched) when the name would leave the folder.
bool JoinDataFileName(const TeskPath& folder, const std::string& name, TeskPath& out);
// Whether a name written in a data file stays below the folder it is read
// under.
bool IsContainedDataFileName(const std::string& name);

}  // namespace tesk
