// The level data base: the mode factory, the head keys, writing a level
// back and reading it again, music picks and the level's names on screen.

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/EventSystem.h"
#include "engine/core/Random.h"
#include "engine/ui/UIBasicWidgets.h"
#include "game/scenes/BattleLevelData.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/GameDataWriter.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/tests/SceneTestSupport.h"

namespace tesk::scenetests {
namespace {

// Level files live under the "levels" folder of the GameDataPath root.
const TeskPath kLevels("GameDataPath", "levels");

class LevelDataTest : public DataTest {
 protected:
  std::unique_ptr<LevelData> Create(const std::string& mode, const std::string& file) {
    return LevelData::CreateForMode(kLevels, mode, file, false, "");
  }
};

TEST_F(LevelDataTest, TheFactoryMatchesModeNamesInAnyCase) {
  Put("levels/Classic/a.lvl", "");
  Put("levels/Centipede/a.lvl", "");
  Put("levels/Battle/a.lvl", "");
  struct Case {
    const char* mode;
    const char* modeName;  // null: no level data
  } cases[] = {{"Classic", "Classic"},     {"classic", "Classic"},   {"CLASSIC", "Classic"},
               {"/Classic", nullptr} /* compared as given */, {"centipede", "Centipede"}, {"BATTLE", "Battle"},
               {"Bogus", nullptr},         {"", nullptr},            {"Classics", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto level = Create(c.mode, "a.lvl");
    if (!c.modeName) {
      EXPECT_EQ(level, nullptr);
      continue;
    }
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->GetModeName(), c.modeName);
    // A level file that exists always gives a non-empty name.
    EXPECT_EQ(level->GetName().empty(), false);
  }
  // Leading slashes of the file name go too.
  auto level = Create("classic", "//a.lvl");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetName(), "levels/classic/a");
}

TEST_F(LevelDataTest, NamesAndDefaultsComeFromTheFilePath) {
  Put("levels/Classic/sub/Vale.lvl", "MapPath maps/vale");
  auto level = Create("Classic", "sub/Vale.lvl");
  ASSERT_NE(level, nullptr);
  // The name is "levels/<mode>/<path without extension>". The display and alternate names default
  // to it, and the folder is its directory.
  EXPECT_EQ(level->GetName(), "levels/Classic/sub/Vale");
  EXPECT_EQ(level->GetDisplayName(), "levels/Classic/sub/Vale");
  EXPECT_EQ(level->GetAlternateName(), "levels/Classic/sub/Vale");
  EXPECT_EQ(level->GetFolder(), "levels/Classic/sub");
  // Without a TrackFile key the track defaults to "path.trk". Without music, PickMusicTrack
  // returns an empty string.
  EXPECT_EQ(level->GetTrackFile(), "path.trk");
  EXPECT_TRUE(level->GetMusic().empty());
  EXPECT_EQ(level->PickMusicTrack(), "");
}

TEST_F(LevelDataTest, AMissingFileLeavesTheNameEmptyWithoutALogLine) {
  // A missing file still yields a level object, for Battle as well as Classic. Its name stays
  // empty and nothing is logged.
  auto level = Create("Classic", "Nowhere.lvl");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetName(), "");
  auto battle = Create("Battle", "Nowhere.lvl");
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(battle->GetName(), "");
  EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(LevelDataTest, HeadKeysAreReadAndLaterMapPathAndMusicReplaceEarlierOnes) {
  struct Case {
    const char* text;
    const char* mapPath;
    const char* track;
    const char* display;
    std::vector<std::string> music;
  } cases[] = {
      {"MapPath \"/maps/old\" MapPath /maps/vale TrackFile other.trk LevelDisplayName \"Ember Vale\"",
       "maps/vale", "other.trk", "Ember Vale", {}},
      {"LevelMusic Tune", "", "path.trk", "levels/Classic/t", {"Tune"}},
      {"LevelMusic { Tune }", "", "path.trk", "levels/Classic/t", {"Tune"}},
      {"LevelMusic { A \"B C\" } LevelMusic { D }", "", "path.trk", "levels/Classic/t", {"D"}},
      {"LevelMusic { }", "", "path.trk", "levels/Classic/t", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Put("levels/Classic/t.lvl", c.text);
    auto level = Create("Classic", "t.lvl");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetMapPath().GetRelativePath(), c.mapPath);
    // The root alias is only checked when a map path was read.
    if (*c.mapPath) EXPECT_EQ(level->GetMapPath().GetRootAlias(), "GameDataPath");
    EXPECT_EQ(level->GetTrackFile(), c.track);
    EXPECT_EQ(level->GetDisplayName(), c.display);
    EXPECT_EQ(level->GetMusic(), c.music);
  }
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(LevelDataTest, TheBaseWritesItsFourKeysOnOneLine) {
  Put("levels/Classic/t.lvl",
      "MapPath maps/vale LevelDisplayName \"Say \\\"hi\\\"\" LevelMusic { A \"B C\" }");
  auto level = Create("Classic", "t.lvl");
  ASSERT_NE(level, nullptr);
  GameDataList list;
  // The qualified call runs the base class's WriteFields even through a derived object, so only
  // the four head keys are written.
  level->LevelData::WriteFields(list);
  std::ostringstream out;
  list.Write(out);
  // Every value is written quoted, with inner quotes escaped, and every token is followed by a
  // space, including the last one.
  EXPECT_EQ(out.str(),
            "MapPath \"maps/vale\" TrackFile \"path.trk\" LevelDisplayName \"Say \\\"hi\\\"\" "
            "LevelMusic { \"A\" \"B C\" } ");
}

// Saving and reading back gives equal level data, for every mode.
TEST_F(LevelDataTest, SavedLevelsReadBackEqualInEveryMode) {
  // A progression with levels 1 and 7. Base difficulty names are given in mixed case ("easy",
  // "Insane").
  const std::string progression =
      "Progression { Level 1 { AllowableGamePieceFlavors { BaseDifficulty easy { Red Blue } "
      "BaseDifficulty Insane { Purple } } NumSpheresToSpawnWith 30 ColorSpawnStreak 0.3333 "
      "NumTrainsToSpawn 4 MinSecondsBeforeNextTrainCanSpawn 7.25 AllowableTreasureFlavors { Ruby } } "
      "Level 7 { NumTrainsToSpawn 9 } }";
  const std::string head =
      "MapPath maps/vale TrackFile \"odd name.trk\" "
      "LevelDisplayName \"Quote \\\" and back\\\\slash\" LevelMusic { One \"Two Three\" } "
      "StartingTrackSectionSpawnOrder { Left Right } ";
  Put("levels/Classic/r.lvl", head + progression);
  // Centipede levels take the Classic text plus the four mushroom keys, including a negative
  // minimum.
  Put("levels/Centipede/r.lvl", head + progression +
                                    " IdealMushroomCount 6 MinMushroomCount -2 MaxMushroomCount 9 "
                                    "MushroomRespawnInterval 0.1");
  // Battle has its own progression keys, among them a force-ball match count of -1.
  Put("levels/Battle/r.lvl",
      head + "Progression { Level 2 { NumSpheresToSpawnWith 40 MaximumForceBalls 3 "
             "InitialSpawnVelocity 120.5 ReplacementSpawnVelocity 80 "
             "NumberOfMatchesBeforeForceBallCanSpawn -1 AIMinProbability 0.015 "
             "AIWeightPerMatchingBall 0.2 AIVelocity 1.7 AIMinDelay 0.45 "
             "AllowableGamePieceFlavors { BaseDifficulty Hard { Red } } } }");

  for (const char* mode : {"Classic", "Centipede", "Battle"}) {
    SCOPED_TRACE(mode);
    // Each mode reads its file, saves it, reads the saved text back from saved.lvl, and compares
    // the two objects.
    auto first = Create(mode, "r.lvl");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDisplayName(), "Quote \" and back\\slash");
    std::ostringstream saved;
    first->Save(saved);
    Put(std::string("levels/") + mode + "/saved.lvl", saved.str());
    auto second = Create(mode, "saved.lvl");
    ASSERT_NE(second, nullptr) << saved.str();
    EXPECT_EQ(second->GetMapPath().GetRelativePath(), first->GetMapPath().GetRelativePath());
    EXPECT_EQ(second->GetTrackFile(), first->GetTrackFile());
    EXPECT_EQ(second->GetDisplayName(), first->GetDisplayName());
    EXPECT_EQ(second->GetMusic(), first->GetMusic());
    // Type-specific checks run for every type the object casts to.
    if (auto* a = dynamic_cast<ClassicLevelData*>(first.get())) {
      auto* b = dynamic_cast<ClassicLevelData*>(second.get());
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(a->GetProgressionData().size(), 2u);
      EXPECT_TRUE(a->GetProgressionData() == b->GetProgressionData()) << saved.str();
      EXPECT_EQ(a->GetStartingTrackSectionSpawnOrder(), b->GetStartingTrackSectionSpawnOrder());
    }
    if (auto* a = dynamic_cast<CentipedeLevelData*>(first.get())) {
      auto* b = dynamic_cast<CentipedeLevelData*>(second.get());
      EXPECT_EQ(a->IdealMushroomCount, 6);
      EXPECT_EQ(b->IdealMushroomCount, a->IdealMushroomCount);
      EXPECT_EQ(b->MinMushroomCount, -2);
      EXPECT_EQ(b->MaxMushroomCount, a->MaxMushroomCount);
      EXPECT_EQ(b->MushroomRespawnInterval, a->MushroomRespawnInterval);
    }
    if (auto* a = dynamic_cast<BattleLevelData*>(first.get())) {
      auto* b = dynamic_cast<BattleLevelData*>(second.get());
      ASSERT_NE(b, nullptr);
      // The -1 match count is kept as read, not rejected or clamped.
      EXPECT_EQ(a->GetProgressionData().at(2).NumberOfMatchesBeforeForceBallCanSpawn, -1);
      EXPECT_TRUE(a->GetProgressionData() == b->GetProgressionData()) << saved.str();
      EXPECT_EQ(a->GetStartingTrackSectionSpawnOrder(), b->GetStartingTrackSectionSpawnOrder());
    }
  }
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// A value that a float cannot hold would be kept as infinite and saved as
// a text no reader accepts: the reader refuses it, naming file, line and key.
TEST_F(LevelDataTest, ANumberBeyondAFloatIsRefusedWithFileLineAndKey) {
  struct Case {
    const char* mode;
    const char* text;
    const char* key;
  } cases[] = {
      {"Classic", "MapPath maps/vale\nProgression { Level 1 { ColorSpawnStreak 1e39 } }", "ColorSpawnStreak"},
      {"Battle", "MapPath maps/vale\nProgression { Level 2 { AIMinDelay -5e38 } }", "AIMinDelay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Put(std::string("levels/") + c.mode + "/big.lvl", c.text);
    std::string error;
    try {
      // The refusal may arrive as an exception or as a null level with log lines. Both are
      // gathered, and the text checks run against the combination.
      auto level = Create(c.mode, "big.lvl");
      EXPECT_EQ(level, nullptr);
    } catch (const TeskException& e) {
      error = e.GetMessage();
    }
    const std::string all = error + log.All();
    EXPECT_NE(all.find("big.lvl"), std::string::npos) << all;
    EXPECT_NE(all.find("line number 2"), std::string::npos) << all;
    EXPECT_NE(all.find(c.key), std::string::npos) << all;
    EXPECT_NE(all.find("out of range"), std::string::npos) << all;
  }
}

// After the same seed, each pick equals the list entry at Random() % 3. So every call draws one
// number and uses it to index the three tracks.
TEST_F(LevelDataTest, MusicPicksUseTheGamesGenerator) {
  Put("levels/Classic/m.lvl", "LevelMusic { A B C }");
  auto level = Create("Classic", "m.lvl");
  ASSERT_NE(level, nullptr);
  SeedRandom(99);
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(Random() % 3);
  SeedRandom(99);
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string pick = level->PickMusicTrack();
    EXPECT_EQ(pick, std::string(1, static_cast<char>('A' + expected[static_cast<std::size_t>(i)])));
    seen.insert(pick);
  }
  // Twenty picks reach all three tracks.
  EXPECT_EQ(seen.size(), 3u);
}

struct UiRecorder : boost::signals2::trackable {
  std::vector<std::string> texts;
  void OnLevelName(const NamedParams& params) {
    std::string text;
    EXPECT_EQ(params.Get("Text", &text), NamedParams::kFound);
    texts.push_back(text);
    // The label receives the same parameters as a screen's label would, so its decoded text can be
    // checked.
    levelLabel.OnSetText(params);
  }
  // The text as the engine's text handler reads it, and as a screen's label
  // listening to the event shows it.
  void OnModeName(const NamedParams& params) {
    std::string text;
    EXPECT_EQ(params.Get("Text", &text), NamedParams::kFound);
    texts.push_back(text);
    label.OnSetText(params);
  }
  UILabel levelLabel;
  UILabel label;
};

// The level editor writes names as UTF-8: the level's label shows the
// letters written, not each of their bytes.
TEST_F(LevelDataTest, ShowInUiAnnouncesTheDisplayNameAndTheModeName) {
  // The UTF-8 bytes for the two non-ASCII letters checked below.
  Put("levels/Centipede/u.lvl", "LevelDisplayName \"Vale of Mushrooms \xE2\x80\x94 Caf\xC3\xA9\"");
  auto level = Create("Centipede", "u.lvl");
  ASSERT_NE(level, nullptr);
  UiRecorder recorder;
  EventSystem::Get().RegisterHandler(
      "UIDisplayLevelName", boost::bind(&UiRecorder::OnLevelName, &recorder, boost::placeholders::_1));
  EventSystem::Get().RegisterHandler(
      "UIDisplayModeName", boost::bind(&UiRecorder::OnModeName, &recorder, boost::placeholders::_1));
  // ShowInUI fires UIDisplayLevelName first and UIDisplayModeName second, each with the text under
  // "Text".
  level->ShowInUI();
  EXPECT_EQ(recorder.texts,
            (std::vector<std::string>{"Vale of Mushrooms \xE2\x80\x94 Caf\xC3\xA9", "Centipede"}));
  // The label decodes the UTF-8 bytes, so its text holds one character for each multi-byte letter.
  EXPECT_EQ(recorder.levelLabel.GetText(), UnicodeString(u"Vale of Mushrooms \u2014 Caf\u00E9"));
  EXPECT_EQ(recorder.label.GetText(), UnicodeString(u"Centipede"));
}

// Texts typed in the level editor go into level files as quoted values. The
// data files' reader removes comments before it reads quotes and expands
// "#include" anywhere, so a value holding either (or a line break) cannot
// be written to read back; every other value reads back as written.
TEST_F(LevelDataTest, AValueReadsBackAsWrittenOrIsNamedAsOneThatWouldNot) {
  struct Case {
    std::string value;
    const char* why;  // a part of the reason, or null: it reads back
  };
  const Case cases[] = {
      {"Plain Vale", nullptr},
      {"", nullptr},
      {"Quote \" inside", nullptr},
      {"\"", nullptr},
      {"back\\slash", nullptr},
      {"ends in a backslash\\", nullptr},
      {"two \\\\ and \\\"", nullptr},
      {"C:\\Games\\data", nullptr},
      {"one / slash, a * star, */ and /", nullptr},
      {"tab\there", nullptr},
      {"#Points and # alone, #Include, # include", nullptr},
      {"#includes", "\"#include\""},
      {"{ braces } and ; semicolon", nullptr},
      {"Caf\xC3\xA9 \xE2\x80\x94 UTF-8", nullptr},
      {"Lair // Not Comment", "\"//\" starts a comment"},
      {"url http://x", "\"//\" starts a comment"},
      {"a /* b", "\"/*\" starts a comment"},
      {"ends in /", nullptr},
      {"two\nlines", "line break"},
      {"carriage\rreturn", "line break"},
      {std::string("nul\0byte", 8), "NUL"},
      {"#include \"x.inc\"", "\"#include\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Returns a reason why the value could not be written to read back, or nothing when it can.
    const std::optional<std::string> why = WhyDataStringWouldNotReadBack(c.value);
    if (c.why) {
      ASSERT_TRUE(why);
      EXPECT_NE(why->find(c.why), std::string::npos) << *why;
    } else {
      EXPECT_FALSE(why) << *why;
    }
    // Written and read as the game reads a level: a value said to read back
    // does, and one said not to really would not.
    GameDataList list;
    list.AddString("LevelDisplayName", c.value);
    // A key after the value reveals a comment or an include that swallowed or altered the rest of
    // the text.
    list.AddString("TrackFile", "after.trk");
    std::ostringstream text;
    list.Write(text);
    Put("levels/Classic/awkward.lvl", text.str());
    // The include target exists, so an "#include" in the value really expands into other content
    // instead of simply failing.
    Put("levels/Classic/x.inc", "LevelMusic \"m\"");
    auto level = Create("Classic", "awkward.lvl");
    const bool readBack = level && level->GetDisplayName() == c.value && level->GetTrackFile() == "after.trk";
    // The actual round trip must agree with the prediction in both directions.
    EXPECT_EQ(readBack, !why) << text.str();
  }
}

}  // namespace
}  // namespace tesk::scenetests
