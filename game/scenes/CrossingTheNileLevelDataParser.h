#pragma once
// The reader of a crossing-the-Nile level file: the head keys every mode
// shares ("MapPath", "TrackFile", "LevelMusic", "LevelDisplayName"), then
// "AvailableGamePieceFlavors { ... }", "AllowablePowerups { ... }",
// "AllowableTreasureFlavors { ... }", one "WinTrain { TrackSection Speed
// Flavors { ... } }", any number of "TrainTrack { TrackSection Speed
// NumSpheresToSpawnWith ColorSpawnStreak LengthWhenNextTrainSpawns
// Spawnable }" blocks and "BonusTime"; keys in any case, in any order.
//
//   CrossingTheNileLevelDataParser parser(level);
//   bool clean = parser.Parse(path);   // false: something was reported (red)
//
// Reported and read on: an unknown key (its braced block or the rest of its
// line is skipped), a flavour name the ball sets do not know (dropped), a
// powerup or treasure list without its braces, a file without "MapPath".
// A file that cannot be read empties the level's name. Thrown, naming the
// file and line: a block or flavour list not opened or never closed, a
// value that is not a number, a Spawnable that is not a boolean word, more
// balls in a river train than any track holds.

#include <memory>
#include <string>
#include <vector>

#include "engine/data/ParseFile.h"

namespace tesk {

class CrossingTheNileLevelData;
struct NileTrainLine;

class CrossingTheNileLevelDataParser {
 public:
  // The most balls a river train may start with.
  static constexpr int kMaxSpheresInATrain = 10000;

  explicit CrossingTheNileLevelDataParser(CrossingTheNileLevelData& target) : m_target(&target) {}
  bool Parse(const TeskPath& path);

 private:
  bool ParseKey(const std::string& key);
  bool ParseTrainTrack();
  bool ParseWinTrain();
  // After the "{": the known flavour names up to (not including) the "}".
  std::vector<std::string> ParseFlavorList();
  // "{", words, "}" appended to `list`; `what` names the list in errors.
  bool ParseWordList(std::vector<std::string>& list, const char* what);
  void ReportUnknownKey(const std::string& key);
  // Reads past a block's closing "}" (the end of the text is an error).
  void ExpectBlockEnd(int openedLine);
  bool AtBlockEnd(int openedLine);

  std::unique_ptr<ParseFile> m_file;
  CrossingTheNileLevelData* m_target;
  std::string m_fileName;
  // The line of the key being read.
  int m_keyLine = 0;
};

}  // namespace tesk
