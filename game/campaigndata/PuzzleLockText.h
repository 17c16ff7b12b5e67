#pragma once
// What keeps a shut puzzle shut, as the player reads it (the puzzle screen's
// hint, and the puzzle campaign's word when its "Next" stops at a shut
// puzzle): without the Sphinx, the Sphinx to find ("#PuzzleHintFindSphinx");
// with cities of the puzzle's region still to visit, the puzzle, its region
// and those cities ("#PuzzleHintVisitRegion", three "%s"); otherwise the
// puzzle before it, still to solve ("#PuzzleHint").
//
//   const UnicodeString text = DescribePuzzleLock(data->HasSphinx(), "Sands of Merv",
//                                                 data->GetPuzzleRegionProgress("Vale03"));

#include <string>

#include "engine/core/UnicodeString.h"
#include "game/campaigndata/LevelListRecords.h"

namespace tesk {

// `displayName` and the region's and cities' names may be "#" keys.
UnicodeString DescribePuzzleLock(bool hasSphinx, const std::string& displayName,
                                 const PuzzleRegionProgress& progress);

}  // namespace tesk
