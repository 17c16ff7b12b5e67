// The survival level file: the sample level, the reader's warnings and
// failures, cut-off files, the difficulty lookup and writing a level back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/TeskException.h"
#include "game/scenes/GameDifficulty.h"
#include "game/scenes/SurvivalLevelData.h"
#include "game/scenes/tests/SceneTestSupport.h"

namespace tesk::scenetests {
namespace {

// Root handed to every read; with the mode and file name it gives level names such as
// "levels/Survival/t", the file extension dropped.
const TeskPath kLevels("GameDataPath", "levels");
// Colour that warnings are logged in. Has checks the text and the colour, so clamped values and
// skipped keys must come out orange and never among Errors().
const Rgba kOrange(255, 128, 0, 255);

// A file that passes: the construction block and one difficulty.
const std::string kHead = "TrainConstructionData { NumSpheresToSpawnWith 12 ColorSpawnStreak 0.5 }\n";

// Each test writes its level text to one file, levels/Survival/t.lvl, and reads it back through
// the same entry point the game uses for the Survival mode.
class SurvivalLevelFileTest : public DataTest {
 protected:
  // The difficulty table is put in place before any test, because the lookups by name below read
  // it.
  SurvivalLevelFileTest() { PutFromSourceData("DifficultyGameVariables.txt"); }
  // Each call overwrites the same file, so looping over cases is fine. The mark comes after
  // writing, so Errors() holds only this read's lines. The result is null on a syntax error, or a
  // level with an empty name when the reader refuses the file.
  std::unique_ptr<LevelData> Read(const std::string& text) {
    Put("levels/Survival/t.lvl", text);
    log.Mark();
    return LevelData::CreateForMode(kLevels, "Survival", "t.lvl", false, "");
  }
  // A reference dynamic_cast throws std::bad_cast instead of returning null, so a level of another
  // type fails the test loudly.
  static SurvivalLevelData& Survival(LevelData& level) { return dynamic_cast<SurvivalLevelData&>(level); }
  // Builds a difficulty set to the one found by name, as FindDifficultyData expects it.
  static GameDifficulty Difficulty(const char* name) {
    GameDifficulty difficulty;
    difficulty.SetDifficulty(GameDifficulty::FindDifficultyByName(name));
    return difficulty;
  }
};

TEST_F(SurvivalLevelFileTest, TheSampleLevelReads) {
  PutFromSourceData("levels/Survival/Vale01.lvl");
  log.Mark();
  auto level = LevelData::CreateForMode(kLevels, "Survival", "Vale01.lvl", false, "");
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
  SurvivalLevelData& data = Survival(*level);
  EXPECT_EQ(data.GetName(), "levels/Survival/Vale01");
  EXPECT_STREQ(data.GetModeName(), "Survival");
  EXPECT_EQ(data.GetMapPath().GetRelativePath(), "maps/ValeSurvival");
  EXPECT_EQ(data.WinTimeSeconds, 60.0f);
  EXPECT_GT(data.MaxSecondsUntilForceTrainToSpawn, data.MinSecondsBeforeNextTrainCanSpawn);
  // One entry per difficulty named in the sample's upgrade block.
  EXPECT_EQ(data.AddedFlavorsByDifficulty.size(), 4u);
  // Colours join at the first and the fourth train on every difficulty.
  for (const char* name : {"Easy", "Medium", "Hard", "Insane"}) {
    const SurvivalTrainSettings s = data.FindDifficultyData(Difficulty(name));
    EXPECT_EQ(s.AddedFlavors.size(), 2u) << name;
    EXPECT_TRUE(s.AddedFlavors.count(0) && s.AddedFlavors.count(3)) << name;
    EXPECT_TRUE(s.HasColoursForTrain(1)) << name;
    EXPECT_LT(s.ColorSpawnStreakDelta, 0.0f) << name;
  }
  EXPECT_EQ(data.GetAllowableTreasureFlavors(),
            (std::vector<std::string>{"Ruby", "Emerald", "Sapphire", "Topaz"}));
}

// Keys match in any case (WINTIMESECONDS, easy). The map path loses its leading slash. A quoted
// item keeps its space. A second AllowableTreasureFlavors block appends to the first rather than
// replacing it.
TEST_F(SurvivalLevelFileTest, ValuesAndTheFlavourUnionOfAllDifficulties) {
  auto level = Read(
      "mapPath /maps/x WINTIMESECONDS 45 MinSecondsBeforeNextTrainCanSpawn 3.5\n"
      "MaxSecondsUntilForceTrainToSpawn 9 StartingTrackSectionSpawnOrder { A \"B C\" }\n"
      "AllowableTreasureFlavors { Ruby } AllowableTreasureFlavors { Topaz }\n" +
      kHead +
      "TrainUpgradeData\n{\n"
      "  easy { Train 1 { AddFlavor Red AddFlavor Blue } Train 3 { AddFlavor Yellow } }\n"
      "  Insane { ColorSpawnStreakDelta -0.3 Train 2 { AddFlavor Blue AddFlavor Green } ColorSpawnStreakDelta -0.4 }\n"
      "}\n");
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
  SurvivalLevelData& data = Survival(*level);
  EXPECT_EQ(data.GetMapPath().GetRelativePath(), "maps/x");
  EXPECT_EQ(data.WinTimeSeconds, 45.0f);
  EXPECT_EQ(data.MinSecondsBeforeNextTrainCanSpawn, 3.5f);
  EXPECT_EQ(data.MaxSecondsUntilForceTrainToSpawn, 9.0f);
  EXPECT_EQ(data.StartingTrackSectionSpawnOrder, (std::vector<std::string>{"A", "B C"}));
  EXPECT_EQ(data.AllowableTreasureFlavors, (std::vector<std::string>{"Ruby", "Topaz"}));
  EXPECT_EQ(data.BaseTrainSettings.NumSpheresToSpawnWith, 12);
  EXPECT_EQ(data.BaseTrainSettings.ColorSpawnStreak, 0.5f);
  // Sorted, once each, whatever the difficulty.
  EXPECT_EQ(data.GetAllowableGamePieceFlavors(), (std::vector<std::string>{"Blue", "Green", "Red", "Yellow"}));
  // "Train n" counts from the n-th train: index n - 1.
  const SurvivalTrainSettings easy = data.FindDifficultyData(Difficulty("Easy"));
  // Train 1 maps to index 0 and Train 3 to index 2. HasColoursForTrain(1) is true because index 0
  // has colours.
  EXPECT_EQ(easy.AddedFlavors, (FlavorsByTrain{{0, {"Red", "Blue"}}, {2, {"Yellow"}}}));
  EXPECT_TRUE(easy.HasColoursForTrain(1));
  const SurvivalTrainSettings insane = data.FindDifficultyData(Difficulty("Insane"));
  EXPECT_EQ(insane.ColorSpawnStreakDelta, -0.4f);  // a repeated entry overwrites
  EXPECT_FALSE(insane.HasColoursForTrain(1));      // its first colours come with train 2
  EXPECT_TRUE(insane.HasColoursForTrain(2));
}

// Only Easy is defined. Hard falls back to empty colours, and the single lookup below logs two
// identical error lines after the mark.
TEST_F(SurvivalLevelFileTest, ADifficultyWithoutUpgradesIsReportedAndGivesNoColours) {
  auto level = Read(kHead + "TrainUpgradeData { Easy { Train 1 { AddFlavor Red } } }");
  ASSERT_NE(level, nullptr);
  log.Mark();
  const SurvivalTrainSettings hard = Survival(*level).FindDifficultyData(Difficulty("Hard"));
  EXPECT_TRUE(hard.AddedFlavors.empty());
  EXPECT_FALSE(hard.HasColoursForTrain(1));
  EXPECT_EQ(hard.ColorSpawnStreakDelta, 0.0f);  // the base delta stays
  const std::string line = "Difficulty data for difficulty Hard not found for level levels/Survival/t";
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{line, line}));
}

TEST_F(SurvivalLevelFileTest, OutOfRangeStreaksAreClampedAndUnknownKeysSkipTheirLine) {
  struct Case {
    std::string text;
    std::string warning;
    float streak;
    float delta;
    FlavorsByTrain easy;
  };
  // Gives Easy a colour on its first train, so the cases that use it have a known easy map of {0:
  // Red}.
  const std::string upgrade = "TrainUpgradeData { Easy { Train 1 { AddFlavor Red } } }\n";
  const Case cases[] = {
      {"TrainConstructionData { ColorSpawnStreak 1.5 }\n" + upgrade,
       "Warning while parsing level data file levels/Survival/t.lvl, ColorSpawnStreak must be a float percentage "
       "between 0.0 and 1.0.",
       1.0f, 0.0f, {{0, {"Red"}}}},
      {"TrainConstructionData { ColorSpawnStreak -0.5 }\n" + upgrade,
       "Warning while parsing level data file levels/Survival/t.lvl, ColorSpawnStreak must be a float percentage "
       "between 0.0 and 1.0.",
       0.0f, 0.0f, {{0, {"Red"}}}},
      {kHead + "TrainUpgradeData { Easy { ColorSpawnStreakDelta 0.2 } }",
       "Warning while parsing level data file levels/Survival/t.lvl, ColorSpawnStreakDelta must be a float "
       "percentage between -1.0 and 0.0.",
       0.5f, 0.0f, {}},
      {kHead + "TrainUpgradeData { Easy { ColorSpawnStreakDelta -3 } }",
       "Warning while parsing level data file levels/Survival/t.lvl, ColorSpawnStreakDelta must be a float "
       "percentage between -1.0 and 0.0.",
       0.5f, -1.0f, {}},
      {"Bogus 1 2 { 3\n" + kHead + upgrade,
       "Error while parsing level data file levels/Survival/t.lvl, unknown key Bogus found.", 0.5f, 0.0f,
       {{0, {"Red"}}}},
      {"TrainConstructionData { Speed 9 ColorSpawnStreak 0.9\n ColorSpawnStreak 0.25 }\n" + upgrade,
       "Error while parsing level data file levels/Survival/t.lvl, unknown train construction key Speed found.",
       0.25f, 0.0f, {{0, {"Red"}}}},
      // The unknown key's line goes with it: Blue is never added.
      {kHead + "TrainUpgradeData { Easy { Train 1 {\n Paint Red AddFlavor Blue\n AddFlavor Green } } }",
       "Error while parsing level data file levels/Survival/t.lvl, unknown train upgrade key Paint found.", 0.5f,
       0.0f, {{0, {"Green"}}}},
      {kHead + "TrainUpgradeData { Easy {\n Wagon 3\n Train 2 { AddFlavor Red } } }",
       "Error while parsing level data file levels/Survival/t.lvl, unknown train upgrade key Wagon found.", 0.5f,
       0.0f, {{1, {"Red"}}}},
  };
  // The loop reads every case into the same file, and SCOPED_TRACE names the failing text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto level = Read(c.text);
    ASSERT_NE(level, nullptr);
    // A non-empty name means the reader accepted the file despite the warning.
    EXPECT_FALSE(level->GetName().empty());
    EXPECT_TRUE(log.Has(c.warning, kOrange)) << log.All();
    EXPECT_TRUE(log.Errors().empty()) << log.All();
    SurvivalLevelData& data = Survival(*level);
    EXPECT_EQ(data.BaseTrainSettings.ColorSpawnStreak, c.streak);
    // Key 0 is read as Easy's slot, the only difficulty these cases define. A missing entry counts
    // as a delta of 0.
    const float delta = data.StreakDeltaByDifficulty.count(0) ? data.StreakDeltaByDifficulty.at(0) : 0.0f;
    EXPECT_EQ(delta, c.delta);
    const FlavorsByTrain none;
    // A missing Easy entry compares as an empty map, matching the cases with no Train block.
    EXPECT_EQ(data.AddedFlavorsByDifficulty.count(0) ? data.AddedFlavorsByDifficulty.at(0) : none, c.easy);
  }
}

// Structural faults still return a level object, but with an empty name. Each fault yields exactly
// one error line naming the file.
TEST_F(SurvivalLevelFileTest, BrokenBlocksAndListsRefuseTheFileNamingIt) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string file = "levels/Survival/t.lvl";
  const Case cases[] = {
      {"WinTimeSeconds 60", "Error parsing level data file " + file + ", train construction data block missing."},
      {"TrainConstructionData NumSpheresToSpawnWith 3",
       "Error parsing level data file " + file + ", train construction data block missing beginning '{'."},
      {"TrainConstructionData { NumSpheresToSpawnWith 3",
       "Error parsing level data file " + file + ", train construction data block missing ending '}'."},
      {"TrainConstructionData { NumSpheresToSpawnWith 10001 }",
       "Error parsing level data file " + file + ", NumSpheresToSpawnWith must lie between 0 and 10000."},
      {kHead + "TrainUpgradeData Easy",
       "Error parsing level data file " + file + ", train upgrade data block missing beginning '{'."},
      {kHead + "TrainUpgradeData { Easy { }",
       "Error parsing level data file " + file + ", train upgrade data block missing ending '}'."},
      {kHead + "TrainUpgradeData { Easy { Train 1 { AddFlavor Red } }",
       "Error parsing level data file " + file + ", train upgrade data block missing ending '}'."},
      {kHead + "TrainUpgradeData { Easy { Train 1 AddFlavor Red } } }",
       "Error parsing level data file " + file + ", train upgrade data block missing beginning '{'."},
      {kHead + "TrainUpgradeData { Easy { Train 1 { AddFlavor Red",
       "Error parsing level data file " + file + ", the block of train 1 missing ending '}'."},
      {kHead + "TrainUpgradeData { Easy { Train 0 { AddFlavor Red } } }",
       "Error parsing level data file " + file + ", train number 0 must lie between 1 and 100000."},
      {kHead + "TrainUpgradeData { Easy { ColorSpawnStreakDelta -0.1",
       "Error parsing level data file " + file + ", difficulty block Easy missing ending '}'."},
      {kHead + "TrainUpgradeData { Nightmare { Train 1 { AddFlavor Red } } Easy { } }",
       "Error parsing level data file " + file + ", undefined difficulty block Nightmare."},
      {kHead + "AllowableTreasureFlavors Ruby",
       "Error parsing level data file " + file + ", allowable treasure flavors block missing beginning '{'."},
      {kHead + "AllowableTreasureFlavors { Ruby",
       "Error parsing level data file " + file + ", allowable treasure flavors block missing ending '}'."},
      {kHead + "StartingTrackSectionSpawnOrder Entry",
       "Error parsing level data file " + file + ", spawn order block missing beginning '{'."},
      {kHead + "StartingTrackSectionSpawnOrder { Entry",
       "Error parsing level data file " + file + ", spawn order block missing ending '}'."},
  };
  // Same per-case flow as above: fresh write, mark, read. Here the refusal shows as an empty name,
  // not as a null level.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto level = Read(c.text);
    ASSERT_NE(level, nullptr);
    // An empty name is how a refused file is told apart from an accepted one.
    EXPECT_EQ(level->GetName(), "");
    EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error}) << log.All();
  }
  // What was read before the fault stays.
  auto level = Read(kHead + "WinTimeSeconds 30 AllowableTreasureFlavors { Ruby");
  EXPECT_EQ(Survival(*level).WinTimeSeconds, 30.0f);
  EXPECT_EQ(Survival(*level).AllowableTreasureFlavors, std::vector<std::string>{"Ruby"});
}

TEST_F(SurvivalLevelFileTest, ANonNumberIsASyntaxErrorNamingFileAndLine) {
  const std::pair<std::string, int> cases[] = {
      {kHead + "\nWinTimeSeconds soon", 3},
      {"TrainConstructionData {\n NumSpheresToSpawnWith many }", 2},
      {kHead + "TrainUpgradeData {\n Easy {\n Train one { } } }", 4},
      // A difficulty name must open its block.
      {kHead + "TrainUpgradeData {\n Easy\n Train 1 }", 4},
  };
  // In the last case the expected line is 4, where Train stands: the error is reported at the
  // token found in place of Easy's '{'.
  for (const auto& [text, line] : cases) {
    SCOPED_TRACE(text);
    auto level = Read(text);
    EXPECT_EQ(level, nullptr);
    ASSERT_EQ(log.Errors().size(), 1u) << log.All();
    EXPECT_NE(log.Errors()[0].find("line " + std::to_string(line) + " in file 'levels/Survival/t.lvl'"),
              std::string::npos)
        << log.Errors()[0];
  }
}

// Every cut of the sample file reads to its end: whole, refused with a red
// line, or a syntax error; none hangs or crashes.
TEST_F(SurvivalLevelFileTest, EveryTruncationOfTheSampleFileEndsTheReading) {
  // Reads the sample straight from the source tree named by the ZEMTI_SOURCE_DIR variable, not
  // from the test's data folder, so its text can be cut.
  std::ifstream in(std::string(std::getenv("ZEMTI_SOURCE_DIR")) + "/data/levels/Survival/Vale01.lvl");
  std::stringstream read;
  read << in.rdbuf();
  const std::string text = read.str();
  // The size floor makes sure the loop below covers many cuts.
  ASSERT_GT(text.size(), 500u);
  int refused = 0;
  // Cuts every third byte from 0 upward. Cut 0 is the empty file, which has no construction block
  // and must be refused.
  for (std::size_t cut = 0; cut < text.size(); cut += 3) {
    auto level = Read(text.substr(0, cut));
    // Either refusal form counts: null from a syntax error, or an empty name from a structural
    // fault. Both must have logged an error. Cuts that still read whole are not counted.
    if (!level || level->GetName().empty()) {
      ++refused;
      EXPECT_FALSE(log.Errors().empty()) << cut;
    }
  }
  // At least one cut is refused; the empty cut alone guarantees this.
  EXPECT_GT(refused, 0);
}

// A level saved and read again must give equal fields.
TEST_F(SurvivalLevelFileTest, AWrittenLevelReadsBackTheSame) {
  PutFromSourceData("levels/Survival/Vale01.lvl");
  auto level = LevelData::CreateForMode(kLevels, "Survival", "Vale01.lvl", false, "");
  ASSERT_NE(level, nullptr);
  std::ostringstream written;
  // Save writes to any std::ostream, so the text goes to memory and is read back through Read as
  // t.lvl.
  level->Save(written);
  auto again = Read(written.str());
  ASSERT_NE(again, nullptr);
  // The names differ between the two reads (Vale01 against t), so the name is only checked for
  // non-emptiness and the fields are compared one by one.
  ASSERT_FALSE(again->GetName().empty()) << written.str() << log.All();
  SurvivalLevelData& a = Survival(*level);
  SurvivalLevelData& b = Survival(*again);
  EXPECT_EQ(a.BaseTrainSettings, b.BaseTrainSettings);
  EXPECT_EQ(a.AddedFlavorsByDifficulty, b.AddedFlavorsByDifficulty);
  EXPECT_EQ(a.StreakDeltaByDifficulty, b.StreakDeltaByDifficulty);
  EXPECT_EQ(a.WinTimeSeconds, b.WinTimeSeconds);
  EXPECT_EQ(a.MinSecondsBeforeNextTrainCanSpawn, b.MinSecondsBeforeNextTrainCanSpawn);
  EXPECT_EQ(a.MaxSecondsUntilForceTrainToSpawn, b.MaxSecondsUntilForceTrainToSpawn);
  EXPECT_EQ(a.StartingTrackSectionSpawnOrder, b.StartingTrackSectionSpawnOrder);
  EXPECT_EQ(a.AllowableTreasureFlavors, b.AllowableTreasureFlavors);
  EXPECT_EQ(a.GetMapPath(), b.GetMapPath());
  EXPECT_EQ(a.GetMusic(), b.GetMusic());
}

}  // namespace
}  // namespace tesk::scenetests
