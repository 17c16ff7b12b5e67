// The crossing-the-Nile level file: what a whole file gives, the errors that
// are reported while reading goes on, the errors that refuse the level
// (naming file and line), truncated files, and writing a level back.

#include <gtest/gtest.h>

#include <sstream>

#include "game/playfield/tests/TrainTestSupport.h"
#include "game/scenes/CrossingTheNileLevelData.h"
#include "game/scenes/CrossingTheNileLevelDataParser.h"
#include "testing/LogCapture.h"

namespace tesk::scenetests {
namespace {

// Every expected report names this path, and Create's mode folder and file name must lead to the
// same entry, so the text a test adds here is the text that is read.
const TeskPath kLevels("GameDataPath", "levels");
const char* const kFile = "levels/CrossingTheNile/t.lvl";

// A complete level; keys in mixed case as hand-written files have them.
const char* const kWhole = R"(
// A river crossing.
MapPath "/maps/ValeNile"
LevelDisplayName "By the River"
LevelMusic { "Music_Vale_1" "Music_Vale_2" }
AvailableGamePieceFlavors { red blue green }
allowablepowerups { Fireball }
AllowablePowerups { ColorBomb }
AllowableTreasureFlavors { Ring Scarab }
WinTrain
{
  TrackSection Raft
  Speed 12.5
  Flavors { yellow red yellow }
}
TrainTrack { TrackSection River01 Speed 40 NumSpheresToSpawnWith 6 ColorSpawnStreak 0.4 LengthWhenNextTrainSpawns 150 Spawnable TRUE }
TRAINTRACK
{
  TrackSection River02
  Speed 30
  Spawnable 0
}
BonusTime 90
)";

// The `files` it writes to come from traintest::TrainFixture; `log` gathers the reports, and
// `log.All()` is streamed on a failed check so that every report shows.
class NileLevelFileTest : public ::testing::Test, public traintest::TrainFixture {
 protected:
  // This goes through the LevelData factory, as the game would; a null result means the level was
  // refused, which the refusal tests check for.
  std::unique_ptr<LevelData> Create(const std::string& text) {
    files.Add(kFile, text);
    return LevelData::CreateForMode(kLevels, "CrossingTheNile", "t.lvl", false, "");
  }
  // Reads the text with the reader itself: its answer, and the data.
  bool Read(const std::string& text, std::unique_ptr<CrossingTheNileLevelData>& out) {
    files.Add(kFile, text);
    const TeskPath path("GameDataPath", kFile);
    // Constructing the data reads the file once already, so the fields are filled, but the
    // constructor gives no yes/no answer.
    out = std::make_unique<CrossingTheNileLevelData>(path);
    // Once more for the reader's answer, the lists that add up emptied.
    out->AllowablePowerups.clear();
    out->AllowableTreasureFlavors.clear();
    out->lines.clear();
    // The parser writes into the same object, so `out` ends holding the second reading, and
    // Parse's result is the answer the tests compare.
    CrossingTheNileLevelDataParser again(*out);
    return again.Parse(path);
  }
  testing::LogCapture log;
};

// The keys are spelt in mixed case, such as allowablepowerups and TRAINTRACK, so this also shows
// that keys are matched without regard to case.
TEST_F(NileLevelFileTest, AWholeFileGivesEveryField) {
  auto level = Create(kWhole);
  ASSERT_NE(level, nullptr) << log.All();
  auto* nile = dynamic_cast<CrossingTheNileLevelData*>(level.get());
  ASSERT_NE(nile, nullptr);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
  EXPECT_STREQ(nile->GetModeName(), "CrossingTheNile");
  // Given as "/maps/ValeNile" in quotes, the path comes back relative, without its leading slash.
  EXPECT_EQ(nile->GetMapPath().GetRelativePath(), "maps/ValeNile");
  EXPECT_EQ(nile->GetDisplayName(), "By the River");
  EXPECT_EQ(nile->GetMusic(), (std::vector<std::string>{"Music_Vale_1", "Music_Vale_2"}));
  EXPECT_EQ(nile->AvailableGamePieceFlavors, (std::vector<std::string>{"red", "blue", "green"}));
  // Powerup lists add up.
  EXPECT_EQ(nile->AllowablePowerups, (std::vector<std::string>{"Fireball", "ColorBomb"}));
  EXPECT_EQ(nile->GetAllowableTreasureFlavors(), (std::vector<std::string>{"Ring", "Scarab"}));
  // The win train keeps its flavours in file order, repeats included.
  EXPECT_EQ(nile->WinTrain, (NileWinTrain{"Raft", 12.5f, {"yellow", "red", "yellow"}}));
  ASSERT_EQ(nile->lines.size(), 2u);
  EXPECT_EQ(nile->lines[0], (NileTrainLine{"River01", 40.0f, 6, 0.4f, 150.0f, true}));
  // River02 gives no count, streak or spacing, so those stay at zero, and `Spawnable 0` reads as
  // false, just as `TRUE` reads as true above.
  EXPECT_EQ(nile->lines[1], (NileTrainLine{"River02", 30.0f, 0, 0.0f, 0.0f, false}));
  EXPECT_EQ(nile->BonusTime, 90);
  // The river's colours and the win train's, sorted, each once.
  EXPECT_EQ(nile->GetAllowableGamePieceFlavors(), (std::vector<std::string>{"blue", "green", "red", "yellow"}));
}

// An unquoted MapPath is accepted. A win train given only its flavours leaves its section empty
// and its speed at 0.
TEST_F(NileLevelFileTest, DefaultsHoldForKeysNotGiven) {
  auto level = Create("MapPath maps/ValeNile WinTrain { Flavors { red } }");
  ASSERT_NE(level, nullptr) << log.All();
  auto& nile = dynamic_cast<CrossingTheNileLevelData&>(*level);
  EXPECT_EQ(nile.BonusTime, 60);
  EXPECT_TRUE(nile.lines.empty());
  EXPECT_TRUE(nile.AllowablePowerups.empty());
  EXPECT_EQ(nile.WinTrain, (NileWinTrain{"", 0.0f, {"red"}}));
}

// Reported in red, and the reading goes on: the level is still made.
TEST_F(NileLevelFileTest, ReportedErrorsLeaveTheRestOfTheFileRead) {
  // Every case ends with this tail. Finding BonusTime 77 and the red win train afterwards proves
  // that reading went past the reported error.
  const std::string tail = "\nWinTrain { Flavors { red } } BonusTime 77";
  struct Case {
    const char* name;
    std::string text;
    const char* report;
    // Only the unknown flavour leaves the reader answering true; every other report here comes
    // with false.
    bool answer = false;  // the reader's answer
  } cases[] = {
      {"unknown key with a value", "MapPath m Colour 3 4\n" + tail, "Error levels/CrossingTheNile/t.lvl line 1, unkown key Colour."},
      {"unknown key with a block", "MapPath m\nWater { a { b } c }\n" + tail, "line 2, unkown key Water."},
      {"unknown key in a one-line block", "MapPath m WinTrain { Colour 3 } TrainTrack { Depth 4 }" + tail,
       "line 1, unkown key Depth."},
      {"unknown flavour", "MapPath m AvailableGamePieceFlavors { red mauve }" + tail,
       "line 1, reading in available game piece flavors, no flavor found named mauve.", true},
      {"powerups without '{'", "MapPath m AllowablePowerups Fireball" + tail,
       "Error parsing level data file levels/CrossingTheNile/t.lvl, available powerups block missing beginning '{'."},
      {"treasures without '{'", "MapPath m AllowableTreasureFlavors Ring" + tail,
       "allowable treasure flavors block missing beginning '{'."},
      {"no MapPath", tail, "Error levels/CrossingTheNile/t.lvl, no 'MapPath' found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Mark();
    std::unique_ptr<CrossingTheNileLevelData> level;
    // The expected report strings are matched character for character, spelling included.
    EXPECT_EQ(Read(c.text, level), c.answer);
    EXPECT_TRUE(log.Contains(c.report)) << log.All();
    EXPECT_EQ(level->BonusTime, 77) << "read on past the error";
    EXPECT_EQ(level->WinTrain.Flavors, std::vector<std::string>{"red"});
  }
  // The unknown flavour is dropped, the known one kept; the line of a
  // one-line block keeps its closing brace.
  std::unique_ptr<CrossingTheNileLevelData> level;
  // "mauve" is not a known flavour, so only "red" is kept.
  Read("MapPath m AvailableGamePieceFlavors { red mauve }" + tail, level);
  EXPECT_EQ(level->AvailableGamePieceFlavors, std::vector<std::string>{"red"});
  // The first TrainTrack holds only an unknown key, yet it still counts as a line. The second
  // comes after its closing brace, so it is read as lines[1] with speed 5.
  Read("MapPath m TrainTrack { Depth 4 } TrainTrack { Speed 5 }" + tail, level);
  ASSERT_EQ(level->lines.size(), 2u);
  EXPECT_EQ(level->lines[1].Speed, 5.0f);
}

// A list whose closing brace never comes is reported, not refused; this differs from the cut-off
// blocks in the next test, which refuse the level.
TEST_F(NileLevelFileTest, AListCutOffAtTheEndIsReportedOrRefused) {
  // The powerup and treasure lists report it; the reader answers false.
  for (const char* text : {"MapPath m WinTrain { Flavors { red } } AllowablePowerups { Fireball",
                           "MapPath m WinTrain { Flavors { red } } AllowableTreasureFlavors { Ring"}) {
    SCOPED_TRACE(text);
    log.Mark();
    std::unique_ptr<CrossingTheNileLevelData> level;
    EXPECT_FALSE(Read(text, level));
    EXPECT_TRUE(log.Contains("block missing ending '}'.")) << log.All();
  }
}

// Refused: the level is not made, and the red line names the file and line.
TEST_F(NileLevelFileTest, SyntaxErrorsAndTruncatedFilesRefuseTheLevel) {
  const std::string win = "MapPath m\nWinTrain { Flavors { red } }\n";
  struct Case {
    const char* name;
    std::string text;
    const char* where;
  } cases[] = {
      {"flavours not opened", win + "AvailableGamePieceFlavors red }", "line number 3"},
      {"flavours never closed", win + "AvailableGamePieceFlavors { red\nblue", "line number 4"},
      {"win train never closed", "MapPath m\nWinTrain {\nFlavors { red }\nSpeed 3", "line number 4"},
      {"win flavours never closed", "MapPath m\nWinTrain { Flavors { red", "line number 2"},
      {"win train not opened", "MapPath m\nWinTrain Flavors { red }", "line number 2"},
      {"line never closed", win + "TrainTrack {\nSpeed 3\n", "line number 4"},
      {"line cut in a value", win + "TrainTrack { Speed", "line number 3"},
      {"speed not a number", win + "TrainTrack {\nSpeed fast }", "line number 4"},
      {"count not an integer", win + "TrainTrack { NumSpheresToSpawnWith many }", "line number 3"},
      {"spawnable not a boolean", win + "TrainTrack { Spawnable maybe }", "line number 3"},
      {"more balls than a track holds", win + "TrainTrack { NumSpheresToSpawnWith 20000 }", "line number 3"},
      {"a negative ball count", win + "TrainTrack { NumSpheresToSpawnWith -1 }", "line number 3"},
      {"bonus time not a number", win + "BonusTime soon", "line number 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Mark();
    // A null from the factory is how refusal shows.
    EXPECT_EQ(Create(c.text), nullptr);
    EXPECT_TRUE(log.Contains(std::string(c.where) + " in file 'levels/CrossingTheNile/t.lvl'")) << log.All();
  }
}

// Having no WinTrain at all, having only an unknown colour, and having an empty list all end in
// the same refusal and the same message.
TEST_F(NileLevelFileTest, AWinTrainWithoutAKnownColourRefusesTheLevel) {
  for (const char* text : {"MapPath m", "MapPath m WinTrain { TrackSection Raft Flavors { mauve } }",
                           "MapPath m WinTrain { TrackSection Raft Flavors { } }"}) {
    SCOPED_TRACE(text);
    log.Mark();
    EXPECT_EQ(Create(text), nullptr);
    EXPECT_TRUE(log.Contains("The win train of levels/CrossingTheNile/t.lvl has no known ball colour.")) << log.All();
  }
}

// A missing file still yields a level object; its name is left empty.
TEST_F(NileLevelFileTest, AMissingFileEmptiesTheName) {
  auto level = LevelData::CreateForMode(kLevels, "CrossingTheNile", "absent.lvl", false, "");
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->GetName().empty());
}

TEST_F(NileLevelFileTest, ALevelWrittenBackReadsTheSame) {
  auto level = Create(kWhole);
  ASSERT_NE(level, nullptr);
  std::ostringstream saved;
  // Save writes the level as text, which is then read back through the same factory.
  level->Save(saved);
  auto again = Create(saved.str());
  // On failure the saved text is printed, so the line the reader refused can be seen.
  ASSERT_NE(again, nullptr) << saved.str() << log.All();
  auto& a = dynamic_cast<CrossingTheNileLevelData&>(*level);
  auto& b = dynamic_cast<CrossingTheNileLevelData&>(*again);
  EXPECT_EQ(a.AvailableGamePieceFlavors, b.AvailableGamePieceFlavors);
  EXPECT_EQ(a.AllowablePowerups, b.AllowablePowerups);
  EXPECT_EQ(a.AllowableTreasureFlavors, b.AllowableTreasureFlavors);
  EXPECT_EQ(a.WinTrain, b.WinTrain);
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.BonusTime, b.BonusTime);
  EXPECT_EQ(a.GetDisplayName(), b.GetDisplayName());
  EXPECT_EQ(a.GetMusic(), b.GetMusic());
  // Saving the re-read level must give the very same text, so one round trip is enough to reach a
  // stable form.
  std::ostringstream twice;
  again->Save(twice);
  EXPECT_EQ(saved.str(), twice.str());
}

}  // namespace
}  // namespace tesk::scenetests
