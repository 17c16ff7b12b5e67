// The campaign map's events: getting ready after a transition (tutorials,
// canopic jars, the hidden city), refreshing, the HUD's artifact slots, the
// pointer placed by the map, and the city panel.
#include <thread>

#include "engine/files/TeskPath.h"
#include "game/campaignmap/tests/CampaignMapTestSupport.h"

namespace tesk::maptests {
namespace {

class CampaignMapEventsTest : public MapWorld {
 protected:
  void Frame(float dt) {
    map->Update(dt);
    map->UpdateSequence();
  }
  void GiveJars(int held) {
    for (const char* name : {"CanopicJar01", "CanopicJar02", "CanopicJar03", "CanopicJar04"}) {
      CanopicJarInfo jar;
      jar.Name = name;
      data.AddCanopicJar(jar);
    }
    for (int i = 1; i <= held; ++i) peer.canopicJars().push_back("CanopicJar0" + std::to_string(i));
  }
};

TEST_F(CampaignMapEventsTest, AWaitingTutorialHoldsTheMapUntilItIsFinishedAndTheMapIsReadyAgain) {
  LoadedMap("Zemti");
  EventSpy spy({"ActiveTutorial", "DisplayMapHelp", "CampaignMapReady"});
  map->SetActiveTutorial("");
  EXPECT_TRUE(spy.heard.empty());
  map->SetActiveTutorial("MapTutorial");
  Fire("CampaignMapReady");
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"ActiveTutorial", "CampaignMapReady"}));
  EXPECT_FALSE(map->IsInputEnabled());
  // Finished while the HUD is not up: nothing more.
  Fire("FinishedPlayingTutorial");
  EXPECT_EQ(map->GetActiveTutorial(), "");
  EXPECT_FALSE(map->IsInputEnabled());
  Fire("CampaignMapReady");
  EXPECT_TRUE(map->IsInputEnabled());
  EXPECT_TRUE(spy.Heard("DisplayMapHelp CityNavigationHelp1"));
}

// A received jar is handed over with its box on the next ready, once, held
// already or not (a captured thief's jar is held as soon as it is caught);
// the finale's jar likewise, and never again at later readies (Continue
// after a restart).
TEST_F(CampaignMapEventsTest, AReceivedJarAndTheFinalesJarAreHandedOverOnce) {
  LoadedMap("Zemti");
  struct Case {
    const char* name;
    bool heldAlready;
  };
  for (const Case c : {Case{"received", false}, Case{"caught, so held and received", true}}) {
    SCOPED_TRACE(c.name);
    peer.canopicJars().clear();
    if (c.heldAlready) peer.canopicJars().push_back("CanopicJar01");
    peer.receivedCanopicJar() = "CanopicJar01";
    EventSpy spy({"UIAnimateCanopicJar01", "UIAnimateCanopicJar04", "GiveCanopicJar", "DisplayMapHelp"});
    Fire("CampaignMapReady");
    EXPECT_EQ(spy.heard, (std::vector<std::string>{"UIAnimateCanopicJar01", "DisplayMapHelp ReceivedCanopicJar",
                                                   "GiveCanopicJar CanopicJar01",
                                                   "DisplayMapHelp CityNavigationHelp1"}));
    Fire("CampaignMapReady");
    EXPECT_EQ(spy.Count("UIAnimateCanopicJar01"), 1u);
    EXPECT_EQ(spy.Count("DisplayMapHelp ReceivedCanopicJar"), 1u);
    EXPECT_EQ(stats.GetReceivedCanopicJar(), "");  // given: the statistics cleared it
    EXPECT_EQ(stats.GetCanopicJars(), std::vector<std::string>{"CanopicJar01"});
  }
  EventSpy spy({"UIAnimateCanopicJar04", "GiveCanopicJar"});
  Fire("ViewedFinalCinematicPart2");
  for (int i = 0; i < 3; ++i) Fire("CampaignMapReady");
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"UIAnimateCanopicJar04", "GiveCanopicJar CanopicJar04"}));
  EXPECT_EQ(stats.GetCanopicJarCount(), 2u);
}

// The jar box shows every jar the player holds beside the one handed over,
// whichever boxes an earlier game showed: it is emptied first (another
// player's jars go), then each held jar is shown, the new one last.
TEST_F(CampaignMapEventsTest, TheJarBoxShowsEveryJarHeldBesideTheOneHandedOver) {
  LoadedMap("Zemti");
  GiveJars(2);  // jars 1 and 2 held; jar 2 caught in the last battle
  peer.receivedCanopicJar() = "CanopicJar02";
  EventSpy spy({"UIResetCanopicJarBox", "UIAnimateCanopicJar01", "UIAnimateCanopicJar02", "UIAnimateCanopicJar03",
                "UIAnimateCanopicJar04"});
  Fire("CampaignMapReady");
  EXPECT_EQ(spy.heard,
            (std::vector<std::string>{"UIResetCanopicJarBox", "UIAnimateCanopicJar01", "UIAnimateCanopicJar02"}));
  // The finale's jar, after the three of the thieves.
  peer.canopicJars().push_back("CanopicJar03");
  spy.heard.clear();
  Fire("ViewedFinalCinematicPart2");
  Fire("CampaignMapReady");
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"UIResetCanopicJarBox", "UIAnimateCanopicJar01",
                                                 "UIAnimateCanopicJar02", "UIAnimateCanopicJar03",
                                                 "UIAnimateCanopicJar04"}));
}

TEST_F(CampaignMapEventsTest, EnoughJarsRevealTheHiddenCityAfterItsDelayAtTheHiddenCitysPoint) {
  GiveJars(3);
  AddHelp("DelayForRevealHiddenCity", MAP_HELP_TIMED, 1.0f, "", "");
  LoadedMap("Kashgar");
  map->GetScryer()->PlaceAt(Vector2(300, 450));  // over nothing: no hover help
  EventSpy spy({"RevealHiddenCity", "HasSeenHiddenPathRevealed", "DisplayMapHelp", "RefreshCampaignMap"});
  Fire("CampaignMapReady");
  EXPECT_TRUE(spy.Heard("DisplayMapHelp DelayForRevealHiddenCity"));
  EXPECT_FALSE(spy.Heard("RevealHiddenCity"));
  Frame(0.0f);
  Frame(1.5f);
  // (The spy hears "RevealHiddenCity" after the map's handler has fired the rest.)
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"DisplayMapHelp DelayForRevealHiddenCity",
                                                 "HasSeenHiddenPathRevealed", "DisplayMapHelp ThutmoseLairRevealed",
                                                 "RefreshCampaignMap", "RevealHiddenCity"}));
  EXPECT_TRUE(City("Hotan").Visible);
  EXPECT_TRUE(data.GetPathInfo("Kashgar_Hotan").Visible);
  EXPECT_TRUE(stats.HasSeenHiddenPathRevealed());
  // The sandstorm rises over the hidden city, in map coordinates, whatever
  // the mouse does; the pointer is put just below it.
  bool sandstorm = false;
  for (const auto& effect : map->GetMapEffects()) {
    if (!effect.citySpark) sandstorm = Vec(effect.position) == "(900,300)";
  }
  EXPECT_TRUE(sandstorm);
  EXPECT_EQ(Vec(map->GetScryer()->GetPosition()), "(900,315)");
  // The refresh drew the hidden path.
  bool hiddenPathDrawn = false;
  for (const auto& segment : map->GetPathSegments()) hiddenPathDrawn |= Vec(segment.position) == "(800,300)";
  EXPECT_TRUE(hiddenPathDrawn);

  // Once seen, every ready shows the lair again and keeps the path open;
  // once the player has been there (the finale), the road stays open but
  // is no longer offered.
  data.HidePath("Kashgar_Hotan");
  spy.heard.clear();
  Fire("CampaignMapReady");
  EXPECT_TRUE(spy.Heard("DisplayMapHelp ThutmoseLairRevealed"));
  EXPECT_TRUE(data.GetPathInfo("Kashgar_Hotan").Visible);
  FireText("CityReached", "CityName", "Hotan");
  data.HidePath("Kashgar_Hotan");
  spy.heard.clear();
  Fire("CampaignMapReady");
  EXPECT_FALSE(spy.Heard("DisplayMapHelp ThutmoseLairRevealed")) << spy.heard.size();
  EXPECT_TRUE(data.GetPathInfo("Kashgar_Hotan").Visible);
  EXPECT_TRUE(City("Hotan").Visible);
}

TEST_F(CampaignMapEventsTest, ARefreshResetsTheHudAndWithRestartReturnsToTheMap) {
  LoadedMap("Zemti");
  EventSpy spy({"UIResetHoveredArtifact", "UIResetSelectedArtifact", "UISetupCampaignMap", "ReturnToCampaignMap"});
  Fire("RefreshCampaignMap");
  NamedParams restart;
  restart.Set("Restart", true);
  EventSystem::Get().FireEvent("RefreshCampaignMap", &restart);
  EXPECT_EQ(spy.heard,
            (std::vector<std::string>{"UIResetHoveredArtifact", "UIResetSelectedArtifact", "UISetupCampaignMap",
                                      "UIResetHoveredArtifact", "UIResetSelectedArtifact", "UISetupCampaignMap",
                                      "ReturnToCampaignMap"}));
}

TEST_F(CampaignMapEventsTest, TheHudsArtifactSlotsBeforeTheMapIsReadyAndWithoutFragments) {
  LoadedMap("Zemti");
  EventSpy spy({"UISetupCampaignMap", "DisplayMapHelp"});
  FireText("CampaignMapArtifactSelected", "ArtifactName", "Scarab");
  EXPECT_TRUE(spy.heard.empty());
  Fire("CampaignMapReady");
  spy.heard.clear();
  FireText("CampaignMapArtifactSelected", "ArtifactName", "Scarab");
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"UISetupCampaignMap"}));
  EXPECT_EQ(map->GetSelectedArtifact(), "");
  spy.heard.clear();
  FireText("CampaignMapArtifactHovered", "Params", "Sphinx");
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"DisplayMapHelp ClickEmptySlot"}));
}

TEST_F(CampaignMapEventsTest, TheMapPlacesThePointerAtTheCityAndAtAThiefsSection) {
  LoadedMap("Memphis");
  map->ShowHud();
  EXPECT_EQ(Vec(map->GetCurrentCityPoint()), "(300,200)");
  EXPECT_EQ(Vec(map->GetScryer()->GetPosition()), "(350,250)");
  FireText("SetThiefPathSection", "PathSectionName", "ZM1");
  EXPECT_EQ(Vec(map->GetScryer()->GetPosition()), "(200,250)");
  // A reset puts the pointer back to its resting picture.
  Fire("CampaignMapResetArtifactSelection");
  EXPECT_EQ(map->GetScryer()->GetState(), 0);
}

TEST_F(CampaignMapEventsTest, TheCityPanelNamesTheCityAndItsRegion) {
  LoadedMap("Zemti");
  std::vector<std::string> texts;
  std::vector<std::string> pictures;
  boost::signals2::scoped_connection c = EventSystem::Get().RegisterHandler(
      "UISetSelectedCityLargeTexture", [&](const NamedParams& params) {
        UnicodeString text;
        TeskPath path;
        params.Get("Text", &text);
        params.Get("TextureName", &path);
        texts.push_back(std::string(text.begin(), text.end()));
        pictures.push_back(path.GetRootAlias() + ":" + path.GetRelativePath());
      });
  EventSpy spy({"UIShowTravelToCityButton", "UIHideTravelToCityButton"});
  map->ShowCityInfo(data.GetCityInfo("Tyre"), true, "#CanTravelToCity");
  map->ShowCityInfo(data.GetCityInfo("Memphis"), false, "#CannotTravelToCity");
  EXPECT_EQ(texts, (std::vector<std::string>{"Tyre (Delta)", "Memphis ()"}));
  EXPECT_EQ(pictures, (std::vector<std::string>{"GameDataPath:gfx/cities/Tyre_large",
                                                "GameDataPath:gfx/cities/Memphis_large"}));
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"UIShowTravelToCityButton", "UIHideTravelToCityButton"}));
}

}  // namespace
}  // namespace tesk::maptests

namespace tesk::maptests {
namespace {

// The map loader runs off the main thread: an event it fires reaches the
// map's handlers only on the main thread, at the start of the next frame.
TEST_F(CampaignMapEventsTest, AnEventFiredByALoaderReachesTheMapOnTheMainThread) {
  LoadedMap("Zemti");
  EventSystem& events = EventSystem::Get();
  events.SetMainThread();
  std::thread loader([] { FireText("DisplayMapHelp", "MapHelpId", "NoSuchHelp"); });
  loader.join();
  EXPECT_FALSE(stats.IsMapHelpPlayed("NoSuchHelp"));
  events.DeliverPostedEvents();
  EXPECT_TRUE(stats.IsMapHelpPlayed("NoSuchHelp"));
  // A map deleted before the frame never hears what was posted for it.
  std::thread late([] { Fire("CampaignMapReady"); });
  late.join();
  map.reset();
  EXPECT_NO_FATAL_FAILURE(events.DeliverPostedEvents());
  events.ClearMainThread();
}

}  // namespace
}  // namespace tesk::maptests

#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/SunDisc.h"

namespace tesk::maptests {
namespace {

std::string ArtifactBlock(const std::string& name, int fragments) {
  return "Artifact " + name + "\n{\n  DisplayName \"" + name + "\"\n  NumberOfFragments " + std::to_string(fragments) +
         "\n  TexturePath \"gfx/artifacts/\"\n  TextureFragmentPrefix \"" + name + "\"\n  TextureNormal \"" + name +
         "\"\n  TextureHighlight \"" + name + "_h\"\n  TextureGlow \"" + name + "_g\"\n}\n";
}

class CampaignMapArtifactTest : public CampaignMapEventsTest {
 protected:
  CampaignMapArtifactTest() {
    catalogue.LoadText(ArtifactBlock("Scarab", 3) + ArtifactBlock("Scryer", 1) + ArtifactBlock("HorusStatue", 1),
                       "Artifacts.txt");
  }
  ArtifactsManager catalogue;
};

TEST_F(CampaignMapArtifactTest, ABegunArtifactIsSelectedWithTheSearchingToolTheyOwn) {
  peer.givenFragments() = {"Scarab_fragment_01"};
  peer.givenArtifacts() = {"Scryer", "HorusStatue"};
  LoadedMap("Zemti");
  Fire("CampaignMapReady");
  EventSpy spy({"UIResetSelectedArtifact", "UIArtifactSelectedScarab", "UIArtifactSelectedHorusStatue",
                "UIArtifactSelectedScryer", "UISetupCampaignMap"});
  FireText("CampaignMapArtifactSelected", "Params", "Scarab");
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"UIResetSelectedArtifact", "UIArtifactSelectedScarab",
                                                 "UIArtifactSelectedHorusStatue", "UISetupCampaignMap"}));
  EXPECT_EQ(map->GetSelectedArtifact(), "Scarab");
  // While input is limited to the sun disc, another artifact is not chosen.
  Fire("CampaignMapResetArtifactSelection");
  NamedParams limit;
  limit.Set("LimitInput", true);
  EventSystem::Get().FireEvent("LimitInputToSunDisc", &limit);
  FireText("CampaignMapArtifactSelected", "Params", "Scarab");
  EXPECT_EQ(map->GetSelectedArtifact(), "");
}

TEST_F(CampaignMapArtifactTest, HoveringASlotExplainsItByWhatThePlayerHolds) {
  struct Case {
    const char* name;
    std::vector<std::string> fragments;
    std::vector<std::string> artifacts;
    const char* slot;
    const char* help;
  };
  const Case cases[] = {
      {"nothing held", {}, {}, "Scarab", "ClickEmptySlot"},
      {"partial, no tools", {"Scarab_fragment_01"}, {}, "Scarab", "ClickPartialScarabNoScryer"},
      {"partial, scryer", {"Scarab_fragment_01"}, {"Scryer"}, "Scarab", "ClickPartialScarabScryer"},
      {"partial, both", {"Scarab_fragment_01"}, {"Scryer", "HorusStatue"}, "Scarab", "ClickPartialScarabHorus"},
      {"completed", {"Scarab_fragment_01", "Scarab_fragment_02", "Scarab_fragment_03"}, {}, "scarab",
       "ClickCompletedScarab"},
      {"the scryer completed, statue owned", {"Scryer_fragment_01"}, {"HorusStatue"}, "Scryer",
       "ClickCompletedScryerWithPowerup"},
      {"the scryer completed", {"Scryer_fragment_01"}, {}, "Scryer", "ClickCompletedScryerNormal"},
  };
  LoadedMap("Zemti");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer.givenFragments() = c.fragments;
    peer.givenArtifacts() = c.artifacts;
    EventSpy spy({"DisplayMapHelp"});
    FireText("CampaignMapArtifactHovered", "ArtifactName", c.slot);
    EXPECT_EQ(spy.heard, (std::vector<std::string>{std::string("DisplayMapHelp ") + c.help}));
  }
}

// The sun disc's slot names the disc it holds, as the disc's page named it,
// where the help data has that disc's help; it says what it is for before
// the first disc, and that the disc is spent once used. A help data without
// the discs' own helps gets the slot's.
TEST_F(CampaignMapArtifactTest, HoveringTheSunDiscsSlotNamesTheDiscItHolds) {
  struct Case {
    const char* name;
    std::vector<std::string> held, used;
    bool ownHelps;
    const char* help;
  };
  // Without the discs' own helps first: the map copies the help data as
  // it loads.
  const Case cases[] = {
      {"no disc yet, no help of its own", {}, {}, false, "ClickEmptySlot"},
      {"the first disc, no help of its own", {"SunDisc1"}, {}, false, "ClickCompletedSunDiscOfAten"},
      {"no disc yet", {}, {}, true, "ClickEmptySunDiscOfAten"},
      {"the first disc", {"SunDisc1"}, {}, true, "ClickCompletedSunDisc1"},
      {"the first disc spent", {"SunDisc1"}, {"SunDisc1"}, true, "ClickUsedSunDiscOfAten"},
      {"the second disc after the first", {"SunDisc1", "SunDisc2"}, {"SunDisc1"}, true, "ClickCompletedSunDisc2"},
  };
  for (const char* disc : {"SunDisc1", "SunDisc2"}) {
    data.AddSunDisc(std::make_unique<SunDisc>(disc, "#Disc", "", "", 0, "", "", ""));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ownHelps) {
      for (const char* id : {"ClickEmptySunDiscOfAten", "ClickCompletedSunDisc1", "ClickCompletedSunDisc2"}) {
        AddHelp(id, MAP_HELP_MOUSE_OVER, 0.0f);
      }
    }
    peer.sunDiscs() = c.held;
    peer.disabledSunDiscs() = c.used;
    Fire("ResetProfileStats");  // the discs read the player's progress
    LoadedMap("Zemti");
    EventSpy spy({"DisplayMapHelp"});
    FireText("CampaignMapArtifactHovered", "ArtifactName", "SunDiscOfAten");
    EXPECT_EQ(spy.heard, (std::vector<std::string>{std::string("DisplayMapHelp ") + c.help}));
  }
}

}  // namespace
}  // namespace tesk::maptests
