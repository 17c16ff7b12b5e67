#pragma once
// PuzzleLevelDataParser: reads a puzzle level file into PuzzleLevelData.
// Keys are compared ignoring case: the shared head keys ("MapPath",
// "TrackFile", "LevelMusic", "LevelDisplayName"), "Ammo { ... }",
// "Train { ... }" (one per train) and "AllowableTreasureFlavors { ... }".
//
//   PuzzleLevelDataParser parser(level);
//   bool clean = parser.Parse(path);   // false: something was reported
//
// Reported and read on: an unknown key (its block or the rest of its line
// is skipped), a negative TrackSegmentOffset (kept at 0). Reported and the
// reading ends: a treasure list without its "{" or its "}". Thrown as a
// SyntaxErrorException naming the file and line (no level is made): an
// "Ammo", "Train" or "FlavorList" without "{", an offset that is not a
// number, and any list or block cut off by the end of the text. A file that
// cannot be read empties the level's name.

#include <memory>

#include "engine/data/ParseFile.h"

namespace tesk {

class PuzzleLevelData;
struct PuzzleTrainData;

class PuzzleLevelDataParser {
 public:
  // The most Train blocks one level may hold.
  static constexpr std::size_t kMaxTrains = 1000;
  // The most balls (flavour entries) all its trains together may hold: each
  // train within its own list limit, many trains are not.
  static constexpr std::size_t kMaxBallsInAll = 16384;

  explicit PuzzleLevelDataParser(PuzzleLevelData& target) : m_target(&target) {}


  bool Parse(const TeskPath& path);
  // The same over a text already in a buffer (tools, tests).
  bool Parse(ParseBuffer& buffer);

 private:
  bool ParseTrain(ParseBuffer& buffer);
  void ParseAmmo(ParseBuffer& buffer);
  bool ParseAllowableTreasureFlavors(ParseBuffer& buffer);

  std::unique_ptr<ParseFile> m_file;
  PuzzleLevelData* m_target;
};

}  // namespace tesk
