// The classic family's level files and level data: Progression and Level
// blocks, flavour lists per difficulty, the readers' errors, and the
// accessors by progression level and difficulty.

#include <gtest/gtest.h>

#include "engine/data/GameDataParser.h"
#include "game/scenes/BattleLevelData.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/tests/SceneTestSupport.h"

namespace tesk::scenetests {
namespace {

// Each test writes its level text to the one file name t.lvl under the chosen mode's folder and
// reads it back through LevelData::CreateForMode, so every error message in these tests names
// 'levels/<mode>/t.lvl' and the accessors' messages name the level as levels/Classic/t.
class ClassicFileTest : public DataTest {
 protected:
  // The level data of a classic file holding `text`, or null when the file
  // failed.
  std::unique_ptr<LevelData> Read(const std::string& mode, const std::string& text) {
    // Put replaces the file on each call, so a test that calls Read twice reads only the latest
    // text.
    Put("levels/" + mode + "/t.lvl", text);
    return LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), mode, "t.lvl", false, "");
  }
  std::unique_ptr<ClassicLevelData> Classic(const std::string& text) {
    auto level = Read("Classic", text);
    // Ownership moves from the generic pointer to the typed one; a null read stays null through
    // the cast, which lets ASSERT_NE(level, nullptr) catch a failed file.
    return std::unique_ptr<ClassicLevelData>(dynamic_cast<ClassicLevelData*>(level.release()));
  }
  // The difficulty comes only from SetDifficulty; by the tests below, 0 is Easy, 1 Medium, 2 Hard,
  // 3 Insane, and -1 is reported as UNDEFINED.
  static GameDifficulty At(int difficulty) {
    GameDifficulty d = GameDifficulty::FromName("");
    d.SetDifficulty(difficulty);
    return d;
  }
};

// With no Progression block, the tolerant accessors answer their fallbacks: one train and empty
// flavour, treasure and spawn-order lists.
TEST_F(ClassicFileTest, AFileWithOnlyMapAndTrackIsAValidLevelWithoutProgression) {
  auto level = Classic("MapPath maps/vale TrackFile path.trk");
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->GetProgressionData().empty());
  EXPECT_EQ(level->GetNumTrainsToSpawn(), 1);
  EXPECT_TRUE(level->GetAllowableGamePieceFlavors().empty());
  EXPECT_TRUE(level->GetAllowableTreasureFlavors().empty());
  EXPECT_TRUE(level->GetStartingTrackSectionSpawnOrder().empty());
}

// Two Easy blocks add up in file order (Red, Blue, Yellow); the lower-case "medium" still lands on
// index 1; Hard's empty list leaves no entry; Normal is not a difficulty, so it is reported and
// skipped while the keys after it are still read.
TEST_F(ClassicFileTest, FlavourListsPerDifficultyAddUpAndBadNamesAreSkipped) {
  auto level = Classic(R"(
    StartingTrackSectionSpawnOrder { South North }
    Progression {
      Level 1 {
        AllowableGamePieceFlavors {
          BaseDifficulty Easy { Red Blue }
          BaseDifficulty medium { Green }
          BaseDifficulty Normal { Purple Pink }
          BaseDifficulty Hard { }
          BaseDifficulty Easy { Yellow }
        }
        NumTrainsToSpawn 3
      }
    }
    LevelDisplayName "Still read")");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetDisplayName(), "Still read");
  EXPECT_EQ(level->GetStartingTrackSectionSpawnOrder(), (std::vector<std::string>{"South", "North"}));
  const ClassicProgressionData& entry = level->GetProgressionData().at(1);
  EXPECT_EQ(entry.GamePieceFlavorsByDifficulty,
            (FlavorsByDifficulty{{0, {"Red", "Blue", "Yellow"}}, {1, {"Green"}}}));
  EXPECT_EQ(entry.NumTrainsToSpawn, 3u);
  // The only error is the Normal block: the lower-case medium and the empty Hard block raise none.
  EXPECT_EQ(log.Errors(), std::vector<std::string>{
                              "Error parsing level data file levels/Classic/t.lvl, undefined "
                              "difficulty block Normal."});
}

// The second Level 2 block is dropped whole, its flavour list included, while a second Progression
// block still adds Level 3, so the map holds two entries.
TEST_F(ClassicFileTest, ARepeatedLevelNumberKeepsTheFirstBlock) {
  auto level = Classic(R"(
    Progression {
      Level 2 { NumTrainsToSpawn 4 }
      Level 2 { NumTrainsToSpawn 9 AllowableGamePieceFlavors { BaseDifficulty Easy { Red } } }
    }
    Progression { Level 3 { NumTrainsToSpawn 5 } })");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->GetProgressionData().size(), 2u);
  EXPECT_EQ(level->GetProgressionData().at(2).NumTrainsToSpawn, 4u);
  EXPECT_TRUE(level->GetProgressionData().at(2).GamePieceFlavorsByDifficulty.empty());
  EXPECT_EQ(level->GetProgressionData().at(3).NumTrainsToSpawn, 5u);
}

// Files that fail: the error names the file, the line and the key, and no
// level data comes out.
TEST_F(ClassicFileTest, BrokenFilesAreReportedWithFileLineAndKey) {
  // Each case gives a mode, the file text and the pieces that must each appear somewhere in the
  // joined error text, not necessarily on one line.
  struct Case {
    const char* what;
    const char* mode;
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"repeated value key", "Classic",
       "Progression {\n Level 1 {\n  NumTrainsToSpawn 2\n  NumTrainsToSpawn 3\n }\n}",
       {"line number", "'levels/Classic/t.lvl'", "Tried to set key 'NumTrainsToSpawn' more than once"}},
      {"key in the wrong case", "Classic", "Progression {\n Level 1 {\n  numtrainstospawn 2\n }\n}",
       {"line number", "Unknown key 'numtrainstospawn'"}},
      {"head key in the wrong case", "Classic", "mappath maps/vale", {"Unknown key 'mappath'"}},
      {"unknown head key", "Centipede", "MapPath maps/vale\nMushrooms 4", {"'levels/Centipede/t.lvl'", "Unknown key 'Mushrooms'"}},
      {"battle key in a classic file", "Classic", "Progression { Level 1 { AIVelocity 2 } }",
       {"Unknown key 'AIVelocity'"}},
      {"progression without level", "Classic", "Progression\n{\n}\n",
       {"Required key 'Level' has not been set!"}},
      {"negative count", "Classic", "Progression { Level 1 { NumTrainsToSpawn -3 } }",
       {"NumTrainsToSpawn", "unsigned integer"}},
      {"count past 32 bits", "Battle", "Progression { Level 1 { NumSpheresToSpawnWith 99999999999 } }",
       {"NumSpheresToSpawnWith", "out of range"}},
      {"music list cut off", "Classic", "MapPath maps/vale\nLevelMusic { A B\n",
       {"'levels/Classic/t.lvl'", "LevelMusic", "'}' character of the list opened on line 2."}},
      {"flavour list cut off", "Classic",
       "Progression { Level 1 {\n AllowableGamePieceFlavors {\n  BaseDifficulty Easy { Red Blue",
       {"'levels/Classic/t.lvl'", "'}' character of the list opened on line 3."}},
      {"undefined difficulty cut off", "Battle",
       "Progression { Level 1 { AllowableGamePieceFlavors { BaseDifficulty Normal { Red",
       {"'levels/Battle/t.lvl'"}},
      {"level block cut off", "Centipede", "Progression { Level 1 { NumTrainsToSpawn 2",
       {"'levels/Centipede/t.lvl'"}},
      {"level number missing", "Classic", "Progression { Level { } }", {"integer"}},
      // Counts beyond what a track holds are refused before anything is built.
      {"ten million balls", "Classic", "Progression {\n Level 1 {\n  NumSpheresToSpawnWith 10000000\n }\n}",
       {"line number", "'levels/Classic/t.lvl'", "NumSpheresToSpawnWith", "at most 10000 balls"}},
      {"one ball too many", "Centipede", "Progression { Level 1 { NumSpheresToSpawnWith 10001 } }",
       {"NumSpheresToSpawnWith", "at most 10000 balls"}},
      {"all the trains 32 bits count", "Classic", "Progression { Level 1 { NumTrainsToSpawn 4294967295 } }",
       {"NumTrainsToSpawn", "at most 100000 trains"}},
      {"force balls past a track", "Battle", "Progression { Level 1 { MaximumForceBalls 1000000 } }",
       {"MaximumForceBalls", "at most 10000 force balls"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Mark();
    // A failed file yields no level data at all rather than a partly filled one.
    EXPECT_EQ(Read(c.mode, c.text), nullptr);
    const std::vector<std::string> errors = log.Errors();
    ASSERT_FALSE(errors.empty());
    std::string all;
    // Joining the lines lets a piece such as the file name and another such as the key be found
    // even when the reader splits them over several messages.
    for (const std::string& line : errors) all += line + "\n";
    for (const std::string& piece : c.pieces) {
      EXPECT_NE(all.find(piece), std::string::npos) << piece << " in\n" << all;
    }
  }
}

// The limits are inclusive: exactly 10000 balls and 100000 trains are kept, while 10001 balls and
// 4294967295 trains in the table above are refused.
TEST_F(ClassicFileTest, CountsUpToTheirLimitsAreKept) {
  auto level = Classic("Progression { Level 1 { NumSpheresToSpawnWith 10000 NumTrainsToSpawn 100000 } }");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetProgressionData().at(1).spawn.NumSpheresToSpawnWith, 10000u);
  EXPECT_EQ(level->GetProgressionData().at(1).NumTrainsToSpawn, 100000u);
}

// Lists longer than a data file may hold, whole or made of included files
// and repeated blocks: the file is refused, naming the file and the line,
// once the list has been read past and without keeping its entries.
TEST_F(ClassicFileTest, ListsLongerThanTheLimitAreRefusedWithFileAndLine) {
  // Each "Red " is one entry, so names holds 2000 entries and the three includes make 6000; one
  // include alone stays under the 4096 in the error message.
  std::string names;
  for (int i = 0; i < 2000; ++i) names += "Red ";
  Put("levels/Classic/f.inc", names + "\n");
  // Three includes of the same file show that the count is taken over the assembled list, not per
  // included file.
  const std::string includes = "#include \"f.inc\"\n#include \"f.inc\"\n#include \"f.inc\"\n";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"flavours from included files",
       "Progression { Level 1 {\n AllowableGamePieceFlavors { BaseDifficulty Easy {\n" + includes + "} } } }"},
      {"flavour blocks of one difficulty adding up",
       "Progression { Level 1 {\n AllowableGamePieceFlavors {\n BaseDifficulty Easy { " + names + names +
           " }\n BaseDifficulty Easy { " + names + " } } } }"},
      {"music", "MapPath maps/vale\nLevelMusic {\n" + includes + "}"},
      {"spawn order", "StartingTrackSectionSpawnOrder {\n" + includes + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Mark();
    EXPECT_EQ(Read("Classic", c.text), nullptr);
    std::string all;
    for (const std::string& line : log.Errors()) all += line + "\n";
    EXPECT_NE(all.find("'levels/Classic/t.lvl'"), std::string::npos) << all;
    EXPECT_NE(all.find("line number"), std::string::npos) << all;
    EXPECT_NE(all.find("more than 4096 entries"), std::string::npos) << all;
  }
  // A list of exactly the limit is read whole.
  std::string full;
  // The entries are all "Red", so the stored list keeps duplicates: its size equals the count
  // written, and kMaxDataListLength itself passes.
  for (std::size_t i = 0; i < kMaxDataListLength; ++i) full += "Red ";
  auto level = Classic("Progression { Level 1 { AllowableGamePieceFlavors { BaseDifficulty Easy { " + full +
                       "} } } }\nStartingTrackSectionSpawnOrder { " + full + "}");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetProgressionData().at(1).GamePieceFlavorsByDifficulty.at(0).size(), kMaxDataListLength);
  EXPECT_EQ(level->GetStartingTrackSectionSpawnOrder().size(), kMaxDataListLength);
}

// SetTier picks the progression level the accessors read; the forms without a difficulty and those
// with one differ in how they treat a missing level.
TEST_F(ClassicFileTest, AccessorsFollowTheProgressionLevel) {
  auto level = Classic(R"(
    Progression {
      Level 1 { NumTrainsToSpawn 6 AllowableTreasureFlavors { Ruby } }
      Level 2 {
        AllowableGamePieceFlavors {
          BaseDifficulty Easy { Red Blue }
          BaseDifficulty Hard { Blue Green }
          BaseDifficulty Insane { red }
        }
        NumSpheresToSpawnWith 30 ColorSpawnStreak 0.5 NumTrainsToSpawn 3
        MinSecondsBeforeNextTrainCanSpawn 8 AllowableTreasureFlavors { Emerald Topaz }
      }
    })");
  ASSERT_NE(level, nullptr);
  SetTier(2);
  // With level 2's block of 3 trains, Easy answers 2 and Insane 11, and Medium 5 below; the plain
  // form answers the block's 3 unchanged.
  EXPECT_EQ(level->GetNumTrainsToSpawn(), 3);
  EXPECT_EQ(level->GetNumTrainsToSpawn(At(0)), 2);
  EXPECT_EQ(level->GetNumTrainsToSpawn(At(3)), 11);
  // The plain form merges every difficulty's flavours into one sorted list without duplicates; the
  // match is case-sensitive, so "Red" and "red" both stay.
  EXPECT_EQ(level->GetAllowableGamePieceFlavors(),
            (std::vector<std::string>{"Blue", "Green", "Red", "red"}));
  EXPECT_EQ(level->GetAllowableTreasureFlavors(), (std::vector<std::string>{"Emerald", "Topaz"}));
  EXPECT_FLOAT_EQ(level->GetMinSecondsBeforeNextTrainCanSpawn(), 8.0f);

  // FindDifficultyData joins one difficulty's flavours, in file order, with the block's shared
  // values, scaling the streak at lookup: the stored 0.5 becomes 0.45 for Hard and 0.4 for Insane
  // while the entry itself keeps 0.5.
  const TrainSpawnSettings hard = level->FindDifficultyData(At(2));
  EXPECT_EQ(hard.GamePieceFlavors, (std::vector<std::string>{"Blue", "Green"}));
  EXPECT_EQ(hard.NumSpheresToSpawnWith, 30u);
  EXPECT_FLOAT_EQ(hard.ColorSpawnStreak, 0.45f);
  EXPECT_FLOAT_EQ(level->FindDifficultyData(At(3)).ColorSpawnStreak, 0.4f);
  EXPECT_FLOAT_EQ(level->GetProgressionData().at(2).spawn.ColorSpawnStreak, 0.5f);
  EXPECT_TRUE(log.Errors().empty()) << log.All();

  // Level 2 has no Medium list, so the lookup answers empty flavours and logs one error naming the
  // difficulty and the level's path without its extension.
  const TrainSpawnSettings medium = level->FindDifficultyData(At(1));
  EXPECT_TRUE(medium.GamePieceFlavors.empty());
  EXPECT_EQ(log.Errors(), std::vector<std::string>{
                              "Difficulty data for difficulty Medium not found for level levels/Classic/t"});
  log.Mark();
  level->FindDifficultyData(At(-1));
  EXPECT_EQ(log.Errors(), std::vector<std::string>{
                              "Difficulty data for difficulty UNDEFINED not found for level levels/Classic/t"});

  // Level 3 has no block: tolerant forms answer their fallback, required
  // ones the nearest block below, with one red line.
  SetTier(3);
  log.Mark();
  // Level 3 has no block: the plain forms answer 1 and empty lists, while the difficulty form, the
  // treasure list and FindDifficultyData use level 2, the nearest below; the three lookups still
  // produce a single error line.
  EXPECT_EQ(level->GetNumTrainsToSpawn(), 1);
  EXPECT_TRUE(level->GetAllowableGamePieceFlavors().empty());
  EXPECT_TRUE(level->GetAllowableTreasureFlavors().empty());
  EXPECT_EQ(level->GetNumTrainsToSpawn(At(1)), 5);
  EXPECT_EQ(level->GetTreasureFlavorList(), (std::vector<std::string>{"Emerald", "Topaz"}));
  EXPECT_EQ(level->FindDifficultyData(At(2)).GamePieceFlavors,
            (std::vector<std::string>{"Blue", "Green"}));
  EXPECT_EQ(log.Errors(),
            std::vector<std::string>{"Level levels/Classic/t has no data for progression level 3; "
                                     "using progression level 2."});

  // No block at or below: defaults.
  SetTier(-1);
  log.Mark();
  // Below every block the defaults apply: one train becomes 2 for Medium, the minimum wait is 0
  // and the treasure list is empty, with a single "using defaults" error.
  EXPECT_EQ(level->GetNumTrainsToSpawn(At(1)), 2);
  EXPECT_FLOAT_EQ(level->GetMinSecondsBeforeNextTrainCanSpawn(), 0.0f);
  EXPECT_TRUE(level->GetTreasureFlavorList().empty());
  const std::vector<std::string> errors = log.Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(),
            "Level levels/Classic/t has no data for progression level -1; using defaults.");
  EXPECT_EQ(errors.size(), 1u);
}

// Until SetTier is called these lookups read level 1's block; level 4's 40 spheres are seen only
// through its stored entry.
TEST_F(ClassicFileTest, BattleLevelsAnswerTheirValuesAndOneWithoutABlock) {
  auto read = Read("Battle",
                   "Progression { Level 1 { NumSpheresToSpawnWith 25 MaximumForceBalls 2 "
                   "AIVelocity 1.5 AIMinDelay 0.4 AIMinProbability 0.02 AIWeightPerMatchingBall 0.3 "
                   "InitialSpawnVelocity 100 ReplacementSpawnVelocity 60 NumTrainsToSpawn 3 "
                   "NumberOfMatchesBeforeForceBallCanSpawn 7 "
                   "AllowableGamePieceFlavors { BaseDifficulty Hard { Red Blue } } } "
                   "Level 4 { NumSpheresToSpawnWith 40 } }");
  auto* level = dynamic_cast<BattleLevelData*>(read.get());
  ASSERT_NE(level, nullptr);
  EXPECT_STREQ(level->GetModeName(), "Battle");
  // Battle entries also keep the sphere count as a float.
  EXPECT_FLOAT_EQ(level->GetProgressionData().at(4).NumSpheresAsFloat, 40.0f);
  EXPECT_EQ(level->GetNumSpheresToSpawnWith(), 25);
  EXPECT_EQ(level->GetNumSpheresToSpawnWith(At(2)), 25);
  EXPECT_EQ(level->GetMaximumForceBalls(), 2);
  EXPECT_EQ(level->GetNumberOfMatchesBeforeForceBallCanSpawn(), 7);
  EXPECT_FLOAT_EQ(level->GetAIVelocity(), 1.5f);
  EXPECT_FLOAT_EQ(level->GetAIMinDelay(At(0)), 0.4f);
  EXPECT_FLOAT_EQ(level->GetAIMinProbability(), 0.02f);
  EXPECT_FLOAT_EQ(level->GetAIWeightPerMatchingBall(), 0.3f);
  EXPECT_FLOAT_EQ(level->GetInitialSpawnVelocity(), 100.0f);
  EXPECT_FLOAT_EQ(level->GetReplacementSpawnVelocity(), 60.0f);
  // Battle scales trains by difficulty just as classic does: the block's 3 becomes 11 for Insane.
  EXPECT_EQ(level->GetNumTrainsToSpawn(At(3)), 11);
  EXPECT_EQ(level->FindDifficultyData(At(2)).GamePieceFlavors,
            (std::vector<std::string>{"Red", "Blue"}));
  // FindDifficultyData keeps Hard's file order (Red, Blue), while the merged list is sorted (Blue,
  // Red).
  EXPECT_EQ(level->GetAllowableGamePieceFlavors(), (std::vector<std::string>{"Blue", "Red"}));
  SetTier(2);
  // Level 2 lies between blocks 1 and 4: the plain forms fall back to 1, 1.0 and 1, but the
  // difficulty form takes level 1's 25, the nearest block below rather than the one above.
  EXPECT_EQ(level->GetNumSpheresToSpawnWith(), 1);
  EXPECT_FLOAT_EQ(level->GetAIVelocity(), 1.0f);
  EXPECT_EQ(level->GetMaximumForceBalls(), 1);
  EXPECT_EQ(level->GetNumSpheresToSpawnWith(At(1)), 25);  // the nearest block below
}

// Both classic sample levels read the shared Progression.inc, so each reports ten levels, every
// one with four difficulty lists and treasure flavours, and the Centipede level reads its mushroom
// settings, all without an error.
TEST_F(ClassicFileTest, TheSampleLevelsReadWithTheirSharedProgression) {
  for (const char* name : {"levels/Classic/Vale01.lvl", "levels/Classic/Vale02.lvl",
                           "levels/Classic/Progression.inc", "levels/Centipede/Vale01.lvl",
                           "levels/Centipede/Progression.inc"}) {
    PutFromSourceData(name);
  }
  const TeskPath levels("GameDataPath", "levels");
  for (const char* file : {"Vale01.lvl", "Vale02.lvl"}) {
    SCOPED_TRACE(file);
    auto read = LevelData::CreateForMode(levels, "Classic", file, false, "");
    auto* level = dynamic_cast<ClassicLevelData*>(read.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetMapPath().GetRelativePath(), "maps/vale");
    EXPECT_EQ(level->GetProgressionData().size(), 10u);
    for (const auto& [number, entry] : level->GetProgressionData()) {
      EXPECT_EQ(entry.GamePieceFlavorsByDifficulty.size(), 4u) << number;
      EXPECT_FALSE(entry.AllowableTreasureFlavors.empty()) << number;
    }
    EXPECT_FALSE(level->GetMusic().empty());
  }
  auto read = LevelData::CreateForMode(levels, "Centipede", "Vale01.lvl", false, "");
  auto* centipede = dynamic_cast<CentipedeLevelData*>(read.get());
  ASSERT_NE(centipede, nullptr);
  EXPECT_EQ(centipede->IdealMushroomCount, 6);
  EXPECT_EQ(centipede->MinMushroomCount, 3);
  EXPECT_EQ(centipede->MaxMushroomCount, 9);
  EXPECT_DOUBLE_EQ(centipede->MushroomRespawnInterval, 7.5);
  EXPECT_EQ(centipede->GetProgressionData().size(), 10u);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

}  // namespace
}  // namespace tesk::scenetests
