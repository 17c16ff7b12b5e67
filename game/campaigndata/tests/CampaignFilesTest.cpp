// The campaign files the campaign data reads at start-up: the adventure's
// file (map name, start, progression thresholds, stories, tutorials, map
// helps) and the level lists of the freeplay and puzzle selection, with the
// questions answered from them; their errors name the file and the line,
// and a file cut off inside a list ends the reading.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/MessageBox.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/TeskException.h"
#include "engine/files/MemoryFileTree.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// Both paths lie in the "GameDataPath" tree that the fixture fills in memory. The helpers write
// the text under GetRelativePath() and then parse the TeskPath, so the two must name the same
// file.
const TeskPath kAdventure("GameDataPath", "levels/adventure.campaign");
const TeskPath kAllLevels("GameDataPath", "levels/alllevels.campaign");

// Tests membership while ignoring case. The progress-link stubs use it, so "MAPS/M4" matches
// "maps/m4" and "zemti" matches "Zemti" when the manager asks.
bool Holds(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (CompareNoCase(n, name) == 0) return true;
  }
  return false;
}

// A classic or survival level on a map of its own; a puzzle level.
std::string LevelText(const std::string& map, const std::string& shown) {
  // The map is placed under "maps/". A level made with map "c" therefore reports its MapPath as
  // GameDataPath "maps/c", and its puzzle thumbnail lies below that folder.
  return "MapPath \"maps/" + map + "\"\nLevelDisplayName \"" + shown + "\"\n";
}

// Each test gets its own memory file system, manager and log capture. The message-box handler and
// the adventure progress link are global, so the fixture sets the one and clears the other when
// the test ends.
class CampaignFilesTest : public ::testing::Test {
 protected:
  // By default every "continue?" box is declined, so the first error a parser reports throws a
  // TeskException instead of letting the reading go on.
  CampaignFilesTest() { Answer(MessageBoxResult::No); }
  ~CampaignFilesTest() override {
    // Removing the link keeps one test's played maps, visited cities or given artifacts from
    // answering the next test's questions.
    AdventureProgressLink::Remove();
    SetMessageBoxHandler(previousBoxes);
  }

  // How the user answers "Would you like to continue?".
  void Answer(MessageBoxResult answer) {
    // The lambda holds its own copy of the answer, so the handler stays usable after Answer
    // returns, until the destructor restores the earlier handler.
    SetMessageBoxHandler([answer](const MessageBoxRequest&) { return answer; });
  }
  void Adventure(const std::string& text) {
    files.SetFile(kAdventure.GetRelativePath(), text);
    // The helpers write the text and then parse it, so a test can call them again to read a second
    // file into the same manager.
    data.ParseAdventureCampaign(kAdventure);
  }
  void AllLevels(const std::string& text) {
    files.SetFile(kAllLevels.GetRelativePath(), text);
    data.ParseLinearCampaign(kAllLevels);
  }
  // The message of the error reading the text raises (empty: none).
  std::string AdventureError(const std::string& text) {
    // Only TeskException is caught. The returned message is that of the error that ended the
    // reading, which with the default No answer is the first one reported.
    try {
      Adventure(text);
    } catch (const TeskException& error) {
      return error.GetMessage();
    }
    return {};
  }
  std::string AllLevelsError(const std::string& text) {
    try {
      AllLevels(text);
    } catch (const TeskException& error) {
      return error.GetMessage();
    }
    return {};
  }
  // Five classic levels "L1".."L5" on the maps "m1".."m5".
  void FiveClassicLevels() {
    // Each level file lies in the "classic" folder under the name the list uses. For example, i =
    // 3 writes "levels/classic/L3.lvl" with map "m3" and appends ` "L3"` to the list.
    std::string list;
    for (int i = 1; i <= 5; ++i) {
      const std::string n = std::to_string(i);
      files.SetFile("levels/classic/L" + n + ".lvl", LevelText("m" + n, "Level " + n));
      list += " \"L" + n + "\"";
    }
    // All five names share one Levels block, so the list order is L1 to L5, the order the freeplay
    // cases start from.
    AllLevels("LinearCampaign Progression { LevelType Classic { Levels {" + list + " } } }");
  }
  void PlayedMaps(std::vector<std::string> maps) {
    // The map names are copied into the lambda, and only hasPlayedMap is given to the link.
    AdventureProgressLink::Install({.hasPlayedMap = [maps](const std::string& map) { return Holds(maps, map); }});
  }
  // Keeps only each entry's LevelName, so an order can be compared as one vector.
  static std::vector<std::string> Names(const std::vector<LevelListEntry>& entries) {
    std::vector<std::string> names;
    for (const LevelListEntry& entry : entries) names.push_back(entry.LevelName);
    return names;
  }

  // Member initialisers run before the constructor body. The earlier handler is saved and a null
  // one set before Answer installs the test's handler.
  MessageBoxHandler previousBoxes = SetMessageBoxHandler(nullptr);
  MemoryFileSystem fs;
  // fs must be declared before files, because the reference comes from fs and every SetFile call
  // goes through it.
  MemoryFileTree& files = fs.AddMemoryTree("GameDataPath");
  CampaignDataManager data;
  // Collects the log lines the parsers write; the tests read them back through Errors, Lines and
  // All.
  testing::LogCapture log;
};

// --- The adventure's file -------------------------------------------------

TEST_F(CampaignFilesTest, ProgressionThresholdsKeepTheirPlacesAndOnlyLevelsOneToTenCount) {
  // Each Level entry yields one slot, in file order. A level number from 1 to 10 keeps its
  // threshold and any other number gives -1. For example, "Level 1 5 Level 11 7 Level 3 9" gives
  // {5, -1, 9}.
  const struct {
    const char* entries;
    std::vector<std::int32_t> list;
  } cases[] = {
      {"Level 3 20 Level 1 5 Level 12 9", {20, 5, -1}},
      {"Level 1 5 Level 11 7 Level 3 9", {5, -1, 9}},
      {"level 0 0 LEVEL 10 40 Level -1 3", {-1, 40, -1}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // A fresh manager per case keeps an earlier case's thresholds out of the list being compared.
    CampaignDataManager fresh;
    files.SetFile(kAdventure.GetRelativePath(), std::string("AdventureCampaign MapName Main StartingCity Zemti\n"
                                                            "ProgressionSettings {") +
                                                    c.entries + "}");
    // The fixture answers No, so any error here would throw and end the test; every case,
    // including the empty block, must be read without one.
    fresh.ParseAdventureCampaign(kAdventure);
    EXPECT_EQ(fresh.GetProgressionLevels(), c.list) << c.entries;
  }
}

TEST_F(CampaignFilesTest, AdventureFileFillsMapStartStoriesTutorialsAndHelps) {
  // Keys are matched without regard to case and in any order, and the // line is skipped as a
  // comment.
  Adventure(R"(adventureCAMPAIGN
    // keys in any order and case
    startingcity "Zemti"
    MapName Main
    Story Prologue { ScreenName StoryScreen Transition Fade Text "#Prologue" EventToPopulateFrom Fill }
    Story PROLOGUE { ScreenName Other Transition Cut }
    Tutorial MapTutorial { ScreenName MapTutorial }
    MapHelp Choose { Text "#Choose" Type timed Duration 2.5 SoundName Ping }
    MapHelp Hover { Text "#Hover" Type MOUSEOVER Duration 0 SoundName Ping }
    MapHelp Odd { Text "#Odd" Type Sometimes Duration 0 SoundName Ping }
  )");
  EXPECT_EQ(data.GetMapName(), "Main");
  EXPECT_EQ(data.GetStartingCity(), "Zemti");
  // Names differing only in case fill one story; the later block replaces
  // what it gives and keeps the optional fields it leaves out.
  ASSERT_EQ(data.GetStories().size(), 1u);
  const StoryInfo& story = data.GetStories().begin()->second;
  EXPECT_EQ(story.ScreenName, "Other");
  EXPECT_EQ(story.Transition, "Cut");
  EXPECT_EQ(story.Text, "#Prologue");
  EXPECT_EQ(story.EventToPopulateFrom, "Fill");
  ASSERT_EQ(data.GetTutorials().size(), 1u);
  // Tutorials are keyed by the lower-cased name, so "MapTutorial" is found under "maptutorial".
  EXPECT_EQ(data.GetTutorials().at("maptutorial").ScreenName, "MapTutorial");
  const auto& helps = data.GetMapHelp();
  ASSERT_EQ(helps.size(), 3u);
  // The Type word is read without regard to case: "timed" gives 2 and "MOUSEOVER" gives 1. An
  // unrecognised word such as "Sometimes" gives 3, and no error is logged for it.
  EXPECT_EQ(helps.at("Choose").Type, 2);
  EXPECT_FLOAT_EQ(helps.at("Choose").Duration, 2.5f);
  EXPECT_EQ(helps.at("Choose").SoundName, "Ping");
  EXPECT_EQ(helps.at("Hover").Type, 1);
  EXPECT_EQ(helps.at("Odd").Type, 3);
  EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(CampaignFilesTest, FileOfAnotherKindIsRefusedWithItsNameAndNothingIsRead) {
  // Each parser checks the file's first word. A wrong one is logged with only the file's name, and
  // nothing else from that file is read.
  Adventure("LinearCampaign MapName Main StartingCity Zemti");
  // The linear reader's message calls its file a puzzle campaign file, whatever level types it
  // holds.
  AllLevels("AdventureCampaign Progression { }");
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                              "Invalid campaign name found while parsing adventure campaign file: adventure.campaign",
                              "Invalid campaign name found while parsing puzzle campaign file: alllevels.campaign"}));
  EXPECT_TRUE(data.GetMapName().empty());
  EXPECT_TRUE(data.GetPuzzleLevels().empty());
}

TEST_F(CampaignFilesTest, MissingFilesAreSkippedWithoutAWord) {
  // Neither file was written to the memory tree, so both parsers return without logging anything.
  data.ParseAdventureCampaign(kAdventure);
  data.ParseLinearCampaign(kAllLevels);
  EXPECT_TRUE(log.Lines().empty()) << log.All();
  EXPECT_TRUE(data.GetStartingCity().empty());
  // unlocked starts at 7 to show that the query sets it to 0 even when no list was read.
  int unlocked = 7;
  EXPECT_TRUE(data.GetFreeplayLevels("classic", unlocked).empty());
  EXPECT_EQ(unlocked, 0);
}

// Every error names the file and the line it was found on; declining to go
// on ends the reading with that error.
TEST_F(CampaignFilesTest, ErrorsNameTheFileAndTheLine) {
  files.SetFile("levels/classic/A.lvl", LevelText("a", "A"));
  // line is text the message must contain and says is a word from it. An empty string is found in
  // any message, so "" leaves that part unchecked.
  const struct {
    bool adventure;
    const char* text;
    const char* line;
    const char* says;
  } cases[] = {
      // Cut off inside a list or block: an error, never an endless read.
      {true, "AdventureCampaign MapName M StartingCity Z\nProgressionSettings {\n Level 1 2\n", "line number 3",
       "end before their closing"},
      {false, "LinearCampaign\nProgression {\n LevelType Classic {\n  Levels {\n   \"A\"\n", "line number 5",
       "ends before its closing"},
      {false, "LinearCampaign\nProgression {\n LevelType Classic {\n  Levels {\n   \"A\"", "line number 5",
       "ends before its closing"},
      // Level names stand in double quotes.
      {false, "LinearCampaign\nProgression { LevelType Classic {\n Levels { A } } }", "line number 3", "Levels"},
      {true, "AdventureCampaign MapName M StartingCity Z\nProgressionSettings {\n Stage 1 2 }", "line number 3",
       "ProgressionSettings"},
      {true, "AdventureCampaign\nMapName M\n", "", "'startingcity' has not been set"},
      {true, "AdventureCampaign", "line number 1", "MapName"},
      {false, "LinearCampaign\n\n", "line number 1", "Progression"},
      {true, "\"AdventureCampaign", "line number 1", ""},
  };
  // Each case reads into a fresh manager. Since the fixture declines to go on, every case must
  // throw; a case that did not would leave the message empty and fail the file check.
  for (const auto& c : cases) {
    CampaignDataManager fresh;
    const TeskPath& path = c.adventure ? kAdventure : kAllLevels;
    files.SetFile(path.GetRelativePath(), c.text);
    std::string message;
    try {
      if (c.adventure) {
        fresh.ParseAdventureCampaign(path);
      } else {
        fresh.ParseLinearCampaign(path);
      }
    } catch (const TeskException& error) {
      message = error.GetMessage();
    }
    // The message names the relative path given to the parser, "levels/adventure.campaign" or
    // "levels/alllevels.campaign", not just the file name.
    EXPECT_NE(message.find("in file '" + path.GetRelativePath() + "'"), std::string::npos) << c.text << "\n" << message;
    EXPECT_NE(message.find(c.line), std::string::npos) << c.text << "\n" << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.text << "\n" << message;
  }
}

// Many blocks of a list file, each within its own limit, name no more
// levels in all than one block may: the rest are not read, and the first
// one left out is reported with the file and its line.
TEST_F(CampaignFilesTest, TheLevelListsHoldALimitedNumberOfLevelsInAll) {
  // Two Classic blocks of 3000 names each, 6000 names in all.
  std::string blocks;
  for (int b = 0; b < 2; ++b) {
    blocks += "LevelType Classic {\n Levels {\n";
    // Names run on from block to block: L0 to L2999 in the first block and L3000 to L5999 in the
    // second, each with its own level file.
    for (int i = b * 3000; i < (b + 1) * 3000; ++i) {
      const std::string name = "L" + std::to_string(i);
      files.SetFile("levels/classic/" + name + ".lvl", LevelText(name, name));
      blocks += "  \"" + name + "\"\n";
    }
    blocks += " }\n}\n";
  }
  AllLevels("LinearCampaign\nProgression {\n" + blocks + "}\n");
  const std::size_t limit = CampaignDataManager::kMaxListedLevelsInAll;
  int unlocked = 0;
  EXPECT_EQ(data.GetFreeplayLevels("classic", unlocked).size(), limit);
  // The first block's names stand on lines 5 to 3004, the second's from 3009.
  const std::string firstLeftOut = "line " + std::to_string(3009 + (limit - 3000));
  // There is only one error line: the names after the first one left out are dropped without
  // further reports.
  ASSERT_EQ(log.Errors().size(), 1u) << log.All();
  EXPECT_NE(log.Errors()[0].find("(" + firstLeftOut + " of 'levels/alllevels.campaign')"), std::string::npos)
      << log.Errors()[0];
  EXPECT_NE(log.Errors()[0].find("more than 4096 levels in all"), std::string::npos) << log.Errors()[0];
}

TEST_F(CampaignFilesTest, GoingOnAfterAnErrorKeepsWhatWasReadAndEnds) {
  // Answering Yes lets the reader go on after an error. The cut-off files then end the reading
  // with what was gathered so far, instead of throwing.
  Answer(MessageBoxResult::Yes);
  files.SetFile("levels/classic/A.lvl", LevelText("a", "A"));
  Adventure("AdventureCampaign MapName M StartingCity Z\nProgressionSettings {\n Level 1 2\n Level 2 4\n");
  // Both thresholds before the missing brace are kept, and the map name read earlier stays set.
  EXPECT_EQ(data.GetProgressionLevels(), (std::vector<std::int32_t>{2, 4}));
  EXPECT_EQ(data.GetMapName(), "M");
  AllLevels("LinearCampaign\nProgression {\n LevelType Classic {\n  Levels {\n   \"A\" \"a\"\n");
  // The map-path list holds "A" and "a" as two entries, in file order.
  const std::vector<LevelMapPath>& read = data.GetLevelMapPaths("Classic");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].LevelName, "a");
  EXPECT_FALSE(log.Errors().empty());
}

// --- The level lists --------------------------------------------------------

TEST_F(CampaignFilesTest, LevelTypesMergeIgnoringCaseInFileOrder) {
  // A and B share the Classic type, while C lies in the puzzle folder: a level's file is looked up
  // under its type's folder.
  files.SetFile("levels/classic/A.lvl", LevelText("a", "Alpha"));
  files.SetFile("levels/classic/B.lvl", LevelText("b", "Beta"));
  files.SetFile("levels/puzzle/C.lvl", LevelText("c", "Gamma"));
  AllLevels(R"(LinearCampaign
    Progression
    {
      LevelType Classic { Levels { "B" } Levels { "A" } }
      LevelType Puzzle { Levels { "C" } }
      LevelType CLASSIC { Levels { "a" } }
    })");
  EXPECT_TRUE(log.Errors().empty()) << log.All();
  std::vector<std::string> classic;
  // The type is looked up without regard to case. Blocks of the same type, including "CLASSIC",
  // append in file order: B, A, then a.
  for (const LevelMapPath& level : data.GetLevelMapPaths("cLaSsIc")) classic.push_back(level.LevelName);
  EXPECT_EQ(classic, (std::vector<std::string>{"B", "A", "a"}));
  // The freeplay list names a level once, whatever the case.
  int unlocked = 0;
  // The freeplay list keeps the first spelling of a name, so "a" after "A" is dropped. Each entry
  // takes its display name from the level file.
  const std::vector<LevelListEntry>& freeplay = data.GetFreeplayLevels("classic", unlocked);
  EXPECT_EQ(Names(freeplay), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(freeplay[0].DisplayName, "Beta");
  const std::vector<LevelMapPath>& maps = data.GetLevelMapPaths("PUZZLE");
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0].LevelName, "C");
  EXPECT_EQ(maps[0].MapPath, TeskPath("GameDataPath", "maps/c"));
  // A type that was never listed gives an empty list, not an error.
  EXPECT_TRUE(data.GetLevelMapPaths("battle").empty());
}

// A level whose type has no level data, whose file is missing or cannot be
// read, or whose name is no plain file name, is left out with a red line naming the list's file and line; the
// lists and the questions never meet a level without data.
TEST_F(CampaignFilesTest, UnplayableLevelsAreLeftOutWithTheirPlace) {
  files.SetFile("levels/classic/Good.lvl", LevelText("good", "Good"));
  // This level file ends inside an open list, so it cannot be read and the level is left out.
  files.SetFile("levels/classic/Broken.lvl", "MapPath \"maps/x\"\nLevelMusic { \"a\"\n");
  // "Good" also has a readable file under the bogus folder, yet it is still left out because of
  // its type.
  files.SetFile("levels/bogus/Good.lvl", LevelText("good", "Good"));
  AllLevels(
      "LinearCampaign\nProgression {\n"
      " LevelType Bogus { Levels {\n \"Good\" } }\n"
      " LevelType Classic { Levels {\n \"Missing\"\n \"Good\"\n \"Broken\" } }\n"
      " LevelType Puzzle { Levels {\n \"../classic/Good\" \"\" } }\n}");
  // The errors are copied once, so the lambda searches the same list for each expected piece.
  const std::vector<std::string> errors = log.Errors();
  auto reported = [&](const std::string& piece) {
    for (const std::string& e : errors) {
      if (e.find(piece) != std::string::npos) return true;
    }
    return false;
  };
  // Types appear lower-cased in the messages, and each line number is where the name stands in the
  // list: Bogus's "Good" on 4, "Missing" on 6 and "Broken" on 8.
  EXPECT_TRUE(reported("Level 'Good' of type 'bogus' (line 4 of 'levels/alllevels.campaign')")) << log.All();
  EXPECT_TRUE(reported("Level 'Missing' of type 'classic' (line 6 of 'levels/alllevels.campaign')")) << log.All();
  EXPECT_TRUE(reported("Level 'Broken' of type 'classic' (line 8 of 'levels/alllevels.campaign')")) << log.All();
  // A listed level lies in its type's folder: no other folder is reached.
  EXPECT_TRUE(reported("Level '../classic/Good' of type 'puzzle' (line 10 of")) << log.All();
  EXPECT_TRUE(reported("Level '' of type 'puzzle' (line 10 of")) << log.All();
  // Both puzzle names are refused, so no puzzle list remains.
  EXPECT_TRUE(data.GetPuzzleLevelNames().empty());
  int unlocked = 0;
  // Of the three classic names, only "Good" has readable data.
  EXPECT_EQ(Names(data.GetFreeplayLevels("classic", unlocked)), std::vector<std::string>{"Good"});
  EXPECT_TRUE(data.GetFreeplayLevels("bogus", unlocked).empty());
  EXPECT_TRUE(data.GetLevelMapPaths("bogus").empty());
}

TEST_F(CampaignFilesTest, FreeplayListsPutLevelsOfPlayedMapsFirst) {
  FiveClassicLevels();
  const struct {
    std::vector<std::string> played;
    std::vector<std::string> order;
    int unlocked;
  } cases[] = {
      {{}, {"L1", "L2", "L3", "L4", "L5"}, 0},
      {{"maps/m2", "MAPS/M4"}, {"L2", "L4", "L1", "L3", "L5"}, 2},
      {{"maps/m5", "maps/m1", "maps/elsewhere"}, {"L1", "L5", "L2", "L3", "L4"}, 2},
  };
  for (const auto& c : cases) {
    // Each case installs its own link before asking, so only that case's maps count as played.
    PlayedMaps(c.played);
    int unlocked = -1;
    // Levels whose map was played move to the front in list order, the rest follow in list order,
    // and unlocked counts the moved ones. For example, with m5 and m1 played the order is L1, L5,
    // L2, L3, L4 and unlocked is 2; "maps/elsewhere" matches no level.
    EXPECT_EQ(Names(data.GetFreeplayLevels("Classic", unlocked)), c.order);
    EXPECT_EQ(unlocked, c.unlocked);
  }
  int unlocked = -1;
  // No Survival list was read, so the result is empty and unlocked is reset from -1 to 0.
  EXPECT_TRUE(data.GetFreeplayLevels("Survival", unlocked).empty());
  EXPECT_EQ(unlocked, 0);
}

TEST_F(CampaignFilesTest, PuzzleNamesByPlaceAndPlacesByName) {
  for (const char* name : {"First", "Second", "Third"}) {
    files.SetFile(std::string("levels/puzzle/") + name + ".lvl", LevelText(std::string("p") + name, name));
  }
  // Before any list is read, the name query gives "" and the index query gives -1.
  EXPECT_EQ(data.GetPuzzleLevelName(0), "");
  EXPECT_EQ(data.GetPuzzleLevelIndex("First"), -1);
  AllLevels(R"(LinearCampaign Progression { LevelType Puzzle { Levels { "First" "Second" "Third" } } })");
  EXPECT_EQ(data.GetPuzzleLevelNames(), (std::vector<std::string>{"First", "Second", "Third"}));
  const struct {
    const char* name;
    int index;
  } byName[] = {{"First", 0}, {"tHIRD", 2}, {"", -1}, {"Fourth", -1}, {"Firs", -1}};
  // A name must match whole, but case is ignored: "tHIRD" is found at 2, while "Firs" and "" are
  // not found.
  for (const auto& c : byName) EXPECT_EQ(data.GetPuzzleLevelIndex(c.name), c.index) << c.name;
  const struct {
    int index;
    const char* name;
  } byPlace[] = {{0, "First"}, {2, "Third"}, {-1, ""}, {3, ""}, {1000, ""}};
  // Any index outside 0 to 2 gives "", whether negative or past the end.
  for (const auto& c : byPlace) EXPECT_EQ(data.GetPuzzleLevelName(c.index), c.name) << c.index;
  const std::map<std::string, TeskPath> thumbnails = data.GetPuzzleLevelThumbnails();
  ASSERT_EQ(thumbnails.size(), 3u);
  // A thumbnail is the level's map folder plus "thumb_back_01", and LevelText put "Second" on
  // "maps/pSecond".
  EXPECT_EQ(thumbnails.at("Second"), TeskPath("GameDataPath", "maps/pSecond/thumb_back_01"));
}

TEST_F(CampaignFilesTest, PuzzlesOpenWithTheSphinxRegionByRegion) {
  for (const char* name : {"P1", "P2", "P3"}) {
    // All three puzzles share map "p"; only their display names differ.
    files.SetFile(std::string("levels/puzzle/") + name + ".lvl", LevelText("p", std::string("Puzzle ") + name));
  }
  AllLevels(R"(LinearCampaign Progression { LevelType Puzzle { Levels { "P1" "P2" "P3" } } })");
  // The unlocked list follows the regions' own puzzle order, here P2 before P1, not the order of
  // the puzzle list.
  data.AddRegion({.Name = "Delta", .Cities = {"Zemti", "Memphis"}, .Puzzles = {"P2", "P1"}});
  data.AddRegion({.Name = "Coast", .Cities = {"Tyre"}, .Puzzles = {"P3"}});
  std::vector<std::string> visited = {"Zemti", "Memphis"};
  bool sphinx = false;
  // Both lambdas capture by reference, so later changes to visited and sphinx change the answers
  // without reinstalling the link.
  AdventureProgressLink::Install(
      {.isCityVisited = [&](const std::string& city) { return Holds(visited, city); },
       .isArtifactGiven = [&](const std::string& artifact) { return sphinx && CompareNoCase(artifact, "Sphinx") == 0; }});
  // Regions completed, but no Sphinx yet.
  EXPECT_TRUE(data.GetUnlockedPuzzleLevels().empty());
  sphinx = true;
  // Delta's cities are all visited and the Sphinx is given, so its puzzles open in its order.
  // Coast waits for Tyre.
  EXPECT_EQ(data.GetUnlockedPuzzleLevelNames(), (std::vector<std::string>{"P2", "P1"}));
  EXPECT_EQ(data.GetUnlockedPuzzleLevels()[0].DisplayName, "Puzzle P2");
  visited.push_back("Tyre");
  // Visiting Tyre completes Coast, whose puzzle follows Delta's.
  EXPECT_EQ(data.GetUnlockedPuzzleLevelNames(), (std::vector<std::string>{"P2", "P1", "P3"}));
}

// What keeps a puzzle shut: the region listing it, by its shown name, and
// its cities still to visit, by theirs (a city the map does not describe by
// its own name).
TEST_F(CampaignFilesTest, APuzzleTellsItsRegionAndTheCitiesStillToVisit) {
  // Sais is listed in the region but never added as a city, so it is shown under its own name.
  data.AddRegion({.Name = "Delta", .DisplayName = "The Delta", .Cities = {"Zemti", "Memphis", "Sais"},
                  .Puzzles = {"P2", "P1"}});
  data.AddRegion({.Name = "Coast", .Cities = {"Tyre"}, .Puzzles = {"P3", "P1"}});
  data.AddCity({.Name = "Zemti", .DisplayName = "Zemti"});
  data.AddCity({.Name = "Memphis", .DisplayName = "Men-nefer"});
  // Lower-case "zemti" still counts as visited because Holds ignores case.
  std::vector<std::string> visited = {"zemti"};
  AdventureProgressLink::Install({.isCityVisited = [&](const std::string& city) { return Holds(visited, city); }});
  struct Case {
    const char* puzzle;
    const char* region;
    std::vector<std::string> left;
  } cases[] = {
      {"p1", "The Delta", {"Men-nefer", "Sais"}},  // the first region listing it
      {"P3", "Coast", {"Tyre"}},
      {"P9", "", {}},
  };
  for (const Case& c : cases) {
    // The region is shown by its DisplayName when it has one ("The Delta") and by its Name
    // otherwise ("Coast"). A puzzle that no region lists gives an empty region and no cities.
    const PuzzleRegionProgress progress = data.GetPuzzleRegionProgress(c.puzzle);
    EXPECT_EQ(progress.Region, c.region) << c.puzzle;
    EXPECT_EQ(progress.CitiesToVisit, c.left) << c.puzzle;
  }
  // With all three cities visited, none are left. The reference capture makes this take effect at
  // once.
  visited = {"Zemti", "Memphis", "Sais"};
  EXPECT_TRUE(data.GetPuzzleRegionProgress("P2").CitiesToVisit.empty());
}

TEST_F(CampaignFilesTest, NoPuzzleListNoUnlockedPuzzles) {
  // The region has no cities and every artifact counts as given, so only the unread puzzle list
  // keeps the result empty.
  data.AddRegion({.Name = "Delta", .Cities = {}, .Puzzles = {"P1"}});
  files.SetFile("levels/puzzle/P1.lvl", LevelText("p", "P1"));
  AdventureProgressLink::Install({.isArtifactGiven = [](const std::string&) { return true; }});
  EXPECT_TRUE(data.GetUnlockedPuzzleLevels().empty());
  EXPECT_TRUE(data.GetPuzzleLevelThumbnails().empty());
}

TEST_F(CampaignFilesTest, ReleasingTheLevelDataEmptiesTheListsButKeepsTheTypes) {
  FiveClassicLevels();
  // After the release, the same type queries give empty lists, even though the level files are
  // still in the tree.
  data.ReleaseLevelData();
  int unlocked = 0;
  EXPECT_TRUE(data.GetFreeplayLevels("classic", unlocked).empty());
  EXPECT_TRUE(data.GetLevelMapPaths("classic").empty());
}

}  // namespace
}  // namespace tesk
