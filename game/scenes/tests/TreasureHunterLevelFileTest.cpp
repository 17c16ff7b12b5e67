// The treasure hunter's level files: the values and lists they hold, the
// colours per difficulty, and the reader's failures (reported naming the
// file, a cut-off file never read on without end).

#include <gtest/gtest.h>

#include <sstream>

#include "game/scenes/TreasureHunterLevelData.h"
#include "game/scenes/tests/SceneTestSupport.h"

namespace tesk::scenetests {
namespace {

// The keys are written in mixed case (MINSPEEDSCALE, levelmusic, hard) to show that case is
// ignored. There is a comment on the first line, and two Easy blocks whose colours must add up.
// MapPath has a leading slash, which the relative path read from it drops.
const char* const kFullFile = R"(// A level of every key.
MapPath "/maps/ValeHunter"
LevelDisplayName "Hunters' Hollow"
levelmusic { "Music_A" "Music_B" }
LevelLengthSeconds 120
MINSPEEDSCALE 0.8
MaxSpeedScale 1.4
MinDesiredTrains 2
IdealNumberOfTrains 3
MaxAllowedTrains 5
ShortestSpawnInterval 3
LongestSpawnInterval 6.5
BuildUpSpawnInterval 1
AllowableGamePieceFlavors
{
    Easy { red blue green }
    hard { red blue green yellow purple }
    Easy { orange }
}
AllowableTreasureFlavors { Ruby Emerald }
)";

// Warnings that do not fail the level are logged in this colour.
const Rgba kOrange(255, 128, 0, 255);

class TreasureHunterFileTest : public DataTest {
 protected:
  // The level data of a treasure-hunter file holding `text`; null when the
  // reader threw.
  std::unique_ptr<TreasureHunterLevelData> Read(const std::string& text) {
    // Put writes the text into the data folder before each read, so every call replaces the file.
    Put("levels/TreasureHunter/t.lvl", text);
    auto level = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), "TreasureHunter", "t.lvl", false, "");
    // dynamic_cast gives null if the mode builds level data of another type.
    return std::unique_ptr<TreasureHunterLevelData>(dynamic_cast<TreasureHunterLevelData*>(level.release()));
  }
  static GameDifficulty At(int difficulty) {
    // The difficulty is made from an empty name and then set by number. The messages below show 1
    // as Medium, and the colour map keys Easy as 0 and hard as 2.
    GameDifficulty d = GameDifficulty::FromName("");
    d.SetDifficulty(difficulty);
    return d;
  }
};

TEST_F(TreasureHunterFileTest, EveryKeyIsReadIgnoringCase) {
  auto level = Read(kFullFile);
  ASSERT_NE(level, nullptr);
  // The name is the file's path with its extension dropped.
  EXPECT_EQ(level->GetName(), "levels/TreasureHunter/t");
  EXPECT_STREQ(level->GetModeName(), "TreasureHunter");
  EXPECT_EQ(level->GetMapPath().GetRelativePath(), "maps/ValeHunter");
  EXPECT_EQ(level->GetDisplayName(), "Hunters' Hollow");
  EXPECT_EQ(level->GetMusic(), (std::vector<std::string>{"Music_A", "Music_B"}));
  EXPECT_EQ(level->LevelLengthSeconds, 120.0f);
  EXPECT_EQ(level->MinSpeedScale, 0.8f);
  EXPECT_EQ(level->MaxSpeedScale, 1.4f);
  EXPECT_EQ(level->MinDesiredTrains, 2);
  EXPECT_EQ(level->IdealNumberOfTrains, 3);
  EXPECT_EQ(level->MaxAllowedTrains, 5);
  EXPECT_EQ(level->ShortestSpawnInterval, 3.0);
  EXPECT_EQ(level->LongestSpawnInterval, 6.5);
  EXPECT_EQ(level->BuildUpSpawnInterval, 1.0);
  // Blocks of one difficulty add up.
  EXPECT_EQ(level->flavorsByDifficulty,
            (FlavorsByDifficulty{{0, {"red", "blue", "green", "orange"}}, {2, {"red", "blue", "green", "yellow", "purple"}}}));
  // The combined list is sorted, with each colour once. Red, blue and green appear under both
  // difficulties but come out once.
  EXPECT_EQ(level->GetAllowableGamePieceFlavors(),
            (std::vector<std::string>{"blue", "green", "orange", "purple", "red", "yellow"}));
  // Treasure names keep the order they were written in.
  EXPECT_EQ(level->GetAllowableTreasureFlavors(), (std::vector<std::string>{"Ruby", "Emerald"}));
  // The base settings carry the speed scales and no section.
  EXPECT_EQ(level->baseSettings.MinSpeedScale, 0.8f);
  EXPECT_EQ(level->baseSettings.MaxSpeedScale, 1.4f);
  EXPECT_EQ(level->baseSettings.startingSection, nullptr);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(TreasureHunterFileTest, ADifficultyWithoutColoursIsReportedOnceAndGetsNone) {
  auto level = Read(kFullFile);
  ASSERT_NE(level, nullptr);
  const TreasureHunterTrainSettings hard = level->FindDifficultyData(At(2));
  EXPECT_EQ(hard.flavors, (std::vector<std::string>{"red", "blue", "green", "yellow", "purple"}));
  EXPECT_EQ(hard.MinSpeedScale, 0.8f);
  EXPECT_EQ(hard.MaxSpeedScale, 1.4f);
  // Marking the log means only errors from the lookups that follow are checked. Three lookups for
  // Medium yield a single error, and each gets an empty colour list.
  log.Mark();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(level->FindDifficultyData(At(1)).flavors.empty());
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                              "Difficulty data for difficulty Medium not found for level levels/TreasureHunter/t"}));
}

TEST_F(TreasureHunterFileTest, AnUnknownKeyIsReportedInOrangeAndItsLineSkipped) {
  // The unknown key carries three values. All are skipped with its line, and MaxAllowedTrains on
  // the next line is still read. The warning is orange and is not counted as an error.
  auto level = Read("LevelLengthSeconds 30\nSpeedOfLight 3 4 5\nMaxAllowedTrains 4\n");
  ASSERT_NE(level, nullptr);
  EXPECT_FALSE(level->GetName().empty());
  EXPECT_EQ(level->LevelLengthSeconds, 30.0f);
  EXPECT_EQ(level->MaxAllowedTrains, 4);
  EXPECT_TRUE(log.Has("Error while parsing level data file levels/TreasureHunter/t.lvl, unknown key SpeedOfLight found.",
                      kOrange))
      << log.All();
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(TreasureHunterFileTest, TheModeIsNamedIgnoringCase) {
  Put("levels/TreasureHunter/t.lvl", "LevelLengthSeconds 5");
  // The mode is named in lower case and still builds treasure-hunter data.
  auto level = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), "treasurehunter", "t.lvl", false, "");
  auto* hunter = dynamic_cast<TreasureHunterLevelData*>(level.get());
  ASSERT_NE(hunter, nullptr);
  EXPECT_EQ(hunter->LevelLengthSeconds, 5.0f);
}

TEST_F(TreasureHunterFileTest, AMissingFileGivesALevelWithoutName) {
  // A missing file does not throw. It yields a level with an empty name.
  auto level = LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), "TreasureHunter", "none.lvl", false, "");
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->GetName().empty());
}

// Broken blocks: reported in red naming the file; the level comes out
// without a name, so it is not played.
TEST_F(TreasureHunterFileTest, BrokenBlocksFailTheLevelNamingTheFile) {
  const std::string prefix = "Error parsing level data file levels/TreasureHunter/t.lvl, ";
  struct Case {
    const char* what;
    const char* text;
    const char* error;
    // Whether entries follow the broken block (a block cut off by the end
    // of the file has none).
    bool more = true;
  } cases[] = {
      {"colours without brace", "AllowableGamePieceFlavors Easy { red }",
       "allowable game piece flavors block missing beginning '{'."},
      {"colours not closed", "AllowableGamePieceFlavors {\n Easy { red }\n",
       "allowable game piece flavors block missing ending '}'.", false},
      {"undefined difficulty", "AllowableGamePieceFlavors { Normal { red blue } Easy { red } }",
       "undefined difficulty block Normal."},
      {"undefined difficulty cut off", "AllowableGamePieceFlavors { Normal { red blue",
       "undefined difficulty block Normal.", false},
      {"difficulty block cut off", "AllowableGamePieceFlavors { Easy { red blue",
       "difficulty block Easy missing ending '}'.", false},
      {"treasures without brace", "AllowableTreasureFlavors Ruby", "allowable treasure flavors block missing beginning '{'."},
      {"treasures not closed", "AllowableTreasureFlavors { Ruby Emerald\n",
       "allowable treasure flavors block missing ending '}'.", false},
      {"treasures at the very end", "AllowableTreasureFlavors", "allowable treasure flavors block missing beginning '{'.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Mark();
    // When more is true, MaxAllowedTrains 9 follows the broken block. Its value staying 0 shows
    // reading stopped at the failure and did not skip ahead. Each case must log exactly one error.
    auto level = Read(std::string("LevelLengthSeconds 60\n") + c.text + (c.more ? "\nMaxAllowedTrains 9\n" : ""));
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->GetName().empty());
    // Reading stopped at the failure.
    EXPECT_EQ(level->MaxAllowedTrains, 0);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{prefix + c.error});
  }
}

// Values that are not what their key asks for leave the reader as a syntax
// error naming the file and the line: no level data comes out.
TEST_F(TreasureHunterFileTest, BadValuesAreSyntaxErrorsWithFileAndLine) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"word for a number", "LevelLengthSeconds 60\nMinSpeedScale fast\n",
       {"line number 2", "'levels/TreasureHunter/t.lvl'", "MinSpeedScale", "floating-point"}},
      {"fraction for an integer", "MaxAllowedTrains 2.5", {"line number 1", "MaxAllowedTrains", "integer"}},
      {"integer past 32 bits", "\n\nMinDesiredTrains 99999999999", {"line number 3", "out of range"}},
      {"number missing at the end", "BuildUpSpawnInterval", {"line number 1", "BuildUpSpawnInterval"}},
      {"difficulty without brace", "AllowableGamePieceFlavors {\n Easy red }", {"line number 2", "'{'"}},
      {"music list cut off", "LevelMusic { A B\n", {"'levels/TreasureHunter/t.lvl'", "LevelMusic", "'}'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Mark();
    // Here the reader throws, so no level data comes back at all, unlike the broken blocks above.
    // Each expected piece must appear somewhere in the whole log.
    EXPECT_EQ(Read(c.text), nullptr);
    const std::string all = log.All();
    for (const std::string& piece : c.pieces) EXPECT_NE(all.find(piece), std::string::npos) << piece << " in\n" << all;
  }
}

// Every cut of the full file reads to an answer: a level, a level without
// name, or a reported error - never a hang or a crash.
TEST_F(TreasureHunterFileTest, ATruncatedFileNeverHangs) {
  const std::string text = kFullFile;
  int failed = 0, read = 0;
  // Every prefix is tried, from the empty text to the whole file, so each cut point is read once.
  // A read that ends counts as either failed or read.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    auto level = Read(text.substr(0, cut));
    if (!level || level->GetName().empty()) {
      ++failed;
    } else {
      ++read;
    }
  }
  // Cuts inside the blocks fail; cuts between entries read.
  EXPECT_GT(failed, 0);
  EXPECT_GT(read, 0);
}

TEST_F(TreasureHunterFileTest, WhatIsSavedReadsBackTheSame) {
  auto level = Read(kFullFile);
  ASSERT_NE(level, nullptr);
  std::ostringstream saved;
  // The saved text is read back as a new file in place of the original, so a value Save writes in
  // a form the reader rejects fails here.
  level->Save(saved);
  auto again = Read(saved.str());
  ASSERT_NE(again, nullptr) << saved.str();
  EXPECT_FALSE(again->GetName().empty()) << saved.str();
  EXPECT_EQ(again->GetMapPath().GetRelativePath(), level->GetMapPath().GetRelativePath());
  EXPECT_EQ(again->GetDisplayName(), level->GetDisplayName());
  EXPECT_EQ(again->GetMusic(), level->GetMusic());
  EXPECT_EQ(again->LevelLengthSeconds, level->LevelLengthSeconds);
  EXPECT_EQ(again->MinSpeedScale, level->MinSpeedScale);
  EXPECT_EQ(again->MaxSpeedScale, level->MaxSpeedScale);
  EXPECT_EQ(again->MinDesiredTrains, level->MinDesiredTrains);
  EXPECT_EQ(again->IdealNumberOfTrains, level->IdealNumberOfTrains);
  EXPECT_EQ(again->MaxAllowedTrains, level->MaxAllowedTrains);
  EXPECT_EQ(again->LongestSpawnInterval, level->LongestSpawnInterval);
  EXPECT_EQ(again->flavorsByDifficulty, level->flavorsByDifficulty);
  EXPECT_EQ(again->AllowableTreasureFlavors, level->AllowableTreasureFlavors);
}

}  // namespace
}  // namespace tesk::scenetests
