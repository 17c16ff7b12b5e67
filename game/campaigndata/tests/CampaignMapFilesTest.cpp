// The campaign map files: "CampaignMapInfo.txt" read into regions, cities,
// sections, paths, sun discs, canopic jars, thieves and compass links, and
// "CampaignMapEffectInfo.txt" into map effects; missing files, missing and
// malformed keys, and lists whose closing brace never comes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/MessageBox.h"
#include "engine/core/TeskException.h"
#include "engine/core/math/Rgba.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/files/TeskPath.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// The map file and the effect file share one folder named after the map "Main", within the
// "GameDataPath" tree.
constexpr char kMapFile[] = "maps/CampaignMaps/Main/CampaignMapInfo.txt";
constexpr char kEffectFile[] = "maps/CampaignMaps/Main/CampaignMapEffectInfo.txt";

// One block of each kind the map file requires, each named "<Kind>1"; a kind
// listed in `leaveOut` is not written.
std::string EveryBlock(const std::vector<std::string>& leaveOut = {}) {
  // Each body holds the keys its kind needs. The names refer to one another (City1, City2, Vale01,
  // PathSection1, CanopicJar1), so the blocks describe one small map.
  const struct {
    const char* kind;
    const char* body;
  } blocks[] = {
      {"Region", "DisplayName R Cities { City1 } LevelPool { Classic Vale01 }"},
      {"City",
       "DisplayName C MapLocation L TextureLarge a TextureSmall b TextureHighlight c TextureInactive d "
       "TextureMinimap e Visible true LevelName Vale01"},
      {"PathSection", "DisplayName S MapPathSection M"},
      {"Path", "DisplayName P CityA City1 CityB City2 PathSections { PathSection1 } Visible true Blocked false"},
      {"SunDisc",
       "DisplayName D AnimationPath A EffectEmitter E UnlockAfter 1 TexturePath t/ TextureNormal n "
       "TextureHighlight h TextureDisabled x"},
      {"CanopicJar", "DisplayName J TexturePath t/"},
      {"Thief",
       "DisplayName T AnimationPath A EffectEmitter E Placement 2 Speed 1 LevelName Vale01 CanopicJar CanopicJar1"},
      {"RegionMapping", "RegionA Region1 DirectionA north"},
      {"CityMapping", "CityA City1 DirectionA south"},
  };
  std::string text;
  // Each block takes four lines: the header, "{", the body and "}". The tests that compute line
  // numbers build on this.
  for (const auto& block : blocks) {
    bool skip = false;
    // Kinds are compared exactly, so leaveOut must spell them as the table does.
    for (const std::string& kind : leaveOut) skip = skip || kind == block.kind;
    if (!skip) text += std::string(block.kind) + " " + block.kind + "1\n{\n  " + block.body + "\n}\n";
  }
  return text;
}

class CampaignMapFilesTest : public ::testing::Test {
 protected:
  // previousBoxes is initialised from the call that installs the counting handler. The lambda
  // reads boxes and continueOnError only when a box is shown, which is after every member is
  // initialised.
  CampaignMapFilesTest()
      : previousBoxes(SetMessageBoxHandler([this](const MessageBoxRequest& box) {
          ++boxes;
          // Yes lets the parser go on after the report; No makes it throw a TeskException.
          return continueOnError ? MessageBoxResult::Yes : MessageBoxResult::No;
        })) {}
  ~CampaignMapFilesTest() override { SetMessageBoxHandler(previousBoxes); }

  void ReadMap(const std::string& text) {
    data.SetFile(kMapFile, text);
    campaign.ParseCampaignMapInfo(TeskPath("GameDataPath", kMapFile));
  }
  void ReadEffects(const std::string& text) {
    data.SetFile(kEffectFile, text);
    campaign.ParseCampaignMapEffectFile(TeskPath("GameDataPath", kEffectFile));
  }
  // Errors are told apart from other log lines only by colour: red here, yellow in Warnings.
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const testing::LoggedLine& line : log.Lines()) {
      if (line.color == Rgba::kRed) errors.push_back(line.text);
    }
    return errors;
  }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> warnings;
    for (const testing::LoggedLine& line : log.Lines()) {
      if (line.color == Rgba::kYellow) warnings.push_back(line.text);
    }
    return warnings;
  }
  // The error lines that carry the text.
  int ErrorsWith(const std::string& text) const {
    int count = 0;
    // A line holding the text more than once still counts once, since each line adds at most 1.
    for (const std::string& error : Errors()) count += error.find(text) != std::string::npos;
    return count;
  }

  MessageBoxHandler previousBoxes;
  // It defaults to true, so a report does not throw unless a test sets it to false.
  bool continueOnError = true;
  int boxes = 0;
  MemoryFileSystem fs;
  MemoryFileTree& data = fs.AddMemoryTree("GameDataPath");
  CampaignDataManager campaign;
  testing::LogCapture log;
};

TEST_F(CampaignMapFilesTest, EveryBlockKindFillsItsRecordInFileOrder) {
  // Quoted names may hold spaces, as with "Upper Nile", "Abu Simbel" and "Vale 02"; unquoted words
  // end at whitespace.
  ReadMap(R"(
    MapName "Main"
    Region "Upper Nile"
    {
      DisplayName "The Upper Nile"
      Cities { Zemti "Abu Simbel" }
      LevelPool { Classic Vale01 Survival "Vale 02" }
      Puzzles { P1 P2 }
      Puzzles { P3 }
      Bonus Hunt01
    }
    City Zemti
    {
      DisplayName "Zemti Town" MapLocation Loc_Zemti
      TextureLarge gfx/l TextureSmall gfx/s TextureHighlight gfx/h TextureInactive gfx/i TextureMinimap gfx/m
      Visible 1 LevelName Vale01 LevelType Classic AlternateLevelName Vale02 AlternateLevelType Centipede
      ArtifactFragment Scarab_fragment_01 Thief thief1 Sound Arrive
    }
    PathSection Zemti_Tyre_01
    {
      DisplayName "On the road" MapPathSection Map_01 ArtifactFragment Sphinx_fragment_02 Thief thief2
      LevelPool { Classic Vale01 }
      LevelPool { Battle Vale01 }
    }
    PathSection Zemti_Tyre_02 { DisplayName Two MapPathSection Map_02 LevelType Survival LevelName Vale01 }
    Path Zemti_Tyre
    {
      DisplayName Road CityA Zemti CityB Tyre PathSections { Zemti_Tyre_01 Zemti_Tyre_02 }
      Visible false Blocked false Visible TRUE Blocked 1
    }
    SunDisc SunDisc1
    {
      DisplayName Dawn AnimationPath anims/disc EffectEmitter Glow UnlockAfter 3
      TexturePath gfx/discs/ TextureNormal d1 TextureHighlight d1_hi TextureDisabled d1_off
    }
    CanopicJar CanopicJar01 { DisplayName CanopicJar01 TexturePath gfx/jars/ TextureNormal j1 TextureHighlight j1_hi }
    Thief thief1
    {
      DisplayName Jackal AnimationPath anims/thief EffectEmitter Dust Placement 4 Speed -2
      LevelName Vale01 CanopicJar CanopicJar01
    }
    RegionMapping North_South { RegionA "Upper Nile" DirectionA NORTH Distance 7 DirectionB south RegionB Delta }
    CityMapping Zemti_Tyre { CityA Zemti DirectionA East CityB Tyre DirectionB West Distance 3 }
  )");
  // A file with every block kind and every needed key gives no error line.
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_EQ(campaign.GetMapInfoName(), "Main");

  ASSERT_EQ(campaign.GetRegions().size(), 1u);
  const CampaignDataManager::RegionInfo& region = campaign.GetRegions()[0];
  EXPECT_EQ(region.Name, "Upper Nile");
  EXPECT_EQ(region.DisplayName, "The Upper Nile");
  EXPECT_EQ(region.Cities, (std::vector<std::string>{"Zemti", "Abu Simbel"}));
  ASSERT_EQ(region.LevelPool.size(), 2u);
  EXPECT_EQ(region.LevelPool[1].LevelType, "Survival");
  EXPECT_EQ(region.LevelPool[1].LevelName, "Vale 02");
  EXPECT_EQ(region.Puzzles, (std::vector<std::string>{"P1", "P2", "P3"}));  // a repeated list appends
  // The bonus level is looked up by the region's Name, not its DisplayName.
  EXPECT_EQ(campaign.GetRegionBonusLevel("Upper Nile"), "Hunt01");

  ASSERT_EQ(campaign.GetCities().size(), 1u);
  const CityInfo& city = campaign.GetCities()[0];
  const std::vector<std::string> cityTexts = {city.Name,          city.DisplayName,        city.MapLocation,
                                              city.TextureLarge,  city.TextureSmall,       city.TextureHighlight,
                                              city.TextureInactive, city.TextureMinimap,   city.LevelName,
                                              city.LevelType,     city.AlternateLevelName, city.AlternateLevelType,
                                              city.ArtifactFragment, city.Thief,           city.Sound};
  EXPECT_EQ(cityTexts, (std::vector<std::string>{"Zemti", "Zemti Town", "Loc_Zemti", "gfx/l", "gfx/s", "gfx/h",
                                                 "gfx/i", "gfx/m", "Vale01", "Classic", "Vale02", "Centipede",
                                                 "Scarab_fragment_01", "thief1", "Arrive"}));
  // "Visible 1" counts as true.
  EXPECT_TRUE(city.Visible);
  EXPECT_EQ(city.MapState, 0u);

  ASSERT_EQ(campaign.GetPathSections().size(), 2u);
  const CampaignDataManager::PathSectionInfo& first = campaign.GetPathSections()[0];
  EXPECT_EQ(first.MapPathSection, "Map_01");
  EXPECT_EQ(first.ArtifactFragment, "Sphinx_fragment_02");
  EXPECT_EQ(first.Thief, "thief2");
  // A section that gives only a pool leaves LevelType and LevelName empty; the second section
  // gives a type and name and has an empty pool.
  EXPECT_TRUE(first.LevelType.empty() && first.LevelName.empty());
  ASSERT_EQ(first.LevelPool.size(), 2u);  // two pools append
  EXPECT_EQ(first.LevelPool[1].LevelType, "Battle");
  EXPECT_EQ(campaign.GetPathSections()[1].LevelType, "Survival");
  EXPECT_TRUE(campaign.GetPathSections()[1].LevelPool.empty());

  ASSERT_EQ(campaign.GetPaths().size(), 1u);
  const CampaignDataManager::PathInfo& path = campaign.GetPaths()[0];
  EXPECT_EQ(path.CityA, "Zemti");
  EXPECT_EQ(path.CityB, "Tyre");
  EXPECT_EQ(path.PathSections, (std::vector<std::string>{"Zemti_Tyre_01", "Zemti_Tyre_02"}));
  EXPECT_TRUE(path.Visible);  // the flags keep their last value
  EXPECT_TRUE(path.Blocked);

  ASSERT_EQ(campaign.GetSunDiscs().size(), 1u);
  // Sun discs and thieves are held through pointers, so they are dereferenced.
  const SunDisc& disc = *campaign.GetSunDiscs()[0];
  EXPECT_EQ(disc.GetName(), "SunDisc1");
  EXPECT_EQ(disc.GetDisplayName(), "Dawn");
  EXPECT_EQ(disc.GetAnimationPath(), "anims/disc");
  EXPECT_EQ(disc.GetEffectEmitter(), "Glow");
  EXPECT_EQ(disc.GetUnlockAfter(), 3);
  // Each texture is TexturePath with the name appended: "gfx/discs/" + "d1".
  EXPECT_EQ(disc.GetTextureNormal(), "gfx/discs/d1");
  EXPECT_EQ(disc.GetTextureHighlight(), "gfx/discs/d1_hi");
  EXPECT_EQ(disc.GetTextureDisabled(), "gfx/discs/d1_off");

  ASSERT_EQ(campaign.GetCanopicJarInfos().size(), 1u);
  EXPECT_EQ(campaign.GetCanopicJarInfos()[0].TextureNormal, "gfx/jars/j1");
  EXPECT_EQ(campaign.GetCanopicJarInfos()[0].TextureHighlight, "gfx/jars/j1_hi");

  ASSERT_EQ(campaign.GetThieves().size(), 1u);
  const Thief& thief = *campaign.GetThieves()[0];
  EXPECT_EQ(thief.GetName(), "thief1");
  EXPECT_EQ(thief.GetDisplayName(), "Jackal");
  EXPECT_EQ(thief.GetAnimationPath(), "anims/thief");
  EXPECT_EQ(thief.GetEffectEmitter(), "Dust");
  EXPECT_EQ(thief.GetPlacement(), 4);
  // A negative speed is kept as read.
  EXPECT_EQ(thief.GetSpeed(), -2);
  EXPECT_EQ(thief.GetLevelName(), "Vale01");
  EXPECT_EQ(thief.GetCanopicJar(), "CanopicJar01");

  ASSERT_EQ(campaign.GetRegionConnections().size(), 1u);
  // The mapping keys may come in any order, the direction words ignore case, and Distance is taken
  // as given.
  const MapConnection& regions = campaign.GetRegionConnections()[0];
  EXPECT_EQ(regions.Name, "North_South");
  EXPECT_EQ(regions.EndA, "Upper Nile");
  EXPECT_EQ(regions.EndB, "Delta");
  EXPECT_EQ(regions.DirectionA, NORTH);
  EXPECT_EQ(regions.DirectionB, SOUTH);
  EXPECT_EQ(regions.Distance, 7);
  ASSERT_EQ(campaign.GetCityConnections().size(), 1u);
  const MapConnection& cities = campaign.GetCityConnections()[0];
  EXPECT_EQ(cities.EndA, "Zemti");
  EXPECT_EQ(cities.EndB, "Tyre");
  EXPECT_EQ(cities.DirectionA, EAST);
  EXPECT_EQ(cities.DirectionB, WEST);
  EXPECT_EQ(cities.Distance, 3);
}

TEST_F(CampaignMapFilesTest, DirectionsAreTheFourWordsInAnyCaseAndAnythingElseIsNone) {
  // Quotes around a direction word are accepted. The empty string, "south " with a trailing space,
  // "Up" and "northeast" are not one of the four words and give NO_DIRECTION, with no error.
  const struct {
    const char* keys;
    CardinalDirection a;
    CardinalDirection b;
    int distance;
  } cases[] = {
      {"DirectionA North DirectionB NORTH", NORTH, NORTH, 0},
      {"DirectionA north DirectionB wEST Distance -4", NORTH, WEST, -4},
      {"DirectionA East", EAST, NO_DIRECTION, 0},  // no DirectionB, no Distance
      {"DirectionA Up DirectionB northeast", NO_DIRECTION, NO_DIRECTION, 0},
      {"DirectionA \"\" DirectionB \"south \"", NO_DIRECTION, NO_DIRECTION, 0},
      {"DirectionA sOuTh DirectionB \"West\"", SOUTH, WEST, 0},
  };
  // The fixture's own CityMapping is left out, so the links read are exactly the six cases in
  // order and index i matches case i.
  std::string text = EveryBlock({"CityMapping"});
  for (const auto& c : cases) text += std::string("CityMapping Link { CityA City1 ") + c.keys + " }\n";
  ReadMap(text);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_EQ(campaign.GetCityConnections().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].keys);
    const MapConnection& link = campaign.GetCityConnections()[i];
    EXPECT_EQ(link.DirectionA, cases[i].a);
    EXPECT_EQ(link.DirectionB, cases[i].b);
    EXPECT_EQ(link.Distance, cases[i].distance);
    // No case gives CityB, so EndB stays empty.
    EXPECT_TRUE(link.EndB.empty());
  }
}

TEST_F(CampaignMapFilesTest, CanopicJarTexturesJoinThePathWithTheNamesGiven) {
  const struct {
    const char* keys;
    const char* normal;
    const char* highlight;
  } cases[] = {
      {"TexturePath gfx/jars/ TextureNormal jar1 TextureHighlight jar1_hi", "gfx/jars/jar1", "gfx/jars/jar1_hi"},
      {"TexturePath gfx/jars/ TextureNormal jar1", "gfx/jars/jar1", "gfx/jars/"},
      {"TexturePath gfx/jars/ TextureHighlight hi", "gfx/jars/", "gfx/jars/hi"},
      {"TexturePath gfx/jar TextureNormal 1", "gfx/jar1", "gfx/jar"},  // no separator is added
  };
  // The fixture's own jar is left out, so the jars read match the cases one to one.
  std::string text = EveryBlock({"CanopicJar"});
  for (const auto& c : cases) text += std::string("CanopicJar Jar { DisplayName Jar ") + c.keys + " }\n";
  ReadMap(text);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_EQ(campaign.GetCanopicJarInfos().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].keys);
    // A missing name leaves just the path; for example, the second case's highlight is
    // "gfx/jars/".
    EXPECT_EQ(campaign.GetCanopicJarInfos()[i].TextureNormal, cases[i].normal);
    EXPECT_EQ(campaign.GetCanopicJarInfos()[i].TextureHighlight, cases[i].highlight);
  }
}

TEST_F(CampaignMapFilesTest, SameNamedBlocksAreAllKeptInFileOrder) {
  // The three blocks share the name Memphis and differ only in display name, which tells them
  // apart in the result.
  std::string text = EveryBlock({"City"});
  const char* city =
      " { DisplayName \"%s\" MapLocation L TextureLarge a TextureSmall b TextureHighlight c TextureInactive d "
      "TextureMinimap e Visible true LevelName Vale01 }\n";
  for (const char* name : {"Memphis", "MEMPHIS", "Memphis"}) {
    std::string block = std::string("City Memphis") + city;
    // Replaces the two characters "%s" in the body with the display name, for example "MEMPHIS".
    block.replace(block.find("%s"), 2, name);
    text += block;
  }
  ReadMap(text);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  std::vector<std::string> displayNames;
  for (const CityInfo& c : campaign.GetCities()) displayNames.push_back(c.DisplayName);
  // Repeated names are neither merged nor reported: each block is its own record, in file order.
  EXPECT_EQ(displayNames, (std::vector<std::string>{"Memphis", "MEMPHIS", "Memphis"}));
}

TEST_F(CampaignMapFilesTest, RegionsBonusLevelsAndEmptyCityLists) {
  // "Cities { }" and "Cities {}" both give an empty list. Bonus "" counts as no bonus, as does
  // leaving Bonus out.
  ReadMap(EveryBlock({"Region"}) + R"(
    Region Delta { DisplayName D Cities { } LevelPool { } Bonus "" }
    Region Nile { DisplayName N Cities {} LevelPool { Classic Vale01 } Bonus First }
    Region Nile { DisplayName N2 Cities { Memphis } LevelPool { } Bonus Second }
    Region Sinai { DisplayName S Cities { Tyre } LevelPool { } }
  )");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_EQ(campaign.GetRegions().size(), 4u);
  EXPECT_TRUE(campaign.GetRegions()[0].Cities.empty());
  EXPECT_TRUE(campaign.GetRegions()[1].Cities.empty());
  EXPECT_TRUE(campaign.GetRegions()[0].Puzzles.empty());
  EXPECT_FALSE(campaign.HasRegionBonusLevel("Delta"));
  EXPECT_FALSE(campaign.HasRegionBonusLevel("Sinai"));
  // Two regions are named Nile, and the bonus looked up by that name is the later block's.
  EXPECT_EQ(campaign.GetRegionBonusLevel("Nile"), "Second");
}

TEST_F(CampaignMapFilesTest, AMissingBlockKindIsReportedOnceAtTheEndAndTheRestIsRead) {
  // Only the Thief kind is absent, so every other kind is still read in full.
  ReadMap(EveryBlock({"Thief"}));
  // The absent kind is reported once for the whole file, not once per place a Thief could have
  // stood.
  EXPECT_EQ(ErrorsWith("Required key 'Thief' has not been set!"), 1);
  EXPECT_EQ(boxes, 1);  // one report
  EXPECT_TRUE(campaign.GetThieves().empty());
  EXPECT_EQ(campaign.GetRegions().size(), 1u);
  EXPECT_EQ(campaign.GetCities().size(), 1u);
  EXPECT_EQ(campaign.GetPathSections().size(), 1u);
  EXPECT_EQ(campaign.GetPaths().size(), 1u);
  EXPECT_EQ(campaign.GetSunDiscs().size(), 1u);
  EXPECT_EQ(campaign.GetCanopicJarInfos().size(), 1u);
  EXPECT_EQ(campaign.GetRegionConnections().size(), 1u);
  EXPECT_EQ(campaign.GetCityConnections().size(), 1u);
}

TEST_F(CampaignMapFilesTest, MissingKeysAreReportedAndTheRecordKeepsItsDefaults) {
  const struct {
    const char* block;
    const char* missingKey;
  } cases[] = {
      {"SunDisc Disc { DisplayName D AnimationPath A EffectEmitter E TexturePath t/ TextureNormal n "
       "TextureHighlight h TextureDisabled x }",
       "unlockafter"},
      {"Thief Robber { DisplayName T AnimationPath A EffectEmitter E Speed 3 LevelName L CanopicJar J }", "placement"},
      {"Thief Robber { DisplayName T AnimationPath A EffectEmitter E Placement 3 LevelName L CanopicJar J }", "speed"},
      {"Path Road { DisplayName P CityA A CityB B PathSections { } Blocked true }", "Visible"},
      {"Path Road { DisplayName P CityA A CityB B PathSections { } Visible true }", "Blocked"},
      {"City Town { DisplayName C MapLocation L TextureLarge a TextureSmall b TextureHighlight c TextureInactive d "
       "TextureMinimap e LevelName Vale01 }",
       "visible"},
      {"Region Land { DisplayName R Cities { } }", "LevelPool"},
  };
  // Each case reads into a fresh manager with the box count reset. Exactly one report is expected,
  // spelling the key as the message does: lower-case for some kinds, capitalised for others.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    CampaignDataManager fresh;
    log.Mark();
    boxes = 0;
    data.SetFile(kMapFile, EveryBlock() + c.block);
    fresh.ParseCampaignMapInfo(TeskPath("GameDataPath", kMapFile));
    EXPECT_EQ(ErrorsWith(std::string("Required key '") + c.missingKey + "' has not been set!"), 1);
    EXPECT_EQ(boxes, 1);  // one report
  }
  // The records are still appended, the missing numbers and flags 0 and false.
  ReadMap(EveryBlock() + cases[0].block + cases[1].block + cases[2].block + cases[3].block + cases[5].block);
  ASSERT_EQ(campaign.GetSunDiscs().size(), 2u);
  EXPECT_EQ(campaign.GetSunDiscs()[1]->GetUnlockAfter(), 0);
  ASSERT_EQ(campaign.GetThieves().size(), 3u);
  EXPECT_EQ(campaign.GetThieves()[1]->GetPlacement(), 0);
  EXPECT_EQ(campaign.GetThieves()[1]->GetSpeed(), 3);
  EXPECT_EQ(campaign.GetThieves()[2]->GetSpeed(), 0);
  ASSERT_EQ(campaign.GetPaths().size(), 2u);
  EXPECT_FALSE(campaign.GetPaths()[1].Visible);
  EXPECT_TRUE(campaign.GetPaths()[1].Blocked);
  ASSERT_EQ(campaign.GetCities().size(), 2u);
  EXPECT_FALSE(campaign.GetCities()[1].Visible);
}

TEST_F(CampaignMapFilesTest, AListTheTextEndsInIsAnErrorNamingFileAndLine) {
  // Each text ends inside a list: reading stops, the error names the file
  // and the line the list was left on, and what came before is kept.
  const struct {
    const char* tail;
    int line;
  } cases[] = {
      {"Region Open {\n DisplayName R Cities { A }\n LevelPool { Classic Vale01\n Survival", 4},
      {"Region Open {\n DisplayName R Cities { A }\n LevelPool {\n", 3},
      {"Region Open {\n DisplayName R Cities { A }\n LevelPool { }\n Puzzles { P1\n\n P2 ", 6},
      {"Region Open {\n DisplayName R LevelPool { }\n Cities { A B", 3},
      {"PathSection Open {\n DisplayName S MapPathSection M\n LevelPool { Classic", 3},
      {"Path Open {\n DisplayName P CityA A CityB B Visible true Blocked false\n PathSections { S1\n S2", 4},
  };
  // Either answer logs the error line. Yes lets the parse return, No makes it throw, and in both
  // cases the city before the cut is kept.
  for (const bool keepGoing : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.tail);
      SCOPED_TRACE(keepGoing);
      continueOnError = keepGoing;
      CampaignDataManager fresh;
      log.Mark();
      // The fixture's nine blocks take 36 lines.
      data.SetFile(kMapFile, EveryBlock() + c.tail);
      bool thrown = false;
      try {
        fresh.ParseCampaignMapInfo(TeskPath("GameDataPath", kMapFile));
      } catch (const TeskException&) {
        thrown = true;
      }
      EXPECT_EQ(thrown, !keepGoing);
      const std::string where = "line number " + std::to_string(36 + c.line) + " in file '" + kMapFile + "'";
      // The place must appear in at least one error line; further lines may name it too.
      EXPECT_GE(ErrorsWith(where), 1) << ::testing::PrintToString(Errors());
      // This is the fixture's City1, kept although the read ended early.
      EXPECT_EQ(fresh.GetCities().size(), 1u);
    }
  }
}

TEST_F(CampaignMapFilesTest, ALevelPoolPairWithoutItsNameIsAnErrorAndTheListEndsAtItsBrace) {
  // "Survival" has no name before "}", so the pool keeps only Classic Vale01. Reading goes on with
  // MapPathSection after the brace.
  ReadMap(EveryBlock({"PathSection"}) +
          "PathSection Odd\n{\n DisplayName S\n LevelPool { Classic Vale01 Survival }\n MapPathSection M\n}\n");
  EXPECT_EQ(ErrorsWith("The level type 'Survival' has no level name after it."), 1);
  EXPECT_EQ(boxes, 1);  // one report
  ASSERT_EQ(campaign.GetPathSections().size(), 1u);
  const CampaignDataManager::PathSectionInfo& section = campaign.GetPathSections()[0];
  ASSERT_EQ(section.LevelPool.size(), 1u);
  EXPECT_EQ(section.LevelPool[0].LevelName, "Vale01");
  EXPECT_EQ(section.MapPathSection, "M");  // read on after the list's brace
}

TEST_F(CampaignMapFilesTest, ABlockWithoutANameIsSkippedWithAnError) {
  // "City" is followed by a line break and "{", so the block has no name. It is skipped through
  // its closing brace, and the CanopicJar after it is still read.
  ReadMap(EveryBlock() + "City\n{\n DisplayName Nameless\n}\nCanopicJar Late { DisplayName J TexturePath t/ }\n");
  EXPECT_EQ(ErrorsWith("The block has no name"), 1);
  EXPECT_EQ(boxes, 1);  // one report
  // Only the fixture's City1; the nameless block adds no city.
  EXPECT_EQ(campaign.GetCities().size(), 1u);
  // The fixture's jar plus Late.
  EXPECT_EQ(campaign.GetCanopicJarInfos().size(), 2u);
}

TEST_F(CampaignMapFilesTest, MissingFilesAreSkippedWithoutAMessage) {
  // Neither file exists in the memory tree, so no log line is written and no box is shown.
  campaign.ParseCampaignMapInfo(TeskPath("GameDataPath", kMapFile));
  campaign.ParseCampaignMapEffectFile(TeskPath("GameDataPath", kEffectFile));
  EXPECT_TRUE(campaign.GetCities().empty());
  EXPECT_TRUE(campaign.GetMapEffects().empty());
  EXPECT_EQ(log.Texts(), std::vector<std::string>{});
  EXPECT_EQ(boxes, 0);
}

TEST_F(CampaignMapFilesTest, MapEffectsTakeTheirLayerFromTheWordInAnyCase) {
  // The Layer word ignores case: Above gives 1 and Below gives 0. Any other word, including a
  // quoted empty string, gives 0 with a yellow warning rather than a red error.
  const struct {
    const char* layer;
    int expected;
    bool warned;
  } cases[] = {
      {"Above", 1, false}, {"above", 1, false}, {"BELOW", 0, false},
      {"Below", 0, false}, {"Sideways", 0, true}, {"\"\"", 0, true},
  };
  std::string text;
  for (const auto& c : cases) {
    // Position is written as "(1, 2)" and Velocity as "3 -4"; both forms are read into x and y.
    text += std::string("MapEffect Fx { EffectName Clouds Position (1, 2) Velocity 3 -4 Layer ") + c.layer + " }\n";
  }
  ReadEffects(text);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_EQ(campaign.GetMapEffects().size(), std::size(cases));
  int warnings = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].layer);
    const MapEffectInfo& effect = campaign.GetMapEffects()[i];
    EXPECT_EQ(effect.Layer, cases[i].expected);
    EXPECT_EQ(effect.Name, "Fx");
    EXPECT_EQ(effect.EffectName, "Clouds");
    EXPECT_EQ(effect.Position.x, 1.0f);
    EXPECT_EQ(effect.Position.y, 2.0f);
    EXPECT_EQ(effect.Velocity.x, 3.0f);
    EXPECT_EQ(effect.Velocity.y, -4.0f);
    // Adding a bool adds 0 or 1, counting the cases expected to warn: two here.
    warnings += cases[i].warned;
  }
  // One identical warning line is expected per bad layer, and nothing else in yellow.
  EXPECT_EQ(Warnings(), std::vector<std::string>(
                            warnings, "CampaignDataManager::ParseCampaignMapEffect - Invalid layer specified in "
                                      "CampaignMapEffectInfo.txt."));
}

// Every city and every map effect is laid out or played, and drawn, in each
// frame of the map: a file of thousands keeps the first ones up to the
// map's limit, the first one more is reported once with its file and line,
// and the blocks of other kinds after them are still read. The limits are
// where the map still draws 30 frames a second on the software renderer
// with its heaviest effect (docs/benchmarks.md).
TEST_F(CampaignMapFilesTest, AMapHoldsALimitedNumberOfCitiesAndEffects) {
  // A city block is two lines: the header "City Xi" and this one-line body.
  const std::string city =
      "{ DisplayName C MapLocation L TextureLarge a TextureSmall b TextureHighlight c TextureInactive d "
      "TextureMinimap e Visible true LevelName Vale01 }\n";
  const std::string effect = "{ EffectName Clouds Position (1, 2) Velocity (3, 4) Layer Above }\n";
  const struct {
    const char* kind;
    std::size_t limit;
    const char* file;
    // A reference to the local strings above, which outlive the loop.
    const std::string& body;
    const char* message;  // of the first one past the limit
  } cases[] = {
      {"City", 250, kMapFile, city, "City 'X%zu' is one more than the %zu a map may hold"},
      {"MapEffect", 15, kEffectFile, effect,
       "Map effect 'X%zu' is one more than the %zu a map may play"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    log.Mark();
    std::string text;
    for (std::size_t i = 0; i < c.limit + 1000; ++i) text += std::string(c.kind) + " X" + std::to_string(i) + "\n" + c.body;
    const bool cities = c.file == std::string(kMapFile);
    if (cities) {
      // The other kinds come after a thousand surplus cities. Finding the Path and Thief still
      // read shows that only the surplus is skipped, not the rest of the file.
      ReadMap(text + EveryBlock({"City"}));
    } else {
      ReadEffects(text);
    }
    const std::size_t kept = cities ? campaign.GetCities().size() : campaign.GetMapEffects().size();
    ASSERT_EQ(kept, c.limit);
    EXPECT_EQ(cities ? campaign.GetCities().back().Name : campaign.GetMapEffects().back().Name,
              "X" + std::to_string(c.limit - 1));
    char message[160];
    // Both %zu take the limit, giving for example "City 'X250' is one more than the 250 a map may
    // hold".
    std::snprintf(message, sizeof(message), c.message, c.limit, c.limit);
    EXPECT_EQ(ErrorsWith(message), 1) << log.All();
    EXPECT_EQ(ErrorsWith("line number " + std::to_string(2 * c.limit + 1) + " in file '" + c.file + "'"), 1)
        << log.All();
    EXPECT_EQ(Errors().size(), 2u) << log.All();  // the report's two lines, nothing else
    // The limit is reported without asking whether to go on.
    EXPECT_EQ(boxes, 0);
    if (cities) {
      ASSERT_EQ(campaign.GetPaths().size(), 1u);
      EXPECT_EQ(campaign.GetPaths()[0].Name, "Path1");
      EXPECT_EQ(campaign.GetThieves().size(), 1u);
    }
  }
}

TEST_F(CampaignMapFilesTest, AnEffectFileWithoutEffectsGivesNoneAndNoMessage) {
  // A file holding only a comment line.
  ReadEffects("// nothing drifts here\n");
  EXPECT_TRUE(campaign.GetMapEffects().empty());
  EXPECT_EQ(log.Texts(), std::vector<std::string>{});
  // A malformed effect is reported and still appended with what was read.
  ReadEffects("MapEffect Fx { EffectName Clouds Position (1, 2) Velocity fast Layer Above }\n");
  EXPECT_EQ(boxes, 2);  // the value, then the missing key
  EXPECT_EQ(ErrorsWith("in file '" + std::string(kEffectFile) + "'"), 2);
  ASSERT_EQ(campaign.GetMapEffects().size(), 1u);
  // The key after the bad value is still read, so Layer holds Above's 1.
  EXPECT_EQ(campaign.GetMapEffects()[0].Layer, 1);
}

}  // namespace
}  // namespace tesk
