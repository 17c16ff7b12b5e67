#pragma once
// SurvivalLevelDataParser: the reader of a survival level file. The file is
// a data file (comments, quoted texts, "#include") of top-level keys in any
// order, compared ignoring case: the head keys every mode shares
// ("MapPath", "TrackFile", "LevelMusic", "LevelDisplayName"), the spawn
// timings, "WinTimeSeconds", two braced word lists and two blocks:
//
//   TrainConstructionData { NumSpheresToSpawnWith 30  ColorSpawnStreak 0.6 }
//   TrainUpgradeData
//   {
//       Easy { ColorSpawnStreakDelta -0.1  Train 1 { AddFlavor red AddFlavor blue } }
//   }
//
//   SurvivalLevelDataParser parser(levelData);
//   if (!parser.Parse(path)) ...   // refused: reported in red, the level's name is now empty
//
// Unknown keys and out-of-range streak values are reported in orange and
// survived (an unknown key's line is skipped). A block or list that is not
// opened, or not closed before the end of the text, a file without
// "TrainConstructionData" and an undefined difficulty are reported in red
// with the file's name and refuse the file. A value that is not a number
// where one is asked for is a syntax error naming the file and line; it
// leaves Parse as an exception.

#include <memory>
#include <string>
#include <vector>

#include "engine/data/ParseFile.h"

namespace tesk {

class SurvivalLevelData;

class SurvivalLevelDataParser {
 public:
  explicit SurvivalLevelDataParser(SurvivalLevelData& target) : m_target(&target) {}

  bool Parse(const TeskPath& path);

 private:
  bool ParseKey(const std::string& key);
  bool ParseTrainConstructionData();
  bool ParseTrainUpgradeData();
  bool ParseDifficultyBlock(int difficulty, const std::string& name);
  bool ParseTrainBlock(int difficulty, int train);
  bool ParseAllowableTreasureFlavors();
  bool ParseSpawnOrder();
  // "{", words, "}" appended to `list`; the two messages name a missing
  // opening and closing brace.
  bool ParseWordList(std::vector<std::string>& list, const char* notOpened, const char* notClosed);
  // A red line with the file's name in place of "%s"; answers false.
  bool Fail(const char* format) const;
  bool Fail(const char* format, const std::string& what) const;
  void Warn(const char* format, const std::string& what = {}) const;
  // The rest of the line after an unknown key.
  void SkipLine();

  std::unique_ptr<ParseFile> m_file;
  SurvivalLevelData* m_target;
  std::string m_fileName;
  bool m_sawConstruction = false;
};

}  // namespace tesk
