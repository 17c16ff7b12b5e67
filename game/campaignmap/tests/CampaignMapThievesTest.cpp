// Thieves and sun discs on the campaign map: where they are drawn, the
// pointer naming them, a click on a placed disc, and the map's thief check
// trapping a thief that walks into a disc's city.

#include <gtest/gtest.h>

#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputEvent.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"
#include "game/campaignmap/tests/CampaignMapTestSupport.h"

namespace tesk::maptests {
namespace {

class CampaignMapThievesTest : public MapWorld {
 protected:
  CampaignMapThievesTest() {
    files.Add("anims/thief0001.png", Png(16, 16));
    files.Add("gfx/discs/disc.png", Png(24, 24));
    data.AddThief(std::make_unique<Thief>("thief1", "#Thief", "anims/thief", "", 1, 1, "Vale01", "CanopicJar01"));
    data.AddSunDisc(std::make_unique<SunDisc>("SunDisc1", "#Disc", "", "", 1, "gfx/discs/disc", "", ""));
  }
  // The profile's thief on the section, heading for the city.
  static void PutThief(const std::string& section, const std::string& from, const std::string& to) {
    FireText("GiveThief", "ThiefName", "thief1");
    NamedParams state;
    state.Set("ThiefName", std::string("thief1"));
    state.Set("PathSectionName", section);
    state.Set("SourceCity", from);
    state.Set("DestinationCity", to);
    state.Set("CurrentDirection", EAST);
    state.Set("CurrentState", ROAM);
    EventSystem::Get().FireEvent("SetThiefPathSection", &state);
    Fire("ResetProfileStats");
  }
  static void PlaceDisc(const std::string& city) {
    FireText("GiveSunDisc", "SunDiscName", "SunDisc1");
    NamedParams place;
    place.Set("SunDiscName", std::string("SunDisc1"));
    place.Set("CityName", city);
    EventSystem::Get().FireEvent("PlaceSunDisc", &place);
  }
  void PointAt(const Vector2& point) {
    map->GetScryer()->PlaceAt(point - map->GetScryer()->GetHotspotOffset());
  }
  std::vector<std::string> Pictures(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : renderer.Get().calls()) {
      if (call.rfind("Picture " + prefix, 0) == 0) found.push_back(call);
    }
    return found;
  }
};

TEST_F(CampaignMapThievesTest, AThiefStandsAtItsSectionsStartAndADiscAboveItsCity) {
  LoadedMap("Zemti");
  PutThief("MT1", "Memphis", "Tyre");
  PlaceDisc("Tyre");
  map->Update(0.1f);
  renderer.Get().ClearCalls();
  map->Draw();
  EXPECT_EQ(Pictures("anims/thief"), std::vector<std::string>{"Picture anims/thief0001 at (300,185) size (16,16)"});
  EXPECT_EQ(Pictures("gfx/discs"), std::vector<std::string>{"Picture gfx/discs/disc at (500,210) size (24,24)"});
  EXPECT_EQ(data.GetThief("thief1")->GetPosition(), Vector2(300, 185));

  // Captured, used up: neither is drawn.
  FireText("CaptureThief", "ThiefName", "thief1");
  FireText("DisableSunDisc", "SunDiscName", "SunDisc1");
  renderer.Get().ClearCalls();
  map->Draw();
  EXPECT_TRUE(Pictures("anims/thief").empty());
  EXPECT_TRUE(Pictures("gfx/discs").empty());
}

TEST_F(CampaignMapThievesTest, ThePointerNamesTheNearestThiefOrDisc) {
  LoadedMap("Zemti");
  PutThief("TK1", "Tyre", "Kashgar");
  PlaceDisc("Memphis");
  map->Draw();  // places the thief at (500,235)
  PointAt(Vector2(505, 240));
  EXPECT_EQ(map->GetScryerTarget(map->GetScryer()->GetHotspot(), 32), "thief1");
  PointAt(Vector2(300, 165));
  EXPECT_EQ(map->GetScryerTarget(map->GetScryer()->GetHotspot(), 32), "SunDisc1");
}

// A thief's help tells how to trap it until a sun disc is placed for it,
// then how to catch it; without a help of that id the thief's own stays.
TEST_F(CampaignMapThievesTest, OnceItsDiscIsPlacedAThiefsHelpTellsHowToCatchIt) {
  AddHelp("thief1", MAP_HELP_MOUSE_OVER, 0.0f);
  AddHelp("thief1DiscPlaced", MAP_HELP_MOUSE_OVER, 0.0f);
  LoadedMap("Zemti");
  PutThief("TK1", "Tyre", "Kashgar");
  map->Draw();  // places the thief at (500,235)
  PointAt(Vector2(505, 240));
  EXPECT_EQ(map->GetScryerTarget(map->GetScryer()->GetHotspot(), 32), "thief1");
  FireText("GiveSunDisc", "SunDiscName", "SunDisc1");
  EXPECT_EQ(map->GetScryerTarget(map->GetScryer()->GetHotspot(), 32), "thief1") << "a disc held, not placed";
  PlaceDisc("Kashgar");
  EXPECT_EQ(map->GetScryerTarget(map->GetScryer()->GetHotspot(), 32), "thief1DiscPlaced");
}

TEST_F(CampaignMapThievesTest, AClickWithin32UnitsOfAPlacedDiscChoosesTheSunDisc) {
  data.ShowCity("Hotan");
  LoadedMap("Zemti");
  PlaceDisc("Hotan");  // drawn at (900,260), 40 above the city
  Fire("CampaignMapReady");
  EventSpy spy({"CampaignMapArtifactSelected"});
  PointAt(Vector2(900, 260 - 32.5f));
  EXPECT_FALSE(map->HandleInput(InputEvent{INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0}));
  PointAt(Vector2(900, 260 - 32));
  EXPECT_TRUE(map->HandleInput(InputEvent{INPUT_EVENT_PRESSED, INPUT_MOUSE_BUTTON_LEFT, 0}));
  EXPECT_EQ(spy.heard, std::vector<std::string>{"CampaignMapArtifactSelected SunDiscOfAten"});
}

TEST_F(CampaignMapThievesTest, TheThiefCheckTrapsAThiefOnTheSectionWhenADiscHoldsTheDestination) {
  LoadedMap("Zemti");
  PutThief("ZM2", "Zemti", "Memphis");
  PlaceDisc("Memphis");
  peer.destinationCity() = "Memphis";
  EventSpy spy({"TrapThief"});
  map->ProcessThiefCheckForSinglePathSection("zm1");
  EXPECT_TRUE(spy.heard.empty()) << "another section";
  map->ProcessThiefCheckForSinglePathSection("zm2");
  EXPECT_EQ(spy.heard.size(), 1u);
  EXPECT_TRUE(data.GetThief("thief1")->IsTrapped());
  EXPECT_EQ(stats.GetTrappedThief(), "thief1");
}

}  // namespace
}  // namespace tesk::maptests
