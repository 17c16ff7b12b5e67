// The adventure progress events as the campaign map, the thieves, the
// discs, the jar awards and the console fire them, reaching a manager that
// subscribed its handlers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/tests/CampaignDataTestSupport.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk {
namespace {

using Names = std::vector<std::string>;

// The params are passed by pointer to the event system's single instance; with no params an empty
// set is sent.
void Fire(const char* event, NamedParams params = {}) { EventSystem::Get().FireEvent(event, &params); }

// Every value is set as a string, so handlers that read a string find each one.
NamedParams Bag(std::initializer_list<std::pair<const char*, std::string>> values) {
  NamedParams params;
  for (const auto& [name, value] : values) params.Set(name, value);
  return params;
}

class StatsProgressHandlersTest : public ::testing::Test {
 protected:
  // The peer is built from the manager, which works because the manager is declared before it; the
  // stats are reset before the handlers are subscribed.
  StatsProgressHandlersTest() : peer(manager) {
    AddTestCities(campaignData, kAdventureCityNames);
    // Adds City1 to City18 to the campaign data so the all-cities test can reach its eighteenth
    // city.
    for (int i = 1; i <= 18; ++i) AddTestCities(campaignData, {"City" + std::to_string(i)});
    manager.ResetStats();
    peer.Subscribe();
  }
  CampaignDataManager campaignData;
  StatsManager manager;
  StatsManagerTestPeer peer;
};

// Handlers that take a name under a descriptive key or under "Params": which
// one wins when both come, and that neither leaves the record alone.
struct FallbackCase {
  const char* event;
  const char* descriptive;
  // True where "Params" wins when both keys are sent; false where the descriptive key wins.
  bool paramsFirst;
  std::string& (*field)(StatsManagerTestPeer&);
};

TEST_F(StatsProgressHandlersTest, NamesAreReadUnderTheirKeyOrParamsInTheHandlersOrder) {
  const FallbackCase cases[] = {
      {"PathSectionReached", "PathSectionName", true, [](StatsManagerTestPeer& p) -> std::string& { return p.currentPathSection(); }},
      {"SetStory", "StoryName", true, [](StatsManagerTestPeer& p) -> std::string& { return p.storyName(); }},
      {"SetTutorial", "TutorialName", true, [](StatsManagerTestPeer& p) -> std::string& { return p.tutorialName(); }},
      {"TrapThief", "ThiefName", true, [](StatsManagerTestPeer& p) -> std::string& { return p.trappedThief(); }},
      {"FoundSunDisc", "SunDiscName", false, [](StatsManagerTestPeer& p) -> std::string& { return p.foundSunDisc(); }},
      {"SetThiefSpawnPath", "PathName", false, [](StatsManagerTestPeer& p) -> std::string& { return p.thiefSpawnPath(); }},
      {"ReceiveCanopicJar", "JarName", false, [](StatsManagerTestPeer& p) -> std::string& { return p.receivedCanopicJar(); }},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.event);
    // Both keys are sent with different values, so the stored value shows which key the handler
    // reads first.
    Fire(c.event, Bag({{c.descriptive, "Described"}, {"Params", "Passed"}}));
    EXPECT_EQ(c.field(peer), c.paramsFirst ? "Passed" : "Described");
    // Each key alone must also be taken.
    Fire(c.event, Bag({{"Params", "OnlyPassed"}}));
    EXPECT_EQ(c.field(peer), "OnlyPassed");
    Fire(c.event, Bag({{c.descriptive, "OnlyDescribed"}}));
    EXPECT_EQ(c.field(peer), "OnlyDescribed");
    // A name of another type counts as absent.
    NamedParams wrongType;
    wrongType.Set(c.descriptive, 7);
    // The descriptive key holds an int, and "Params" is not sent.
    Fire(c.event, wrongType);
    // SetStory and SetTutorial empty their field when they find no string name; the other handlers
    // keep the previous "OnlyDescribed".
    const bool emptiedFirst = std::string(c.event) == "SetStory" || std::string(c.event) == "SetTutorial";
    EXPECT_EQ(c.field(peer), emptiedFirst ? "" : "OnlyDescribed");
  }
}

TEST_F(StatsProgressHandlersTest, ListsHoldEachNameOnceWhateverItsCase) {
  struct ListCase {
    const char* event;
    const char* key;
    Names& (*list)(StatsManagerTestPeer&);
  };
  const ListCase cases[] = {
      {"PathSectionReached", "PathSectionName", [](StatsManagerTestPeer& p) -> Names& { return p.reachedPathSections(); }},
      {"OnPlayedMap", "MapId", [](StatsManagerTestPeer& p) -> Names& { return p.playedMaps(); }},
      {"FindFragment", "Name", [](StatsManagerTestPeer& p) -> Names& { return p.foundFragments(); }},
      {"GiveSunDisc", "SunDiscName", [](StatsManagerTestPeer& p) -> Names& { return p.sunDiscs(); }},
      {"DisableSunDisc", "SunDiscName", [](StatsManagerTestPeer& p) -> Names& { return p.disabledSunDiscs(); }},
      {"GiveThief", "ThiefName", [](StatsManagerTestPeer& p) -> Names& { return p.givenThieves(); }},
      {"CaptureThief", "ThiefName", [](StatsManagerTestPeer& p) -> Names& { return p.capturedThieves(); }},
      {"GiveCanopicJar", "JarName", [](StatsManagerTestPeer& p) -> Names& { return p.canopicJars(); }},
      {"BonusLevelWon", "RegionName", [](StatsManagerTestPeer& p) -> Names& { return p.wonBonusRegions(); }},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.event);
    // "ALPHA_ONE" matches "Alpha_One" ignoring case and is not added; the spelling first stored is
    // kept.
    Fire(c.event, Bag({{c.key, "Alpha_One"}}));
    Fire(c.event, Bag({{c.key, "ALPHA_ONE"}}));
    Fire(c.event, Bag({{c.key, "Beta"}}));
    Fire(c.event, Bag({{c.key, "Alpha_One "}}));  // a trailing blank is another name
    // The list keeps the order of first arrival.
    EXPECT_EQ(c.list(peer), (Names{"Alpha_One", "Beta", "Alpha_One "}));
  }
}

TEST_F(StatsProgressHandlersTest, ReachingACityMovesThePlayerAndGrowsTheVisitedListOnce) {
  // A path section and destination are set directly so the arrival below can be seen to clear
  // them.
  peer.currentPathSection() = "Memphis_Tyre_01";
  peer.destinationCity() = "Tyre";
  Fire("CityReached", Bag({{"CityName", "Memphis"}}));
  Fire("CityReached", Bag({{"CityName", "Tyre"}}));
  peer.currentPathSection() = "Tyre_Memphis_02";
  peer.destinationCity() = "Memphis";
  // Arriving back at Memphis in upper case moves the player but does not add Memphis again.
  Fire("CityReached", Bag({{"CityName", "MEMPHIS"}}));
  EXPECT_EQ(peer.visitedCities(), (Names{"Memphis", "Tyre"}));
  // Reaching a city empties both the current path section and the destination city.
  EXPECT_EQ(peer.currentPathSection(), "");
  EXPECT_EQ(peer.destinationCity(), "");
  // The visited query matches ignoring case.
  EXPECT_TRUE(manager.IsCityVisited("tyre"));
  // No name, or one that is empty, moves nobody.
  Fire("CityReached");
  Fire("CityReached", Bag({{"CityName", ""}}));
  // Neither nameless arrival adds a city.
  EXPECT_EQ(peer.visitedCities().size(), 2u);
  // The current city stays set after the nameless arrivals.
  EXPECT_FALSE(peer.currentCity().empty());
}

TEST_F(StatsProgressHandlersTest, TheEighteenthCityAndEveryLaterArrivalAnnounceAllCitiesVisited) {
  EventRecorder recorder({"AllCitiesVisited"});
  for (int i = 1; i <= 17; ++i) Fire("CityReached", Bag({{"CityName", "City" + std::to_string(i)}}));
  EXPECT_TRUE(recorder.heard.empty());
  // The 18th distinct city gives the first announcement.
  Fire("CityReached", Bag({{"CityName", "City18"}}));
  EXPECT_EQ(recorder.heard.size(), 1u);
  // A repeat city and even a nameless arrival each announce again, taking the count from 1 to 3.
  Fire("CityReached", Bag({{"CityName", "City3"}}));
  Fire("CityReached");
  EXPECT_EQ(recorder.heard.size(), 3u);
  // After ResetCities, visiting City1 again gives no announcement.
  Fire("ResetCities");
  Fire("CityReached", Bag({{"CityName", "City1"}}));
  EXPECT_EQ(recorder.heard.size(), 3u);
}

TEST_F(StatsProgressHandlersTest, GivingAndCapturingEmptyTheWaitingNameOnlyWhereTheyShould) {
  // A disc given again still clears the found one.
  Fire("GiveSunDisc", Bag({{"SunDiscName", "SunDisc1"}}));
  Fire("FoundSunDisc", Bag({{"SunDiscName", "SunDisc1"}}));
  // The disc is already held, and the second give uses another case, yet the found disc is still
  // emptied.
  Fire("GiveSunDisc", Bag({{"SunDiscName", "sundisc1"}}));
  EXPECT_EQ(peer.foundSunDisc(), "");
  // The received jar handed over waits no more, also when it was held
  // already (a captured thief's jar is held at once and handed over on the
  // map later); another jar already held leaves the received one waiting.
  Fire("ReceiveCanopicJar", Bag({{"JarName", "CanopicJar01"}}));
  Fire("GiveCanopicJar", Bag({{"JarName", "CanopicJar01"}}));
  EXPECT_EQ(peer.receivedCanopicJar(), "");
  Fire("ReceiveCanopicJar", Bag({{"JarName", "CanopicJar01"}}));
  // Receiving again and giving in upper case empties the waiting jar, and the held list still has
  // the jar only once.
  Fire("GiveCanopicJar", Bag({{"JarName", "CANOPICJAR01"}}));
  EXPECT_EQ(peer.receivedCanopicJar(), "");
  EXPECT_EQ(peer.canopicJars(), std::vector<std::string>{"CanopicJar01"});
  // CanopicJar02 is held before CanopicJar03 is received; giving CanopicJar02 again leaves
  // CanopicJar03 waiting.
  Fire("GiveCanopicJar", Bag({{"JarName", "CanopicJar02"}}));
  Fire("ReceiveCanopicJar", Bag({{"JarName", "CanopicJar03"}}));
  Fire("GiveCanopicJar", Bag({{"JarName", "CanopicJar02"}}));
  EXPECT_EQ(peer.receivedCanopicJar(), "CanopicJar03");
  // A thief captured again still frees the trap.
  Fire("CaptureThief", Bag({{"ThiefName", "Thief1"}}));
  Fire("TrapThief", Bag({{"ThiefName", "Thief1"}}));
  // Capturing an already captured thief still empties the trapped thief.
  Fire("CaptureThief", Bag({{"ThiefName", "Thief1"}}));
  EXPECT_EQ(peer.trappedThief(), "");
  // Without a name nothing is given and nothing emptied.
  Fire("FoundSunDisc", Bag({{"SunDiscName", "SunDisc2"}}));
  // A give with no disc name leaves the found disc as it was.
  Fire("GiveSunDisc");
  EXPECT_EQ(peer.foundSunDisc(), "SunDisc2");
}

TEST_F(StatsProgressHandlersTest, ADiscStandsAtOneCityAtATime) {
  Fire("PlaceSunDisc", Bag({{"SunDiscName", "SunDisc1"}, {"CityName", "Memphis"}}));
  // Placing the same disc under another case replaces its city instead of adding a second entry.
  Fire("PlaceSunDisc", Bag({{"SunDiscName", "SUNDISC1"}, {"CityName", "Tyre"}}));
  EXPECT_EQ(manager.GetSunDiscCity("sundisc1"), "Tyre");
  // After the move, Memphis has no disc.
  EXPECT_FALSE(manager.IsSunDiscPlacedAtCity("Memphis"));
  // An empty city, a missing city or a missing disc name each leave the placement unchanged.
  Fire("PlaceSunDisc", Bag({{"SunDiscName", "SunDisc1"}, {"CityName", ""}}));
  Fire("PlaceSunDisc", Bag({{"SunDiscName", "SunDisc1"}}));
  Fire("PlaceSunDisc", Bag({{"CityName", "Babylon"}}));
  EXPECT_EQ(manager.GetSunDiscCity("SunDisc1"), "Tyre");
  ASSERT_EQ(peer.sunDiscCities().size(), 1u);
  // The map compares keys ignoring case and keeps the key spelling from the first placement.
  EXPECT_EQ(peer.sunDiscCities().begin()->first.str(), "SunDisc1");  // the spelling first stored
}

TEST_F(StatsProgressHandlersTest, DisablingWithoutANameRecordsTheEmptyNameOnce) {
  // No name records the empty name. The second event's "Params" is not read, so it is the same
  // empty name and is not added again.
  Fire("DisableSunDisc");
  Fire("DisableSunDisc", Bag({{"Params", "SunDisc1"}}));  // no "Params" fallback here
  EXPECT_EQ(peer.disabledSunDiscs(), (Names{""}));
}

TEST_F(StatsProgressHandlersTest, AThiefsPathSectionIsStoredWithItsDirectionAndStateTexts) {
  struct Case {
    bool withDirection;
    std::int32_t direction;
    bool withState;
    std::int32_t state;
    const char* directionText;
    const char* stateText;
  };
  // Directions and states outside the texts shown fall back: direction 9 becomes "NO_DIRECTION",
  // and TRAPPED and CAPTURED are stored as "ROAM".
  const Case cases[] = {
      {false, 0, false, 0, "NO_DIRECTION", "ROAM"},
      {true, SOUTH, true, EVADE_PLAYER, "SOUTH", "EVADE_PLAYER"},
      {true, WEST, true, EVADE_SUN_DISC, "WEST", "EVADE_SUN_DISC"},
      {true, 9, true, TRAPPED, "NO_DIRECTION", "ROAM"},
      {true, EAST, true, CAPTURED, "EAST", "ROAM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directionText);
    NamedParams params = Bag({{"ThiefName", "Thief1"}, {"PathSectionName", "Tyre_Ugarit_01"},
                              {"SourceCity", "Tyre"}, {"DestinationCity", "Ugarit"}});
    // The enum types are set, not ints, because the handler reads these types.
    if (c.withDirection) params.Set("CurrentDirection", static_cast<CardinalDirection>(c.direction));
    if (c.withState) params.Set("CurrentState", static_cast<ThiefState>(c.state));
    Fire("SetThiefPathSection", params);
    // The handler stored "Thief1"; reading under "THIEF1" and "thief1" finds that entry, so these
    // maps compare keys ignoring case.
    EXPECT_EQ(peer.thiefDirections()["THIEF1"], c.directionText);
    EXPECT_EQ(peer.thiefStates()["thief1"], c.stateText);
    const ThiefSaveState saved = manager.GetThiefState("THIEF1");
    EXPECT_EQ(saved.pathSection, "Tyre_Ugarit_01");
    EXPECT_EQ(saved.sourceCity, "Tyre");
    EXPECT_EQ(saved.destinationCity, "Ugarit");
  }
  // A direction sent as a plain int is of another type: no direction.
  NamedParams plainInt = Bag({{"ThiefName", "Thief2"}});
  plainInt.Set("CurrentDirection", 1);
  Fire("SetThiefPathSection", plainInt);
  EXPECT_EQ(manager.GetThiefState("Thief2").direction, NO_DIRECTION);
  // Without a thief name nothing is stored.
  Fire("SetThiefPathSection", Bag({{"PathSectionName", "Lost"}}));
  // Only Thief1 and Thief2 are stored; the event without a thief name adds nothing.
  EXPECT_EQ(peer.thiefPathSections().size(), 2u);
}

TEST_F(StatsProgressHandlersTest, AMapHelpWithoutPlayedIsRecordedAsNotPlayed) {
  NamedParams played = Bag({{"MapHelpId", "FirstThief"}});
  played.Set("Played", true);
  Fire("UpdateMapHelp", played);
  EXPECT_TRUE(manager.IsMapHelpPlayed("firstthief"));
  // An update without "Played" stores false under the same id, matched ignoring case, so the map
  // still has one entry.
  Fire("UpdateMapHelp", Bag({{"MapHelpId", "FIRSTTHIEF"}}));
  EXPECT_FALSE(manager.IsMapHelpPlayed("FirstThief"));
  ASSERT_EQ(peer.mapHelpPlayed().size(), 1u);
  // No id: the flag is kept under the empty id.
  played.Set("MapHelpId", 3);
  Fire("UpdateMapHelp", played);
  EXPECT_TRUE(manager.IsMapHelpPlayed(""));
}

TEST_F(StatsProgressHandlersTest, LevelsPlayedTakesOnlyASignedInteger) {
  NamedParams params;
  params.Set("LevelsPlayed", 42);
  Fire("SetLevelsPlayed", params);
  // An unsigned value and a missing value are both ignored, so the first value of 42 stays.
  params.Set("LevelsPlayed", 7u);
  Fire("SetLevelsPlayed", params);
  Fire("SetLevelsPlayed");
  EXPECT_EQ(peer.levelsPlayed(), 42);
}

TEST_F(StatsProgressHandlersTest, ANewCampaignConnectsOnlyItsOwnStatistics) {
  struct Case {
    const char* campaign;
    const char* announced;
    bool adventure;
    bool puzzle;
  };
  // Campaign names match ignoring case; any name other than adventure announces the non-adventure
  // campaign.
  const Case cases[] = {
      {"Adventure", "UIStartingAdventureCampaign", true, false},
      {"PUZZLE", "UIStartingNonAdventureCampaign", false, true},
      {"freeplay", "UIStartingNonAdventureCampaign", false, false},
      {"", "UIStartingNonAdventureCampaign", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.campaign);
    // A new recorder for each case, so only that case's announcement is heard.
    EventRecorder recorder({"UIStartingAdventureCampaign", "UIStartingNonAdventureCampaign"});
    Fire("NewCampaign", Bag({{"CampaignName", c.campaign}}));
    EXPECT_EQ(recorder.heard, (Names{c.announced}));
    // Cases run in order against one manager, so the puzzle case also shows that the adventure
    // statistics are disconnected again.
    for (auto& stat : peer.adventureStats()) EXPECT_EQ(stat->IsConnected(), c.adventure);
    for (auto& stat : peer.puzzleStats()) EXPECT_EQ(stat->IsConnected(), c.puzzle);
  }
}

TEST_F(StatsProgressHandlersTest, ResetEventsEmptyTheirGroupAndLeaveTheWaitingNames) {
  Fire("CityReached", Bag({{"CityName", "Memphis"}}));
  Fire("GiveSunDisc", Bag({{"SunDiscName", "SunDisc1"}}));
  Fire("DisableSunDisc", Bag({{"SunDiscName", "SunDisc1"}}));
  Fire("PlaceSunDisc", Bag({{"SunDiscName", "SunDisc1"}, {"CityName", "Memphis"}}));
  Fire("FoundSunDisc", Bag({{"SunDiscName", "SunDisc2"}}));
  Fire("GiveThief", Bag({{"ThiefName", "Thief1"}}));
  Fire("CaptureThief", Bag({{"ThiefName", "Thief1"}}));
  Fire("SetThiefPathSection", Bag({{"ThiefName", "Thief2"}, {"PathSectionName", "A_B_01"}}));
  Fire("TrapThief", Bag({{"ThiefName", "Thief2"}}));
  Fire("SetThiefSpawnPath", Bag({{"PathName", "Memphis_Tyre"}}));
  Fire("FindFragment", Bag({{"Name", "Scarab_01"}}));
  Fire("GiveCanopicJar", Bag({{"JarName", "CanopicJar01"}}));
  Fire("ReceiveCanopicJar", Bag({{"JarName", "CanopicJar02"}}));
  // These records are set directly through the peer rather than by events.
  peer.givenFragments() = {"Scarab_02"};
  peer.givenArtifacts() = {"Scarab"};
  peer.pathsCompleted() = 5;

  for (const char* reset : {"ResetCities", "ResetSunDiscs", "ResetThieves", "ResetFragments", "ResetArtifacts",
                            "ResetCanopicJars"}) {
    Fire(reset);
  }
  EXPECT_TRUE(peer.visitedCities().empty());
  EXPECT_EQ(peer.pathsCompleted(), 0);
  EXPECT_TRUE(peer.sunDiscs().empty());
  EXPECT_TRUE(peer.disabledSunDiscs().empty());
  EXPECT_TRUE(peer.sunDiscCities().empty());
  EXPECT_TRUE(peer.givenThieves().empty());
  EXPECT_TRUE(peer.capturedThieves().empty());
  // ResetThieves also clears a thief's stored path section.
  EXPECT_EQ(manager.GetThiefState("Thief2").pathSection, "");
  EXPECT_TRUE(peer.foundFragments().empty());
  EXPECT_TRUE(peer.givenFragments().empty());
  EXPECT_TRUE(peer.givenArtifacts().empty());
  EXPECT_TRUE(peer.canopicJars().empty());
  EXPECT_EQ(peer.receivedCanopicJar(), "");
  // What the player is doing right now stays.
  EXPECT_EQ(peer.currentCity(), "Memphis");
  EXPECT_EQ(peer.foundSunDisc(), "SunDisc2");
  EXPECT_EQ(peer.trappedThief(), "Thief2");
  EXPECT_EQ(peer.thiefSpawnPath(), "Memphis_Tyre");
}

TEST_F(StatsProgressHandlersTest, ANewAdventureForgetsTheJourneyAndKeepsTheRecords) {
  Fire("NewCampaign", Bag({{"CampaignName", "adventure"}}));
  Fire("CityReached", Bag({{"CityName", "Memphis"}}));
  Fire("PathSectionReached", Bag({{"PathSectionName", "Memphis_Tyre_01"}}));
  Fire("GiveSunDisc", Bag({{"SunDiscName", "SunDisc1"}}));
  Fire("PlaceSunDisc", Bag({{"SunDiscName", "SunDisc1"}, {"CityName", "Memphis"}}));
  Fire("FindFragment", Bag({{"Name", "Scarab_01"}}));
  Fire("GiveThief", Bag({{"ThiefName", "Thief1"}}));
  Fire("SetThiefPathSection", Bag({{"ThiefName", "Thief1"}, {"SourceCity", "Memphis"}}));
  Fire("OnPlayedMap", Bag({{"MapId", "Vale01"}}));
  Fire("GiveCanopicJar", Bag({{"JarName", "CanopicJar01"}}));
  Fire("ReceiveCanopicJar", Bag({{"JarName", "CanopicJar02"}}));
  NamedParams played = Bag({{"MapHelpId", "Intro"}});
  played.Set("Played", true);
  Fire("UpdateMapHelp", played);
  peer.pathsCompleted() = 3;
  peer.levelsPlayed() = 12;
  peer.cliffhangerPlayed() = true;
  peer.hasSeenHiddenPathRevealed() = true;
  peer.adventurePlayTime() = 360.5;
  peer.savedAdventureDifficulty() = "Medium";
  peer.lastGivenFragment() = "Scarab_02";
  Fire("BonusLevelWon", Bag({{"RegionName", "Levant"}}));
  ASSERT_TRUE(manager.IsRegionBonusLevelWon("levant"));

  // The new adventure fires ResetThieves before ResetSunDiscs, as the expected order below shows.
  EventRecorder recorder({"ResetThieves", "ResetSunDiscs"});
  Fire("StartNewAdventure", Bag({{"Params", "Hard"}}));

  EXPECT_EQ(recorder.heard, (Names{"ResetThieves", "ResetSunDiscs"}));
  // The city is gone under either case.
  for (const char* name : {"Memphis", "memphis"}) EXPECT_FALSE(manager.IsCityVisited(name));
  EXPECT_FALSE(manager.IsPathSectionReached("Memphis_Tyre_01"));
  EXPECT_FALSE(manager.HasSunDisc("SunDisc1"));
  EXPECT_FALSE(manager.IsSunDiscPlacedAtCity("Memphis"));
  EXPECT_FALSE(manager.HasFragment("Scarab_01"));
  EXPECT_FALSE(manager.IsThiefGiven("Thief1"));
  EXPECT_EQ(manager.GetThiefState("Thief1").sourceCity, "");
  EXPECT_FALSE(manager.HasPlayedMap("Vale01"));
  EXPECT_EQ(manager.GetCanopicJarCount(), 0u);
  EXPECT_FALSE(manager.IsMapHelpPlayed("Intro"));
  EXPECT_EQ(peer.currentCity(), "");
  EXPECT_EQ(peer.levelsPlayed(), 0);
  EXPECT_FALSE(peer.cliffhangerPlayed());
  EXPECT_FALSE(peer.hasSeenHiddenPathRevealed());
  EXPECT_EQ(peer.adventurePlayTime(), 0.0);
  // The difficulty is taken from "Params".
  EXPECT_EQ(peer.savedAdventureDifficulty(), "Hard");
  EXPECT_FALSE(manager.IsRegionBonusLevelWon("Levant"));
  // The jar of the adventure left is never handed over in the new one.
  EXPECT_EQ(peer.receivedCanopicJar(), "");
  // Kept: the completed paths, the last fragment given.
  EXPECT_EQ(peer.pathsCompleted(), 3);
  EXPECT_EQ(peer.lastGivenFragment(), "Scarab_02");

  // Without "Params" the difficulty to continue stays.
  Fire("StartNewAdventure");
  EXPECT_EQ(peer.savedAdventureDifficulty(), "Hard");
}

TEST_F(StatsProgressHandlersTest, CompletingTheAdventureOffersTheInsaneDifficulty) {
  EventRecorder recorder({"UIShowInsaneDifficultySelection"});
  // One event fired with no params gives one offer of the difficulty.
  Fire("AdventureCampaignComplete");
  EXPECT_EQ(recorder.heard.size(), 1u);
}

TEST_F(StatsProgressHandlersTest, ACanopicJarShotChangesNothing) {
  Fire("ReceiveCanopicJar", Bag({{"JarName", "CanopicJar02"}}));
  // Both a jar name and "Params" are sent, yet no jar is added and the waiting jar stays.
  Fire("OnShotCanopicJar", Bag({{"JarName", "CanopicJar01"}, {"Params", "CanopicJar01"}}));
  EXPECT_EQ(manager.GetCanopicJarCount(), 0u);
  EXPECT_EQ(peer.receivedCanopicJar(), "CanopicJar02");
}

}  // namespace
}  // namespace tesk
