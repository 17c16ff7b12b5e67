// The sample game's campaign map: "CampaignMapInfo.txt" and
// "CampaignMapEffectInfo.txt" of the data folder read as the preload reads
// them, without a message, and every name in them pointing at something
// that exists: the cities of paths and regions, the sections of paths, the
// fragments of "Artifacts.txt", the level files, the jars of the thieves and
// the effects of the map effects.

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
#include "engine/core/NoCaseString.h"
#include "engine/core/UnicodeString.h"
#include "engine/core/engineCommon.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/files/TeskPath.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"
#include "game/campaigndata/tests/CampaignDataTestSupport.h"
#include "game/playfield/TrackFile.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

// One relative path serves twice: it is read from the on-disk data folder and written under the
// same name into the memory tree the parsers read.
constexpr char kMapFile[] = "maps/CampaignMaps/Main/CampaignMapInfo.txt";
constexpr char kEffectFile[] = "maps/CampaignMaps/Main/CampaignMapEffectInfo.txt";

// Reads the file in binary mode, so CRLF line endings reach the parser unchanged. A file that
// cannot be opened gives an empty string, not an exception.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the file exists below the folder, each part of the name matched
// ignoring case as the game's file trees match it.
bool ExistsIgnoringCase(fs::path folder, const std::string& relative) {
  // Walks the name one '/'-separated part at a time and descends into the first entry that matches
  // the part ignoring case. For example, "battle/LEVEL1.lvl" finds "Battle/Level1.LVL". Only the
  // last part must be a regular file.
  std::stringstream parts(relative);
  for (std::string part; std::getline(parts, part, '/');) {
    // This also catches an earlier part that matched a file rather than a folder: nothing can lie
    // below a file, so the name does not exist.
    if (!fs::is_directory(folder)) return false;
    bool found = false;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (CompareNoCase(entry.path().filename().string(), part) == 0) {
        folder = entry.path();
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  // An empty name never enters the loop, so the answer then rests on the folder itself being a
  // regular file, and a folder gives false.
  return fs::is_regular_file(folder);
}

class SampleCampaignMapTest : public ::testing::Test {
 protected:
  // Every message box raised while the files are parsed is answered No at once, so the parse never
  // waits for input. The previous handler is kept here and put back by the destructor.
  SampleCampaignMapTest()
      : previousBoxes(SetMessageBoxHandler([](const MessageBoxRequest&) { return MessageBoxResult::No; })) {
    // With the variable unset, data is read from "../data" relative to the working directory.
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    sourceData = fs::path(source ? source : "..") / "data";
    // The files go into the memory tree before parsing because the parsers open
    // TeskPath("GameDataPath", ...), the name under which that tree was added. "Artifacts.txt" is
    // only loaded by the fragment test.
    tree.SetFile(kMapFile, ReadWhole(sourceData / kMapFile));
    tree.SetFile(kEffectFile, ReadWhole(sourceData / kEffectFile));
    tree.SetFile("Artifacts.txt", ReadWhole(sourceData / "Artifacts.txt"));
    // Both files are parsed here in the constructor, so each test starts from the parsed campaign.
    // The map info comes before the effect file.
    campaign.ParseCampaignMapInfo(TeskPath("GameDataPath", kMapFile));
    campaign.ParseCampaignMapEffectFile(TeskPath("GameDataPath", kEffectFile));
  }
  // Artifacts are cleared before the handler is put back. The members are then destroyed in
  // reverse order of declaration, so the log capture outlives campaign and artifacts.
  ~SampleCampaignMapTest() override {
    artifacts.Clear();
    SetMessageBoxHandler(previousBoxes);
  }

  // A level file lives at levels/<type>/<name>.lvl in the source data. An empty type or name
  // counts as missing rather than probing a folder "" or a file ".lvl".
  bool LevelExists(const std::string& type, const std::string& name) const {
    return !type.empty() && !name.empty() && ExistsIgnoringCase(sourceData / "levels", type + "/" + name + ".lvl");
  }
  // The check reads an empty Name from GetCityInfo as an unknown city.
  bool IsCity(const std::string& name) const { return !campaign.GetCityInfo(name).Name.empty(); }

  // Declared first, so it is built before the constructor body parses and catches every message
  // the parse logs.
  testing::LogCapture log;
  MessageBoxHandler previousBoxes;
  fs::path sourceData;
  MemoryFileSystem files;
  // This relies on member order: files is declared above it, so it exists when AddMemoryTree is
  // called during initialization.
  MemoryFileTree& tree = files.AddMemoryTree("GameDataPath");
  CampaignDataManager campaign;
  ArtifactsManager artifacts;
};

TEST_F(SampleCampaignMapTest, ReadsWithoutAMessage) {
  // An empty capture means the parse logged nothing at all.
  EXPECT_EQ(log.Texts(), std::vector<std::string>{});
  EXPECT_EQ(campaign.GetMapInfoName(), "Main");
  EXPECT_GE(campaign.GetRegions().size(), 3u);
  EXPECT_LE(campaign.GetRegions().size(), 4u);
  EXPECT_FALSE(campaign.GetPaths().empty());
}

TEST_F(SampleCampaignMapTest, HoldsTheAdventuresEighteenCitiesEachInOneRegion) {
  std::vector<std::string> names;
  for (const CityInfo& city : campaign.GetCities()) names.push_back(city.Name);
  // The comparison is ordered: the cities must come out exactly in the order of
  // kAdventureCityNames.
  EXPECT_EQ(names, std::vector<std::string>(std::begin(kAdventureCityNames), std::end(kAdventureCityNames)));
  for (const char* city : kAdventureCityNames) {
    SCOPED_TRACE(city);
    int regions = 0;
    for (const CampaignDataManager::RegionInfo& region : campaign.GetRegions()) {
      // Each case-insensitive match adds 1. A city listed twice, in one region or two, counts 2
      // and fails just as a city in no region counts 0 and fails.
      for (const std::string& member : region.Cities) regions += CompareNoCase(member, city) == 0;
    }
    EXPECT_EQ(regions, 1);
  }
  for (const CampaignDataManager::RegionInfo& region : campaign.GetRegions()) {
    SCOPED_TRACE(region.Name);
    EXPECT_TRUE(campaign.HasRegionBonusLevel(region.Name));
    EXPECT_FALSE(region.Puzzles.empty());
    EXPECT_FALSE(region.LevelPool.empty());
  }
}

TEST_F(SampleCampaignMapTest, PathsJoinKnownCitiesThroughSectionsOfTheirOwn) {
  std::map<std::string, int> pathsOfSection;
  std::set<std::size_t> sectionCounts;
  int blocked = 0;
  for (const CampaignDataManager::PathInfo& path : campaign.GetPaths()) {
    SCOPED_TRACE(path.Name);
    EXPECT_TRUE(IsCity(path.CityA));
    EXPECT_TRUE(IsCity(path.CityB));
    sectionCounts.insert(path.PathSections.size());
    // A bool adds 0 or 1, so blocked ends as the number of blocked paths, and exactly one is
    // expected.
    blocked += path.Blocked;
    for (std::size_t i = 0; i < path.PathSections.size(); ++i) {
      const std::string& section = path.PathSections[i];
      EXPECT_EQ(campaign.GetPathSectionInfo(section).Name, section);
      // Counted under the lower-cased name, so two sections that differ only in case count as one
      // name used twice.
      ++pathsOfSection[ToLower(section)];
      // Sections are named after their path, counted from CityA: the player
      // coming from CityA meets _01 first.
      EXPECT_EQ(section.rfind(path.CityA + "_", 0), 0u) << section;
    }
    // Every path has its compass link.
    bool linked = false;
    for (const MapConnection& link : campaign.GetCityConnections()) {
      // The link must list the path's cities in the path's own order (EndA is CityA) and carry a
      // direction at both ends. A link written from CityB to CityA does not count.
      linked = linked || (CompareNoCase(link.EndA, path.CityA) == 0 && CompareNoCase(link.EndB, path.CityB) == 0 &&
                          link.DirectionA != NO_DIRECTION && link.DirectionB != NO_DIRECTION);
    }
    EXPECT_TRUE(linked);
  }
  // The set keeps only distinct counts: the paths together must use every length from 1 to 5
  // sections, and no other length.
  EXPECT_EQ(sectionCounts, (std::set<std::size_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(blocked, 1);
  for (const CampaignDataManager::PathSectionInfo& section : campaign.GetPathSections()) {
    // Through operator[], a section that no path lists reads 0 and fails, and a section listed by
    // two paths reads 2 and fails.
    EXPECT_EQ(pathsOfSection[ToLower(section.Name)], 1) << section.Name;
  }
  for (const CampaignDataManager::RegionInfo& region : campaign.GetRegions()) {
    for (const std::string& city : region.Cities) EXPECT_TRUE(IsCity(city)) << city;
  }
  for (const MapConnection& link : campaign.GetRegionConnections()) {
    EXPECT_FALSE(campaign.GetRegionInfo(link.EndA).Name.empty()) << link.Name;
    EXPECT_FALSE(campaign.GetRegionInfo(link.EndB).Name.empty()) << link.Name;
  }
}

TEST_F(SampleCampaignMapTest, TheStartRouteAndTheHiddenLastPath) {
  // The expected lists are alphabetical, so these checks also fix the order that
  // GetConnectedCities returns.
  EXPECT_EQ(campaign.GetConnectedCities("Zemti"), std::vector<std::string>{"Memphis"});
  EXPECT_EQ(campaign.GetConnectedCities("Memphis"), (std::vector<std::string>{"Tyre", "Zemti"}));
  EXPECT_EQ(campaign.GetConnectedCities("Tyre"), (std::vector<std::string>{"Babylon", "Memphis", "Teyma", "Ugarit"}));
  EXPECT_EQ(campaign.GetPathForPathSection("Babylon_Persepolis_01").Name, "Babylon_Persepolis");
  // Taken by value, so later lookups cannot affect the copy being checked.
  const CampaignDataManager::PathInfo hidden = campaign.GetPathInfo("Kashgar_Hotan");
  EXPECT_FALSE(hidden.Visible);
  ASSERT_FALSE(hidden.PathSections.empty());
  EXPECT_EQ(hidden.PathSections.back(), "Kashgar_Hotan_03");
  // The hidden path's last section ends at Hotan, which must be hidden too. The loop below makes
  // Hotan the only hidden city.
  EXPECT_EQ(campaign.GetPathEndCity("Kashgar_Hotan_03"), "Hotan");
  EXPECT_FALSE(campaign.GetCityInfo("Hotan").Visible);
  for (const CityInfo& city : campaign.GetCities()) {
    if (CompareNoCase(city.Name, "Hotan") != 0) EXPECT_TRUE(city.Visible) << city.Name;
  }
}

TEST_F(SampleCampaignMapTest, EveryLevelNamedIsALevelFile) {
  // Counts the cities that have an alternate level. At least one is required, so the
  // alternate-level check is really exercised.
  int alternates = 0;
  for (const CityInfo& city : campaign.GetCities()) {
    SCOPED_TRACE(city.Name);
    EXPECT_TRUE(LevelExists(city.LevelType, city.LevelName));
    if (!city.AlternateLevelName.empty()) {
      ++alternates;
      EXPECT_TRUE(LevelExists(city.AlternateLevelType, city.AlternateLevelName));
    }
  }
  EXPECT_GE(alternates, 1);
  for (const CampaignDataManager::PathSectionInfo& section : campaign.GetPathSections()) {
    SCOPED_TRACE(section.Name);
    // A section without a level of its own must draw from its pool. Pool levels are checked in
    // either case.
    if (section.LevelType.empty() || section.LevelName.empty()) {
      EXPECT_FALSE(section.LevelPool.empty());
    } else {
      EXPECT_TRUE(LevelExists(section.LevelType, section.LevelName));
    }
    for (const LevelReference& level : section.LevelPool) EXPECT_TRUE(LevelExists(level.LevelType, level.LevelName));
  }
  for (const CampaignDataManager::RegionInfo& region : campaign.GetRegions()) {
    SCOPED_TRACE(region.Name);
    for (const LevelReference& level : region.LevelPool) EXPECT_TRUE(LevelExists(level.LevelType, level.LevelName));
    for (const std::string& puzzle : region.Puzzles) EXPECT_TRUE(LevelExists("Puzzle", puzzle)) << puzzle;
    // The adventure plays a region's bonus level as a treasure hunt.
    EXPECT_TRUE(LevelExists("TreasureHunter", campaign.GetRegionBonusLevel(region.Name)));
  }
  // Each thief's level is looked up under the "Battle" type.
  for (const auto& thief : campaign.GetThieves()) {
    EXPECT_TRUE(LevelExists("Battle", thief->GetLevelName())) << thief->GetName();
  }
}

TEST_F(SampleCampaignMapTest, FragmentsThievesJarsAndSunDiscsAreKnown) {
  // Reads the copy set into the memory tree in the constructor.
  artifacts.Load("Artifacts.txt");
  int fragments = 0;
  // An empty fragment means none is named there. Only named ones are counted, so the check after
  // the loops proves at least one reference was looked up.
  auto checkFragment = [&](const std::string& fragment, const std::string& where) {
    if (fragment.empty()) return;
    ++fragments;
    EXPECT_NE(artifacts.GetFragment(fragment), nullptr) << fragment << " at " << where;
  };
  auto checkThief = [&](const std::string& thief, const std::string& where) {
    if (!thief.empty()) EXPECT_NE(campaign.GetThief(thief), nullptr) << thief << " at " << where;
  };
  for (const CityInfo& city : campaign.GetCities()) {
    checkFragment(city.ArtifactFragment, city.Name);
    checkThief(city.Thief, city.Name);
  }
  for (const CampaignDataManager::PathSectionInfo& section : campaign.GetPathSections()) {
    checkFragment(section.ArtifactFragment, section.Name);
    checkThief(section.Thief, section.Name);
  }
  EXPECT_GT(fragments, 0);

  std::vector<std::string> thieves, jarsCarried;
  for (const auto& thief : campaign.GetThieves()) {
    thieves.push_back(thief->GetName());
    jarsCarried.push_back(thief->GetCanopicJar());
    // Each thief in the sample data moves at speed 1.
    EXPECT_EQ(thief->GetSpeed(), 1);
    EXPECT_EQ(campaign.GetCanopicJarInfo(thief->GetCanopicJar()).Name, thief->GetCanopicJar());
  }
  EXPECT_EQ(thieves, (std::vector<std::string>{"thief1", "thief2", "thief3"}));
  EXPECT_EQ(jarsCarried, (std::vector<std::string>{"CanopicJar01", "CanopicJar02", "CanopicJar03"}));

  std::vector<std::string> jars;
  for (const CanopicJarInfo& jar : campaign.GetCanopicJarInfos()) {
    jars.push_back(jar.Name);
    EXPECT_FALSE(jar.TextureNormal.empty());
    EXPECT_FALSE(jar.TextureHighlight.empty());
  }
  // There are four jars against three thieves, so "CanopicJar04" is a jar that no thief carries.
  EXPECT_EQ(jars, (std::vector<std::string>{"CanopicJar01", "CanopicJar02", "CanopicJar03", "CanopicJar04"}));

  std::vector<std::pair<std::string, int>> discs;
  for (const auto& disc : campaign.GetSunDiscs()) discs.emplace_back(disc->GetName(), disc->GetUnlockAfter());
  // Each disc pairs with its threshold, in order: SunDisc1 with 1, SunDisc2 with 2, SunDisc3 with
  // 3.
  EXPECT_EQ(discs, (std::vector<std::pair<std::string, int>>{{"SunDisc1", 1}, {"SunDisc2", 2}, {"SunDisc3", 3}}));
}

// What the player reads of the map's things, with the English strings: a
// jar and a sun disc by the name their pages and the map's helps give them
// (never the data's own name, "CanopicJar01"), and a region by a name that
// stands inside a sentence ("... every city of the Silk Road is visited").
TEST_F(SampleCampaignMapTest, JarsDiscsAndRegionsAreNamedAsThePlayerReadsThem) {
  const std::string strings = "locale/strings/English.txt";
  // The strings file joins the same memory tree, since the load below reads through
  // "GameDataPath".
  tree.SetFile(strings, ReadWhole(sourceData / strings));
  ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
  // As the checks below read it, a '#' left in the expanded text is an id that found no string.
  const auto shown = [](const std::string& name) { return UnicodeToUtf8(ExpandLocalizedText(name)); };
  std::vector<std::string> names;
  for (const CanopicJarInfo& jar : campaign.GetCanopicJarInfos()) {
    SCOPED_TRACE(jar.Name);
    const std::string text = shown(jar.DisplayName);
    EXPECT_EQ(text.find('#'), std::string::npos) << text;
    EXPECT_EQ(text.find("CanopicJar"), std::string::npos) << text;
    EXPECT_NE(text.find("canopic jar"), std::string::npos) << text;
    names.push_back(text);
  }
  for (const auto& disc : campaign.GetSunDiscs()) {
    SCOPED_TRACE(disc->GetName());
    const std::string text = shown(disc->GetDisplayName());
    EXPECT_EQ(text.rfind("Sun Disc of ", 0), 0u) << text;
    names.push_back(text);
  }
  std::set<std::string> distinct(names.begin(), names.end());
  // The set drops duplicates, so equal sizes mean that no jar or disc shows the same text as
  // another.
  EXPECT_EQ(distinct.size(), names.size()) << "two things share a name";
  for (const CampaignDataManager::RegionInfo& region : campaign.GetRegions()) {
    const std::string text = shown(region.DisplayName);
    // A region name must not begin with an article, because the sentences it is placed in supply
    // their own.
    for (const char* article : {"The ", "A ", "An "}) EXPECT_NE(text.rfind(article, 0), 0u) << text;
  }
  // Deletes the table the load filled, so the English strings do not outlast this test.
  DeleteLocalizedStringTable();
}

// A thief's battle opens with its own intro screen ("Battle_<thief>_
// LevelIntro") and ends with its story ("<thief>BattleStoryScreen"): a
// level whose intro screen is missing never begins.
TEST_F(SampleCampaignMapTest, EveryThiefHasTheScreensOfItsBattle) {
  std::set<std::string> screens;
  for (const auto& entry : fs::directory_iterator(sourceData / "UIScreens")) {
    std::stringstream lines(ReadWhole(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      // The name runs from just after "screen " up to the first space, CR, tab or '{'. For
      // example, "screen Battle_LevelIntro {" gives "Battle_LevelIntro". With none of those
      // characters, npos - 7 wraps to a huge count, and substr takes the rest of the line.
      if (line.rfind("screen ", 0) == 0) screens.insert(line.substr(7, line.find_first_of(" \r\t{", 7) - 7));
    }
  }
  // If this known screen is missing, the folder was not read, so the test stops before reporting
  // every thief as failed.
  ASSERT_EQ(screens.count("Battle_LevelIntro"), 1u) << "the screens were not read";
  ASSERT_FALSE(campaign.GetThieves().empty());
  for (const auto& thief : campaign.GetThieves()) {
    EXPECT_EQ(screens.count("Battle_" + thief->GetName() + "_LevelIntro"), 1u) << thief->GetName();
    EXPECT_EQ(screens.count(thief->GetName() + "BattleStoryScreen"), 1u) << thief->GetName();
  }
}

TEST_F(SampleCampaignMapTest, OneEffectDriftsAboveTheMapAndOneBelowIt) {
  // A multiset keeps duplicates, so equality with {0, 1} means exactly two effects, one on each
  // layer.
  std::multiset<int> layers;
  for (const MapEffectInfo& effect : campaign.GetMapEffects()) {
    SCOPED_TRACE(effect.Name);
    layers.insert(effect.Layer);
    // An effect with zero velocity in both axes fails, since each must drift.
    EXPECT_TRUE(effect.Velocity.x != 0.0f || effect.Velocity.y != 0.0f);
    // Effects are played by the name of their file, wherever it lies below "effects".
    bool found = false;
    // Searches the whole effects tree for each effect, matching "<EffectName>.effect" ignoring
    // case.
    for (const auto& entry : fs::recursive_directory_iterator(sourceData / "effects")) {
      found = found || CompareNoCase(entry.path().filename().string(), effect.EffectName + ".effect") == 0;
    }
    EXPECT_TRUE(found) << effect.EffectName;
  }
  EXPECT_EQ(layers, (std::multiset<int>{0, 1}));
}

// The generated map folder (maps/CampaignMaps/Main/<MapName>/) and the
// pictures the cities name agree with the campaign map file: the map finds
// every city at its MapLocation, every path section as the track section its
// MapPathSection names, and every city picture.
class GeneratedCampaignMapTest : public SampleCampaignMapTest {
 protected:
  GeneratedCampaignMapTest() {
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    // With the variable unset, the built data is looked for at ./bin/data.
    generatedData = fs::path(binary ? binary : ".") / "bin" / "data";
    // The folder is named after the parsed map. With "Main" it is "maps/CampaignMaps/Main/Main/".
    folder = "maps/CampaignMaps/Main/" + campaign.GetMapInfoName() + "/";
  }
  // Only the built track decides whether the folder exists. Without it, the tests in this class
  // skip instead of failing.
  bool Built() const { return fs::exists(generatedData / folder / "path.trk"); }
  // Picture names carry no extension. Each extension is tried in turn, ignoring case, and the
  // first match is enough.
  bool PictureExists(const std::string& name) const {
    for (const char* extension : {".png", ".jpg", ".tga", ".dds"}) {
      if (ExistsIgnoringCase(generatedData, name + extension)) return true;
    }
    return false;
  }

  fs::path generatedData;
  std::string folder;
};

TEST_F(GeneratedCampaignMapTest, EveryCityAndPathSectionIsOnTheMapsTrack) {
  if (!Built()) GTEST_SKIP() << "no built data folder";
  EXPECT_TRUE(PictureExists(folder + "BACK_01"));
  EXPECT_TRUE(fs::exists(generatedData / folder / "MapInfo.txt"));
  // The track is parsed from bytes read straight from the built folder, not from the memory tree.
  TrackFile track(TeskPath("GameDataPath", folder + "path.trk"), ReadWhole(generatedData / folder / "path.trk"));
  ASSERT_TRUE(track.IsValid()) << track.GetError();
  // Paths meet only at cities, never on the track: no switch joins two trails.
  EXPECT_TRUE(track.GetSwitches().empty());

  std::map<std::string, const TrackSection*> sections;
  // Track sections are indexed by name. If two share a name, the later one wins.
  for (const TrackSection* section : track.GetSections()) sections[section->m_name] = section;
  auto cityPoint = [&](const std::string& city) {
    const auto found = track.GetNamedPoints().find(campaign.GetCityInfo(city).MapLocation);
    // A missing location yields a point far off the map, so the distance checks below fail instead
    // of reading past the end. The city loop has already asserted that every location exists.
    return found == track.GetNamedPoints().end() ? Vector2(-1e6f, -1e6f) : found->second;
  };
  for (const CityInfo& city : campaign.GetCities()) {
    SCOPED_TRACE(city.Name);
    Vector2 point;
    const auto found = track.GetNamedPoints().find(city.MapLocation);
    // An ASSERT inside the loop ends the whole test at the first city without a location.
    ASSERT_NE(found, track.GetNamedPoints().end()) << city.MapLocation;
    point = found->second;
    // On the 2048 x 512 picture, far enough from its edges for the city's
    // picture and name.
    EXPECT_GE(point.x, 40.0f);
    // 2008 is 2048 minus the 40-pixel margin.
    EXPECT_LE(point.x, 2008.0f);
    EXPECT_GE(point.y, 40.0f);
    EXPECT_LE(point.y, 480.0f);
  }

  // Counts one for each path section found on the track, to compare with the number of track
  // sections at the end.
  std::size_t used = 0;
  for (const CampaignDataManager::PathInfo& path : campaign.GetPaths()) {
    SCOPED_TRACE(path.Name);
    const Vector2 a = cityPoint(path.CityA), b = cityPoint(path.CityB);
    const TrackSection* previous = nullptr;
    for (const std::string& name : path.PathSections) {
      // A path section is found through its MapPathSection name, not its own name.
      const auto found = sections.find(campaign.GetPathSectionInfo(name).MapPathSection);
      ASSERT_NE(found, sections.end()) << name;
      ++used;
      const TrackSection* section = found->second;
      ASSERT_GE(section->m_vertices.size(), 2u) << name;
      // Each section picks up where the one before it ends.
      if (previous) EXPECT_EQ(previous->m_vertices.back()->point, section->m_vertices.front()->point) << name;
      previous = section;
    }
    // The trail leaves CityA and arrives at CityB.
    const Vector2 start(sections[path.PathSections.front()]->m_vertices.front()->point.x,
                        sections[path.PathSections.front()]->m_vertices.front()->point.y);
    const Vector2 end(previous->m_vertices.back()->point.x, previous->m_vertices.back()->point.y);
    // The trail's start must lie nearer CityA than CityB, and its end nearer CityB than CityA, so
    // a path drawn backwards fails.
    EXPECT_LT((start - a).Length(), (start - b).Length());
    EXPECT_LT((end - b).Length(), (end - a).Length());
  }
  EXPECT_EQ(used, track.GetSections().size()) << "a track section that no path section names";
}

TEST_F(GeneratedCampaignMapTest, EveryPictureACityOrJarNamesIsPainted) {
  if (!Built()) GTEST_SKIP() << "no built data folder";
  for (const CityInfo& city : campaign.GetCities()) {
    SCOPED_TRACE(city.Name);
    for (const std::string* picture :
         {&city.TextureLarge, &city.TextureSmall, &city.TextureHighlight, &city.TextureInactive, &city.TextureMinimap}) {
      EXPECT_TRUE(PictureExists(*picture)) << *picture;
    }
  }
  for (const CanopicJarInfo& jar : campaign.GetCanopicJarInfos()) {
    EXPECT_TRUE(PictureExists(jar.TextureNormal)) << jar.TextureNormal;
    EXPECT_TRUE(PictureExists(jar.TextureHighlight)) << jar.TextureHighlight;
  }
  // Fixed markers of the map, all named below gfx/Campaign_Map/.
  for (const char* fixed : {"Level_incomplete", "Level_inactive", "Level_complete", "Level_current", "Level_footprint",
                            "Question_Mark", "Scryer/Scryer_Default", "Scryer/Scryer_Eye", "Scryer/Scryer_Active",
                            "Scryer/Scryer_Detect"}) {
    EXPECT_TRUE(PictureExists(std::string("gfx/Campaign_Map/") + fixed)) << fixed;
  }
  // The markers of the adventure results' journey.
  EXPECT_TRUE(PictureExists("gfx/Campaign_Map/Minimap/thief"));
  EXPECT_TRUE(PictureExists("gfx/Campaign_Map/Avatar/avatar0001"));
}

}  // namespace
}  // namespace tesk
