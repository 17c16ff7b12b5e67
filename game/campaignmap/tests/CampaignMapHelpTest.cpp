// The campaign map's help queue: which asks are accepted and recorded, the
// prompts and kinds of the steps, how long each stays up, the window's
// place, the city-navigation help and the transition delay.
#include "game/campaignmap/tests/CampaignMapTestSupport.h"

namespace tesk::maptests {
namespace {

class CampaignMapHelpTest : public MapWorld {
 protected:
  CampaignMapHelpTest() {
    AddHelp("Timed2", MAP_HELP_TIMED, 2.0f);
    AddHelp("Spoken", MAP_HELP_TIMED, 2.0f, "Voice");
    AddHelp("Hover", MAP_HELP_MOUSE_OVER, 0.0f);
    AddHelp("Other", MAP_HELP_MOUSE_OVER, 0.0f);
    AddHelp("Lasting4", MAP_HELP_PERSISTENT, 4.0f, "Voice");
    AddHelp("Lasting0", MAP_HELP_PERSISTENT, 0.0f, "Voice");
    AddHelp("DelayforTransition", MAP_HELP_TIMED, 1.0f, "", "");
    LoadedMap("Zemti");
  }
  void Ask(const std::string& id) { FireText("DisplayMapHelp", "MapHelpId", id); }
  void Frame(float dt) {
    map->Update(dt);
    map->UpdateSequence();
  }
};

TEST_F(CampaignMapHelpTest, AsksWithoutAnIdAreIgnoredAndUnknownIdsAreRecordedButShowNothing) {
  EventSpy spy({"UpdateMapHelp"});
  Fire("DisplayMapHelp");
  Ask("");
  EXPECT_TRUE(spy.heard.empty());
  // An id the help data does not hold: a blank step, recorded, never queued.
  Ask("NoSuchHelp");
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"UpdateMapHelp NoSuchHelp"}));
  EXPECT_TRUE(map->GetHelpQueue().empty());
  EXPECT_TRUE(stats.IsMapHelpPlayed("NoSuchHelp"));
  // "Params" stands in for the id.
  FireText("DisplayMapHelp", "Params", "Timed2");
  EXPECT_EQ(map->GetHelpQueue().size(), 1u);
}

TEST_F(CampaignMapHelpTest, StepsGetTheirKindAndPrompt) {
  struct Case {
    const char* id;
    std::int32_t type;
    const char* prompt;
    const char* sound;
  };
  const Case cases[] = {
      {"Timed2", MapHelpStep::kTimed, "", ""},
      {"Spoken", MapHelpStep::kTimed, "#WaitForIt", "Voice"},
      {"Hover", MapHelpStep::kMouseOver, "", ""},
      // A persistent help with a duration first shows as timed, with its sound.
      {"Lasting4", MapHelpStep::kTimed, "#WaitForIt", "Voice"},
      {"Lasting0", MapHelpStep::kPersistent, "#TryIt", "Voice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Ask(c.id);
    const MapHelpStep& step = map->GetHelpQueue().back();
    EXPECT_EQ(step.type, c.type);
    EXPECT_EQ(step.prompt, c.prompt);
    EXPECT_EQ(step.soundName, c.sound);
    EXPECT_EQ(step.width, 400.0f);
    // Without fonts the text has no height: the window's bottom and top meet
    // 75 units above the canvas's bottom, its right edge 5 units in.
    EXPECT_EQ(step.left, 910.0f - 5.0f - 400.0f);
    EXPECT_EQ(step.top, 512.0f - 75.0f);
  }
  const MapHelpStep& lasting = map->GetPersistentHelp();
  EXPECT_EQ(lasting.id, "Lasting0");
  EXPECT_EQ(lasting.prompt, "#TryIt");
  EXPECT_EQ(lasting.soundName, "");
  EXPECT_EQ(lasting.duration, 0.0f);
}

TEST_F(CampaignMapHelpTest, AMouseOverHelpIsNotRepeatedWhileItIsTheLastAsked) {
  EventSpy spy({"UpdateMapHelp"});
  Ask("Hover");
  Ask("hover");
  Ask("Other");
  Ask("Hover");
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"UpdateMapHelp Hover", "UpdateMapHelp Other",
                                                 "UpdateMapHelp Hover"}));
  EXPECT_EQ(map->GetHelpQueue().size(), 3u);
}

TEST_F(CampaignMapHelpTest, AMouseOverHelpIsDroppedWhileASpokenHelpIsUpButStillRecorded) {
  Ask("Spoken");
  Frame(0.0f);
  ASSERT_EQ(map->GetCurrentHelp().id, "Spoken");
  EventSpy spy({"UpdateMapHelp"});
  Ask("Hover");
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"UpdateMapHelp Hover"}));
  EXPECT_TRUE(map->GetHelpQueue().empty());
}

// Once the spoken help has run, with nothing after it, what lies under the
// pointer (a slot of the display, a city) is told again: the help window
// answers the hover instead of staying silent until another help comes.
TEST_F(CampaignMapHelpTest, AMouseOverHelpIsTakenAgainOnceTheSpokenHelpHasRun) {
  Ask("Spoken");
  Frame(0.0f);
  Frame(2.5f);
  ASSERT_EQ(map->GetCurrentHelp().id, "Spoken");
  ASSERT_FALSE(map->GetCurrentHelp().shown);
  Ask("Hover");
  Frame(0.0f);
  EXPECT_EQ(map->GetCurrentHelp().id, "Hover");
  EXPECT_TRUE(map->GetCurrentHelp().shown);
}

TEST_F(CampaignMapHelpTest, ATimedHelpEndsInTheFirstFrameItsTimeExceedsItsDuration) {
  Ask("Timed2");
  Frame(0.0f);
  ASSERT_EQ(map->GetCurrentHelp().id, "Timed2");
  Frame(1.0f);
  Frame(1.0f);  // elapsed 2: not past the duration yet
  EXPECT_TRUE(map->GetCurrentHelp().shown);
  Frame(0.5f);
  EXPECT_FALSE(map->GetCurrentHelp().shown);
}

TEST_F(CampaignMapHelpTest, APersistentHelpStaysUntilAnotherIsQueuedWhichTakesOverInTheSameFrame) {
  Ask("Lasting0");
  Frame(0.0f);
  ASSERT_EQ(map->GetCurrentHelp().id, "Lasting0");
  for (int i = 0; i < 5; ++i) Frame(10.0f);
  EXPECT_TRUE(map->GetCurrentHelp().shown);
  EXPECT_EQ(map->GetCurrentHelp().elapsed, 0.0f);
  Ask("Timed2");
  Frame(0.0f);
  EXPECT_EQ(map->GetCurrentHelp().id, "Timed2");
  // Once that has run its time, the persistent help comes back as "#TryIt".
  Frame(3.0f);
  Frame(0.0f);
  EXPECT_EQ(map->GetCurrentHelp().id, "Lasting0");
  EXPECT_EQ(map->GetCurrentHelp().prompt, "#TryIt");
}

TEST_F(CampaignMapHelpTest, APersistentHelpWithADurationShowsTimedThenLastsSilently) {
  Ask("Lasting4");
  Frame(0.0f);
  EXPECT_EQ(map->GetCurrentHelp().type, MapHelpStep::kTimed);
  EXPECT_EQ(map->GetCurrentHelp().soundName, "Voice");
  Frame(4.5f);
  Frame(0.0f);
  EXPECT_EQ(map->GetCurrentHelp().type, MapHelpStep::kPersistent);
  EXPECT_EQ(map->GetCurrentHelp().prompt, "#TryIt");
  EXPECT_EQ(map->GetCurrentHelp().soundName, "");
}

TEST_F(CampaignMapHelpTest, TheWindowIsPutUpOncePerHelpTaken) {
  EventSpy spy({"UIMapHelpText", "UIMapHelpMins", "UIMapHelpSize", "MapDisplayHelpWindow"});
  Ask("Timed2");
  Frame(0.0f);
  map->Draw();
  map->Draw();
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"UIMapHelpText", "UIMapHelpMins", "UIMapHelpSize",
                                                 "MapDisplayHelpWindow"}));
}

TEST_F(CampaignMapHelpTest, TheReturnToTheMapWaitsForTheTransitionHelpThenMakesTheMapReady) {
  EventSpy spy({"CampaignMapReady"});
  Fire("ReturnToCampaignMap");
  Frame(0.0f);
  Frame(0.6f);
  EXPECT_TRUE(spy.heard.empty());
  EXPECT_FALSE(map->IsInputEnabled());
  Frame(0.6f);
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"CampaignMapReady"}));
  EXPECT_TRUE(map->IsInputEnabled());
  Frame(0.6f);
  EXPECT_EQ(spy.heard.size(), 1u);
}

// The map left for a journey while its helps still ran (a sun disc placed
// and the journey begun at once) or with its lasting help up: back, its
// display comes up without them. None is put up over the display's
// entrance, whose end asks for the first help of the return (a help put up
// earlier would take the entrance's place, and the map would never get
// ready); the return's own help comes then.
TEST_F(CampaignMapHelpTest, BackFromAJourneyTheMapsDisplayComesUpWithoutTheHelpsOfItsLastVisit) {
  Ask("Lasting0");
  Frame(0.0f);
  map->Draw();
  Ask("Spoken");
  Ask("Timed2");
  Frame(0.0f);
  ASSERT_EQ(map->GetCurrentHelp().id, "Spoken");
  // The journey leaves the map; it comes back with its display.
  map->ClearEffects();
  map->ShowHud();
  EventSpy spy({"MapDisplayHelpWindow", "CampaignMapReady"});
  for (int i = 0; i < 5; ++i) {
    Frame(0.5f);
    map->Draw();
  }
  EXPECT_TRUE(spy.heard.empty());
  Fire("ReturnToCampaignMap");
  for (int i = 0; i < 4; ++i) {
    Frame(0.5f);
    map->Draw();
  }
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"MapDisplayHelpWindow", "CampaignMapReady"}));
}

// Back on the map after a journey, the pointer placed beside the city: the
// city it hovered before the journey is not "left" again, so the lasting
// help the map puts up stays.
TEST_F(CampaignMapHelpTest, APointerPlacedAnewSendsNoResetOverTheLastingHelp) {
  AddHelp("Memphis", MAP_HELP_MOUSE_OVER, 0.0f);
  AddHelp("Reset", MAP_HELP_MOUSE_OVER, 0.0f);
  AddHelp("Fork", MAP_HELP_PERSISTENT, 0.0f, "Voice");
  peer.visitedCities() = {"Memphis"};
  LoadedMap("Tyre");
  Fire("CampaignMapReady");
  map->GetScryer()->PlaceAt(Vector2(300, 200) - map->GetScryer()->GetHotspotOffset());  // on Memphis
  for (int i = 0; i < 3; ++i) {
    Frame(0.1f);
    map->Draw();
  }
  ASSERT_EQ(map->GetCurrentHelp().id, "Memphis");
  // The journey, and the map back with its display, the pointer beside the
  // current city (Tyre), away from every other.
  map->ShowHud();
  Ask("Fork");
  EventSpy spy({"DisplayMapHelp"});
  for (int i = 0; i < 5; ++i) {
    Frame(0.1f);
    map->Draw();
  }
  EXPECT_EQ(map->GetCurrentHelp().id, "Fork");
  EXPECT_FALSE(spy.Heard("DisplayMapHelp Reset"));
  // Moved over Memphis and away again, it does say "Reset".
  map->GetScryer()->PlaceAt(Vector2(300, 200) - map->GetScryer()->GetHotspotOffset());
  Frame(0.1f);
  map->GetScryer()->SetPosition(Vector2(600, 400));
  Frame(0.1f);
  EXPECT_TRUE(spy.Heard("DisplayMapHelp Reset"));
}

TEST_F(CampaignMapHelpTest, CityNavigationHelpGuidesTheFirstThreeCitiesOnly) {
  struct Case {
    const char* city;
    std::vector<std::string> visited;
    const char* help;  // empty: none
    int stage;
  };
  const Case cases[] = {
      {"Zemti", {}, "CityNavigationHelp1", 1},
      {"Zemti", {"Memphis"}, "", 1},
      {"Memphis", {}, "CityNavigationHelp2", 2},
      {"Memphis", {"Tyre"}, "", 1},
      {"Tyre", {}, "CityNavigationHelp3", 3},
      {"Tyre", {"Teyma"}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.city) + " " + c.help);
    peer.visitedCities() = c.visited;
    LoadedMap(c.city);
    EventSpy spy({"DisplayMapHelp"});
    map->ShowCityNavigationHelp();
    EXPECT_EQ(spy.heard, *c.help ? std::vector<std::string>{std::string("DisplayMapHelp ") + c.help}
                                 : std::vector<std::string>{});
    EXPECT_EQ(map->GetNavigationHelpStage(), c.stage);
  }
  // Once the profile has viewed the map help, nothing more.
  GetCampaignMapLinks().hasViewedMapHelp = [] { return true; };
  peer.visitedCities().clear();
  LoadedMap("Zemti");
  EventSpy spy({"DisplayMapHelp"});
  map->ShowCityNavigationHelp();
  EXPECT_TRUE(spy.heard.empty());
}

}  // namespace
}  // namespace tesk::maptests
