// The level editor's document: the three bound fields, Reset, and Save
// keeping every key of every sample level.
#include "tools/editor/LevelDocument.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/GamePieceFlavorParser.h"
#include "engine/core/engineCommon.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelEditCopies.h"
#include "tools/editor/tests/EditorTestFiles.h"

namespace tesk::editortests {
namespace {

std::filesystem::path SampleData() {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "data";
}
std::filesystem::path SampleLevels() { return SampleData() / "levels"; }

// The keys at the outermost level of a level file's text (the words outside
// braces and quotes that begin with a capital: values there are numbers,
// quoted texts or lower-case words), the files it includes read in place.
void CollectTopKeys(const std::filesystem::path& file, std::set<std::string>& keys, int depthLimit = 4) {
  const std::string text = EditorFiles::Read(file);
  int depth = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i);
      if (i == std::string::npos) break;
      i += 2;
      continue;
    }
    if (c == '"') {
      i = text.find('"', i + 1);
      while (i != std::string::npos && text[i - 1] == '\\') i = text.find('"', i + 1);
      if (i == std::string::npos) break;
      ++i;
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}') --depth;
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '#' || c == '_' || c == '.' || c == '-') {
      std::size_t end = i + 1;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '{' &&
             text[end] != '}' && text[end] != '"')
        ++end;
      const std::string word = text.substr(i, end - i);
      if (word == "#include") {
        const auto open = text.find('"', end);
        const auto close = text.find('"', open + 1);
        if (depthLimit > 0) {
          CollectTopKeys(file.parent_path() / text.substr(open + 1, close - open - 1), keys, depthLimit - 1);
        }
        i = close + 1;
        continue;
      }
      if (depth == 0 && std::isupper(static_cast<unsigned char>(c))) keys.insert(word);
      i = end;
      continue;
    }
    ++i;
  }
}

class LevelDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::is_directory(SampleLevels())) << SampleLevels();
    // Some modes check their ball colours against the game's flavours.
    GetBallSetRegistry().Clear();
    GamePieceFlavorParser(GetBallSetRegistry(), [](const std::string&) { return true; })
        .ParseText(EditorFiles::Read(SampleData() / "GamePieceFlavors.txt"), "GamePieceFlavors.txt");
    GetBallSetRegistry().SetCurrentSets("normal");
    std::filesystem::copy(SampleLevels(), files.Raw() / "levels", std::filesystem::copy_options::recursive);
    files.Mount();
  }
  void TearDown() override { GetBallSetRegistry().Clear(); }
  EditorFiles files;
  SavePrompts neverAsked{[](const std::string&) {
                           ADD_FAILURE() << "asked to check out a writable file";
                           return false;
                         },
                         [](const std::string& caption, const std::string& m) {
                           ADD_FAILURE() << "told " << caption << ": " << m;
                         },
                         {}};
};

TEST_F(LevelDocumentTest, FieldsChangeOnlyTheDataInMemoryAndResetReadsTheFileAgain) {
  struct Case {
    LevelFieldId id;
    const char* typed;
    const char* shown;  // what the getter answers afterwards
  };
  const Case cases[] = {
      {LevelFieldId::kDisplayName, "Ember Vale II", "Ember Vale II"},
      {LevelFieldId::kTrackFile, "other.trk", "other.trk"},
      {LevelFieldId::kMap, "//maps/other", "maps/other"},
  };
  const std::string before = files.ReadRaw("levels/Classic/Vale01.lvl");
  for (const Case& c : cases) {
    LevelDocument doc;
    ASSERT_TRUE(doc.Load(TeskPath("RawGameDataPath", "levels/classic/vale01.lvl")));
    LevelField field = doc.Field(c.id);
    const std::string original = field.get();
    field.set(c.typed);
    EXPECT_EQ(field.get(), c.shown);
    EXPECT_EQ(files.ReadRaw("levels/Classic/Vale01.lvl"), before) << "nothing reaches the file before Save";
    ASSERT_TRUE(doc.Reset());
    EXPECT_EQ(doc.Field(c.id).get(), original);
  }
  // The map is a game-data path although the editor lists the raw data.
  LevelDocument doc;
  ASSERT_TRUE(doc.Load(TeskPath("RawGameDataPath", "levels/classic/vale01.lvl")));
  doc.Field(LevelFieldId::kMap).set("/maps/other");
  EXPECT_EQ(doc.GetData()->GetMapPath().GetRootAlias(), "GameDataPath");
  EXPECT_EQ(doc.GetLevelName(), "vale01");
  EXPECT_EQ(doc.GetModeName(), "classic");
}

TEST_F(LevelDocumentTest, WithoutReadableLevelDataTheFieldsAreEmptyTakeNoValueAndSaveWritesNothing) {
  struct Case {
    const char* relative;
    const char* text;  // null: no file
    const char* why;   // a part of what WhyNoData says
  };
  const Case cases[] = {
      {"levels/classic/missing.lvl", nullptr, "does not exist"},
      {"levels/notamode/x.lvl", "MapPath \"maps/x\"\n", "\"notamode\" is no game mode"},
      {"levels/classic/broken.lvl", "LevelMusic { \"a\" \n", "Couldn't find expected '}'"},  // list cut off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    if (c.text) files.WriteRaw(c.relative, c.text);
    LevelDocument doc;
    EXPECT_FALSE(doc.Load(TeskPath("RawGameDataPath", c.relative)));
    EXPECT_FALSE(doc.HasData());
    EXPECT_NE(doc.WhyNoData().find(c.why), std::string::npos) << doc.WhyNoData();
    for (LevelFieldId id : {LevelFieldId::kDisplayName, LevelFieldId::kTrackFile, LevelFieldId::kMap}) {
      EXPECT_EQ(doc.Field(id).get(), "");
      EXPECT_FALSE(doc.Field(id).set) << "a field without level data takes no value";
    }
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.Save(neverAsked), SaveOutcome::kNoLevel);
    if (c.text) {
      EXPECT_EQ(files.ReadRaw(c.relative), c.text);
    }
  }
}

// Whatever is typed, the file written reads back, as the game reads it,
// with the values typed; a value no quoting keeps whole ("//" and "/*"
// start comments before quotes are read, "#include" includes, a line break
// ends the value) is refused with the reason before anything is written,
// and the edits stay for another try.
TEST_F(LevelDocumentTest, AnAwkwardValueIsWrittenToReadBackAsTypedOrRefusedWithTheReason) {
  struct Case {
    LevelFieldId id;
    std::string typed;
    const char* refusal;  // a part of the reason told, or null: written
  };
  const Case cases[] = {
      {LevelFieldId::kDisplayName, "Quote \" and back\\slash\\", nullptr},
      {LevelFieldId::kDisplayName, "C:\\Games\\\"x\"", nullptr},
      {LevelFieldId::kDisplayName, "Caf\xC3\xA9 ok / * */ { } #Points", nullptr},
      {LevelFieldId::kDisplayName, "", nullptr},
      {LevelFieldId::kTrackFile, "odd name.trk", nullptr},
      {LevelFieldId::kDisplayName, "Lair // Not Comment", "\"//\" starts a comment"},
      {LevelFieldId::kDisplayName, "Lair /* Not Comment", "\"/*\" starts a comment"},
      {LevelFieldId::kDisplayName, "two\nlines", "line break"},
      {LevelFieldId::kTrackFile, "a//b.trk", "\"//\" starts a comment"},
      {LevelFieldId::kDisplayName, "#include \"Progression.inc\"", "\"#include\""},
  };
  const std::string relative = "levels/Classic/Vale01.lvl";
  const TeskPath path("RawGameDataPath", "levels/classic/vale01.lvl");
  const std::string original = files.ReadRaw(relative);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    files.WriteRaw(relative, original);
    LevelDocument doc;
    ASSERT_TRUE(doc.Load(path));
    doc.Field(c.id).set(c.typed);
    std::vector<std::pair<std::string, std::string>> told;
    SavePrompts prompts = neverAsked;
    prompts.tell = [&](const std::string& caption, const std::string& m) { told.emplace_back(caption, m); };
    if (c.refusal) {
      EXPECT_EQ(doc.Save(prompts), SaveOutcome::kRefused);
      EXPECT_EQ(files.ReadRaw(relative), original) << "nothing is written";
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].first, "Level not saved");
      EXPECT_NE(told[0].second.find(c.refusal), std::string::npos) << told[0].second;
      EXPECT_NE(told[0].second.find(LevelDocument::FieldLabel(c.id)), std::string::npos) << told[0].second;
      EXPECT_TRUE(doc.IsModified());
      EXPECT_EQ(doc.Field(c.id).get(), c.typed);
      continue;
    }
    ASSERT_EQ(doc.Save(prompts), SaveOutcome::kWritten);
    EXPECT_TRUE(told.empty());
    // The game's own reader, as it loads the level to play it.
    std::unique_ptr<LevelData> played = LevelData::CreateForMode(TeskPath("RawGameDataPath", "levels"), "Classic",
                                                                 "Vale01.lvl", false, "");
    ASSERT_NE(played, nullptr) << files.ReadRaw(relative);
    EXPECT_EQ(c.id == LevelFieldId::kDisplayName ? played->GetDisplayName() : played->GetTrackFile(), c.typed)
        << files.ReadRaw(relative);
  }
}

// A field whose value a file the level includes gives (itself or through
// the files that one includes) is not edited in the level: a value the
// level's own text gave too would be a second one, which the game refuses.
// The field names the file and takes no value; the others are edited as
// ever, and a save writes nothing of that key.
TEST_F(LevelDocumentTest, AFieldAnIncludedFileSetsNamesThatFileAndTakesNoValue) {
  files.WriteRaw("levels/Classic/Lair.lvl",
                 "// The lair.\nMapPath \"maps/vale\"\n#include \"shared/Names.inc\"\n"
                 "LevelMusic { \"m\" }\n#include \"Progression.inc\"\n");
  files.WriteRaw("levels/Classic/shared/Names.inc", "#include \"Deeper.inc\"\nLevelMusic { \"n\" }\n");
  files.WriteRaw("levels/Classic/shared/Deeper.inc",
                 "// TrackFile \"comment.trk\"\nLevelDisplayName \"Shared Lair\"\n");
  LevelDocument doc;
  ASSERT_TRUE(doc.Load(TeskPath("RawGameDataPath", "levels/classic/lair.lvl")));
  const LevelField name = doc.Field(LevelFieldId::kDisplayName);
  EXPECT_EQ(name.get(), "Shared Lair");
  EXPECT_FALSE(name.set);
  EXPECT_EQ(name.setIn, "levels/classic/shared/Deeper.inc");
  const LevelField track = doc.Field(LevelFieldId::kTrackFile);
  ASSERT_TRUE(track.set);
  EXPECT_EQ(track.setIn, "");
  track.set("lair.trk");
  ASSERT_EQ(doc.Save(neverAsked), SaveOutcome::kWritten);
  const std::string saved = files.ReadRaw("levels/Classic/Lair.lvl");
  EXPECT_EQ(saved,
            "// The lair.\nMapPath \"maps/vale\"\n#include \"shared/Names.inc\"\n"
            "LevelMusic { \"m\" }\n#include \"Progression.inc\"\nTrackFile \"lair.trk\"\n");
  ASSERT_TRUE(doc.HasData()) << "the saved level reads again";
  EXPECT_EQ(doc.Field(LevelFieldId::kTrackFile).get(), "lair.trk");
  EXPECT_EQ(doc.Field(LevelFieldId::kDisplayName).setIn, "levels/classic/shared/Deeper.inc");
}

// A file saved with a UTF-8 signature: its first key is the key, not a
// word the signature makes, so it is replaced in place, never set twice.
TEST_F(LevelDocumentTest, AFileWithASignatureHasItsFirstKeyReplacedInPlace) {
  const std::string text = "\xEF\xBB\xBFLevelDisplayName \"Old\"\nMapPath \"maps/vale\"\n";
  files.WriteRaw("levels/Classic/Sig.lvl", text);
  LevelDocument doc;
  ASSERT_TRUE(doc.Load(TeskPath("RawGameDataPath", "levels/classic/sig.lvl")));
  doc.Field(LevelFieldId::kDisplayName).set("New");
  ASSERT_EQ(doc.Save(neverAsked), SaveOutcome::kWritten);
  EXPECT_EQ(files.ReadRaw("levels/Classic/Sig.lvl"), "\xEF\xBB\xBFLevelDisplayName \"New\"\nMapPath \"maps/vale\"\n");
  EXPECT_EQ(doc.Field(LevelFieldId::kDisplayName).get(), "New");
}

// The file changed on disk after its tab opened (another editor, an update
// of the source tree): Save puts the edited values into the file as it is
// now, so nothing written outside is lost; an edited value wins over an
// outside change of the same key.
TEST_F(LevelDocumentTest, SaveKeepsWhatChangedOnDiskSinceTheLevelWasRead) {
  // The file's own name (the sample levels' folder is "Classic"), and the
  // lower-case name the editor's tree opens it by.
  const std::string relative = "levels/Classic/fresh.lvl";
  const TeskPath opened("RawGameDataPath", "levels/classic/fresh.lvl");
  const std::string read =
      "// first\nMapPath \"maps/vale\"\nTrackFile \"path.trk\"\nLevelDisplayName \"Old\"\n";
  struct Case {
    const char* what;
    std::string outside;  // the file's text after the outside change
    std::string expected;
  };
  const Case cases[] = {
      {"another key and a comment changed",
       "// first\n// added outside\nMapPath \"maps/vale\"\nTrackFile \"other.trk\"\nLevelDisplayName \"Old\"\n"
       "LevelMusic { \"Music_Vale_1\" }\n",
       "// first\n// added outside\nMapPath \"maps/vale\"\nTrackFile \"other.trk\"\nLevelDisplayName \"New\"\n"
       "LevelMusic { \"Music_Vale_1\" }\n"},
      {"the edited key changed too",
       "// first\nMapPath \"maps/vale\"\nTrackFile \"path.trk\"\nLevelDisplayName \"Theirs\"\n",
       "// first\nMapPath \"maps/vale\"\nTrackFile \"path.trk\"\nLevelDisplayName \"New\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.WriteRaw(relative, read);
    LevelDocument doc;
    ASSERT_TRUE(doc.Load(opened));
    doc.Field(LevelFieldId::kDisplayName).set("New");
    files.WriteRaw(relative, c.outside);
    ASSERT_EQ(doc.Save(neverAsked), SaveOutcome::kWritten);
    EXPECT_EQ(files.ReadRaw(relative), c.expected);
  }

  // A second save writes only what was edited since the first: a value
  // changed outside in between stays.
  files.WriteRaw(relative, read);
  LevelDocument doc;
  ASSERT_TRUE(doc.Load(opened));
  doc.Field(LevelFieldId::kDisplayName).set("New");
  ASSERT_EQ(doc.Save(neverAsked), SaveOutcome::kWritten);
  files.WriteRaw(relative, "// first\nMapPath \"maps/vale\"\nTrackFile \"path.trk\"\nLevelDisplayName \"Theirs\"\n");
  doc.Field(LevelFieldId::kTrackFile).set("mine.trk");
  ASSERT_EQ(doc.Save(neverAsked), SaveOutcome::kWritten);
  EXPECT_EQ(files.ReadRaw(relative),
            "// first\nMapPath \"maps/vale\"\nTrackFile \"mine.trk\"\nLevelDisplayName \"Theirs\"\n");
}

// After a save the document holds what the file holds (an outside change
// merged in shows), and every value set is written, even one equal to the
// value the document read before: the developer chose it.
TEST_F(LevelDocumentTest, AfterASaveTheFieldsShowTheFileAndAValueSetAgainIsWritten) {
  const std::string relative = "levels/Classic/fresh.lvl";
  const TeskPath opened("RawGameDataPath", "levels/classic/fresh.lvl");
  files.WriteRaw(relative, "MapPath \"/maps/vale\"\nLevelDisplayName \"Old\"\n");
  LevelDocument doc;
  ASSERT_TRUE(doc.Load(opened));
  EXPECT_FALSE(doc.IsModified());
  files.WriteRaw(relative, "MapPath \"/maps/ValeFork\"\nLevelDisplayName \"Old\"\n");
  doc.Field(LevelFieldId::kDisplayName).set("New");
  EXPECT_TRUE(doc.IsModified());
  ASSERT_EQ(doc.Save(neverAsked), SaveOutcome::kWritten);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.Field(LevelFieldId::kMap).get(), "maps/ValeFork");
  EXPECT_EQ(doc.Field(LevelFieldId::kDisplayName).get(), "New");

  doc.Field(LevelFieldId::kMap).set("maps/ValeHunter");
  doc.Field(LevelFieldId::kMap).set("maps/vale");
  ASSERT_EQ(doc.Save(neverAsked), SaveOutcome::kWritten);
  EXPECT_EQ(files.ReadRaw(relative), "MapPath \"maps/vale\"\nLevelDisplayName \"New\"\n");

  // Read, outside changed, then set to the value read: the choice wins.
  files.WriteRaw(relative, "MapPath \"/maps/ValeFork\"\nLevelDisplayName \"New\"\n");
  doc.Field(LevelFieldId::kMap).set("maps/vale");
  ASSERT_EQ(doc.Save(neverAsked), SaveOutcome::kWritten);
  EXPECT_EQ(files.ReadRaw(relative), "MapPath \"maps/vale\"\nLevelDisplayName \"New\"\n");
}

// The file was renamed, moved or deleted after it was read: Save does not
// write it again under its old name (a second level beside the renamed
// one); it says the file is gone and asks where to save. A level file of
// the raw data is taken, and the document then edits it; one that exists
// is asked about first (No, the default, keeps it as it is and asks where
// again; Yes puts the values set into its own text); one open in another
// tab, and any place that is no level file, are refused and asked again;
// no place writes nothing and keeps the edits.
TEST_F(LevelDocumentTest, AFileGoneSinceItWasReadIsSavedOnlyWhereTheDeveloperSays) {
  const std::string read = "// first\nMapPath \"maps/vale\"\nLevelDisplayName \"Old\"\n";
  const std::string renamedText = "// first\n// renamed\nMapPath \"maps/vale\"\nLevelDisplayName \"Old\"\n";
  const std::string otherText = "MapPath \"maps/other\"\nLevelDisplayName \"Other\"\n";
  struct Answer {
    std::string place;     // below the raw data folder
    const char* askedNext;  // a part of the message that asks again, or null: taken
    bool saveInto = false;  // the answer when it exists
  };
  struct Case {
    const char* what;
    bool renamed;  // else deleted
    std::vector<Answer> answers;  // in turn; then no place
    SaveOutcome outcome;
    const char* savedAs;  // the file that holds the edit afterwards, or null
    std::string expected;
  };
  const char* notALevel = " is no level file of the raw data";
  const Case cases[] = {
      {"renamed, the new name chosen and saved into", true, {{"levels/Classic/Renamed.lvl", nullptr, true}},
       SaveOutcome::kWritten, "levels/Classic/Renamed.lvl",
       "// first\n// renamed\nMapPath \"maps/vale\"\nLevelDisplayName \"New\"\n"},
      {"deleted, its old name chosen", false, {{"levels/Classic/fresh.lvl", nullptr}}, SaveOutcome::kWritten,
       "levels/Classic/fresh.lvl", "// first\nMapPath \"maps/vale\"\nLevelDisplayName \"New\"\n"},
      {"deleted, another folder of levels", false, {{"levels/Puzzle/moved.lvl", nullptr}}, SaveOutcome::kWritten,
       "levels/Puzzle/moved.lvl", "// first\nMapPath \"maps/vale\"\nLevelDisplayName \"New\"\n"},
      {"renamed, no place chosen", true, {}, SaveOutcome::kNoPlace, nullptr, ""},
      {"renamed, places that are no level files, then none", true,
       {{"maps/fresh.lvl", notALevel}, {"levels/Classic/fresh.txt", notALevel}, {"levels/fresh.lvl", notALevel}},
       SaveOutcome::kNoPlace, nullptr, ""},
      {"renamed, a place outside the levels, then the new name", true,
       {{"maps/fresh.lvl", notALevel}, {"levels/Classic/Renamed.lvl", nullptr, true}}, SaveOutcome::kWritten,
       "levels/Classic/Renamed.lvl", "// first\n// renamed\nMapPath \"maps/vale\"\nLevelDisplayName \"New\"\n"},
      {"another level chosen and kept, then none", true,
       {{"levels/Classic/Other.lvl", "\"levels/Classic/Other.lvl\" was kept as it is"}}, SaveOutcome::kNoPlace,
       nullptr, ""},
      {"another level kept, then a new file", true,
       {{"levels/Classic/Other.lvl", "was kept as it is"}, {"levels/Classic/New.lvl", nullptr}},
       SaveOutcome::kWritten, "levels/Classic/New.lvl",
       "// first\nMapPath \"maps/vale\"\nLevelDisplayName \"New\"\n"},
      {"a level open in another tab, then none", true,
       {{"levels/Classic/Open.lvl", "\"levels/Classic/Open.lvl\" is open in another tab"}}, SaveOutcome::kNoPlace,
       nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"fresh.lvl", "Renamed.lvl", "New.lvl"}) {
      std::filesystem::remove_all(files.Raw() / "levels/Classic" / f);
    }
    files.WriteRaw("levels/Classic/fresh.lvl", read);
    files.WriteRaw("levels/Classic/Other.lvl", otherText);
    files.WriteRaw("levels/Classic/Open.lvl", otherText);
    LevelDocument doc;
    ASSERT_TRUE(doc.Load(TeskPath("RawGameDataPath", "levels/classic/fresh.lvl")));
    doc.Field(LevelFieldId::kDisplayName).set("New");
    if (c.renamed) {
      std::filesystem::rename(files.Raw() / "levels/Classic/fresh.lvl", files.Raw() / "levels/Classic/Renamed.lvl");
      files.WriteRaw("levels/Classic/Renamed.lvl", renamedText);
    } else {
      std::filesystem::remove(files.Raw() / "levels/Classic/fresh.lvl");
    }
    std::vector<std::string> asked, askedInto;
    SavePrompts prompts = neverAsked;
    prompts.askWhereToSave = [&](const std::string& message, const std::string& where) -> std::optional<std::string> {
      if (asked.empty()) EXPECT_EQ(std::filesystem::path(where).filename(), "fresh.lvl");
      asked.push_back(message);
      if (asked.size() > c.answers.size()) return std::nullopt;
      return (files.Raw() / c.answers[asked.size() - 1].place).string();
    };
    prompts.askSaveInto = [&](const std::string& question) {
      askedInto.push_back(question);
      return c.answers[asked.size() - 1].saveInto;
    };
    prompts.isOpenElsewhere = [](const TeskPath& path) {
      return ToLower(path.GetRelativePath()) == "levels/classic/open.lvl";
    };
    EXPECT_EQ(doc.Save(prompts), c.outcome);
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].find("\"levels/classic/fresh.lvl\" is gone"), std::string::npos) << asked[0];
    std::size_t existing = 0;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      const Answer& answer = c.answers[i];
      const bool exists = answer.place == "levels/Classic/Other.lvl" || answer.place == "levels/Classic/Renamed.lvl";
      if (exists) {
        ASSERT_LT(existing, askedInto.size()) << answer.place << " was not asked about";
        EXPECT_EQ(askedInto[existing++].rfind("\"" + answer.place + "\" already exists. Save the edits of "
                                              "\"levels/classic/fresh.lvl\" into it?", 0),
                  0u);
      }
      if (answer.askedNext) {
        ASSERT_LT(i + 1, asked.size());
        EXPECT_NE(asked[i + 1].find(answer.askedNext), std::string::npos) << asked[i + 1];
      }
    }
    EXPECT_EQ(askedInto.size(), existing) << "asked about a file that does not exist";
    if (c.savedAs) {
      EXPECT_EQ(asked.size(), c.answers.size());
      EXPECT_EQ(files.ReadRaw(c.savedAs), c.expected);
      EXPECT_EQ(doc.GetPath().GetRelativePath(), c.savedAs);
      EXPECT_FALSE(doc.IsModified());
      EXPECT_EQ(doc.Field(LevelFieldId::kDisplayName).get(), "New");
    } else {
      EXPECT_EQ(asked.size(), c.answers.size() + 1);
      EXPECT_TRUE(doc.IsModified()) << "the edits stay for another try";
      EXPECT_EQ(doc.Field(LevelFieldId::kDisplayName).get(), "New");
      EXPECT_EQ(files.ReadRaw("levels/Classic/Renamed.lvl"), renamedText);
    }
    EXPECT_EQ(files.ReadRaw("levels/Classic/Other.lvl"), otherText) << "a level kept is kept as it is";
    EXPECT_EQ(files.ReadRaw("levels/Classic/Open.lvl"), otherText) << "a level open in another tab is left alone";
    if (c.renamed) {
      EXPECT_FALSE(std::filesystem::exists(files.Raw() / "levels/Classic/fresh.lvl")) << "written under its old name";
    }
    for (const Answer& answer : c.answers) {
      if (answer.place == "levels/Classic/Other.lvl" || answer.place == "levels/Classic/Open.lvl" ||
          answer.place == "levels/Classic/Renamed.lvl")
        continue;
      if (c.savedAs == nullptr || answer.place != c.savedAs) {
        EXPECT_FALSE(std::filesystem::exists(files.Raw() / answer.place)) << answer.place;
      }
    }
    std::filesystem::remove_all(files.Raw() / "levels/Puzzle/moved.lvl");
  }
}

// The game ends with no one asked (the system ends it): the unsaved edits
// go, as Save would write them, to a copy beside the level, which stays as
// it is; a later copy never replaces an earlier one (nor anything standing
// under its name), and every copy is told at the next start (a link is no
// copy of the editor's).
TEST_F(LevelDocumentTest, UnsavedEditsAreKeptInACopyBesideTheLevelAndToldAtTheNextStart) {
  const std::string relative = "levels/Classic/fresh.lvl";
  const TeskPath opened("RawGameDataPath", "levels/classic/fresh.lvl");
  const std::string read = "// first\nMapPath \"maps/vale\"\nLevelDisplayName \"Old\"\n";
  const std::string outside = "// first\n// outside\nMapPath \"maps/vale\"\nLevelDisplayName \"Old\"\n";
  const std::filesystem::path level = files.Raw() / relative;
  files.WriteRaw(relative, read);
  LevelDocument doc;
  ASSERT_TRUE(doc.Load(opened));
  EXPECT_FALSE(doc.KeepEditsBeside()) << "nothing edited, nothing kept";
  EXPECT_TRUE(KeptLevelEditNotices().empty());

  doc.Field(LevelFieldId::kDisplayName).set("New");
  files.WriteRaw(relative, outside);
  ASSERT_TRUE(doc.KeepEditsBeside());
  const std::string kept = "// first\n// outside\nMapPath \"maps/vale\"\nLevelDisplayName \"New\"\n";
  EXPECT_EQ(EditorFiles::Read(LevelEditCopyPath(level, 1)), kept);
  EXPECT_EQ(files.ReadRaw(relative), outside) << "the level is not written";
  EXPECT_TRUE(doc.IsModified());

  // The second name taken by a link to nowhere: the next copy goes past it.
  std::filesystem::create_symlink(files.Raw() / "nowhere", LevelEditCopyPath(level, 2));
  doc.Field(LevelFieldId::kDisplayName).set("Newer");
  ASSERT_TRUE(doc.KeepEditsBeside());
  EXPECT_EQ(EditorFiles::Read(LevelEditCopyPath(level, 1)), kept);
  EXPECT_TRUE(std::filesystem::is_symlink(LevelEditCopyPath(level, 2)));
  EXPECT_FALSE(std::filesystem::exists(files.Raw() / "nowhere"));
  EXPECT_NE(EditorFiles::Read(LevelEditCopyPath(level, 3)).find("\"Newer\""), std::string::npos);

  std::vector<std::vector<std::string>> told;
  for (const PlayerNotice& notice : KeptLevelEditNotices()) {
    EXPECT_EQ(notice.key, "#LevelEditKept");
    told.push_back(notice.arguments);
  }
  const std::vector<std::vector<std::string>> expected = {
      {"levels/Classic/fresh.lvl", LevelEditCopyPath(level, 1).string()},
      {"levels/Classic/fresh.lvl", LevelEditCopyPath(level, 3).string()},
  };
  EXPECT_EQ(told, expected);
}

TEST_F(LevelDocumentTest, SaveKeepsEveryKeyOfEachSampleLevel) {
  int levels = 0;
  for (const auto& modeFolder : std::filesystem::directory_iterator(files.Raw() / "levels")) {
    if (!modeFolder.is_directory()) continue;
    for (const auto& entry : std::filesystem::directory_iterator(modeFolder)) {
      if (entry.path().extension() != ".lvl") continue;
      const std::string relative =
          "levels/" + modeFolder.path().filename().string() + "/" + entry.path().filename().string();
      SCOPED_TRACE(relative);
      std::set<std::string> keysBefore;
      CollectTopKeys(entry.path(), keysBefore);

      const std::string original = EditorFiles::Read(entry.path());
      LevelDocument doc;
      ASSERT_TRUE(doc.Load(TeskPath("RawGameDataPath", relative)));
      // A save without an edit leaves the file as it was, to the byte
      // (numbers as they were written, includes, comments).
      ASSERT_EQ(doc.Save(neverAsked), SaveOutcome::kWritten);
      EXPECT_EQ(EditorFiles::Read(entry.path()), original);

      const std::string oldName = doc.Field(LevelFieldId::kDisplayName).get();
      doc.Field(LevelFieldId::kDisplayName).set("Edited name");
      ASSERT_EQ(doc.Save(neverAsked), SaveOutcome::kWritten);

      std::set<std::string> keysAfter;
      CollectTopKeys(entry.path(), keysAfter);
      for (const std::string& key : keysBefore) {
        EXPECT_TRUE(keysAfter.count(key)) << "key " << key << " was dropped";
      }
      // Every line but the name's is as it was; the level reads back as
      // the edited level.
      const std::string saved = EditorFiles::Read(entry.path());
      const std::size_t at = original.find("\"" + oldName + "\"");
      if (!oldName.empty() && at != std::string::npos) {
        std::string expected = original;
        expected.replace(at, oldName.size() + 2, "\"Edited name\"");
        EXPECT_EQ(saved, expected);
      }
      std::ostringstream written;
      doc.GetData()->Save(written);
      LevelDocument again;
      ASSERT_TRUE(again.Load(TeskPath("RawGameDataPath", relative)));
      EXPECT_EQ(again.Field(LevelFieldId::kDisplayName).get(), "Edited name");
      std::ostringstream reread;
      again.GetData()->Save(reread);
      EXPECT_EQ(reread.str(), written.str());
      ++levels;
    }
  }
  EXPECT_GT(levels, 0) << "no sample level found";
}

}  // namespace
}  // namespace tesk::editortests
