// The adventure progress queries over records set up directly: name
// matching, the orders of the maps, the thieves' saved states, the map
// records and the jar display.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk {
namespace {

using Names = std::vector<std::string>;

// Neither ResetStats nor handler subscription runs here; the records are set directly through the
// peer.
class StatsProgressQueriesTest : public ::testing::Test {
 protected:
  StatsProgressQueriesTest() : peer(manager) {}
  StatsManager manager;
  StatsManagerTestPeer peer;
};

TEST_F(StatsProgressQueriesTest, NameListsMatchIgnoringCaseButNotLength) {
  peer.visitedCities() = {"Memphis"};
  peer.playedMaps() = {"Vale01_b"};
  peer.reachedPathSections() = {"Memphis_Tyre_01"};
  peer.givenArtifacts() = {"Scarab"};
  peer.sunDiscs() = {"SunDisc1"};
  peer.disabledSunDiscs() = {"SunDisc2"};
  peer.givenThieves() = {"Thief1"};
  peer.capturedThieves() = {"Thief2"};
  struct Case {
    const char* query;
    // A pointer to a const query member that takes its name by value, so one loop can run all
    // eight queries.
    bool (StatsManager::*ask)(std::string) const;
    std::string held;
  };
  const Case cases[] = {
      {"IsCityVisited", &StatsManager::IsCityVisited, "MEMPHIS"},
      {"HasPlayedMap", &StatsManager::HasPlayedMap, "vale01_B"},
      {"IsPathSectionReached", &StatsManager::IsPathSectionReached, "memphis_tyre_01"},
      {"IsArtifactGiven", &StatsManager::IsArtifactGiven, "SCARAB"},
      {"HasSunDisc", &StatsManager::HasSunDisc, "sundisc1"},
      {"IsSunDiscDisabled", &StatsManager::IsSunDiscDisabled, "SUNDISC2"},
      {"IsThiefGiven", &StatsManager::IsThiefGiven, "thief1"},
      {"IsThiefCaptured", &StatsManager::IsThiefCaptured, "THIEF2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_TRUE((manager.*c.ask)(c.held));
    // One trailing blank or one missing last character fails even though case is ignored, so the
    // lengths must match.
    EXPECT_FALSE((manager.*c.ask)(c.held + " "));
    EXPECT_FALSE((manager.*c.ask)(c.held.substr(0, c.held.size() - 1)));
    // The empty name never matches a held name.
    EXPECT_FALSE((manager.*c.ask)(""));
  }
}

TEST_F(StatsProgressQueriesTest, AFragmentOnlyFoundIsHeldButNotGiven) {
  peer.foundFragments() = {"Scarab_01"};
  peer.givenFragments() = {"Scarab_02"};
  // A fragment that was only found still counts as held, but it counts as given only once it is in
  // the given list.
  EXPECT_TRUE(manager.HasFragment("scarab_01"));
  EXPECT_FALSE(manager.IsFragmentGiven("Scarab_01"));
  EXPECT_TRUE(manager.HasFragment("Scarab_02"));
  EXPECT_TRUE(manager.IsFragmentGiven("SCARAB_02"));
  EXPECT_FALSE(manager.HasFragment("Scarab_03"));
}

TEST_F(StatsProgressQueriesTest, TheDiscAtACityIsTheFirstInUpperCasedOrder) {
  // Byte order would put "sun_a" first ('_' < 'b'); upper-cased, 'B' < '_'.
  peer.sunDiscCities()["sun_a"] = "Memphis";
  peer.sunDiscCities()["sunb"] = "MEMPHIS";
  peer.sunDiscCities()["SunDisc9"] = "Tyre";
  // Both "sun_a" and "sunb" stand at Memphis under different cases; upper-cased ordering picks
  // "sunb".
  EXPECT_EQ(manager.GetSunDiscAtCity("memphis"), "sunb");
  EXPECT_TRUE(manager.IsSunDiscPlacedAtCity("mEMPHIS"));
  // A city with no disc gives the empty name, and the placed query answers false.
  EXPECT_EQ(manager.GetSunDiscAtCity("Babylon"), "");
  EXPECT_FALSE(manager.IsSunDiscPlacedAtCity("Babylon"));
  EXPECT_EQ(manager.GetSunDiscCity("SUNDISC9"), "Tyre");
  EXPECT_EQ(manager.GetSunDiscCity("SunDisc3"), "");
}

TEST_F(StatsProgressQueriesTest, AThiefsSavedStateIsReadIgnoringCase) {
  struct Case {
    const char* thief;
    const char* directionText;
    const char* stateText;
    CardinalDirection direction;
    ThiefState state;
  };
  // Direction and state texts match ignoring case. "TRAPPED", an unknown text, or text with a
  // trailing blank reads as ROAM, and an unknown direction reads as NO_DIRECTION.
  const Case cases[] = {
      {"Thief1", "north", "evade_player", NORTH, EVADE_PLAYER},
      {"Thief2", "SOUTH", "Evade_Sun_Disc", SOUTH, EVADE_SUN_DISC},
      {"Thief3", "East", "ROAM", EAST, ROAM},
      {"Thief4", "west", "TRAPPED", WEST, ROAM},
      {"Thief5", "NO_DIRECTION", "", NO_DIRECTION, ROAM},
      {"Thief6", "up", "EVADE_PLAYER ", NO_DIRECTION, ROAM},
  };
  for (const Case& c : cases) {
    peer.thiefPathSections()[c.thief] = std::string(c.thief) + "_section";
    peer.thiefDirections()[c.thief] = c.directionText;
    peer.thiefStates()[c.thief] = c.stateText;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thief);
    std::string asked = c.thief;
    // The thief is asked for in upper case to show the saved entries are found ignoring case.
    for (char& ch : asked) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const ThiefSaveState state = manager.GetThiefState(asked);
    EXPECT_EQ(state.pathSection, std::string(c.thief) + "_section");
    EXPECT_EQ(state.direction, c.direction);
    EXPECT_EQ(state.state, c.state);
  }
}

TEST_F(StatsProgressQueriesTest, AThiefWithoutEntriesStandsNowhereAndRoams) {
  peer.thiefDirections()["Thief1"] = "NORTH";
  peer.thiefStates()["Thief1"] = "EVADE_PLAYER";
  // Neither the empty name nor an unknown thief picks up Thief1's entries.
  for (const char* thief : {"", "Thief7"}) {
    SCOPED_TRACE(thief);
    const ThiefSaveState state = manager.GetThiefState(thief);
    EXPECT_EQ(state.pathSection, "");
    EXPECT_EQ(state.sourceCity, "");
    EXPECT_EQ(state.destinationCity, "");
    EXPECT_EQ(state.direction, NO_DIRECTION);
    EXPECT_EQ(state.state, ROAM);
  }
}

TEST_F(StatsProgressQueriesTest, AMapHelpStoredAsNotPlayedAnswersLikeAnUnknownOne) {
  // A help stored as false answers like an id never stored.
  peer.mapHelpPlayed()["FirstThief"] = false;
  peer.mapHelpPlayed()["Intro"] = true;
  EXPECT_FALSE(manager.IsMapHelpPlayed("FirstThief"));
  EXPECT_FALSE(manager.IsMapHelpPlayed("Unknown"));
  EXPECT_TRUE(manager.IsMapHelpPlayed("INTRO"));
}

TEST_F(StatsProgressQueriesTest, MapRecordsAreMadeOncePerNameByteForByte) {
  StatsManager::StatList& first = manager.GetOrCreateMapStats("Vale01");
  ASSERT_FALSE(first.empty());
  EventStat* firstRecord = first.front().get();
  StatsManager::StatList& again = manager.GetOrCreateMapStats("Vale01");
  // Asking again returns the same list object, and its records are not rebuilt.
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again.front().get(), firstRecord);  // not rebuilt
  // Unlike the other name lookups, map records match byte for byte, so the upper-cased name gets a
  // separate list of the same length.
  StatsManager::StatList& other = manager.GetOrCreateMapStats("VALE01");
  EXPECT_NE(&other, &first);
  EXPECT_EQ(other.size(), first.size());
}

TEST_F(StatsProgressQueriesTest, DeletingTheStatisticsDisconnectsThemAndForgetsTheCurrentMap) {
  // ResetStats first, so DeleteStats has lists to delete.
  manager.ResetStats();
  StatsManager::StatList& map = manager.GetOrCreateMapStats("Vale01");
  for (auto& stat : map) stat->Connect();
  peer.currentMapStats() = &map;
  const std::string event = map.front()->GetEventName();
  // The slot count of the first record's event before deleting; a smaller count afterwards shows
  // DeleteStats disconnected it.
  const std::size_t before = EventSystem::Get().GetOrCreateEvent(event).num_slots();
  manager.DeleteStats();
  EXPECT_LT(EventSystem::Get().GetOrCreateEvent(event).num_slots(), before);
  // DeleteStats sets the current map pointer to null.
  EXPECT_EQ(peer.currentMapStats(), nullptr);
  EXPECT_TRUE(manager.GetGlobalStats().empty());
  EXPECT_TRUE(manager.GetAchievements().empty());
  EXPECT_TRUE(manager.GetLevelStats().empty());
  EXPECT_TRUE(peer.adventureStats().empty());
  EXPECT_TRUE(peer.puzzleStats().empty());
  // A map asked for again starts from fresh records.
  EXPECT_FALSE(manager.GetOrCreateMapStats("Vale01").front()->IsConnected());
}

TEST_F(StatsProgressQueriesTest, CanopicJarsAreShownOnlyWhenAskedAndInTheOrderReceived) {
  EventRecorder recorder({"UIResetCanopicJars", "UIShowCanopicJar03", "UIShowCanopicJar01"});
  // With no jars held, showing sends only the reset event; hiding with jars held also sends only
  // the reset.
  manager.ShowCanopicJars(true);
  peer.canopicJars() = {"CanopicJar03", "CanopicJar01"};
  manager.ShowCanopicJars(false);
  EXPECT_EQ(recorder.heard, (Names{"UIResetCanopicJars", "UIResetCanopicJars"}));
  recorder.heard.clear();
  manager.ShowCanopicJars(true);
  // Showing sends the reset, then one "UIShow" event per jar named after it, in the order the jars
  // were received.
  EXPECT_EQ(recorder.heard, (Names{"UIResetCanopicJars", "UIShowCanopicJar03", "UIShowCanopicJar01"}));
  EXPECT_EQ(manager.GetCanopicJars(), (Names{"CanopicJar03", "CanopicJar01"}));
  EXPECT_EQ(manager.GetCanopicJarCount(), 2u);
}

}  // namespace
}  // namespace tesk
