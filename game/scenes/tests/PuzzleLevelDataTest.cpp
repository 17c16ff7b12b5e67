// The puzzle level file: its keys, what the level answers for its
// flavours, and how the reader reports bad and cut-off files.
#include <gtest/gtest.h>

#include <sstream>

#include "game/scenes/LevelData.h"
#include "game/scenes/PuzzleLevelData.h"
#include "game/scenes/PuzzleLevelDataParser.h"
#include "game/scenes/tests/SceneTestSupport.h"

namespace tesk::scenetests {
namespace {

const TeskPath kLevels("GameDataPath", "levels");

class PuzzleLevelDataTest : public DataTest {
 protected:
  std::unique_ptr<PuzzleLevelData> Read(const std::string& text) {
    Put("levels/Puzzle/p.lvl", text);
    auto level = LevelData::CreateForMode(kLevels, "Puzzle", "p.lvl", false, "");
    if (!level) return nullptr;
    return std::unique_ptr<PuzzleLevelData>(dynamic_cast<PuzzleLevelData*>(level.release()));
  }
  // The parser's own answer over the same text.
  bool ParseAnswer(const std::string& text) {
    Put("levels/Puzzle/q.lvl", text);
    PuzzleLevelData level(TeskPath("GameDataPath", "levels/Puzzle/q.lvl"), false);
    PuzzleLevelDataParser parser(level);
    return parser.Parse(TeskPath("GameDataPath", "levels/Puzzle/q.lvl"));
  }
};

TEST_F(PuzzleLevelDataTest, ReadsHeadAmmoTrainsAndTreasuresInAnyCase) {
  auto level = Read(
      "MapPath maps/ValePuzzle LevelDisplayName \"Twin ledges\" LevelMusic { A }\n"
      "ammo { Red Wild } AMMO { ColorReplacerBlue fireball }\n"
      "Train\n{\n  TrackSegment Ledge01\n  TrackSegmentOffset 40.5\n  FlavorList { Red Red Gap Blue }\n}\n"
      "train { flavorlist { Green } Shiny trackSEGMENT Ledge02 flavorlist { Blue } }\n"
      "AllowableTreasureFlavors { Scarab Ankh }\n");
  ASSERT_NE(level, nullptr);
  EXPECT_STREQ(level->GetModeName(), "Puzzle");
  EXPECT_EQ(level->GetMapPath().GetRelativePath(), "maps/ValePuzzle");
  EXPECT_EQ(level->GetDisplayName(), "Twin ledges");
  EXPECT_EQ(level->Ammo(), (std::vector<std::string>{"Red", "Wild", "ColorReplacerBlue", "fireball"}));
  ASSERT_EQ(level->GetNumTrains(), 2u);
  EXPECT_EQ(level->GetTrainData(0), (PuzzleTrainData{"Ledge01", 40.5f, {"Red", "Red", "Gap", "Blue"}}));
  // An unknown word inside a block is passed over on its own; lists add up.
  EXPECT_EQ(level->GetTrainData(1), (PuzzleTrainData{"Ledge02", 0.0f, {"Green", "Blue"}}));
  EXPECT_EQ(level->GetAllowableTreasureFlavors(), (std::vector<std::string>{"Scarab", "Ankh"}));
  // Special shots and gaps count as written, byte order, once each.
  EXPECT_EQ(level->GetAllowableGamePieceFlavors(),
            (std::vector<std::string>{"Blue", "ColorReplacerBlue", "Gap", "Green", "Red", "Wild", "fireball"}));
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(PuzzleLevelDataTest, AMissingFileGivesANamelessLevelWithNothingInIt) {
  auto level = LevelData::CreateForMode(kLevels, "Puzzle", "Nowhere.lvl", false, "");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetName(), "");
  EXPECT_TRUE(level->GetAllowableGamePieceFlavors().empty());
}

// Errors the reader reports and reads on (or stops) after: the level keeps
// what it read.
TEST_F(PuzzleLevelDataTest, ReportedErrorsKeepWhatWasRead) {
  struct Case {
    const char* text;
    const char* error;
    std::vector<std::string> ammo;
    std::size_t trains;
    std::vector<std::string> treasures;
  } cases[] = {
      {"Ammo { Red }\nBogus { a b }\nAmmo { Blue }", "Error line 2, reading in puzzle data, unknown key Bogus.",
       {"Red", "Blue"}, 0, {}},
      {"Bogus 1 2 3\nAmmo { Blue }", "Error line 1, reading in puzzle data, unknown key Bogus.", {"Blue"}, 0, {}},
      {"Train {\n TrackSegment A\n TrackSegmentOffset -4\n}\nAmmo { Red }",
       "Error line 3, puzzle train construction defintion, negative TrackSegmentOffset defined", {"Red"}, 1, {}},
      {"AllowableTreasureFlavors Ruby\nAmmo { Red }",
       "Error parsing level data file levels/Puzzle/p.lvl, allowable treasure flavors block missing beginning '{'.",
       {}, 0, {}},
      {"Ammo { Red } AllowableTreasureFlavors { Ruby Opal",
       "Error parsing level data file levels/Puzzle/p.lvl, allowable treasure flavors block missing ending '}'.",
       {"Red"}, 0, {"Ruby", "Opal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log.Mark();
    auto level = Read(c.text);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error}) << log.All();
    EXPECT_EQ(level->Ammo(), c.ammo);
    EXPECT_EQ(level->GetNumTrains(), c.trains);
    EXPECT_EQ(level->GetAllowableTreasureFlavors(), c.treasures);
    EXPECT_FALSE(ParseAnswer(c.text));
  }
  // The negative offset stays at its default.
  auto level = Read("Train { TrackSegment A TrackSegmentOffset -4 }");
  ASSERT_NE(level, nullptr);
  EXPECT_FLOAT_EQ(level->GetTrainData(0).TrackSegmentOffset, 0.0f);
  EXPECT_TRUE(ParseAnswer("Ammo { Red } Train { TrackSegment A }"));
}

// Syntax errors and files cut off anywhere: no level, one red line naming
// the file and the line; the reader never runs past the end of the text.
TEST_F(PuzzleLevelDataTest, SyntaxErrorsAndCutOffFilesRefuseTheLevel) {
  struct Case {
    const char* text;
    const char* piece;  // in the reported line
  } cases[] = {
      {"Ammo Red Blue", "line number 1"},
      {"\nTrain TrackSegment A", "line number 2"},
      {"Train { FlavorList Red }", "expected '{'"},
      {"Train { TrackSegmentOffset many }", "floating-point"},
      {"Ammo { Red Blue", "'}' character of the list opened on line 1"},
      {"Train {\n TrackSegment A", "'}' character of the Train block opened on line 1"},
      {"Train { FlavorList { Red Gap", "'}' character of the list"},
      {"Train { TrackSegment", "'}' character of the Train block"},
      {"Train { TrackSegmentOffset", "floating-point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log.Mark();
    EXPECT_EQ(Read(c.text), nullptr);
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u) << log.All();
    EXPECT_NE(errors[0].find("levels/Puzzle/p.lvl"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.piece), std::string::npos) << errors[0];
  }
}

// Trains each within their own list limit hold a limited number of balls
// in all: the train that passes it refuses the level, named by its line.
TEST_F(PuzzleLevelDataTest, TheTrainsHoldALimitedNumberOfBallsInAll) {
  // 4,000 entries a train, within the 4,096 a list may hold.
  std::string half;
  for (int i = 0; i < 2000; ++i) half += " Red Gap";
  std::string text;
  log.Mark();
  const std::size_t trains = PuzzleLevelDataParser::kMaxBallsInAll / 4000 + 1;
  for (std::size_t train = 0; train < trains; ++train) text += "Train { TrackSegment A FlavorList {" + half + " } }\n";
  EXPECT_EQ(Read(text), nullptr);
  const std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u) << log.All();
  EXPECT_NE(errors[0].find("levels/Puzzle/p.lvl"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("line number " + std::to_string(trains)), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("balls in all"), std::string::npos) << errors[0];

  // One train fewer is read whole.
  text.clear();
  for (std::size_t train = 0; train + 1 < trains; ++train) text += "Train { TrackSegment A FlavorList {" + half + " } }\n";
  EXPECT_NE(Read(text), nullptr);
}

// The level editor's writer keeps the puzzle: saved and read again, the
// shots, trains and treasures are the same.
TEST_F(PuzzleLevelDataTest, ASavedPuzzleReadsBackTheSame) {
  auto level = Read(
      "MapPath maps/ValePuzzle Ammo { Red \"Two words\" fireball } "
      "Train { TrackSegment Ledge01 TrackSegmentOffset 12.25 FlavorList { Red Gap Blue } } "
      "Train { TrackSegment Ledge02 } AllowableTreasureFlavors { Ruby }");
  ASSERT_NE(level, nullptr);
  std::ostringstream saved;
  level->Save(saved);
  auto again = Read(saved.str());
  ASSERT_NE(again, nullptr) << saved.str();
  EXPECT_EQ(again->Ammo(), level->Ammo());
  EXPECT_EQ(again->Trains(), level->Trains());
  EXPECT_EQ(again->GetAllowableTreasureFlavors(), level->GetAllowableTreasureFlavors());
  EXPECT_EQ(again->GetMapPath().GetRelativePath(), "maps/ValePuzzle");
}

}  // namespace
}  // namespace tesk::scenetests
