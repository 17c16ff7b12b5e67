// Travel on the campaign map: what a click on a city starts, the travel
// button's destination, and "MovePlayer" on foot and by chariot (which
// reports a journey once, and never for a city the chariot cannot reach).
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputEvent.h"
#include "game/campaignmap/tests/CampaignMapTestSupport.h"

namespace tesk::maptests {
namespace {

const std::vector<std::string> kTravelEvents = {
    "DisplayMapHelp",  "CampaignMapResetArtifactSelection", "UISetSelectedCityLargeTexture",
    "UISetSelectedCitySubText", "UIShowTravelToCityButton", "DestinationSelected", "PathSectionReached",
    "CityReached", "PathCompleted", "RefreshCampaignMap", "OnViewedMapHelp"};

class CampaignMapTravelTest : public MapWorld {};

TEST_F(CampaignMapTravelTest, ACityClickOffersTravelOnlyWhereAPathLeads) {
  struct Case {
    const char* name;
    const char* city;
    bool result;
    std::vector<std::string> events;
    const char* selectedPath;
  };
  const Case cases[] = {
      {"the current city", "zemti", false,
       {"DisplayMapHelp YouAreCurrentlyInThisCity", "CampaignMapResetArtifactSelection"}, ""},
      {"a neighbour", "Memphis", true,
       {"DisplayMapHelp CanTravelToCity", "UISetSelectedCityLargeTexture", "UISetSelectedCitySubText",
        "UIShowTravelToCityButton", "CampaignMapResetArtifactSelection"},
       "Zemti_Memphis"},
      {"a city no path joins", "Tyre", false,
       {"DisplayMapHelp CannotTravelToCity", "CampaignMapResetArtifactSelection"}, ""},
      // The hidden city is not visible and the player holds no jars.
      {"a hidden city", "Hotan", false, {"CampaignMapResetArtifactSelection"}, ""},
  };
  LoadedMap("Zemti");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventSpy spy(kTravelEvents);
    EXPECT_EQ(map->OnCityClicked(data.GetCityInfo(c.city), true), c.result);
    EXPECT_EQ(spy.heard, c.events);
    EXPECT_EQ(map->GetSelectedPath(), c.selectedPath);
  }
}

TEST_F(CampaignMapTravelTest, WhileASpokenHelpIsUpAClickOffersNoTravel) {
  AddHelp("Intro", MAP_HELP_TIMED, 5.0f, "Voice");
  LoadedMap("Zemti");
  FireText("DisplayMapHelp", "MapHelpId", "Intro");
  map->UpdateSequence();
  ASSERT_EQ(map->GetCurrentHelp().id, "Intro");
  EventSpy spy(kTravelEvents);
  EXPECT_FALSE(map->OnCityClicked(data.GetCityInfo("Memphis"), true));
  // The click asks for no help (an empty id shows nothing) and opens no panel.
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"DisplayMapHelp ", "CampaignMapResetArtifactSelection"}));
}

// A thief's or sun disc's help is spoken for its time: once it has run, with
// nothing after it, the cities take clicks again.
TEST_F(CampaignMapTravelTest, ASpokenTimedHelpThatHasRunLetsTheCitiesTakeClicks) {
  AddHelp("Thief", MAP_HELP_TIMED, 6.0f, "Voice");
  LoadedMap("Zemti");
  FireText("DisplayMapHelp", "MapHelpId", "Thief");
  map->UpdateSequence();
  ASSERT_EQ(map->GetCurrentHelp().id, "Thief");
  EXPECT_FALSE(map->OnCityClicked(data.GetCityInfo("Memphis"), true));
  map->Update(6.5f);
  map->UpdateSequence();
  ASSERT_FALSE(map->GetCurrentHelp().shown);
  EXPECT_TRUE(map->OnCityClicked(data.GetCityInfo("Memphis"), true));
  EXPECT_EQ(map->GetSelectedPath(), "Zemti_Memphis");
}

// The fork's help lasts without a duration: it says "Try it now!" and must
// let the player try, once it has been put up and spoken.
TEST_F(CampaignMapTravelTest, ALastingHelpWithoutADurationLetsTheCitiesTakeClicksOnceSpoken) {
  AddHelp("Fork", MAP_HELP_PERSISTENT, 0.0f, "Voice");
  AddHelp("Over", MAP_HELP_MOUSE_OVER, 0.0f);
  LoadedMap("Zemti");
  FireText("DisplayMapHelp", "MapHelpId", "Fork");
  map->UpdateSequence();
  ASSERT_EQ(map->GetCurrentHelp().id, "Fork");
  map->Draw();
  EXPECT_EQ(map->GetCurrentHelp().prompt, "#TryIt");
  EventSpy spy(kTravelEvents);
  EXPECT_TRUE(map->OnCityClicked(data.GetCityInfo("Memphis"), true));
  EXPECT_EQ(map->GetSelectedPath(), "Zemti_Memphis");
  // A mouse-over help is taken again, and ends the lasting help's turn.
  FireText("DisplayMapHelp", "MapHelpId", "Over");
  map->UpdateSequence();
  map->UpdateSequence();
  EXPECT_EQ(map->GetCurrentHelp().id, "Over");
}

TEST_F(CampaignMapTravelTest, TheTravelButtonChoosesTheFarEndOfTheSelectedPathAndStopsInput) {
  for (const char* from : {"Zemti", "Memphis"}) {
    SCOPED_TRACE(from);
    LoadedMap(from);
    Fire("CampaignMapReady");
    ASSERT_TRUE(map->IsInputEnabled());
    map->OnCityClicked(data.GetCityInfo(std::string(from) == "Zemti" ? "Memphis" : "Zemti"), true);
    EventSpy spy({"DestinationSelected"});
    Fire("CityOKClicked");
    EXPECT_EQ(spy.heard, (std::vector<std::string>{std::string("DestinationSelected ") +
                                                   (std::string(from) == "Zemti" ? "Memphis" : "Zemti")}));
    EXPECT_FALSE(map->IsInputEnabled());
  }
}

TEST_F(CampaignMapTravelTest, MovePlayerWalksEverySectionAndReportsTheArrival) {
  LoadedMap("Zemti");
  EventSpy spy(kTravelEvents);
  NamedParams params;
  params.Set("CityName", std::string("Memphis"));
  EventSystem::Get().FireEvent("MovePlayer", &params);
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"DisplayMapHelp CanTravelToCity",
                                                 "CampaignMapResetArtifactSelection", "DestinationSelected Memphis",
                                                 "PathSectionReached ZM1", "PathSectionReached ZM2",
                                                 "CityReached Memphis", "PathCompleted"}));
  EXPECT_EQ(stats.GetCurrentCity(), "Memphis");
  EXPECT_TRUE(stats.IsPathSectionReached("ZM2"));
}

TEST_F(CampaignMapTravelTest, TheChariotCarriesThePlayerOnceToAVisitedCityAndNowhereElse) {
  struct Case {
    const char* name;
    bool owned;
    const char* city;
    std::vector<std::string> events;
    const char* endsIn;
  };
  const Case cases[] = {
      // Not owned: the click is an ordinary travel click, but the chariot
      // journey asked for does not happen, on foot or otherwise.
      {"not owned", false, "Memphis", {"DisplayMapHelp CanTravelToCity", "CampaignMapResetArtifactSelection"},
       "Zemti"},
      {"owned, unvisited city", true, "Memphis",
       {"DisplayMapHelp CannotUseChariot", "CampaignMapResetArtifactSelection"}, "Zemti"},
      {"owned, visited city", true, "Tyre",
       {"CityReached Tyre", "PathCompleted", "RefreshCampaignMap", "DisplayMapHelp YourChariotHasCarriedYou",
        "CampaignMapResetArtifactSelection"},
       "Tyre"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer.givenArtifacts().clear();
    peer.visitedCities() = {"Tyre"};
    if (c.owned) peer.givenArtifacts().push_back("Chariot");
    LoadedMap("Zemti");
    EventSpy spy(kTravelEvents);
    NamedParams params;
    params.Set("CityName", std::string(c.city));
    params.Set("Chariot", std::string("chariot"));
    EventSystem::Get().FireEvent("MovePlayer", &params);
    EXPECT_EQ(spy.heard, c.events);
    EXPECT_EQ(stats.GetCurrentCity(), c.endsIn);
  }
}

TEST_F(CampaignMapTravelTest, MovePlayerWithoutACityOnlySelectsTheChariot) {
  LoadedMap("Zemti");
  EventSpy spy(kTravelEvents);
  NamedParams params;
  params.Set("Chariot", std::string("Chariot"));
  EventSystem::Get().FireEvent("MovePlayer", &params);
  EXPECT_TRUE(spy.heard.empty());
  EXPECT_EQ(map->GetSelectedArtifact(), "Chariot");
}

}  // namespace
}  // namespace tesk::maptests

#include "game/campaigndata/SunDisc.h"

namespace tesk::maptests {
namespace {

// The player holds "SunDisc1" (and with `placedAt`, it stands in that city).
class CampaignMapSunDiscTest : public MapWorld {
 protected:
  void HoldSunDisc(const std::string& placedAt = "") {
    peer.sunDiscs().push_back("SunDisc1");
    if (!placedAt.empty()) peer.sunDiscCities()[NoCaseString("SunDisc1")] = placedAt;
    // The disc reads the player's file as it is made.
    data.AddSunDisc(std::make_unique<SunDisc>("SunDisc1", "#Disc", "", "", 0, "", "", ""));
  }
  void SelectSunDisc() {
    Fire("CampaignMapReady");
    FireText("CampaignMapArtifactSelected", "ArtifactName", "SunDiscOfAten");
    ASSERT_EQ(map->GetSelectedArtifact(), "SunDiscOfAten");
  }
};

TEST_F(CampaignMapSunDiscTest, WithTheSunDiscSelectedAClickPlacesItAndTravelsNowhere) {
  HoldSunDisc();
  LoadedMap("Zemti");
  SelectSunDisc();
  EventSpy spy({"PlaceSunDisc", "DisplayMapHelp", "DestinationSelected"});
  NamedParams params;
  params.Set("CityName", std::string("Memphis"));
  EventSystem::Get().FireEvent("MovePlayer", &params);
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"PlaceSunDisc Memphis SunDisc1",
                                                 "DisplayMapHelp YouHavePlacedASunDisc"}));
  EXPECT_EQ(stats.GetSunDiscAtCity("Memphis"), "SunDisc1");
}

TEST_F(CampaignMapSunDiscTest, TheCurrentCityTakesTheSunDiscOnlyWhileInputIsLimitedToIt) {
  HoldSunDisc();
  LoadedMap("Zemti");
  SelectSunDisc();
  EventSpy spy({"PlaceSunDisc", "DisplayMapHelp"});
  EXPECT_FALSE(map->OnCityClicked(data.GetCityInfo("Zemti"), true));
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"DisplayMapHelp YouAreCurrentlyInThisCitySunDisc"}));
  spy.heard.clear();
  SelectSunDisc();
  NamedParams limit;
  limit.Set("LimitInput", true);
  EventSystem::Get().FireEvent("LimitInputToSunDisc", &limit);
  spy.heard.clear();
  EXPECT_FALSE(map->OnCityClicked(data.GetCityInfo("Zemti"), true));
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"PlaceSunDisc Zemti SunDisc1",
                                                 "DisplayMapHelp YouHavePlacedASunDisc"}));
}

// The disc's helps asked the player to place it, and its placement answers
// with a spoken help: none of them holds the journey the player now wants
// to make, to the city the disc guards. A spoken help the map puts up later
// holds the journeys as before.
TEST_F(CampaignMapSunDiscTest, AfterPlacingTheSunDiscTheNextClickOnTheCityOffersTheJourney) {
  AddHelp("PlaceItNow", MAP_HELP_TIMED, 6.0f, "Voice");
  AddHelp("YouHavePlacedASunDisc", MAP_HELP_TIMED, 3.0f, "Voice");
  AddHelp("ThiefSpotted", MAP_HELP_TIMED, 6.0f, "Voice");
  HoldSunDisc();
  LoadedMap("Zemti");
  SelectSunDisc();
  FireText("DisplayMapHelp", "MapHelpId", "PlaceItNow");
  map->UpdateSequence();
  ASSERT_EQ(map->GetCurrentHelp().id, "PlaceItNow");
  EXPECT_FALSE(map->OnCityClicked(data.GetCityInfo("Memphis"), true));
  ASSERT_EQ(stats.GetSunDiscAtCity("Memphis"), "SunDisc1");
  for (const char* up : {"PlaceItNow", "YouHavePlacedASunDisc"}) {
    SCOPED_TRACE(up);
    ASSERT_EQ(map->GetCurrentHelp().id, up);
    ASSERT_TRUE(map->GetCurrentHelp().shown);
    EventSpy spy(kTravelEvents);
    EXPECT_TRUE(map->OnCityClicked(data.GetCityInfo("Memphis"), true));
    EXPECT_EQ(map->GetSelectedPath(), "Zemti_Memphis");
    EXPECT_TRUE(spy.Heard("UIShowTravelToCityButton"));
    map->Update(6.5f);
    map->UpdateSequence();
  }
  FireText("DisplayMapHelp", "MapHelpId", "ThiefSpotted");
  for (int i = 0; i < 4 && map->GetCurrentHelp().id != "ThiefSpotted"; ++i) {
    map->Update(7.0f);
    map->UpdateSequence();
  }
  ASSERT_EQ(map->GetCurrentHelp().id, "ThiefSpotted");
  EXPECT_FALSE(map->OnCityClicked(data.GetCityInfo("Memphis"), true));
}

TEST_F(CampaignMapSunDiscTest, AClickWithin32UnitsOfAPlacedDiscSelectsTheSunDisc) {
  HoldSunDisc("Tyre");  // drawn 40 units above Tyre (500,250)
  LoadedMap("Zemti");
  Fire("CampaignMapReady");
  for (const auto& [dx, handled] : std::vector<std::pair<float, bool>>{{32.0f, true}, {32.5f, false}}) {
    SCOPED_TRACE(dx);
    map->GetScryer()->PlaceAt(Vector2(500 + dx, 210) - map->GetScryer()->GetHotspotOffset());
    EventSpy spy({"CampaignMapArtifactSelected"});
    EXPECT_EQ(map->HandleInput(InputEvent{INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0}), handled);
    EXPECT_EQ(spy.heard, handled ? std::vector<std::string>{"CampaignMapArtifactSelected SunDiscOfAten"}
                                 : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace tesk::maptests
