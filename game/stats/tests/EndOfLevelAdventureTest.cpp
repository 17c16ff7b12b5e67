// The adventure's part of the results: the journey between the two cities
// with its nodes, the minimap with the player and a thief, and the found-item
// pages that name the campaign's sun discs, thieves and jars.

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/data/LocalizedString.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"
#include "game/stats/tests/EndOfLevelTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk::eoltests {
namespace {

using Strings = std::vector<std::string>;

// The watched events in firing order, as "Event" or "Event=<texture name>"
// when it carries a "Texture" ("Event=<sound>" for a "Name").
class PictureSpy {
 public:
  explicit PictureSpy(const Strings& names) {
    for (const std::string& name : names) {
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& p) {
        Texture* texture = nullptr;
        std::string text;
        if (p.Get("Texture", &texture) == NamedParams::kFound && texture) {
          seen.push_back(name + "=" + TextureManager::Get()->GetTextureName(texture).GetRelativePath());
        } else if (p.Get("Name", &text) == NamedParams::kFound) {
          seen.push_back(name + "=" + text);
        } else {
          seen.push_back(name);
        }
      }));
    }
  }
  Strings seen;

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
};

// Every name the journey and the minimap may fire, for roads of 1 to 7
// levels (node 0 included: a section off the path).
Strings JourneyEvents(bool minimap) {
  Strings names = minimap ? Strings{"UIShowMinimap", "UIHideMinimap", "UIHideCurrentLocation",
                                    "UIHideThiefLocation", "PlaySound"}
                          : Strings{"UISetStartingCityTexture", "UISetEndingCityTexture"};
  for (int n = 1; n <= 7; ++n) {
    const std::string count = std::to_string(n);
    if (minimap) names.insert(names.end(), {"UIShow" + count + "Nodes", "UIHide" + count + "Nodes"});
    for (int k = 0; k <= n; ++k) {
      const std::string node = count + std::to_string(k);
      if (minimap) {
        names.insert(names.end(), {"UIShowCurrentLocation" + node, "UIShowThiefLocation" + node});
      } else if (k > 0) {
        names.push_back("UISetNodes" + node + "Texture");
      }
    }
  }
  return names;
}

// A valley of three cities: Abydos and Thebes joined by five sections,
// Thebes and Karnak by one; two thieves, three sun discs, four jars.
class EndOfLevelAdventure : public EndOfLevelTest {
 protected:
  EndOfLevelAdventure() {
    peer.Subscribe();
    peer.campaignPlayed() = "adventure";
    for (const char* name : {"Abydos", "Thebes", "Karnak"}) {
      CityInfo city;
      city.Name = name;
      city.DisplayName = std::string("City of ") + name;
      city.TextureMinimap = std::string("/gfx/Campaign_Map/Minimap/") + name;
      data.AddCity(city);
    }
    AddPath("Abydos_Thebes", "Abydos", "Thebes", 5);
    AddPath("Thebes_Karnak", "Thebes", "Karnak", 1);
    data.AddThief(std::make_unique<Thief>("thief1", "#Thief1Name", "", "", 0, 1, "T_1", "CanopicJar03"));
    data.AddThief(std::make_unique<Thief>("thief2", "#Thief2Name", "", "", 0, 1, "T_2", "JarOfNobody"));
    for (int d = 1; d <= 3; ++d) {
      const std::string n = std::to_string(d);
      data.AddSunDisc(std::make_unique<SunDisc>("SunDisc" + n, "#SunDisc" + n + "Name", "", "", 0, "", "", ""));
    }
    for (int j = 1; j <= 4; ++j) {
      CanopicJarInfo jar;
      jar.Name = "CanopicJar0" + std::to_string(j);
      jar.DisplayName = "#Jar" + std::to_string(j) + "Name";
      data.AddCanopicJar(jar);
    }
    AdventureProgressLink::Answers answers;
    answers.hasSunDisc = [this](const std::string& d) { return stats.HasSunDisc(d); };
    answers.isSunDiscDisabled = [this](const std::string& d) { return stats.IsSunDiscDisabled(d); };
    answers.isThiefGiven = [this](const std::string& t) { return stats.IsThiefGiven(t); };
    answers.isThiefCaptured = [this](const std::string& t) { return stats.IsThiefCaptured(t); };
    answers.currentCity = [this] { return stats.GetCurrentCity(); };
    AdventureProgressLink::Install(std::move(answers));
  }
  ~EndOfLevelAdventure() override {
    AdventureProgressLink::Remove();
    textures.Shutdown();  // the manager owns the pictures it made; its destructor only forgets them
  }

  void AddPath(const std::string& name, const std::string& a, const std::string& b, int sections) {
    CampaignDataManager::PathInfo path;
    path.Name = name;
    path.CityA = a;
    path.CityB = b;
    for (int s = 1; s <= sections; ++s) path.PathSections.push_back(name + "_0" + std::to_string(s));
    data.AddPath(path);
  }
  void Travel(const std::string& from, const std::string& to, const std::string& section) {
    peer.currentCity() = from;
    peer.destinationCity() = to;
    peer.currentPathSection() = section;
  }
  void PlaceThief(const std::string& thief, const std::string& section, const std::string& destination) {
    Fire("GiveThief", "ThiefName", thief);
    NamedParams state;
    state.Set("ThiefName", thief);
    state.Set("PathSectionName", section);
    state.Set("DestinationCity", destination);
    EventSystem::Get().FireEvent("SetThiefPathSection", &state);
  }

  RecordingRenderer renderer;
  TextureManager textures{&renderer};
  CampaignDataManager data;
};

const std::string kDone = "gfx/Campaign_Map/Level_complete";
const std::string kHere = "gfx/Campaign_Map/Level_current";
const std::string kAhead = "gfx/Campaign_Map/Level_incomplete";

// A road of five sections is six levels: a node for each section's level
// and one for the destination's own. The node of the level just won is
// current; the level that reaches the destination shows the whole road
// behind it.
TEST_F(EndOfLevelAdventure, TheJourneyShowsBothCitiesAndANodePerLevelOfTheRoad) {
  auto road = [](const char* from, const char* to, Strings nodes) {
    Strings events = {std::string("UISetStartingCityTexture=gfx/Campaign_Map/Minimap/") + from,
                      std::string("UISetEndingCityTexture=gfx/Campaign_Map/Minimap/") + to};
    const std::string count = std::to_string(nodes.size());
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      events.push_back("UISetNodes" + count + std::to_string(k + 1) + "Texture=" + nodes[k]);
    }
    return events;
  };
  struct Case {
    const char* from;
    const char* to;
    const char* section;
    bool arrived;  // the level reached `to`: the player stands in it now
    Strings events;
  };
  const Case cases[] = {
      {"Abydos", "Thebes", "Abydos_Thebes_03", false,
       road("Abydos", "Thebes", {kDone, kDone, kHere, kAhead, kAhead, kAhead})},
      {"Abydos", "Thebes", "Abydos_Thebes_01", false,
       road("Abydos", "Thebes", {kHere, kAhead, kAhead, kAhead, kAhead, kAhead})},
      {"Abydos", "Thebes", "Abydos_Thebes_05", false,
       road("Abydos", "Thebes", {kDone, kDone, kDone, kDone, kHere, kAhead})},
      {"Abydos", "Thebes", "", true, road("Abydos", "Thebes", {kDone, kDone, kDone, kDone, kDone, kHere})},
      // Coming the other way the sections count from Thebes.
      {"Thebes", "Abydos", "Abydos_Thebes_02", false,
       road("Thebes", "Abydos", {kDone, kDone, kDone, kHere, kAhead, kAhead})},
      {"Thebes", "Karnak", "thebes_karnak_01", false, road("Thebes", "Karnak", {kHere, kAhead})},
      {"Thebes", "Karnak", "", true, road("Thebes", "Karnak", {kDone, kHere})},
      // At a city, between no two cities: nothing.
      {"Thebes", "", "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to + " at " + c.section);
    Travel(c.from, c.to, c.section);
    Fire("NewLevel");  // the level starts on the road
    if (c.arrived) Travel(c.to, "", "");
    PictureSpy spy(JourneyEvents(false));
    results.ShowResults(EndBag("Adventure", "Classic"), MakeScene("Classic", "Adventure"));
    EXPECT_EQ(spy.seen, c.events);
    // The minimap shows the same road with the traveller on the same node.
    PictureSpy minimap(JourneyEvents(true));
    Fire("ShowMinimap");
    if (c.events.empty()) {
      EXPECT_EQ(minimap.seen, Strings{});
      continue;
    }
    const std::string nodes = std::to_string(c.events.size() - 2);
    std::string here;
    for (std::size_t k = 2; k < c.events.size(); ++k) {
      if (c.events[k].find(kHere) != std::string::npos) here = std::to_string(k - 1);
    }
    EXPECT_EQ(minimap.seen, (Strings{"UIShowMinimap", "UIShow" + nodes + "Nodes", "UIShowCurrentLocation" + nodes + here,
                                     "PlaySound=CollideSpheresShotHit"}));
  }
}

// A level begun at a city (a bonus level) that leaves the player there has
// no road behind it.
TEST_F(EndOfLevelAdventure, ALevelPlayedAtACityShowsNoJourney) {
  Travel("Thebes", "", "");
  Fire("NewLevel");
  PictureSpy spy(JourneyEvents(false));
  results.ShowResults(EndBag("Adventure", "TreasureHunter"), MakeScene("TreasureHunter", "Adventure"));
  EXPECT_EQ(spy.seen, Strings{});
}

// The journey names the city left and the city ahead under their pictures,
// in the direction of travel.
TEST_F(EndOfLevelAdventure, TheJourneyNamesBothCities) {
  for (const auto& [from, to, section] : {std::tuple{"Abydos", "Thebes", "Abydos_Thebes_03"},
                                          std::tuple{"Thebes", "Abydos", "Abydos_Thebes_02"}}) {
    Travel(from, to, section);
    Strings names;
    std::vector<boost::signals2::scoped_connection> spies;
    for (const char* event : {"UISetStartingCityName", "UISetEndingCityName"}) {
      spies.emplace_back(EventSystem::Get().RegisterHandler(event, [&names, event](const NamedParams& p) {
        LocalizedString text;
        p.Get("Text", &text);
        names.push_back(std::string(event) + "=" + UnicodeToUtf8(text));
      }));
    }
    EndOfLevelStatsManager fresh(&stats, &screens);
    fresh.ShowResults(EndBag("Adventure", "Classic"), MakeScene("Classic", "Adventure"));
    EXPECT_EQ(names, (Strings{std::string("UISetStartingCityName=City of ") + from,
                              std::string("UISetEndingCityName=City of ") + to}));
  }
}

// Only the adventure's levels show its journey: not a free-play level, nor
// one played with its rules in another campaign (the linear campaign, a
// level loaded alone) while the adventure stands on a road.
TEST_F(EndOfLevelAdventure, OnlyTheAdventureShowsTheJourney) {
  Travel("Abydos", "Thebes", "Abydos_Thebes_03");
  for (const auto& [played, rules] : {std::pair{"freeplay", "FreePlay"}, std::pair{"linear", "Adventure"},
                                      std::pair{"singlelevel", "Adventure"}}) {
    peer.campaignPlayed() = played;
    Fire("NewLevel");
    PictureSpy spy(JourneyEvents(false));
    EndOfLevelStatsManager fresh(&stats, &screens);
    fresh.ShowResults(EndBag(rules, "Classic"), MakeScene("Classic", rules));
    EXPECT_EQ(spy.seen, Strings{}) << played;
  }
}

// A road the campaign data does not hold, or a section that is not on the
// road between the cities, would leave no node current: logged, and the
// results go on without the journey. The minimap's button and the
// cliffhanger's hiding check nothing: the minimap shows the road's nodes
// (one where the data holds no road) without the traveller, and hides them.
TEST_F(EndOfLevelAdventure, ABrokenJourneyIsLoggedAndLeftOutAndItsMinimapHasNoTraveller) {
  struct Case {
    const char* from;
    const char* to;
    const char* section;
    const char* logged;
    const char* nodes;  // on the minimap
  };
  const Case cases[] = {
      {"Karnak", "Abydos", "Karnak_Abydos_01", "There is no road between cities 'Karnak' and 'Abydos'", "1"},
      {"Abydos", "Thebes", "Nowhere_01", "Invalid index of current level (-1) between cities 'Abydos' and 'Thebes'",
       "6"},
      {"Abydos", "Thebes", "Thebes_Karnak_01",
       "'Thebes_Karnak_01' is not on the path between cities 'Abydos' and 'Thebes'", "6"},
  };
  for (const Case& c : cases) {
    Travel(c.from, c.to, c.section);
    {
      testing::LogCapture log;
      PictureSpy spy(JourneyEvents(false));
      screens.pushed.clear();
      EndOfLevelStatsManager fresh(&stats, &screens);
      fresh.ShowResults(EndBag("Adventure", "Classic"), MakeScene("Classic", "Adventure"));
      EXPECT_EQ(spy.seen, Strings{}) << c.section;
      EXPECT_NE(log.All().find(c.logged), std::string::npos) << log.All();
      EXPECT_EQ(screens.pushed, Strings{"EndOfLevelAdventureClassic"}) << "the results still come";
    }
    PictureSpy minimap(JourneyEvents(true));
    Fire("ShowMinimap");
    Fire("HideMinimap");
    const std::string n = c.nodes;
    EXPECT_EQ(minimap.seen, (Strings{"UIShowMinimap", "UIShow" + n + "Nodes", "UIShowCurrentLocation" + n + "0",
                                     "PlaySound=CollideSpheresShotHit", "UIHideMinimap", "UIHide" + n + "Nodes",
                                     "UIHideCurrentLocation", "UIHideThiefLocation"}))
        << c.section;
  }
}

TEST_F(EndOfLevelAdventure, TheMinimapShowsThePlayerAndAThiefAheadOnTheSameWay) {
  struct Case {
    const char* name;
    const char* thiefSection;
    const char* thiefDestination;
    bool captured;
    Strings events;
  };
  const Strings player = {"UIShowMinimap", "UIShow6Nodes", "UIShowCurrentLocation62"};
  auto with = [&](Strings more) {
    Strings all = player;
    all.insert(all.end(), more.begin(), more.end());
    all.push_back("PlaySound=CollideSpheresShotHit");
    return all;
  };
  const Case cases[] = {
      {"a section ahead", "Abydos_Thebes_03", "thebes", false, with({"UIShowThiefLocation63"})},
      {"far ahead", "Abydos_Thebes_05", "Thebes", false, with({"UIShowThiefLocation65"})},
      {"on the player's section", "abydos_thebes_02", "Thebes", false, with({})},
      {"heading the other way", "Abydos_Thebes_04", "Abydos", false, with({})},
      {"on another path", "Thebes_Karnak_01", "Thebes", false, with({})},
      {"captured", "Abydos_Thebes_03", "Thebes", true, with({})},
      {"none placed", nullptr, nullptr, false, with({})},
  };
  for (const Case& c : cases) {
    stats.ResetStats();
    Fire("StartNewAdventure");
    Travel("Abydos", "Thebes", "Abydos_Thebes_02");
    if (c.thiefSection) PlaceThief("thief1", c.thiefSection, c.thiefDestination);
    if (c.captured) Fire("CaptureThief", "ThiefName", std::string("thief1"));
    // The thieves keep their state; they read the profile as it now is.
    for (const auto& thief : data.GetThieves()) thief->LoadState();
    PictureSpy spy(JourneyEvents(true));
    Fire("ShowMinimap");
    EXPECT_EQ(spy.seen, c.events) << c.name;
  }
}

TEST_F(EndOfLevelAdventure, HidingTheMinimapHidesEveryMarker) {
  Travel("Thebes", "Karnak", "Thebes_Karnak_01");
  PictureSpy spy(JourneyEvents(true));
  Fire("HideMinimap");
  EXPECT_EQ(spy.seen, (Strings{"UIHideMinimap", "UIHide2Nodes", "UIHideCurrentLocation", "UIHideThiefLocation"}));
  Travel("Thebes", "", "");
  spy.seen.clear();
  Fire("ShowMinimap");
  Fire("HideMinimap");
  EXPECT_EQ(spy.seen, Strings{}) << "no journey, no minimap";
}

// --- The found-item pages.

TEST_F(EndOfLevelAdventure, AFoundSunDiscIsAnnouncedWithItsNameAndHandedOver) {
  peer.foundSunDisc() = "sundisc2";
  EventSpy spy({"UISetFoundArtifactFragmentText", "GiveSunDisc"});
  PictureSpy pictures({"UISetFoundArtifactFragmentTexture"});
  Show("Classic", "Adventure");
  EXPECT_EQ(screens.pushed, Strings{"ArtifactFragmentReceived"});
  EXPECT_EQ(spy.Last("UISetFoundArtifactFragmentText"),
            UnicodeToUtf8(ExpandLocalizedText("#SunDiscFound2")) + "\n" +
                UnicodeToUtf8(ExpandLocalizedText("#SunDisc2Name")));
  EXPECT_EQ(pictures.seen, Strings{"UISetFoundArtifactFragmentTexture=gfx/artifacts/Sun_Disc_of_Aten_Found"});
  EXPECT_TRUE(stats.HasSunDisc("SunDisc2"));
  EXPECT_EQ(peer.foundSunDisc(), "");
}

// The first fragment's explanation belongs to the level that gave it, not to
// a later level's sun disc.
TEST_F(EndOfLevelAdventure, ASunDiscAfterTheFirstFragmentDoesNotExplainFragmentsAgain) {
  peer.givenFragments() = {"Scarab_fragment_01"};  // from an earlier level
  peer.foundSunDisc() = "SunDisc1";
  Show("Classic", "Adventure");
  Fire("CheckForFirstArtifactFragment");  // the disc's page closed
  EXPECT_EQ(screens.pushed, (Strings{"ArtifactFragmentReceived", "EndOfLevelAdventureClassic"}));
}

TEST_F(EndOfLevelAdventure, ACapturedThiefGivesBackItsJarThenTellsItsStory) {
  Fire("GiveSunDisc", "SunDiscName", std::string("SunDisc1"));
  Fire("GiveSunDisc", "SunDiscName", std::string("SunDisc3"));
  Fire("DisableSunDisc", "SunDiscName", std::string("SunDisc1"));
  PlaceThief("thief1", "Abydos_Thebes_02", "Thebes");
  Fire("TrapThief", "ThiefName", std::string("thief1"));
  peer.canopicJars() = {"CanopicJar01"};
  EventSpy spy({"UISetFoundArtifactFragmentText", "UIShowCanopicJar03", "ReceiveCanopicJar", "CaptureThief",
                "DisableSunDisc", "UISetJarsDesc", "UISetTotalJars"});
  Strings handed;
  std::vector<boost::signals2::scoped_connection> watch;
  for (const auto& watched : {std::pair{"GiveCanopicJar", "JarName"}, std::pair{"ReceiveCanopicJar", "JarName"},
                              std::pair{"CaptureThief", "ThiefName"}, std::pair{"DisableSunDisc", "SunDiscName"}}) {
    const char* event = watched.first;
    const char* key = watched.second;
    watch.emplace_back(EventSystem::Get().RegisterHandler(event, [&handed, event, key](const NamedParams& p) {
      std::string value;
      p.Get(key, &value);
      handed.push_back(std::string(event) + ":" + value);
    }));
  }
  Show("Battle", "Adventure");
  EXPECT_EQ(screens.pushed, Strings{"ArtifactFragmentReceived"});
  // The jar is the player's at once: the battle's tally counts it beside
  // the line that says it was caught, and the profile holds it; the map
  // still hands it over with its box.
  EXPECT_EQ(spy.Last("UISetJarsDesc"), "#JarCaught");
  EXPECT_EQ(spy.Last("UISetTotalJars"), "#TotalJars 2");
  EXPECT_EQ(stats.GetCanopicJars(), (Strings{"CanopicJar01", "CanopicJar03"}));
  EXPECT_EQ(stats.GetReceivedCanopicJar(), "CanopicJar03");
  EXPECT_EQ(spy.Last("UISetFoundArtifactFragmentText"),
            UnicodeToUtf8(ExpandLocalizedText("#Captured")) + UnicodeToUtf8(ExpandLocalizedText("#Thief1Name")) +
                "\n " + UnicodeToUtf8(ExpandLocalizedText("#Recovered")) +
                UnicodeToUtf8(ExpandLocalizedText("#Jar3Name")));
  Fire("CheckForFirstArtifactFragment");  // the page closed
  EXPECT_EQ(screens.pushed, (Strings{"ArtifactFragmentReceived", "thief1BattleStoryScreen"}));
  // The disc that trapped the thief is the first one still active.
  EXPECT_EQ(handed, (Strings{"GiveCanopicJar:CanopicJar03", "ReceiveCanopicJar:CanopicJar03", "CaptureThief:thief1",
                             "DisableSunDisc:SunDisc3"}));
  EXPECT_TRUE(stats.IsThiefCaptured("thief1"));
  EXPECT_TRUE(stats.IsSunDiscDisabled("SunDisc3"));
  EXPECT_NE(std::find(spy.seen.begin(), spy.seen.end(), "UIShowCanopicJar03"), spy.seen.end());
  Fire("StoryReadOK");
  EXPECT_EQ(screens.pushed.back(), "EndOfLevelAdventureClassic");

  // The levels after it on the way, before the map and after it: the same
  // count, and no jar caught.
  for (const char* when : {"before the map", "after the map's hand-over"}) {
    SCOPED_TRACE(when);
    if (std::string(when) == "after the map's hand-over") Fire("GiveCanopicJar", "JarName", std::string("CanopicJar03"));
    EndOfLevelStatsManager next(&stats, &screens);
    spy.seen.clear();
    next.ShowResults(EndBag("Adventure", "Classic"), MakeScene("Classic", "Adventure"));
    EXPECT_EQ(spy.Last("UISetJarsDesc"), " ");
    EXPECT_EQ(spy.Last("UISetTotalJars"), "#TotalJars 2");
  }
  EXPECT_EQ(stats.GetReceivedCanopicJar(), "");
}

// Names the campaign data does not know were recorded as they came; their
// page would come back after every level. They are logged and dropped, and
// the results go on with the next page.
TEST_F(EndOfLevelAdventure, AnUnknownFoundItemIsLoggedDroppedAndSkipped) {
  {
    testing::LogCapture log;
    peer.foundSunDisc() = "SunDisc9";
    EventSpy spy({"GiveSunDisc"});
    Show("Classic", "Adventure");
    EXPECT_EQ(screens.pushed, Strings{"EndOfLevelAdventureClassic"});
    EXPECT_EQ(peer.foundSunDisc(), "");
    EXPECT_EQ(spy.seen, Strings{}) << "an unknown disc is not given";
    EXPECT_NE(log.All().find("SunDisc9"), std::string::npos);
  }
  {
    testing::LogCapture log;
    screens.pushed.clear();
    peer.trappedThief() = "thief9";
    Show("Battle", "Adventure");
    EXPECT_EQ(screens.pushed, Strings{"EndOfLevelAdventureClassic"});
    EXPECT_EQ(peer.trappedThief(), "");
    EXPECT_FALSE(stats.IsThiefCaptured("thief9"));
    EXPECT_NE(log.All().find("thief9"), std::string::npos);
  }
  {
    // A known thief with an unknown jar is still caught and tells its story.
    testing::LogCapture log;
    screens.pushed.clear();
    peer.trappedThief() = "thief2";
    peer.receivedCanopicJar() = "JarOfNobody";
    EventSpy spy({"UISetFoundArtifactFragmentText"});
    Show("Battle", "Adventure");
    EXPECT_EQ(screens.pushed, Strings{"thief2BattleStoryScreen"});
    EXPECT_EQ(spy.seen, Strings{});
    EXPECT_TRUE(stats.IsThiefCaptured("thief2"));
    EXPECT_EQ(peer.receivedCanopicJar(), "");
    EXPECT_NE(log.All().find("JarOfNobody"), std::string::npos);
  }
}

}  // namespace
}  // namespace tesk::eoltests
