// Drawing the campaign map: the whole frame of the fixture map as a golden
// list of calls, the placeholder and tint of closed and reachable cities,
// the avatar raised over the city picture, and the assertion when the map
// was never calculated.
#include "engine/core/TeskException.h"
#include "game/campaignmap/tests/CampaignMapTestSupport.h"

namespace tesk::maptests {
namespace {

class CampaignMapDrawTest : public MapWorld {};

TEST_F(CampaignMapDrawTest, TheFixtureMapAtZemtiDrawsThisFrame) {
  LoadedMap("Zemti");
  map->GetScryer()->PlaceAt(Vector2(1200, 450));  // over no city, the view scrolled a little
  map->Update(0.0f);
  map->UpdateSequence();
  renderer.Get().ClearCalls();
  map->Draw();
  Fire("DrawCampaignMapScryer");
  // The pointer at x 1200 of the 2048-wide map scrolls the view by
  // (910 - 2048) * 1200 / 2048. Without fonts no city name is drawn.
  const std::vector<std::string> golden = {
      "PushViewMatrix",
      "PushViewMatrix",
      "TranslateView (-666.797,0,0)",
      "SetBlendFactors 1 0",
      "Picture maps/CampaignMaps/Main/Fixture/BACK_01 at (1024,256) size (2048,512)",
      "SetBlendFactors 4 5",
      "PopViewMatrix",
      "PushViewMatrix",
      "TranslateView (-666.797,0,0)",
      "PopViewMatrix",
      "PushViewMatrix",
      "TranslateView (-666.797,0,0)",
      "Picture gfx/Campaign_Map/Level_footprint at (150,200) size (10,10) turned 90 scaled (0.3,0.3)",
      "Picture gfx/Campaign_Map/Level_incomplete at (100,200) size (20,20)",
      "Picture gfx/Campaign_Map/Level_footprint at (250,200) size (10,10) turned 90 scaled (0.3,0.3)",
      "Picture gfx/Campaign_Map/Level_incomplete at (200,200) size (20,20)",
      "Picture gfx/cities/Zemti_small at (100,200) size (30,30)",
      "Picture gfx/cities/Memphis_small at (300,200) size (30,30) tint 255,180,0,255",
      "Picture gfx/Campaign_Map/Question_Mark at (500,250) size (24,24) scaled (0.5,0.5)",
      "Picture gfx/Campaign_Map/Question_Mark at (700,300) size (24,24) scaled (0.5,0.5)",
      "Picture gfx/cities/Zemti_highlight at (100,200) size (30,41)",
      "Picture anims/avatar0001 at (100,180) size (12,12)",
      "SetBlendFactors 4 5",
      "PopViewMatrix",
      "PopViewMatrix",
      "SetBlendFactors 4 5",
      "Picture gfx/Campaign_Map/Scryer/Scryer_Default at (533.203,450) size (16,16)",
  };
  EXPECT_EQ(renderer.Get().calls(), golden);
}

// The dialogs over the map draw its pointer. Once the campaign has left
// the map (a level loads, whose loading gives the map's pictures back to
// the registry) the dialogs still up draw no pointer until the map is drawn
// again.
TEST_F(CampaignMapDrawTest, ThePointerIsDrawnOnlyWhileTheMapIs) {
  LoadedMap("Zemti");
  map->Update(0.0f);
  map->UpdateSequence();
  auto pointerDrawn = [&] {
    renderer.Get().ClearCalls();
    Fire("DrawCampaignMapScryer");
    for (const std::string& call : renderer.Get().calls())
      if (call.find("Scryer/Scryer_") != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(pointerDrawn()) << "drawn before the map was";
  map->Draw();
  EXPECT_TRUE(pointerDrawn());
  map->ClearEffects();
  EXPECT_FALSE(pointerDrawn()) << "drawn after the campaign left the map";
  map->Draw();
  EXPECT_TRUE(pointerDrawn());
}

TEST_F(CampaignMapDrawTest, CitiesShowTheirPictureTintOrPlaceholderByStateAndPointer) {
  data.ShowCity("Hotan");
  LoadedMap("Zemti");
  struct Case {
    const char* name;
    Vector2 pointer;
    const char* hotan;  // how the unvisited hidden city is drawn
    const char* tyre;   // a closed city
  };
  const Case cases[] = {
      {"pointer elsewhere", {1500, 50}, "Picture gfx/cities/Hotan_small at (900,300) size (30,30) tint 255,180,0,255",
       "Picture gfx/Campaign_Map/Question_Mark at (500,250) size (24,24) scaled (0.5,0.5)"},
      {"pointer on Hotan", {900, 300}, "Picture gfx/cities/Hotan_small at (900,300) size (30,30)", nullptr},
      // A closed city under the pointer stays a placeholder.
      {"pointer on Tyre", {500, 250}, nullptr,
       "Picture gfx/Campaign_Map/Question_Mark at (500,250) size (24,24) scaled (0.5,0.5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    map->GetScryer()->PlaceAt(c.pointer - map->GetScryer()->GetHotspotOffset());
    renderer.Get().ClearCalls();
    map->DrawCities();
    const auto& calls = renderer.Get().calls();
    if (c.hotan) EXPECT_NE(std::find(calls.begin(), calls.end(), c.hotan), calls.end());
    if (c.tyre) EXPECT_NE(std::find(calls.begin(), calls.end(), c.tyre), calls.end());
  }
}

TEST_F(CampaignMapDrawTest, OnAPathThePlayerIsTheCurrentIconAtTheSectionsStart) {
  LoadedMap("Zemti");
  peer.currentPathSection() = "ZM2";
  renderer.Get().ClearCalls();
  map->DrawPlayer();
  EXPECT_EQ(renderer.Get().calls(),
            (std::vector<std::string>{"Picture gfx/Campaign_Map/Level_current at (200,200) size (20,20)",
                                      "Picture anims/avatar0001 at (200,200) size (12,12)"}));
  EXPECT_EQ(Vec(map->GetPlayerPosition()), "(200,200)");
}

TEST_F(CampaignMapDrawTest, DrawingAMapThatWasNeverCalculatedFailsItsAssertion) {
  StandIn("Zemti");
  CampaignMap uncalculated("Fixture");
  ASSERT_TRUE(uncalculated.LoadMap());
  try {
    uncalculated.Draw();
    FAIL() << "drawn without a calculation";
  } catch (const TeskException& e) {
    EXPECT_NE(std::string(e.what()).find("Need to call CalculateMap before Update & Draw."), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace tesk::maptests
