// The sample game's campaign files, read from the data folder as the
// preload reads them: no error, the adventure's start and rising
// progression thresholds, and three or more playable levels of each list
// whose maps exist.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/MessageBox.h"
#include "engine/files/MemoryFileTree.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

class SampleCampaignFilesTest : public ::testing::Test {
 protected:
  SampleCampaignFilesTest() {
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    sourceData = fs::path(source ? source : "..") / "data";
    for (const auto& entry : fs::recursive_directory_iterator(sourceData / "levels")) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      tree.SetFile(fs::relative(entry.path(), sourceData).generic_string(), text.str());
    }
    data.ParseAdventureCampaign(TeskPath("GameDataPath", "levels/adventure.campaign"));
    data.ParseLinearCampaign(TeskPath("GameDataPath", "levels/alllevels.campaign"));
  }
  ~SampleCampaignFilesTest() override { SetMessageBoxHandler(previousBoxes); }

  MessageBoxHandler previousBoxes =
      SetMessageBoxHandler([](const MessageBoxRequest&) { return MessageBoxResult::No; });
  testing::LogCapture log;
  fs::path sourceData;
  MemoryFileSystem files;
  MemoryFileTree& tree = files.AddMemoryTree("GameDataPath");
  CampaignDataManager data;
};

TEST_F(SampleCampaignFilesTest, ReadWithoutAnError) { EXPECT_TRUE(log.Errors().empty()) << log.All(); }

TEST_F(SampleCampaignFilesTest, AdventureStartsAtZemtiWithRisingThresholds) {
  EXPECT_EQ(data.GetStartingCity(), "Zemti");
  EXPECT_FALSE(data.GetMapName().empty());
  const std::vector<std::int32_t>& levels = data.GetProgressionLevels();
  // The line of level 0 keeps the places: each progression level at its own.
  ASSERT_EQ(levels.size(), 11u);
  EXPECT_EQ(levels[0], -1);
  for (std::size_t i = 2; i < levels.size(); ++i) EXPECT_GT(levels[i], levels[i - 1]) << i;
  EXPECT_FALSE(data.GetStories().empty());
  EXPECT_FALSE(data.GetTutorials().empty());
  EXPECT_FALSE(data.GetMapHelp().empty());
}

TEST_F(SampleCampaignFilesTest, EveryListHoldsThreeLevelsOnMapsThatExist) {
  for (const char* mode : {"classic", "survival", "puzzle"}) {
    const std::vector<LevelMapPath> levels = data.GetLevelMapPaths(mode);
    EXPECT_GE(levels.size(), 3u) << mode;
    for (const LevelMapPath& level : levels) {
      EXPECT_TRUE(fs::exists(sourceData / level.MapPath.GetRelativePath() / "MapInfo.txt"))
          << mode << " " << level.LevelName << " " << level.MapPath.ToString();
    }
  }
  EXPECT_EQ(data.GetPuzzleLevelNames().size(), 3u);
}

// Each sample puzzle shows a picture of its own in the selection: its
// thumbnail is its map's, and no two puzzles' thumbnails are the same
// picture (the generated files differ, where the data is built).
TEST_F(SampleCampaignFilesTest, EachPuzzleHasAThumbnailOfItsOwn) {
  const std::map<std::string, TeskPath> thumbnails = data.GetPuzzleLevelThumbnails();
  ASSERT_EQ(thumbnails.size(), data.GetPuzzleLevelNames().size());
  const char* binary = std::getenv("ZEMTI_BINARY_DIR");
  const fs::path built = fs::path(binary ? binary : ".") / "bin" / "data";
  std::set<std::string> paths, pictures;
  for (const auto& [level, thumbnail] : thumbnails) {
    EXPECT_TRUE(paths.insert(thumbnail.GetRelativePath()).second) << level << " shares " << thumbnail.ToString();
    const fs::path file = built / (thumbnail.GetRelativePath() + ".jpg");
    if (!fs::exists(file)) continue;
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_TRUE(pictures.insert(bytes.str()).second) << level << ": the same picture as another puzzle's";
  }
}

// Every help the campaign map asks for by id has its MapHelp block, so none
// of them comes up as a blank step; the delays are timed, the transition's
// one second; every text is a key of the English strings, and every sound a
// cue of GameSounds.txt.
TEST_F(SampleCampaignFilesTest, EveryMapHelpTheMapAsksForIsDefined) {
  std::vector<std::string> ids = {
      "YouAreCurrentlyInThisCity", "YouAreCurrentlyInThisCitySunDisc", "YourChariotHasCarriedYou",
      "CannotUseChariot", "YouHavePlacedASunDisc", "CanTravelToCity", "CannotTravelToCity",
      "CityNavigationHelp1", "CityNavigationHelp2", "CityNavigationHelp3", "DelayforTransition",
      "DelayForRevealHiddenCity", "ReceivedCanopicJar", "ThutmoseLairRevealed", "ClickEmptySlot",
      "ClickCompletedScryerWithPowerup", "ClickCompletedScryerNormal", "ClickCompletedSunDiscOfAten",
      "ClickUsedSunDiscOfAten", "AllFragmentsFoundScryer", "AllFragmentsFoundHorus",
      // The sun discs' chapters, and what the pointer names on the map.
      "SunDisc_01_01", "SunDisc_01_02", "SunDisc_01_03", "SunDisc_01_04", "Sundisc_01_05", "Sundisc_01_06",
      "SunDisc_02_01", "SunDisc_02_02", "SunDisc_02_03", "SunDisc_02_04", "SunDisc_03_01", "SunDisc_03_02",
      "SunDisc_03_03", "SunDisc_03_04", "thief1", "thief2", "thief3", "SunDisc1", "SunDisc2", "SunDisc3", "Player",
      "Reset"};
  for (const char* artifact : {"Scryer", "Scarab", "HorusStatue", "CowOfHathor", "Chariot", "Sphinx"}) {
    const std::string a = artifact;
    if (a != "Scryer") ids.push_back("ClickCompleted" + a);
    for (const char* column : {"ClickFound%Scryer", "ClickPartial%Horus", "ClickPartial%Scryer", "ClickPartial%NoScryer"}) {
      std::string id = column;
      id.replace(id.find('%'), 1, a);
      ids.push_back(id);
    }
  }
  const std::map<NoCaseString, MapHelpInfo>& table = data.GetMapHelp();
  for (const std::string& id : ids) EXPECT_EQ(table.count(NoCaseString(id)), 1u) << id;

  const MapHelpInfo& transition = table.at(NoCaseString("DelayForTransition"));
  EXPECT_EQ(transition.Type, MAP_HELP_TIMED);
  EXPECT_EQ(transition.Duration, 1.0f);
  EXPECT_EQ(table.at(NoCaseString("DelayForRevealHiddenCity")).Type, MAP_HELP_TIMED);
  std::set<MapHelpType> types;
  for (const auto& [id, help] : table) types.insert(help.Type);
  EXPECT_EQ(types, (std::set<MapHelpType>{MAP_HELP_PERSISTENT, MAP_HELP_MOUSE_OVER, MAP_HELP_TIMED}));

  std::ifstream strings(sourceData / "locale" / "strings" / "English.txt");
  std::set<std::string> keys;
  for (std::string line; std::getline(strings, line);) {
    if (!line.empty() && line[0] == '#') keys.insert(line.substr(0, line.find(' ')));
  }
  std::ifstream soundFile(sourceData / "GameSounds.txt");
  std::set<std::string> sounds;
  for (std::string word, kind; soundFile >> kind;) {
    if ((kind == "Sound" || kind == "Music") && soundFile >> word) sounds.insert(word);
  }
  for (const char* prompt : {"#WaitForIt", "#TryIt", "#CanTravelToCity", "#CannotTravelToCity"}) {
    EXPECT_EQ(keys.count(prompt), 1u) << prompt;
  }
  for (const auto& [id, help] : table) {
    EXPECT_EQ(keys.count(help.Text), 1u) << id << ": " << help.Text;
    if (!help.SoundName.empty()) EXPECT_EQ(sounds.count(help.SoundName), 1u) << id << ": " << help.SoundName;
  }
}

}  // namespace
}  // namespace tesk
