#pragma once
// Readers of the classic family's level files (classic, centipede, battle).
// A level file is a data file (comments, quoted texts, braces, "#include")
// of entries in any order: the head keys every mode shares ("MapPath",
// "TrackFile", "LevelDisplayName", "LevelMusic"), "StartingTrackSectionSpawnOrder",
// and "Progression" blocks of "Level <n> { ... }" blocks; centipede files
// add four mushroom values. Keys are spelled exactly.
//
//   ClassicLevelDataParser parser(levelData);
//   if (!parser.Parse(path)) ...   // missing or unreadable: the level's name is now empty
//
// Errors (unknown or repeated keys, bad values, a Progression block without
// Level, a list cut off before its "}") are reported with the file, line
// and key and leave Parse as an exception. An undefined difficulty name
// after "BaseDifficulty" is logged and its list skipped; a repeated Level
// number keeps the first block.

#include <memory>

#include "engine/data/ParseFile.h"

namespace tesk {

class BattleLevelData;
class CentipedeLevelData;
class ClassicLevelData;
class GameDataParser;

class ClassicLevelDataParser {
 public:
  explicit ClassicLevelDataParser(ClassicLevelData& target) : m_target(&target) {}
  virtual ~ClassicLevelDataParser() = default;
  virtual bool Parse(const TeskPath& path);

 protected:
  // Binds the keys the mode adds to the file's head.
  virtual void BindModeKeys(GameDataParser& parser) {}

  std::unique_ptr<ParseFile> m_file;
  ClassicLevelData* m_target;
};

class CentipedeLevelDataParser : public ClassicLevelDataParser {
 public:
  explicit CentipedeLevelDataParser(CentipedeLevelData& target);
  bool Parse(const TeskPath& path) override { return ClassicLevelDataParser::Parse(path); }

 protected:
  void BindModeKeys(GameDataParser& parser) override;

  CentipedeLevelData* m_centipede;
};

class BattleLevelDataParser {
 public:
  explicit BattleLevelDataParser(BattleLevelData& target) : m_target(&target) {}
  virtual ~BattleLevelDataParser() = default;
  virtual bool Parse(const TeskPath& path);

 private:
  std::unique_ptr<ParseFile> m_file;
  BattleLevelData* m_target;
};

}  // namespace tesk
