#pragma once
// TreasureHunterLevelDataParser: the reader of treasure-hunter level files.
// A file is a data file (comments, quoted texts, "#include") of top-level
// entries in any order, keys compared ignoring case: the head keys every
// mode shares ("MapPath", "LevelDisplayName", "TrackFile", "LevelMusic"),
// the timing and speed numbers, "AllowableGamePieceFlavors { Easy { red
// blue } Hard { ... } }" and "AllowableTreasureFlavors { ruby emerald }":
//
//   TreasureHunterLevelDataParser parser(levelData);
//   if (!parser.Parse(path)) ...   // reported; the level's name is now empty
//
// An unknown key is reported in orange and the rest of its line skipped. A
// block without its braces, an undefined difficulty or a list cut off by
// the end of the file is reported in red naming the file, and Parse answers
// false. A value that is not a number, or a difficulty name without its
// "{", leaves Parse as a SyntaxErrorException naming the file and the line.

#include <memory>
#include <string>

#include "engine/data/ParseFile.h"

namespace tesk {

class TreasureHunterLevelData;

class TreasureHunterLevelDataParser {
 public:
  explicit TreasureHunterLevelDataParser(TreasureHunterLevelData& target) : m_target(&target) {}

  bool Parse(const TeskPath& path);
  // One top-level entry whose key has just been read.
  bool ParseKey(const std::string& key);
  bool ParseGamePieceFlavors();
  bool ParseAllowableTreasureFlavors();

 private:
  // A red line naming the file: "Error parsing level data file <file>, <what>".
  bool Fail(const std::string& what) const;

  std::unique_ptr<ParseFile> m_file;
  TreasureHunterLevelData* m_target;
  std::string m_fileName;
};

}  // namespace tesk
