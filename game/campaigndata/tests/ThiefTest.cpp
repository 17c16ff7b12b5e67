// Thieves on a small map with compass connections:
//
//                 North
//                   | Hub_North (01 at Hub, 02 at North)
//   West --Hub_West_01-- Hub --Hub_East_01-- East --East_Far (01, 02)-- Far
//     \                  | Hub_South (01 at Hub, 02 at South)
//      \--South_West_01-- South
//
//   Ruins --Ruins_Tomb (no section)-- Tomb
//
// Regions: "Centre" {Hub, North}, "Rim" {East, South, West, Far}. Far is a
// dead end. The player's progress comes from CampaignProgressFake; the
// thieves' pick uses the game's seeded generator.

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <set>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/Thief.h"
#include "game/campaigndata/tests/CampaignProgressFake.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using Strings = std::vector<std::string>;

CampaignDataManager::PathInfo Path(const std::string& name, const std::string& a, const std::string& b,
                                   Strings sections, bool blocked = false) {
  CampaignDataManager::PathInfo path;
  path.Name = name;
  path.CityA = a;
  path.CityB = b;
  path.Visible = true;
  path.Blocked = blocked;
  path.PathSections = std::move(sections);
  return path;
}

// A joins B; `towardsB` is where B lies seen from A.
MapConnection Link(const std::string& a, const std::string& b, CardinalDirection towardsB) {
  MapConnection link;
  link.Name = a + "_" + b;
  link.EndA = a;
  link.EndB = b;
  link.DirectionB = towardsB;
  link.DirectionA = Thief::GetOppositeDirection(towardsB);
  return link;
}

// What the thieves report and fire, in order.
class ThiefSpy {
 public:
  // The spy hears an event after the thieves have handled it (it registers
  // after them), so a "MoveThief" a thief fires comes after that thief's reports.
  explicit ThiefSpy(std::vector<const char*> names = {"SetThiefPathSection", "RefreshCampaignMap", "MoveThief",
                                                     "LimitInputToSunDisc"}) {
    for (const char* name : names) {
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& p) {
        heard.push_back(name);
        if (std::string(name) == "SetThiefPathSection") reports.push_back(p);
        if (std::string(name) == "MoveThief") {
          bool initial = false;
          moves.push_back(p.Get("InitialPlacement", &initial) == NamedParams::kFound && initial);
        }
      }));
    }
  }
  std::vector<std::string> heard;
  std::vector<NamedParams> reports;
  std::vector<bool> moves;  // InitialPlacement of each "MoveThief"

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
};

std::string Text(const NamedParams& p, const char* key) {
  std::string value;
  p.Get(key, &value);
  return value;
}

void Fire(const char* event, const char* key = nullptr, const std::string& value = "") {
  NamedParams params;
  if (key) params.Set(key, value);
  EventSystem::Get().FireEvent(event, &params);
}

void FireMove(bool initial) {
  NamedParams params;
  params.Set("InitialPlacement", initial);
  EventSystem::Get().FireEvent("MoveThief", &params);
}

class ThiefTest : public ::testing::Test {
 protected:
  explicit ThiefTest(std::set<std::string> blocked = {}) {
    auto path = [&](const std::string& name, const std::string& a, const std::string& b, Strings sections) {
      data.AddPath(Path(name, a, b, std::move(sections), blocked.count(name) != 0));
    };
    path("Hub_North", "Hub", "North", {"Hub_North_01", "Hub_North_02"});
    path("Hub_East", "Hub", "East", {"Hub_East_01"});
    path("Hub_South", "Hub", "South", {"Hub_South_01", "Hub_South_02"});
    path("Hub_West", "Hub", "West", {"Hub_West_01"});
    path("East_Far", "East", "Far", {"East_Far_01", "East_Far_02"});
    path("South_West", "South", "West", {"South_West_01"});
    path("Ruins_Tomb", "Ruins", "Tomb", {});
    data.AddCityConnection(Link("Hub", "North", NORTH));
    data.AddCityConnection(Link("Hub", "East", EAST));
    data.AddCityConnection(Link("Hub", "South", SOUTH));
    data.AddCityConnection(Link("Hub", "West", WEST));
    data.AddCityConnection(Link("East", "Far", EAST));
    // West lies west of South, and South south of West (the road bends).
    MapConnection bend = Link("South", "West", WEST);
    bend.DirectionA = SOUTH;
    data.AddCityConnection(bend);
    data.AddCityConnection(Link("Ruins", "Tomb", EAST));
    data.AddRegion({.Name = "Centre", .Cities = {"Hub", "North"}});
    data.AddRegion({.Name = "Rim", .Cities = {"East", "South", "West", "Far"}});
  }

  Thief& AddThief(const std::string& name, int placement = 1, int speed = 1) {
    data.AddThief(std::make_unique<Thief>(name, "#" + name, "", "", placement, speed, "Battle", "CanopicJar01"));
    return *data.GetThieves().back();
  }
  // The profile says the thief stands there; the thieves read it back.
  void Save(const std::string& name, ThiefSaveState state) {
    progress.placedThieves.push_back(name);
    progress.thiefStates[name] = std::move(state);
  }
  static void Reload() { Fire("ResetProfileStats"); }

  CampaignProgressFake progress;
  CampaignDataManager data;
};

TEST(ThiefDirectionTest, OppositeDirections) {
  const std::pair<int, CardinalDirection> table[] = {
      {NORTH, SOUTH}, {SOUTH, NORTH}, {EAST, WEST}, {WEST, EAST}, {NO_DIRECTION, NO_DIRECTION}, {7, NO_DIRECTION}};
  for (const auto& [from, to] : table) {
    EXPECT_EQ(Thief::GetOppositeDirection(static_cast<CardinalDirection>(from)), to) << from;
  }
}

TEST_F(ThiefTest, DirectionsBetweenCitiesReadEitherEndOfAConnection) {
  EXPECT_EQ(Thief::GetDirectionBetweenCities("Hub", "North"), NORTH);
  EXPECT_EQ(Thief::GetDirectionBetweenCities("north", "HUB"), SOUTH);
  EXPECT_EQ(Thief::GetDirectionBetweenCities("Far", "East"), WEST);
  EXPECT_EQ(Thief::GetDirectionBetweenCities("Hub", "Far"), NO_DIRECTION);
}

// The placement of the tutorial thief at the player's city: its log line
// before the placement, the bag it reports, and the events in order.
TEST_F(ThiefTest, PlacementOfThief1ReportsItsMapStateAndLogsTheBeforeLine) {
  progress.currentCity = "Hub";
  Thief& thief = AddThief("thief1", /*placement=*/3);
  ThiefSpy spy;
  testing::LogCapture log;
  SeedRandom(7);
  Fire("PlaceThief", "ThiefName", "THIEF1");

  const Strings lines = log.Texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(),
            "Thief, Thief::OnPlaceThief, Before initial thief placement, thief1 , T , F , ND , Hub ,  ,  , EP , Hub "
            ",  , , , Initial Placement");
  int steps = 0;
  for (const std::string& line : lines) steps += line.rfind("Thief, Thief::OnMoveThief, Before Move,", 0) == 0;
  EXPECT_EQ(steps, 2) << "placement 3 with no difficulty: the placement took the first section";

  EXPECT_EQ(spy.heard, (Strings{"SetThiefPathSection", "RefreshCampaignMap", "MoveThief"}));
  EXPECT_EQ(spy.moves, std::vector<bool>{true});
  ASSERT_EQ(spy.reports.size(), 1u);
  const NamedParams& bag = spy.reports[0];
  EXPECT_EQ(Text(bag, "ThiefName"), "thief1");
  EXPECT_EQ(Text(bag, "PathSectionName"), thief.GetPathSection());
  EXPECT_EQ(Text(bag, "SourceCity"), thief.GetSourceCity());
  EXPECT_EQ(Text(bag, "DestinationCity"), thief.GetDestinationCity());
  CardinalDirection direction = NO_DIRECTION;
  ThiefState state = CAPTURED;
  EXPECT_EQ(bag.Get("CurrentDirection", &direction), NamedParams::kFound) << "sent as a CardinalDirection";
  EXPECT_EQ(bag.Get("CurrentState", &state), NamedParams::kFound) << "sent as a ThiefState";
  EXPECT_EQ(direction, thief.GetDirection());
  EXPECT_EQ(state, thief.GetState());
  EXPECT_FALSE(thief.GetPathSection().empty());
  EXPECT_TRUE(thief.IsOnMap());
  // Two steps from the player's city, fleeing it: never back at the Hub's
  // doorstep heading for the Hub.
  EXPECT_NE(thief.GetDestinationCity(), "Hub");
}

TEST_F(ThiefTest, PlacementStepsFollowTheDifficultyChosenAfterTheThiefWasBuilt) {
  progress.currentCity = "Hub";
  AddThief("thief2", /*placement=*/3);
  progress.difficulty = "Medium";  // placement increment 2, chosen after the data was read
  testing::LogCapture log;
  Fire("PlaceThief", "ThiefName", "thief2");
  int steps = 0;
  for (const std::string& line : log.Texts()) steps += line.rfind("Thief, Thief::OnMoveThief, Before Move,", 0) == 0;
  EXPECT_EQ(steps, 4);
}

// Seen over many seeds: a roaming thief arriving at the Hub from the north
// never walks back north, and every other exit is drawn.
TEST_F(ThiefTest, ARoamingThiefNeverTurnsBackOverAThousandSeeds) {
  Thief& thief = AddThief("thief2");
  std::set<std::string> exits;
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    Save("thief2", {"Hub_North_01", "North", "Hub", SOUTH, ROAM});
    Reload();
    SeedRandom(seed);
    std::string cameFrom = thief.GetSourceCity();
    std::string path = data.GetPathForPathSection(thief.GetPathSection()).Name;
    for (int step = 0; step < 8; ++step) {
      FireMove(false);
      ASSERT_EQ(thief.GetState(), ROAM) << "no player, no disc";
      const std::string nowPath = data.GetPathForPathSection(thief.GetPathSection()).Name;
      if (nowPath != path) {
        ASSERT_NE(thief.GetDestinationCity(), cameFrom) << "seed " << seed << " step " << step;
        if (step == 0) exits.insert(thief.GetDestinationCity());
        cameFrom = thief.GetSourceCity();
        path = nowPath;
      }
    }
  }
  EXPECT_EQ(exits, (std::set<std::string>{"East", "South", "West"}));
}

// A thief at a dead end with nowhere to go but back stays where it is and
// says so in the log, whatever the seed.
TEST_F(ThiefTest, AtADeadEndARoamingThiefStaysWhereItIs) {
  Thief& thief = AddThief("thief2");
  Save("thief2", {"East_Far_02", "East", "Far", EAST, ROAM});
  Reload();
  ThiefSpy spy;
  testing::LogCapture log;
  FireMove(false);
  EXPECT_EQ(thief.GetPathSection(), "East_Far_02");
  EXPECT_EQ(thief.GetDestinationCity(), "Far");
  ASSERT_EQ(spy.reports.size(), 1u) << "the step still reports";
  bool logged = false;
  for (const std::string& line : log.Texts()) logged |= line.find("No neighbour to leave the city for") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(ThiefTest, TheSamePickForTheSameSeed) {
  Thief& thief = AddThief("thief2");
  std::string first;
  for (int run = 0; run < 2; ++run) {
    Save("thief2", {"Hub_North_01", "North", "Hub", SOUTH, ROAM});
    Reload();
    SeedRandom(4242);
    FireMove(false);
    if (run == 0) first = thief.GetPathSection();
  }
  EXPECT_EQ(thief.GetPathSection(), first);
}

TEST_F(ThiefTest, EvadingThePlayerTurnsBackBeforeStepping) {
  Thief& thief = AddThief("thief2");
  progress.currentCity = "Hub";
  // Walking north towards the player at the Hub.
  Save("thief2", {"Hub_South_01", "South", "Hub", NORTH, EVADE_PLAYER});
  Reload();
  thief.Move();
  EXPECT_EQ(thief.GetDirection(), SOUTH);
  EXPECT_EQ(thief.GetSourceCity(), "Hub");
  EXPECT_EQ(thief.GetDestinationCity(), "South");
  EXPECT_EQ(thief.GetPathSection(), "Hub_South_02");
}

TEST_F(ThiefTest, EvadingThePlayerAtAPathEndNextToASunDiscStandsStill) {
  Thief& thief = AddThief("thief2");
  progress.currentCity = "Hub";
  Save("thief2", {"Hub_South_02", "Hub", "South", SOUTH, EVADE_PLAYER});
  Reload();
  progress.discCities["SunDisc1"] = "South";
  thief.Move();
  EXPECT_EQ(thief.GetPathSection(), "Hub_South_02");
  EXPECT_EQ(thief.GetDestinationCity(), "South");

  progress.discCities.clear();
  thief.Move();
  EXPECT_EQ(thief.GetPathSection(), "South_West_01") << "without the disc it walks on through South";
  EXPECT_EQ(thief.GetDestinationCity(), "West");
}

TEST_F(ThiefTest, StateBeforeEachStep) {
  struct Case {
    const char* what;
    ThiefSaveState saved;
    std::string playerCity, playerSection, disc;
    ThiefState expected;
  };
  const Case cases[] = {
      {"far from the player", {"East_Far_01", "East", "Far", EAST, ROAM}, "North", "", "", ROAM},
      {"player at the source", {"East_Far_01", "East", "Far", EAST, ROAM}, "East", "", "", EVADE_PLAYER},
      {"source in the player's region", {"East_Far_01", "East", "Far", EAST, ROAM}, "South", "", "", EVADE_PLAYER},
      {"on the player's path", {"Hub_North_02", "Hub", "North", NORTH, ROAM}, "Hub", "Hub_North_01", "",
       EVADE_PLAYER},
      {"a disc at the destination", {"East_Far_01", "East", "Far", EAST, ROAM}, "North", "", "Far", EVADE_SUN_DISC},
      {"a disc, but on the player's path", {"Hub_North_02", "Hub", "North", NORTH, ROAM}, "Hub", "Hub_North_01",
       "North", EVADE_PLAYER},
      {"evading a disc stays", {"East_Far_01", "East", "Far", EAST, EVADE_SUN_DISC}, "North", "", "", EVADE_SUN_DISC},
  };
  AddThief("thief2", 1, /*speed=*/1);
  for (const Case& c : cases) {
    progress.placedThieves.clear();
    progress.discCities.clear();
    Save("thief2", c.saved);
    progress.currentCity = c.playerCity;
    progress.currentPathSection = c.playerSection;
    if (!c.disc.empty()) progress.discCities["SunDisc1"] = c.disc;
    Reload();
    ThiefSpy spy;
    FireMove(false);
    ASSERT_EQ(spy.reports.size(), 1u) << c.what;
    ThiefState reported = CAPTURED;
    spy.reports[0].Get("CurrentState", &reported);
    EXPECT_EQ(reported, c.expected) << c.what;
  }
}

TEST_F(ThiefTest, SpeedSetsTheSectionsPerMoveAndSpeedZeroStillReports) {
  Thief& walker = AddThief("thief2", 1, /*speed=*/1);
  Thief& sitter = AddThief("thief3", 1, /*speed=*/0);
  progress.currentCity = "North";
  Save("thief2", {"East_Far_01", "East", "Far", EAST, ROAM});
  Save("thief3", {"Hub_South_01", "Hub", "South", SOUTH, ROAM});
  Reload();
  ThiefSpy spy({"SetThiefPathSection", "RefreshCampaignMap"});
  FireMove(false);
  EXPECT_EQ(walker.GetPathSection(), "East_Far_02");
  EXPECT_EQ(sitter.GetPathSection(), "Hub_South_01");
  EXPECT_EQ(spy.heard, (Strings{"SetThiefPathSection", "RefreshCampaignMap", "SetThiefPathSection",
                                "RefreshCampaignMap"}));
}

// The "MoveThief" that ends a placement names nobody: a thief already on
// the map moves its own placement steps too.
TEST_F(ThiefTest, ThePlacementMoveMovesEveryGivenThief) {
  progress.currentCity = "North";
  Thief& walker = AddThief("thief2", /*placement=*/3, /*speed=*/1);
  AddThief("thief3", /*placement=*/1);
  Save("thief2", {"East_Far_01", "East", "Far", EAST, ROAM});
  progress.thiefStates["thief2"].state = ROAM;
  Reload();
  walker.LoadState();
  ThiefSpy spy;
  Fire("PlaceThief", "ThiefName", "thief3");
  int thief2Reports = 0;
  for (const NamedParams& report : spy.reports) thief2Reports += Text(report, "ThiefName") == "thief2";
  EXPECT_EQ(thief2Reports, 1);
  EXPECT_NE(walker.GetPathSection(), "East_Far_01") << "two placement steps taken";
}

TEST_F(ThiefTest, TrappedAndCapturedThievesStandAndACaptureIsFinal) {
  Thief& thief = AddThief("thief2");
  Save("thief2", {"East_Far_01", "East", "Far", EAST, ROAM});
  Reload();
  Fire("TrapThief", "Params", "THIEF2");
  EXPECT_TRUE(thief.IsTrapped());
  EXPECT_EQ(thief.GetState(), TRAPPED);
  {
    ThiefSpy spy({"SetThiefPathSection", "RefreshCampaignMap"});
    FireMove(false);
    EXPECT_TRUE(spy.heard.empty()) << "a trapped thief fires nothing";
    EXPECT_EQ(thief.GetPathSection(), "East_Far_01");
  }
  Fire("CaptureThief", "ThiefName", "thief2");
  EXPECT_TRUE(thief.IsCaptured());
  EXPECT_FALSE(thief.IsOnMap());
  EXPECT_EQ(thief.GetPathSection(), "");
  EXPECT_EQ(thief.GetState(), CAPTURED);
  ThiefSpy spy;
  progress.currentCity = "Hub";
  Fire("PlaceThief", "ThiefName", "thief2");
  EXPECT_TRUE(spy.heard.empty()) << "a captured thief is not placed again";
  EXPECT_FALSE(thief.IsOnMap());

  Fire("ResetThieves");
  EXPECT_FALSE(thief.IsCaptured());
  EXPECT_FALSE(thief.IsActive());
  EXPECT_EQ(thief.GetState(), ROAM);
  EXPECT_EQ(thief.GetDirection(), NO_DIRECTION);
}

// The profile keeps the trapped thief by name; loading it traps that thief
// again (its saved state says only where it stood), and a profile without
// a trap frees it.
TEST_F(ThiefTest, ATrapSurvivesSavingAndLoading) {
  Thief& thief = AddThief("thief2");
  Thief& other = AddThief("thief3");
  Save("thief2", {"East_Far_02", "East", "Far", EAST, EVADE_SUN_DISC});
  Save("thief3", {"Hub_South_01", "Hub", "South", SOUTH, ROAM});
  progress.trappedThief = "THIEF2";
  Reload();
  EXPECT_TRUE(thief.IsTrapped());
  EXPECT_EQ(thief.GetState(), TRAPPED);
  EXPECT_FALSE(other.IsTrapped());
  ThiefSpy spy;
  FireMove(false);
  EXPECT_EQ(thief.GetPathSection(), "East_Far_02");
  for (const NamedParams& report : spy.reports) EXPECT_NE(Text(report, "ThiefName"), "thief2");

  progress.trappedThief.clear();
  Reload();
  EXPECT_FALSE(thief.IsTrapped()) << "another profile, no trap";
}

class ThiefExitTest : public ThiefTest {
 protected:
  ThiefExitTest() : ThiefTest({"Hub_East", "Hub_West", "South_West"}) {}
};

TEST_F(ThiefExitTest, BlockedAndReachedPathsAreFilteredInOrder) {
  Thief& thief = AddThief("thief2");
  auto names = [&](const std::string& city, CardinalDirection avoided, bool initial) {
    Strings result;
    for (const Thief::ExitCandidate& c : thief.GetExitCandidates(city, avoided, initial)) result.push_back(c.city);
    return result;
  };
  // Some exits blocked: only the open ones remain.
  EXPECT_EQ(names("Hub", NO_DIRECTION, false), (Strings{"North", "South"}));
  // Every exit blocked: a blocked one is taken all the same.
  EXPECT_EQ(names("Hub", NORTH, false), (Strings{"South"})) << "South is open, so the blocked East and West go";
  EXPECT_EQ(names("West", NO_DIRECTION, false), (Strings{"Hub", "South"})) << "every exit blocked: all kept";
  // Reached paths on the initial placement: avoided while the candidates
  // left outnumber the reached count taken before the blocked filter.
  progress.reachedSections = {"Hub_North_01"};
  EXPECT_EQ(names("Hub", NO_DIRECTION, true), (Strings{"South"})) << "2 left > 1 reached";
  EXPECT_EQ(names("Hub", NO_DIRECTION, false), (Strings{"North", "South"})) << "only the placement avoids them";
  progress.reachedSections = {"Hub_North_01", "Hub_East_01"};
  EXPECT_EQ(names("Hub", NO_DIRECTION, true), (Strings{"North", "South"})) << "2 left, 2 reached: kept";
}

TEST_F(ThiefExitTest, EveryExitBlockedStillLeavesByABlockedPath) {
  Thief& thief = AddThief("thief2");
  progress.currentCity = "Far";
  Save("thief2", {"Hub_West_01", "Hub", "West", WEST, ROAM});
  Reload();
  SeedRandom(3);
  FireMove(false);
  EXPECT_EQ(thief.GetSourceCity(), "West");
  EXPECT_EQ(thief.GetPathSection(), "South_West_01") << "the only way on is blocked, and taken";
}

TEST_F(ThiefTest, APathWithoutSectionsFallsBackToTheFixedSection) {
  Thief& thief = AddThief("thief2");
  ThiefSpy spy;
  thief.LeaveCity("Ruins", NO_DIRECTION, false);
  EXPECT_EQ(thief.GetPathSection(), "Babylon_Persepolis_01");
  EXPECT_EQ(thief.GetSourceCity(), "Babylon");
  EXPECT_EQ(thief.GetDestinationCity(), "Persepolis");
  EXPECT_EQ(spy.heard, Strings{"LimitInputToSunDisc"});
}

// A single-section path: its section is both ends of the path, so a thief
// on it walking away from the path's first city still reaches the end.
TEST_F(ThiefTest, AThiefOnASingleSectionPathWalksOnIntoTheNextCity) {
  Thief& thief = AddThief("thief2");
  progress.currentCity = "Far";
  Save("thief2", {"Hub_East_01", "Hub", "East", EAST, ROAM});
  Reload();
  FireMove(false);
  EXPECT_EQ(thief.GetPathSection(), "East_Far_01");
  EXPECT_TRUE(thief.IsOnMap());
}

TEST_F(ThiefTest, TutorialThiefWhosePathMissesThePlayersCityIsUnreachable) {
  Thief& thief = AddThief("thief1");
  progress.currentCity = "Hub";
  Save("thief1", {"East_Far_01", "East", "Far", EAST, ROAM});
  Reload();
  ThiefSpy spy;
  thief.CheckTutorialReach();
  EXPECT_TRUE(thief.IsUnreachable());
  EXPECT_EQ(spy.heard, Strings{"LimitInputToSunDisc"});

  Thief& other = AddThief("thief2");
  Save("thief2", {"East_Far_01", "East", "Far", EAST, ROAM});
  Reload();
  other.CheckTutorialReach();
  EXPECT_FALSE(other.IsUnreachable()) << "only thief1 is the tutorial's";
}

}  // namespace
}  // namespace tesk
