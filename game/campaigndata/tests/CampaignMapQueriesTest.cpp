// The campaign map's questions over a small map of the sample campaign's
// cities, joined in shapes of its own:
//
//   Memphis ==Memphis_Tyre (01, 02, 03)== Tyre ==Tyre_Ugarit (no section)== Ugarit
//   Memphis ==Memphis_Ugarit_North (01)== Ugarit, and again Ugarit ==Memphis_Ugarit_South== Memphis
//   Memphis ==Memphis_ankh== ankh; Zafar has no path.
//
// with two records for the city Memphis (the second spelt "MEMPHIS"). The player's
// progress comes from CampaignProgressFake.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"
#include "game/campaigndata/tests/CampaignProgressFake.h"

namespace tesk {
namespace {

using Strings = std::vector<std::string>;

// Builds a city record that starts visible, so the show and hide tests begin from a known state;
// every other field keeps CityInfo's defaults.
CityInfo City(const std::string& name, const std::string& display) {
  CityInfo city;
  city.Name = name;
  city.DisplayName = display;
  city.Visible = true;
  return city;
}

// Builds a visible path whose sections are listed in the order met when leaving CityA; the queries
// below turn that order around when the way starts at CityB.
CampaignDataManager::PathInfo Path(const std::string& name, const std::string& a, const std::string& b,
                                   Strings sections) {
  CampaignDataManager::PathInfo path;
  path.Name = name;
  path.CityA = a;
  path.CityB = b;
  path.Visible = true;
  path.PathSections = std::move(sections);
  return path;
}

// Each test gets a fresh manager filled by this constructor. Tests steer the player's state
// through the progress fake's fields. Because progress is declared before data, it is constructed
// first and destroyed last.
class CampaignMapQueriesTest : public ::testing::Test {
 protected:
  CampaignMapQueriesTest() {
    // The two Memphis records differ only in case. Lookups by either spelling answer with the
    // first record, so "First" is the display name the tests expect.
    data.AddCity(City("Memphis", "First"));
    data.AddCity(City("MEMPHIS", "Second"));
    data.AddCity(City("Tyre", "Tyre"));
    data.AddCity(City("Ugarit", "Ugarit"));
    data.AddCity(City("Zafar", "Zafar"));
    // Sections are named from the Memphis end. Read from Tyre, the order is 03, 02, 01.
    data.AddPath(Path("Memphis_Tyre", "Memphis", "Tyre", {"Memphis_Tyre_01", "Memphis_Tyre_02", "Memphis_Tyre_03"}));
    // A path with no sections: its section count is 0 and it never yields a next section, just as
    // when there is no path at all.
    data.AddPath(Path("Tyre_Ugarit", "Tyre", "Ugarit", {}));
    data.AddPath(Path("Memphis_Ugarit_North", "Memphis", "Ugarit", {"Memphis_Ugarit_01"}));
    // This path is stored from Ugarit to Memphis. Between those two cities, though, the North path
    // is added first and answers every between-cities query.
    data.AddPath(Path("Memphis_Ugarit_South", "Ugarit", "Memphis", {"Ugarit_Memphis_01"}));
    // "ankh" has no city record, yet it still shows up as a connected city. In byte order its
    // lowercase first letter sorts after "Tyre" and "Ugarit".
    data.AddPath(Path("Memphis_ankh", "Memphis", "ankh", {"Memphis_ankh_01"}));
    // Tyre belongs to both Nile and South. Nile is added first, so Nile is the region reported for
    // Tyre.
    data.AddRegion({.Name = "Nile", .Cities = {"Memphis", "Tyre"}});
    data.AddRegion({.Name = "South", .Cities = {"Ugarit", "Zafar", "Tyre"}});
    // A region with no cities counts as fully visited.
    data.AddRegion({.Name = "Empty"});
  }

  // Jars are numbered from 1 with a literal "0" before the number, so a count of 2 gives
  // CanopicJar01 and CanopicJar02.
  void AddJars(int count) {
    for (int i = 1; i <= count; ++i) data.AddCanopicJar({.Name = "CanopicJar0" + std::to_string(i)});
  }
  // Three discs and two thieves, added in list order. That order decides which "first" disc or
  // thief is reported. The seventh Thief argument is what GetThiefLevelName returns.
  void AddDiscsAndThieves() {
    for (const char* name : {"SunDisc1", "SunDisc2", "SunDisc3"}) {
      data.AddSunDisc(std::make_unique<SunDisc>(name, "#Disc", "", "", 1, "n", "h", "d"));
    }
    data.AddThief(std::make_unique<Thief>("thief1", "#Thief", "", "", 1, 1, "Battle01", "CanopicJar01"));
    data.AddThief(std::make_unique<Thief>("thief2", "#Thief", "", "", 2, 1, "Battle02", "CanopicJar02"));
  }

  // The discs and thieves read the player's progress when a profile is
  // loaded.
  static void Reload() {
    NamedParams none;
    EventSystem::Get().FireEvent("ResetProfileStats", &none);
  }

  // The tests assign this fake's visited, artifacts, jars, currentCity, sunDiscs,
  // disabledSunDiscs, placedThieves and capturedThieves fields, and the manager's queries answer
  // from them.
  CampaignProgressFake progress;
  CampaignDataManager data;
};

// Name matching ignores case but nothing else: a trailing space finds nothing, and an empty name
// gives an empty record rather than a failure.
TEST_F(CampaignMapQueriesTest, LookupsIgnoreCaseTakeTheFirstRecordAndAnswerEmptyWhenNothingMatches) {
  EXPECT_EQ(data.GetCityInfo("memphis").DisplayName, "First");
  EXPECT_EQ(data.GetCityInfo("MEMPHIS").DisplayName, "First");
  EXPECT_EQ(data.GetCityInfo("Memphis ").Name, "");
  EXPECT_EQ(data.GetCityInfo("").Name, "");
  EXPECT_EQ(data.GetPathInfo("memphis_TYRE").PathSections.size(), 3u);
  EXPECT_EQ(data.GetRegionForCity("TYRE").Name, "Nile") << "the first region listing the city";
  EXPECT_EQ(data.GetRegionForCity("zafar").Name, "South");
  EXPECT_EQ(data.GetRegionForCity("Nowhere").Name, "");

  // A copy: changing it leaves the record alone.
  CityInfo copy = data.GetCityInfo("Tyre");
  copy.Visible = false;
  EXPECT_TRUE(data.GetCityInfo("Tyre").Visible);
  // The live list: the campaign map writes the layout state through it.
  data.GetCities()[2].MapState = 2;
  EXPECT_EQ(data.GetCityInfo("tyre").MapState, 2u);
}

// Hiding by name reaches both Memphis records because the match ignores case.
TEST_F(CampaignMapQueriesTest, ShowingAndHidingChangeEveryRecordOfTheNameAndNothingForAnUnknownOne) {
  data.HideCity("memphis");
  EXPECT_FALSE(data.GetCities()[0].Visible);
  EXPECT_FALSE(data.GetCities()[1].Visible);
  EXPECT_TRUE(data.GetCities()[2].Visible);
  data.ShowCity("MEMPHIS");
  EXPECT_TRUE(data.GetCities()[0].Visible);
  EXPECT_TRUE(data.GetCities()[1].Visible);
  data.HidePath("MEMPHIS_TYRE");
  EXPECT_FALSE(data.GetPathInfo("Memphis_Tyre").Visible);
  EXPECT_TRUE(data.GetPathInfo("Tyre_Ugarit").Visible);
  data.ShowPath("Memphis_Tyre");
  EXPECT_TRUE(data.GetPathInfo("Memphis_Tyre").Visible);
  // Unknown names change nothing. The loop then confirms every city is visible again after
  // ShowCity.
  data.HideCity("Nowhere");
  data.HidePath("Nowhere");
  for (const CityInfo& city : data.GetCities()) EXPECT_TRUE(city.Visible) << city.Name;
}

TEST_F(CampaignMapQueriesTest, APathReadFromItsOtherEndIsTurnedAround) {
  // Asked from Tyre to Memphis, the answer is the stored Memphis_Tyre path with its ends swapped
  // and its sections reversed. The stored record keeps its own order.
  const CampaignDataManager::PathInfo back = data.GetPathBetweenCities("tyre", "MEMPHIS");
  EXPECT_EQ(back.Name, "Memphis_Tyre");
  EXPECT_EQ(back.CityA, "Tyre");
  EXPECT_EQ(back.CityB, "Memphis");
  EXPECT_EQ(back.PathSections, (Strings{"Memphis_Tyre_03", "Memphis_Tyre_02", "Memphis_Tyre_01"}));
  EXPECT_EQ(data.GetPathInfo("Memphis_Tyre").PathSections.front(), "Memphis_Tyre_01") << "the record is not turned";
  EXPECT_EQ(data.GetPathBetweenCities("Memphis", "Tyre").PathSections.front(), "Memphis_Tyre_01");
  // Two paths join Memphis and Ugarit: the first in list order answers, from either end.
  EXPECT_EQ(data.GetPathBetweenCities("Ugarit", "Memphis").Name, "Memphis_Ugarit_North");
  // No path joins Memphis and Zafar, so an empty record comes back.
  EXPECT_EQ(data.GetPathBetweenCities("Memphis", "Zafar").Name, "");
}

TEST_F(CampaignMapQueriesTest, TheNextSectionFollowsTheWayFromTheFirstCityAndIsEmptyOffThePath) {
  // Each case is a way from one city to another plus the section the player is on. An empty
  // current section asks for the first section of the way. For Tyre to Memphis the way reads 03,
  // 02, 01, so "" gives 03, after 02 comes 01, and after 01 comes "".
  const struct {
    const char* from;
    const char* to;
    const char* current;
    const char* next;
  } cases[] = {
      {"Tyre", "Memphis", "", "Memphis_Tyre_03"},
      {"Tyre", "Memphis", "Memphis_Tyre_02", "Memphis_Tyre_01"},
      {"Tyre", "Memphis", "Memphis_Tyre_01", ""},  // the next stop is Memphis itself
      {"Memphis", "Tyre", "", "Memphis_Tyre_01"},
      {"memphis", "TYRE", "memphis_tyre_01", "Memphis_Tyre_02"},
      {"Memphis", "Tyre", "Memphis_Tyre_03", ""},
      {"Memphis", "Ugarit", "", "Memphis_Ugarit_01"},
      {"Memphis", "Ugarit", "Memphis_Ugarit_01", ""},
      // No path, a path without sections, a current section not on the path.
      {"Memphis", "Zafar", "", ""},
      {"Memphis", "Zafar", "Memphis_Tyre_01", ""},
      {"Tyre", "Ugarit", "", ""},
      {"Memphis", "Tyre", "Memphis_Ugarit_01", ""},
      {"Memphis", "Tyre", "Nowhere", ""},
  };
  // Current sections match without regard to case, but the next section is returned as stored. So
  // "memphis_tyre_01" leads to "Memphis_Tyre_02".
  for (const auto& c : cases) {
    EXPECT_EQ(data.GetNextPathSection(c.from, c.to, c.current), c.next)
        << c.from << " -> " << c.to << " after '" << c.current << "'";
  }
}

TEST_F(CampaignMapQueriesTest, SectionCountsOfTheWayBetweenTwoCities) {
  // The count is the same in both directions. A path without sections and a missing path both give
  // 0, so the count alone cannot tell them apart.
  const struct {
    const char* from;
    const char* to;
    int count;
  } cases[] = {{"Memphis", "Tyre", 3},
               {"TYRE", "memphis", 3},
               {"Ugarit", "Memphis", 1},
               {"Tyre", "Ugarit", 0},
               {"Memphis", "Zafar", 0}};
  for (const auto& c : cases) EXPECT_EQ(data.GetPathSectionCount(c.from, c.to), c.count) << c.from << "-" << c.to;
}

// Coming from the city that begins the section names, sections count from
// the first; from anywhere else, from the last.
TEST_F(CampaignMapQueriesTest, ASectionsIndexCountsFromTheEndThePlayerCameFrom) {
  // The section name is matched without regard to case, but the start test does not ignore case.
  // For example, from "Tyre", Memphis_Tyre_01 is counted from the last: 3 - 1 - 0 = 2. From
  // "memphis" the same section is also 2, because the lowercase name does not begin the section
  // name. An unknown or empty section gives -1.
  const struct {
    const char* lastCity;
    const char* section;
    int index;
  } cases[] = {
      {"Memphis", "Memphis_Tyre_01", 0},  {"Memphis", "Memphis_Tyre_02", 1},  {"Memphis", "Memphis_Tyre_03", 2},
      {"Tyre", "Memphis_Tyre_01", 2}, {"Tyre", "Memphis_Tyre_03", 0}, {"Tyre", "memphis_tyre_03", 0},
      {"memphis", "Memphis_Tyre_01", 2},  // the prefix test compares exact bytes
      {"Memphis", "Nowhere", -1},     {"Tyre", "", -1},
  };
  for (const auto& c : cases) {
    // currentCity stands for the city the player last left. It is the only progress field this
    // query reads here.
    progress.currentCity = c.lastCity;
    EXPECT_EQ(data.GetPathSectionIndex(c.section), c.index) << "from " << c.lastCity << ": " << c.section;
  }
}

TEST_F(CampaignMapQueriesTest, EndCitiesOfTheFirstAndLastSectionsAndNoneBetweenOrOffAnyPath) {
  // The first section of a path reports CityA and the last reports CityB; a middle section reports
  // "". A one-section path is both first and last, and CityA is what comes back. Section names
  // match without regard to case.
  const struct {
    const char* section;
    const char* city;
  } cases[] = {{"Memphis_Tyre_01", "Memphis"}, {"MEMPHIS_TYRE_03", "Tyre"}, {"Memphis_Tyre_02", ""},
               {"Memphis_Ugarit_01", "Memphis"},  // a path of one section: its start wins
               {"Nowhere", ""},        {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(data.GetPathEndCity(c.section), c.city) << c.section;
  // The lookup ignores case and returns the owning path record as stored, not turned around.
  EXPECT_EQ(data.GetPathForPathSection("ugarit_memphis_01").Name, "Memphis_Ugarit_South");
  EXPECT_EQ(data.GetPathForPathSection("Nowhere").Name, "");
}

TEST_F(CampaignMapQueriesTest, ConnectedCitiesAreListedOnceInByteOrder) {
  // Hiding the North path still leaves Ugarit connected to Memphis. The South path would keep it
  // there anyway, and the result lists Ugarit only once.
  data.HidePath("Memphis_Ugarit_North");  // visibility plays no part
  // Both ends of every path touching the city are considered. The names come back as stored,
  // without repeats, in byte order; that is why "ankh" follows the capitalised names.
  EXPECT_EQ(data.GetConnectedCities("memphis"), (Strings{"Tyre", "Ugarit", "ankh"}));
  EXPECT_EQ(data.GetConnectedCities("Ugarit"), (Strings{"Memphis", "Tyre"}));
  EXPECT_EQ(data.GetConnectedCities("Zafar"), Strings{});
  EXPECT_EQ(data.GetConnectedCities("Nowhere"), Strings{});
}

TEST_F(CampaignMapQueriesTest, ARegionIsDoneWhenEveryCityOfItIsVisited) {
  // Nothing is visited yet. Visited names then match region cities without regard to case, so
  // {"memphis", "TYRE"} completes Nile.
  EXPECT_FALSE(data.AreAllRegionCitiesVisited("Nile"));
  progress.visited = {"memphis"};
  EXPECT_FALSE(data.AreAllRegionCitiesVisited("NILE"));
  progress.visited = {"memphis", "TYRE"};
  EXPECT_TRUE(data.AreAllRegionCitiesVisited("NILE"));
  // South still needs Ugarit and Zafar. An unknown region, like the empty one, has no city left to
  // visit.
  EXPECT_FALSE(data.AreAllRegionCitiesVisited("South"));
  EXPECT_TRUE(data.AreAllRegionCitiesVisited("Empty"));
  EXPECT_TRUE(data.AreAllRegionCitiesVisited("Nowhere"));
}

TEST_F(CampaignMapQueriesTest, EachArtifactCheckAsksForItsOwnArtifact) {
  using Check = bool (CampaignDataManager::*)() const;
  const struct {
    const char* artifact;
    Check check;
  } cases[] = {{"Scryer", &CampaignDataManager::HasScryer},        {"HorusStatue", &CampaignDataManager::HasHorusStatue},
               {"Scarab", &CampaignDataManager::HasScarab},        {"CowOfHathor", &CampaignDataManager::HasCowOfHathor},
               {"Chariot", &CampaignDataManager::HasChariot},      {"Sphinx", &CampaignDataManager::HasSphinx}};
  // Each artifact is given alone in turn, and all six checks are asked. Only the check that
  // belongs to the given artifact may answer true.
  for (const auto& given : cases) {
    progress.artifacts = {given.artifact};
    for (const auto& asked : cases) {
      // The check is called through a pointer to member function on data.
      EXPECT_EQ((data.*asked.check)(), given.artifact == asked.artifact)
          << asked.artifact << " with only " << given.artifact << " given";
    }
  }
  progress.artifacts.clear();
  EXPECT_FALSE(data.HasSphinx());
}

TEST_F(CampaignMapQueriesTest, TheLastCityIsReachedWithAllJarsButOne) {
  // With records jars in the campaign, the last city counts as reached once held is at least
  // records minus one. So 4 records need 3 held, 1 record needs 0 held, and 0 records is never
  // reached, even with 5 held.
  const struct {
    int records;
    std::uint32_t held;
    bool reached;
  } cases[] = {{4, 0, false}, {4, 2, false}, {4, 3, true}, {4, 4, true}, {0, 0, false}, {0, 5, false}, {1, 0, true}};
  for (const auto& c : cases) {
    // A fresh manager for each case keeps the jar records of one case from adding to the next.
    CampaignDataManager fresh;
    for (int i = 1; i <= c.records; ++i) fresh.AddCanopicJar({.Name = "Jar" + std::to_string(i)});
    progress.jars = c.held;
    EXPECT_EQ(fresh.IsLastCityReached(), c.reached) << c.held << " of " << c.records << " jars";
  }
  AddJars(2);
  // Jar lookup ignores case; a name that was never added gives an empty record.
  EXPECT_EQ(data.GetCanopicJarInfo("canopicjar02").Name, "CanopicJar02");
  EXPECT_EQ(data.GetCanopicJarInfo("CanopicJar03").Name, "");
}

TEST_F(CampaignMapQueriesTest, SunDiscsHeldActiveAndDisabled) {
  AddDiscsAndThieves();
  // Nothing is held before any disc is listed in progress and reloaded.
  EXPECT_FALSE(data.HasAnySunDisc());
  EXPECT_FALSE(data.HasActiveSunDisc());
  EXPECT_EQ(data.GetFirstActiveSunDiscName(), "");

  // Held names match the discs without regard to case. Once held, SunDisc2 and SunDisc3 are both
  // held and not disabled.
  progress.sunDiscs = {"sundisc3", "SUNDISC2"};
  Reload();
  EXPECT_TRUE(data.HasAnySunDisc());
  EXPECT_EQ(data.GetFirstActiveSunDiscName(), "SunDisc2") << "list order, not the order the player got them";
  progress.disabledSunDiscs = {"SunDisc2"};
  Reload();
  EXPECT_EQ(data.GetFirstActiveSunDiscName(), "SunDisc3");
  progress.disabledSunDiscs = {"SunDisc2", "SunDisc3"};
  Reload();
  EXPECT_FALSE(data.HasActiveSunDisc());
  EXPECT_EQ(data.GetFirstActiveSunDiscName(), "");
  EXPECT_TRUE(data.HasAnySunDisc()) << "a disabled disc is still held";

  // GetSunDisc hands back the pointer owned by the list, matched without regard to case; an
  // unknown name gives nullptr.
  EXPECT_EQ(data.GetSunDisc("SUNDISC1"), data.GetSunDiscs()[0].get());
  EXPECT_EQ(data.GetSunDisc("SunDisc4"), nullptr);
}

TEST_F(CampaignMapQueriesTest, ThievesPlacedCapturedAndTheirLevels) {
  AddDiscsAndThieves();
  // A thief is active only when it is placed and not captured. "Uncaptured" looks at capture
  // alone, so thief1 qualifies whether placed or not.
  EXPECT_FALSE(data.HasActiveThief());
  EXPECT_EQ(data.GetFirstUncapturedThiefName(), "thief1") << "placed or not";
  progress.placedThieves = {"THIEF2"};
  Reload();
  EXPECT_EQ(data.GetFirstActiveThiefName(), "thief2");
  progress.capturedThieves = {"thief2"};
  Reload();
  EXPECT_FALSE(data.HasActiveThief());
  EXPECT_EQ(data.GetFirstActiveThiefName(), "");
  EXPECT_EQ(data.GetFirstUncapturedThiefName(), "thief1");
  progress.capturedThieves = {"thief1", "thief2"};
  Reload();
  EXPECT_EQ(data.GetFirstUncapturedThiefName(), "");

  // Thief lookups ignore case and return the pointer held in the list. An unknown thief gives
  // nullptr and an empty level name.
  EXPECT_EQ(data.GetThief("Thief2"), data.GetThieves()[1].get());
  EXPECT_EQ(data.GetThiefLevelName("THIEF2"), "Battle02");
  EXPECT_EQ(data.GetThief("thief3"), nullptr);
  EXPECT_EQ(data.GetThiefLevelName("thief3"), "");
}

// Without the statistics (none started) the player is a fresh one.
TEST(CampaignMapQueriesWithoutProgressTest, AFreshPlayerHasNothing) {
  // No CampaignProgressFake exists here. A single jar record with nothing held matches the {1, 0,
  // true} case above, and the one thief is still uncaptured.
  CampaignDataManager data;
  data.AddCanopicJar({.Name = "Jar"});
  data.AddSunDisc(std::make_unique<SunDisc>("SunDisc1", "", "", "", 1, "", "", ""));
  data.AddThief(std::make_unique<Thief>("thief1", "", "", "", 1, 1, "", ""));
  data.AddRegion({.Name = "Nile", .Cities = {"Memphis"}});
  EXPECT_FALSE(data.HasSphinx());
  EXPECT_FALSE(data.HasAnySunDisc());
  EXPECT_FALSE(data.HasActiveThief());
  EXPECT_EQ(data.GetFirstUncapturedThiefName(), "thief1");
  EXPECT_TRUE(data.IsLastCityReached()) << "one jar: all but one are held";
  EXPECT_FALSE(data.AreAllRegionCitiesVisited("Nile"));
}

}  // namespace
}  // namespace tesk
