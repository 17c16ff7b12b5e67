// The campaign map's model: footprints of a track section, the drawing
// states of paths and cities worked out from the player's progress, the
// city sparks (replaced, never piled up, on a refresh) and loading.
#include <algorithm>

#include "engine/fx/effects/EffectEmitter.h"
#include "engine/render/Texture.h"
#include "game/campaignmap/tests/CampaignMapTestSupport.h"
#include "game/playfield/TrackSection.h"
#include "testing/LogCapture.h"

namespace tesk::maptests {
namespace {

using Segment = CampaignMap::PathSegment;

std::vector<std::string> Describe(const std::vector<Segment>& segments) {
  std::vector<std::string> lines;
  for (const Segment& s : segments) {
    lines.push_back(Vec(s.position) + " " + Num(s.angle) + " " + std::to_string(s.state));
  }
  return lines;
}

TEST(CampaignMapFootprintsTest, OneFootprintPerStraightPieceAtItsMiddleTurnedAcrossIt) {
  TrackVertex a{Vector3(0, 0, 0)}, b{Vector3(10, 0, 0)}, c{Vector3(10, 10, 0)}, d{Vector3(0, 10, 0)};
  TrackSection bend("bend", {&a, &b, &c, &d});
  EXPECT_EQ(Describe(CampaignMap::CalculateFootprints(bend)),
            (std::vector<std::string>{"(5,0) 90 -1", "(10,5) 180 -1", "(5,10) 270 -1"}));
  // An angle below 0 is brought into [0, 360) before the quarter turn.
  TrackSection up("up", {&c, &b});
  EXPECT_EQ(Describe(CampaignMap::CalculateFootprints(up)), (std::vector<std::string>{"(10,5) 360 -1"}));
  TrackSection single("single", {&a});
  EXPECT_TRUE(CampaignMap::CalculateFootprints(single).empty());
}

class CampaignMapModelTest : public MapWorld {};

TEST_F(CampaignMapModelTest, PathsTouchingThePlayerAreOpenReachedOnesStayReachedOthersShowOnlyAClosedIcon) {
  peer.reachedPathSections().push_back("TK1");
  data.ShowPath("Kashgar_Hotan");
  LoadedMap("Zemti");
  EXPECT_EQ(Describe(map->GetPathSegments()),
            (std::vector<std::string>{
                // Zemti_Memphis touches the player's city: footprints and open icons.
                "(150,200) 90 -1", "(100,200) 0 2",  //
                "(250,200) 90 -1", "(200,200) 0 2",  //
                // Memphis_Tyre is closed: its icon only, state 0.
                "(300,200) 0 0",
                // Tyre_Kashgar was reached: footprints and reached icons.
                "(600,275) 104.036 -1", "(500,250) 0 1",
                // The path to the hidden city always shows its footprints.
                "(800,300) 90 -1", "(700,300) 0 0"}));
}

TEST_F(CampaignMapModelTest, AHiddenPathContributesNothing) {
  LoadedMap("Zemti");
  for (const Segment& s : map->GetPathSegments()) EXPECT_NE(Vec(s.position), "(700,300)");
}

TEST_F(CampaignMapModelTest, CityStatesVisitedReachableAndClosedWithASparkPerNeighbour) {
  peer.visitedCities().push_back("Tyre");
  LoadedMap("Memphis");
  struct Case {
    const char* city;
    std::uint32_t state;
  };
  const Case cases[] = {
      {"Memphis", 1},  // visited, current
      {"Zemti", 2},    // never visited here (StandIn only visits Memphis) but a neighbour
      {"Tyre", 2},     // visited and a neighbour: reachable, with a spark
      {"Kashgar", 0},  // neither
      {"Hotan", 2},    // the hidden city is always drawn as reachable until visited
  };
  for (const Case& c : cases) EXPECT_EQ(City(c.city).MapState, c.state) << c.city;

  std::vector<std::string> sparks;
  for (const auto& effect : map->GetMapEffects()) {
    if (effect.citySpark) sparks.push_back(Vec(effect.position));
  }
  std::sort(sparks.begin(), sparks.end());
  EXPECT_EQ(sparks, (std::vector<std::string>{"(100,200)", "(500,250)"}));
}

TEST_F(CampaignMapModelTest, RefreshingReplacesTheCitySparksAndKeepsTheMapsOwnEffects) {
  MapEffectInfo drift;
  drift.EffectName = "dust";
  drift.Position = Vector2(10, 20);
  data.AddMapEffect(drift);
  LoadedMap("Zemti");
  const auto count = [&](bool sparks) {
    return std::count_if(map->GetMapEffects().begin(), map->GetMapEffects().end(),
                         [&](const auto& e) { return e.citySpark == sparks; });
  };
  ASSERT_EQ(count(true), 1);  // Memphis
  ASSERT_EQ(count(false), 1);
  for (int i = 0; i < 3; ++i) Fire("RefreshCampaignMap");
  EXPECT_EQ(count(true), 1);
  EXPECT_EQ(count(false), 1);
  // Moving on moves the sparks with the player.
  StandIn("Memphis");
  Fire("RefreshCampaignMap");
  EXPECT_EQ(count(true), 2);  // Zemti and Tyre
}

TEST_F(CampaignMapModelTest, LoadingAgainMakesNoSecondSetOfFileEffectsAndClearingRemovesThemAll) {
  MapEffectInfo drift;
  drift.EffectName = "dust";
  data.AddMapEffect(drift);
  LoadedMap("Zemti");
  map->UnloadMap();
  ASSERT_TRUE(map->LoadMap());
  map->CalculateMap();
  EXPECT_EQ(map->GetMapEffects().size(), 2u);  // the drift and Memphis's spark
  map->ClearEffects();
  EXPECT_TRUE(map->GetMapEffects().empty());
  ASSERT_TRUE(map->LoadMap());
  EXPECT_EQ(map->GetMapEffects().size(), 1u);
}

// The pointer's pictures (every state's, the sun disc's and the chariot's
// among them) are asked for while the map loads, inside its loading
// channel, not first at a draw.
TEST_F(CampaignMapModelTest, LoadingTheMapAsksForEveryPictureOfThePointer) {
  LoadedMap("Zemti");
  TextureManager* textures = TextureManager::Get();
  ASSERT_NE(textures, nullptr);
  const std::size_t loaded = textures->GetTextureCount();
  for (int state = 0; state <= 9; ++state) {
    textures->GetTexture(TeskPath("GameDataPath", Scryer::GetStateTexture(state)));
    EXPECT_EQ(textures->GetTextureCount(), loaded) << "state " << state << ": " << Scryer::GetStateTexture(state);
  }
}

TEST_F(CampaignMapModelTest, AMapFolderThatCannotBeReadFailsTheLoadWithItsName) {
  testing::LogCapture log;
  CampaignMap missing("Nowhere");
  EXPECT_FALSE(missing.LoadMap());
  EXPECT_EQ(missing.GetMap(), nullptr);
  EXPECT_TRUE(log.Contains("maps/CampaignMaps/Main/Nowhere")) << log.All();
  // Calculating without a map leaves nothing to draw (and does not crash).
  missing.CalculateMap();
  EXPECT_TRUE(missing.GetPathSegments().empty());
}

}  // namespace
}  // namespace tesk::maptests

namespace tesk::maptests {
namespace {

// The map is made on the main thread, loaded on the map loader: the level
// pictures must be in the loader's channel so that they are read with the
// map's picture, not on their first draw.
TEST_F(CampaignMapModelTest, LoadingPutsTheLevelPicturesIntoTheLoadersChannel) {
  StandIn("Zemti");
  map = std::make_unique<CampaignMap>("Fixture");
  textures.SetLoadingChannel(4);
  ASSERT_TRUE(map->LoadMap());
  for (const char* name : {"Level_incomplete", "Level_inactive", "Level_complete", "Level_current", "Level_footprint"}) {
    Texture* picture = textures.GetTexture(TeskPath("GameDataPath", std::string("gfx/Campaign_Map/") + name), nullptr,
                                           false);
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_NE(picture->GetChannelMask() & 4u, 0u) << name;
  }
}

}  // namespace
}  // namespace tesk::maptests
