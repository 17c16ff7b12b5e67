#pragma once
// Which puzzles of the puzzle list a player may play, asked of the running
// campaign data and statistics. The adventure opens a puzzle (the Sphinx
// held and every city of its region visited); then each puzzle solved opens
// the next. A puzzle the player has solved (its map won in the puzzle mode)
// stays open for replay, whatever else changes.
//
//   if (!IsPuzzleOpenWhenReached("Vale03")) tell(WhatOpensPuzzle("Vale03"));
//
// Names compare ignoring case. Without campaign data or statistics nothing
// is solved or open.

#include <string>

namespace tesk {

// The puzzle's map (named by its "MapInfo.txt", as its records are) shows a
// win in the puzzle mode.
bool IsPuzzleSolved(const std::string& puzzle);
// Open to a player who has solved the puzzle before it: solved itself, or
// opened by the adventure.
bool IsPuzzleOpenWhenReached(const std::string& puzzle);
// Every puzzle of the list but `puzzle` is solved.
bool AreOtherPuzzlesSolved(const std::string& puzzle);
// What opens a shut puzzle, for the player (UTF-8).
std::string WhatOpensPuzzle(const std::string& puzzle);

}  // namespace tesk
