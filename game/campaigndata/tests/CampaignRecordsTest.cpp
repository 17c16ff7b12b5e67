// The campaign records: the word conversions, level identity ignoring case,
// the values a record starts with (what a reader leaves alone and what a
// failed lookup answers), and the entries filled block by block.

#include <gtest/gtest.h>

#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/CampaignRecords.h"

namespace tesk {
namespace {

TEST(CampaignRecordsTest, DirectionWordsInAnyCaseAndAnythingElseIsNoDirection) {
  const struct {
    const char* word;
    CardinalDirection direction;
  } cases[] = {
      {"north", NORTH}, {"NORTH", NORTH}, {"North", NORTH}, {"east", EAST},        {"sOuTh", SOUTH},
      {"WEST", WEST},   {"", NO_DIRECTION}, {"northeast", NO_DIRECTION}, {"nort", NO_DIRECTION}, {" north", NO_DIRECTION},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectionFromText(c.word), c.direction) << '"' << c.word << '"';
}

TEST(CampaignRecordsTest, MapHelpTypeWordsIgnoreCaseAndAnyOtherWordIsThree) {
  const struct {
    const char* word;
    int type;
  } cases[] = {{"Persistent", 0}, {"mouseover", 1}, {"MOUSEOVER", 1}, {"timed", 2},
               {"Timed", 2},      {"", 3},          {"Mouse Over", 3}, {"Timedd", 3}};
  for (const auto& c : cases) EXPECT_EQ(MapHelpTypeFromText(c.word), c.type) << '"' << c.word << '"';
}

TEST(CampaignRecordsTest, LevelsAreTheSameWhenBothTextsMatchIgnoringCase) {
  const struct {
    LevelReference a, b;
    bool same;
  } cases[] = {
      {{"Classic", "Vale01"}, {"CLASSIC", "vale01"}, true},
      {{"Classic", "Vale01"}, {"Survival", "Vale01"}, false},
      {{"Classic", "Vale01"}, {"Classic", "Vale02"}, false},
      {{"Classic", "Vale0"}, {"Classic", "Vale01"}, false},
      {{"", ""}, {"", ""}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.same) << c.a.LevelType << "/" << c.a.LevelName << " vs " << c.b.LevelType << "/"
                                  << c.b.LevelName;
  }
}

// What no key sets starts as nothing: a connection without "Distance" or
// "DirectionB", an effect whose layer word is neither, a failed lookup's
// flags and map state.
TEST(CampaignRecordsTest, FieldsNoKeySetsStartEmptyZeroOrFalse) {
  const MapConnection connection;
  EXPECT_EQ(connection.Distance, 0);
  EXPECT_EQ(connection.DirectionA, NO_DIRECTION);
  EXPECT_EQ(connection.DirectionB, NO_DIRECTION);
  EXPECT_EQ(MapEffectInfo{}.Layer, 0);

  const CampaignDataManager data;
  const CityInfo city = data.GetCityInfo("Nowhere");
  EXPECT_TRUE(city.Name.empty());
  EXPECT_FALSE(city.Visible);
  EXPECT_EQ(city.MapState, 0u);
  const CampaignDataManager::PathInfo path = data.GetPathInfo("Nowhere");
  EXPECT_FALSE(path.Visible);
  EXPECT_FALSE(path.Blocked);
  EXPECT_TRUE(path.PathSections.empty());
  EXPECT_TRUE(data.GetRegionInfo("Nowhere").LevelPool.empty());
  EXPECT_TRUE(data.GetProgressionLevels().empty());
}

TEST(CampaignRecordsTest, BlocksOfOneNameInAnyCaseFillOneEntryAndKeepWhatTheLaterLeavesOut) {
  CampaignDataManager data;
  data.GetStoryEntry("Intro").Text = "#Intro";
  data.GetStoryEntry("Intro").ScreenName = "StoryScreen";
  data.GetStoryEntry("INTRO").ScreenName = "OtherScreen";
  data.GetTutorialEntry("Shooting").ScreenName = "TutorialA";
  data.GetMapHelpEntry("Chariot").Type = MAP_HELP_TIMED;
  data.GetMapHelpEntry("chariot").Duration = 4.0f;

  ASSERT_EQ(data.GetStories().size(), 1u);
  const StoryInfo& story = data.GetStories().begin()->second;
  EXPECT_EQ(story.Text, "#Intro");
  EXPECT_EQ(story.ScreenName, "OtherScreen");
  EXPECT_EQ(data.GetStories().begin()->first.str(), "Intro") << "the entry keeps its first spelling";
  ASSERT_EQ(data.GetMapHelp().size(), 1u);
  EXPECT_EQ(data.GetMapHelp().at(NoCaseString("CHARIOT")).Type, MAP_HELP_TIMED);
  EXPECT_EQ(data.GetMapHelp().at(NoCaseString("CHARIOT")).Duration, 4.0f);
  EXPECT_EQ(data.GetTutorials().count(NoCaseString("shooting")), 1u);
}

// The bonus map compares exact bytes; an empty bonus stores nothing; a
// later bonus of the same region replaces the earlier.
TEST(CampaignRecordsTest, RegionBonusLevelsAreKeptUnderTheExactNameAndTheLastWins) {
  CampaignDataManager data;
  data.SetRegionBonusLevel("Nile", "BonusA");
  data.SetRegionBonusLevel("Nile", "BonusB");
  data.SetRegionBonusLevel("Nile", "");
  data.SetRegionBonusLevel("Desert", "");
  const struct {
    const char* region;
    const char* bonus;
  } cases[] = {{"Nile", "BonusB"}, {"NILE", ""}, {"nile", ""}, {"Desert", ""}, {"", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(data.GetRegionBonusLevel(c.region), c.bonus) << c.region;
    EXPECT_EQ(data.HasRegionBonusLevel(c.region), *c.bonus != '\0') << c.region;
  }
}

}  // namespace
}  // namespace tesk
