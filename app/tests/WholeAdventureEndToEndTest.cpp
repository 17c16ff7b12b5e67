// The whole sample adventure as a new player meets it, under X with a window
// manager, played with the mouse from the first start to the finale: the
// intro clicked on, the name typed, "Easy", "Ok" and the thank-you box
// clicked; then every road taken by walking the map's pointer onto the
// next city and clicking its panel's "Travel", every page, story, tutorial,
// jar and tally read on with a click on its button, each completed
// artifact assembled by dragging its pieces home. The levels up to Tyre are
// won by aiming at what the window shows (ScreenAimer); later levels with
// the developer's F3 ("DestroyTrains"), the only developer key bound.
//
// Past Tyre the route is planned from the map's data (AdventureMapData) as
// the player goes, city by city, for the three thieves whose jars open the
// hidden road: each found sun disc is chosen in the map display's slot
// (clicked with the map's pointer), which reveals a thief on a road out of
// the city the player stands in; where the thief walks to is read from the
// game's log (a player sees it on the map); a click on that city places the
// disc there, and the road to it traps the thief, whose battle is won. A
// thief is revealed only in a city whose every road out (that it may take)
// is long enough that it is still on that road when the player sets off:
// the first thief leaves Tyre, the second one step further, the third two.
// With the three jars the hidden road to Hotan opens; its last level brings
// the final cinematics and the adventure's last results. The game's log must
// hold no line telling of anything unknown, missing or not found.
//
// The one setting given on the command line besides the F3 binding is
// "CliffhangerTime 0": the sun discs come after the adventure's cliffhanger,
// which a player meets after half an hour of play. Screenshots of every
// stage stay in the test's folder (ZEMTI_KEEP_SCREENSHOTS names a folder
// that gets a copy); "whole adventure:" lines tell the time of each stage.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/AdventureMapData.h"
#include "app/tests/AdventureSteps.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Game = DrivenGame;
using Stack = std::vector<std::string>;

constexpr int kThieves = 3;
constexpr char kHiddenCity[] = "Hotan";
constexpr char kHiddenPath[] = "Kashgar_Hotan";
// Aimed play, as far as other tests show it: the roads to Memphis and Tyre.
constexpr bool kAimUpToTyre = true;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  const std::size_t last = text.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// A thief as the game's log traces its every step: "Thief, <function>,
// <label>, <name> , <given> , <captured> , <direction> , <from> , <to> ,
// <section> , <state> , ...".
struct ThiefSeen {
  std::string name, from, to, section;
};

std::optional<ThiefSeen> LastThiefLine(const std::string& log, const std::string& thief) {
  std::optional<ThiefSeen> seen;
  for (const std::string& line : Lines(log)) {
    if (line.rfind("Thief, ", 0) != 0) continue;
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(Trim(field));
    if (fields.size() < 11 || Lower(fields[3]) != Lower(thief)) continue;
    seen = ThiefSeen{fields[3], fields[7], fields[8], fields[9]};
  }
  return seen;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class WholeAdventureEndToEnd : public WindowManagedGameTest {
 protected:
  void SetUp() override {
    WindowManagedGameTest::SetUp();
    if (IsSkipped()) return;
    data = program.parent_path() / "data";
    map = ReadAdventureMapData(data);
    started = std::chrono::steady_clock::now();
  }

  void Tell(const std::string& stage) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    std::cout << "whole adventure: " << seconds << " s: " << stage << std::endl;
  }

  // A picture of the stage, kept as the next numbered picture of the test's
  // folder (and in ZEMTI_KEEP_SCREENSHOTS); answers its file.
  fs::path Shot(Game& game, const std::string& name) {
    const fs::path png = folder / (std::to_string(++shots) + "-" + name + ".png");
    EXPECT_TRUE(game.Screenshot(png)) << game.Output();
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS"))
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
    return png;
  }

  // A first start by mouse: the intro, "Ann" typed on Easy, the thank-you
  // box clicked; on the map at Zemti, at rest.
  void NewPlayerOnTheMap(Game& game) {
    ASSERT_TRUE(game.StartsTo({"IntroCinematic"})) << game.LastStack() << "\n" << game.Output();
    ASSERT_NO_FATAL_FAILURE(NewPlayerOnEasyByMouse(game, data, "Ann"));
    ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "NewPlayer", "Ok"));
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) << game.LastStack();
    ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "ThankYouKindred"));
    ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
  }

  // Closes the window as a window manager does: the game ends in order.
  static void Close(Game& game) {
    ASSERT_TRUE(game.RequestClose());
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  }

  // Until the map is alone on the stack and at rest: every box over it (a
  // tutorial, the held jars with a new one) read on with its button.
  void SettleOnMap(Game& game) {
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << "the map did not come back: " << game.LastStack();
      const std::optional<Stack> stack = game.Stack();
      ASSERT_TRUE(stack) << game.Output();
      if (*stack == kAdventureMap) {
        if (game.WaitForStack(kAdventureMap, std::chrono::seconds(20)) && game.LastStackNames() == kAdventureMap)
          return;
        continue;
      }
      const bool overMap = stack->size() > 2 && (*stack)[0] == "CampaignMap" && (*stack)[1] == "CampaignMapHud";
      if (overMap && ButtonOf(data, stack->back())) {
        if (!game.WaitForStack(*stack, std::chrono::seconds(20)) || game.LastStackNames() != *stack) continue;
        Tell("over the map: " + stack->back());
        readOverMap.push_back(stack->back());
        Shot(game, "over-the-map-" + stack->back());
        ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, stack->back()));
      }
    }
  }

  // From the map at rest: the pointer taken to the screen's top left corner
  // and walked onto `city`, clicking, until its panel opens (a first click on it may place a chosen sun disc; a
  // spoken help holds the journeys until it has run: the walk goes again).
  void OpenCity(Game& game, const std::string& city) {
    ASSERT_TRUE(map.cities.count(city)) << city;
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
      ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
      if (TryOpenCityPanel(game, map.cities.at(city))) return;
      Tell("no panel for " + city + " yet: " + game.LastStack());
      ASSERT_LT(std::chrono::steady_clock::now(), end)
          << "no click on " << city << " opened its panel: " << game.LastStack();
    }
  }

  // The fragments that a journey from `from` to `to` gives (its sections'
  // and the city's) and are not held yet.
  std::vector<std::string> FragmentsOnTheWay(const std::string& from, const std::string& to) const {
    std::vector<std::string> fragments;
    const AdventurePath* path = map.PathBetween(from, to);
    if (!path) return fragments;
    for (const std::string& section : path->sections) {
      const auto fragment = map.sectionFragments.find(section);
      if (fragment != map.sectionFragments.end() && !held.count(fragment->second))
        fragments.push_back(fragment->second);
    }
    const auto fragment = map.cityFragments.find(to);
    if (fragment != map.cityFragments.end() && !held.count(fragment->second)) fragments.push_back(fragment->second);
    return fragments;
  }

  // Whether a road holds a section without a fragment: where a sun disc is
  // found.
  bool HasEmptySection(const std::vector<std::string>& route) const {
    for (std::size_t i = 1; i < route.size(); ++i) {
      const AdventurePath* path = map.PathBetween(route[i - 1], route[i]);
      for (const std::string& section : path ? path->sections : std::vector<std::string>{})
        if (!map.sectionFragments.count(section)) return true;
    }
    return false;
  }

  // Travels to the neighbouring city `to`: its panel opened with the
  // pointer, "Travel" clicked, every level and page of the way played to
  // the map again. The journey's report is kept in `last`. A page more
  // than the fragments found and the `otherPages` expected (a caught
  // thief's) is a sun disc's.
  void Travel(Game& game, const std::string& to, bool aimed, int otherPages = 0) {
    ASSERT_NE(map.PathBetween(here, to), nullptr) << "no road from " << here << " to " << to;
    ASSERT_NO_FATAL_FAILURE(OpenCity(game, to));
    ASSERT_NO_FATAL_FAILURE(TravelFromPanel(game, to, aimed, otherPages));
  }

  // The same from the city's panel, open on the map.
  void TravelFromPanel(Game& game, const std::string& to, bool aimed, int otherPages = 0) {
    const AdventurePath* path = map.PathBetween(here, to);
    ASSERT_NE(path, nullptr) << "no road from " << here << " to " << to;
    Shot(game, "panel-" + to);
    ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "CampaignMapCity", "Travel"));
    Journey journey;
    journey.dataFolder = data;
    journey.scratch = folder;
    journey.limit = std::chrono::seconds(600);
    journey.byMouse = true;
    journey.levelsByKey = !aimed;
    // The artifact the journey's fragments complete is assembled.
    const std::vector<std::string> found = FragmentsOnTheWay(here, to);
    for (const std::string& fragment : found) held.insert(fragment);
    for (const std::string& fragment : found) {
      const AdventureArtifact* artifact = map.ArtifactOf(fragment);
      if (!artifact || assembled.count(artifact->name)) continue;
      int mine = 0;
      for (const std::string& piece : held) mine += map.ArtifactOf(piece) == artifact;
      if (mine < artifact->fragments) continue;
      journey.artifactPrefix = artifact->prefix;
      journey.artifactFragments = artifact->fragments;
      assembled.insert(artifact->name);
    }
    journey.picture = [&](const std::string& stage) {
      if (stage == "minigame-held") return;
      Shot(game, to + "-" + stage);
    };
    last = JourneyReport();
    ASSERT_NO_FATAL_FAILURE(PlayJourney(game, journey, &last));
    std::string met;
    for (const std::string& screen : last.screens) met += " " + screen;
    EXPECT_EQ(last.assembled, journey.artifactPrefix.empty() ? 0 : 1) << met;
    if (last.fragmentPages > static_cast<int>(found.size()) + otherPages) discFound = true;
    walked.insert(path->name);
    here = to;
    Tell("arrived in " + to + " (" + std::to_string(last.tallies) + " levels; screens:" + met + ")");
    ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
    Shot(game, "map-" + to);
  }

  // The canopic jars as the last journey showed them, the player holding
  // `before` jars when it set out; a journey that traps a thief catches
  // its jar in its battle. Every tally counts the jars held then (all four
  // say so instead), and only the battle's says a jar was caught; every
  // level's display shows the jars held as it begins. Answers the jars
  // held after the journey.
  int CheckJars(int before, bool thiefCaught) {
    int held = before;
    bool caught = false;
    std::string seen;
    for (const JourneyReport::Tally& tally : last.talliesRead) {
      seen += " " + tally.hud + ":" + std::to_string(tally.jars.count) + (tally.jars.caught ? "+caught" : "");
    }
    for (const JourneyReport::Tally& tally : last.talliesRead) {
      const bool battle = thiefCaught && !caught && tally.hud == "Battle_Hud";
      if (battle) {
        caught = true;
        ++held;
      }
      EXPECT_EQ(tally.jars.caught, battle) << "the tallies read:" << seen;
      if (held == 4) {
        EXPECT_TRUE(tally.jars.allFour) << "the tallies read:" << seen;
      } else {
        EXPECT_EQ(tally.jars.count, held) << "the tallies read:" << seen;
      }
    }
    EXPECT_EQ(caught, thiefCaught) << "no battle's tally:" << seen;
    std::string starts;
    for (const JourneyReport::LevelStart& start : last.levelStarts) {
      starts += " " + start.hud + ":" + std::to_string(start.jarsShown);
    }
    int shown = before;
    bool battleSeen = false;
    for (const JourneyReport::LevelStart& start : last.levelStarts) {
      if (battleSeen) shown = held;
      battleSeen = battleSeen || start.hud == "Battle_Hud";
      if (start.jarsShown >= 0) EXPECT_EQ(start.jarsShown, shown) << "the displays showed:" << starts;
    }
    return held;
  }

  // The jar's boxes ("CanopicJars") the last journey met as it ended and
  // read on over the map since `readOverMap` was emptied.
  int JarBoxesSince() const {
    const bool met = std::find(last.screens.begin(), last.screens.end(), "CanopicJars") != last.screens.end();
    return static_cast<int>(met) + static_cast<int>(std::count(readOverMap.begin(), readOverMap.end(), "CanopicJars"));
  }

  // Back on the map after a journey that caught a jar: the map's display
  // comes to rest first, then hands the jar over with its box; read on
  // until it has come (or the patience runs out).
  void AwaitJarBox(Game& game) {
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience;
         JarBoxesSince() == 0 && std::chrono::steady_clock::now() < end;) {
      const std::optional<Stack> stack = game.Stack();
      ASSERT_TRUE(stack) << game.Output();
      if (stack->size() > 2) ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
    }
  }

  // The roads a thief revealed in `city` may take: the unwalked ones when
  // there are any.
  std::vector<const AdventurePath*> ThiefWays(const std::string& city, const std::set<std::string>& walkedThen) const {
    std::vector<const AdventurePath*> ways = map.WaysOut(city), fresh;
    for (const AdventurePath* way : ways)
      if (!walkedThen.count(way->name)) fresh.push_back(way);
    return fresh.empty() ? ways : fresh;
  }

  // The next city on the way to where the `thief`th thief is best revealed:
  // a city whose every road the thief may take is at least `thief` sections
  // long, reached over a section where a sun disc may be found (unless one
  // is held), fewest sections first, counting the thief's road and the way
  // on to the hidden road's start after it.
  std::string NextHopForThief(int thief) const {
    std::string best, bestCity;
    int bestCost = 1 << 30;
    for (const auto& [city, point] : map.cities) {
      // Not where a hidden road leads out: the thief might take it.
      bool hidden = false;
      for (const AdventurePath& path : map.paths)
        hidden = hidden || (!path.visible && (path.cityA == city || path.cityB == city));
      if (hidden) continue;
      const std::vector<std::string> route = map.Route(here, city);
      if (route.empty()) continue;
      if (!discFound && !HasEmptySection(route)) continue;
      std::set<std::string> walkedThen = walked;
      for (std::size_t i = 1; i < route.size(); ++i) walkedThen.insert(map.PathBetween(route[i - 1], route[i])->name);
      const std::vector<const AdventurePath*> ways = ThiefWays(city, walkedThen);
      if (ways.empty()) continue;
      bool longEnough = true;
      int after = 0;
      for (const AdventurePath* way : ways) {
        longEnough = longEnough && way->Length() >= thief;
        after += way->Length() + map.Sections(map.Route(way->Other(city), "Kashgar"));
      }
      if (!longEnough) continue;
      const int cost = 2 * map.Sections(route) + after / static_cast<int>(ways.size());
      if (cost < bestCost) {
        bestCost = cost;
        bestCity = city;
        best = route.size() > 1 ? route[1] : city;
      }
    }
    return best;
  }

  // The sun disc chosen in the display's slot, in the city the player
  // stands in: a thief comes out on a road from it; where it walks to.
  void RevealThief(Game& game, int thief, ThiefSeen* out) {
    const std::string name = "thief" + std::to_string(thief);
    const std::size_t before = Count(game.Log(), "Before initial thief placement");
    for (int attempt = 0; attempt < 5 && Count(game.Log(), "Before initial thief placement") == before; ++attempt) {
      ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
      ClickMapDisplayButton(game, data, "SunDiscOfAten");
      for (int look = 0; look < 20 && Count(game.Log(), "Before initial thief placement") == before; ++look)
        game.Stack();
    }
    ASSERT_GT(Count(game.Log(), "Before initial thief placement"), before)
        << "choosing the sun disc in " << here << " revealed no thief";
    Shot(game, "thief-" + std::to_string(thief) + "-revealed");
    const std::optional<ThiefSeen> seen = LastThiefLine(game.Log(), name);
    ASSERT_TRUE(seen) << "no trace of " << name << " in the log";
    *out = *seen;
  }

  fs::path data;
  AdventureMapData map;
  std::chrono::steady_clock::time_point started;
  int shots = 0;
  // The player's way so far.
  std::string here = "Zemti";
  std::set<std::string> walked, held, assembled;
  bool discFound = false;
  JourneyReport last;
  // The boxes read on over the map, in order.
  std::vector<std::string> readOverMap;
};

TEST_F(WholeAdventureEndToEnd, ANewPlayerTravelsTheWholeAdventureByMouseFromTheFirstStartToTheFinale) {
  ASSERT_TRUE(map.problem.empty()) << map.problem;
  Game game(program, Game::WithStackKey({"-Developer", "1", "-bind", "F3", "DestroyTrains", "-CliffhangerTime", "0"}),
            folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  // The first start: the intro, the name, the difficulty, the thanks.
  ASSERT_TRUE(game.WaitForStack({"IntroCinematic"})) << game.LastStack() << "\n" << game.Output();
  Shot(game, "intro");
  ASSERT_NO_FATAL_FAILURE(NewPlayerOnEasyByMouse(game, data, "Ann"));
  Shot(game, "new-player");
  ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "NewPlayer", "Ok"));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) << game.LastStack();
  ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "ThankYouKindred"));
  ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
  Shot(game, "map-Zemti");
  Tell("on the map at Zemti");

  // The first roads, shown by the map's help.
  ASSERT_NO_FATAL_FAILURE(Travel(game, "Memphis", kAimUpToTyre));
  EXPECT_EQ(assembled.count("Scryer"), 1u);
  int jars = CheckJars(0, false);
  ASSERT_NO_FATAL_FAILURE(Travel(game, "Tyre", kAimUpToTyre));
  jars = CheckJars(jars, false);
  ASSERT_TRUE(discFound) << "no sun disc was found on the way to Tyre";

  // The thieves, each trapped with a sun disc.
  for (int thief = 1; thief <= kThieves; ++thief) {
    for (int hops = 0;; ++hops) {
      ASSERT_LT(hops, 12) << "no city to reveal thief " << thief << " in";
      const std::string next = NextHopForThief(thief);
      ASSERT_FALSE(next.empty()) << "no city to reveal thief " << thief << " in, from " << here;
      if (next == here) break;
      ASSERT_NO_FATAL_FAILURE(Travel(game, next, false));
      jars = CheckJars(jars, false);
    }
    ThiefSeen seen;
    ASSERT_NO_FATAL_FAILURE(RevealThief(game, thief, &seen));
    ASSERT_FALSE(seen.to.empty());
    Tell("thief " + std::to_string(thief) + " revealed in " + here + ", on " + seen.section + " from " + seen.from +
         " to " + seen.to);
    ASSERT_EQ(seen.from, here) << "the thief left another city than the player's";
    // The disc placed where the thief walks to (the first click on the city
    // with the disc chosen), then the road there.
    discFound = false;
    readOverMap.clear();
    ASSERT_NO_FATAL_FAILURE(Travel(game, seen.to, false, 1));
    jars = CheckJars(jars, true);
    EXPECT_EQ(jars, thief);
    // Back on the map, the jar is handed over with its box.
    ASSERT_NO_FATAL_FAILURE(AwaitJarBox(game));
    ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
    EXPECT_EQ(JarBoxesSince(), 1);
    std::string met;
    for (const std::string& screen : last.screens) met += " " + screen;
    EXPECT_NE(std::find(last.screens.begin(), last.screens.end(), "Battle_Hud"), last.screens.end())
        << "thief " << thief << " was not trapped on the road to " << seen.to << ":" << met;
    EXPECT_NE(std::find(last.screens.begin(), last.screens.end(), "thief" + std::to_string(thief) + "BattleStoryScreen"),
              last.screens.end())
        << met;
    Tell("thief " + std::to_string(thief) + " caught");
  }

  // The hidden road, open with the three jars (the sands stir a moment
  // after the map has taken the last jar), to the finale.
  ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
  Shot(game, "hidden-road-open");
  const std::vector<std::string> route = map.Route(here, kHiddenCity, {kHiddenPath});
  ASSERT_GE(route.size(), 2u) << "no road to " << kHiddenCity;
  for (std::size_t i = 1; i < route.size(); ++i) {
    ASSERT_NO_FATAL_FAILURE(Travel(game, route[i], false));
    jars = CheckJars(jars, false);
  }
  for (const char* screen : {"FinalCinematic01", "EndOfLevelAdventureFinal", "FinalCinematic02"}) {
    EXPECT_NE(std::find(last.screens.begin(), last.screens.end(), screen), last.screens.end()) << screen;
  }
  EXPECT_EQ(last.finalResults, 1);
  Tell("the finale seen");

  // Leaves the adventure with the display's button, and quits.
  for (int attempt = 0; attempt < 5 && game.LastStackNames() != Stack{"MainMenu"}; ++attempt) {
    ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
    if (ClickMapDisplayButton(game, data, "EndAdventureCampaign")) game.WaitForStack({"MainMenu"}, std::chrono::seconds(30));
  }
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack();
  Shot(game, "main-menu");
  const std::optional<CanvasPoint> quit = ButtonOf(data, "MainMenu", "Quit");
  ASSERT_TRUE(quit);
  game.Click(PixelX(quit->x), PixelY(quit->y));
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();

  // Nothing the game asked for was unknown, missing or not found.
  std::string bad;
  for (const std::string& line : Lines(game.Log())) {
    const std::string lower = Lower(line);
    if (lower.find("unknown") != std::string::npos || lower.find("missing") != std::string::npos ||
        lower.find("not found") != std::string::npos)
      bad += line + "\n";
  }
  EXPECT_TRUE(bad.empty()) << "the log tells of what was not there:\n" << bad;
  Tell("done");
}

// What the console gives a player of a long adventure before the thieves:
// the way to Tyre, the Scryer's Eye and the first sun disc, the
// cliffhanger seen; the line ends with a word the test waits for.
constexpr char kAtTyreWithADisc[] =
    "GiveCity Memphis; GiveCity Tyre; GiveArtifact Scryer; Event CliffhangerPlayed; GiveSunDisc SunDisc1; "
    "RefreshCampaignMap; EchoWhenUIAtRest AtTyreWithADisc";

// The help window's last line, lower right of the map, right of where the
// city panel stands (window pixels).
constexpr int kHelpLeft = 820, kHelpRight = 1000, kHelpTop = 622, kHelpBottom = 652;

// A player at Tyre with the first sun disc (F6, the console's gift above),
// the rest by mouse: the disc chosen in the display's slot reveals the
// first thief; the walk onto the city it walks to places the disc there
// with one click, and the next click opens the city's panel; the road
// there traps the thief, whose battle's tally counts its jar beside "A
// canopic jar was caught!"; every later tally counts it without the line,
// every later level's display shows it in its slot, and back on the map
// its box hands it over once. A city's panel opened and closed again takes
// its answer in the help window with it. About ten minutes.
TEST_F(WholeAdventureEndToEnd, TheFirstThiefsJarCountsFromItsBattleOnAndTheMapAnswersEveryClick) {
  ASSERT_TRUE(map.problem.empty()) << map.problem;
  Game game(program,
            Game::WithStackKey({"-Developer", "1", "-bind", "F3", "DestroyTrains", "-bind", "F6", kAtTyreWithADisc,
                                "-CliffhangerTime", "0"}),
            folder);
  ASSERT_NO_FATAL_FAILURE(NewPlayerOnTheMap(game));
  ASSERT_TRUE(game.PressAndWaitFor("F6", "AtTyreWithADisc")) << game.Output();
  here = "Tyre";
  ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
  Shot(game, "map-Tyre-with-a-disc");

  ThiefSeen seen;
  ASSERT_NO_FATAL_FAILURE(RevealThief(game, 1, &seen));
  ASSERT_EQ(seen.from, "Tyre");
  Tell("thief 1 revealed, on its way to " + seen.to);
  ASSERT_TRUE(map.cities.count(seen.to)) << seen.to;
  ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
  EXPECT_TRUE(TryOpenCityPanel(game, map.cities.at(seen.to)))
      << "after the click that placed the disc, the next one opened no panel: " << game.LastStack();
  if (game.LastStackNames() != kAdventureCityPanel) ASSERT_NO_FATAL_FAILURE(OpenCity(game, seen.to));
  readOverMap.clear();
  ASSERT_NO_FATAL_FAILURE(TravelFromPanel(game, seen.to, false, 1));
  EXPECT_NE(std::find(last.screens.begin(), last.screens.end(), "Battle_Hud"), last.screens.end());
  EXPECT_EQ(CheckJars(0, true), 1);
  // The jar's box came up over the map as the journey ended, once.
  ASSERT_NO_FATAL_FAILURE(AwaitJarBox(game));
  ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
  EXPECT_EQ(JarBoxesSince(), 1);

  // Back towards Tyre: its panel says the road is open, in the help window
  // too; closed, the window tells again of what lies under the pointer. No
  // jar's box comes up again meanwhile.
  readOverMap.clear();
  last = JourneyReport();
  ASSERT_NO_FATAL_FAILURE(OpenCity(game, "Tyre"));
  const fs::path open = Shot(game, "help-with-the-panel");
  ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "CampaignMapCity", "Close"));
  ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
  const fs::path closed = folder / "help-after-the-panel.png";
  EXPECT_TRUE(game.ScreenshotsUntil(closed, std::chrono::seconds(60), [&](const fs::path& shot) {
    return game.DifferingPixels(open, shot, kHelpLeft, kHelpTop, kHelpRight, kHelpBottom) > 100;
  })) << "the help window still says what it said over the panel";
  Shot(game, "help-after-the-panel");
  EXPECT_EQ(JarBoxesSince(), 0);

  ASSERT_NO_FATAL_FAILURE(Close(game));
}

// --- Restarts around the finale and the first jar -------------------------------

// The main menu's "Continue", clicked, leads straight to the adventure's
// map: no level is loaded on the way.
void ContinueToTheMap(Game& game, const fs::path& data) {
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "MainMenu", "Continue"));
  for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "no map after Continue: " << game.LastStack();
    const std::optional<Stack> stack = game.Stack();
    ASSERT_TRUE(stack) << game.Output();
    ASSERT_FALSE(!stack->empty() && (stack->front() == "Playing" || stack->front() == "Loading"))
        << "Continue played a level before the map: " << game.LastStack();
    if (stack->size() >= 2 && (*stack)[0] == "CampaignMap" && (*stack)[1] == "CampaignMapHud") return;
  }
}

// What the console gives a player just before the finale: the Silk Road's
// cities but Hotan visited (Barbaricon among them), standing in Kashgar
// with the hidden road's last section behind (its survival and Nile levels
// take minutes each), the thieves' three jars, the hidden road seen.
constexpr char kBeforeTheFinale[] =
    "GiveCity Merv; GiveCity Samarkand; GiveCity Bactra; GiveCity Barbaricon; GiveCity Kashgar; "
    "Event PathSectionReached Kashgar_Hotan_03; Event GiveCanopicJar CanopicJar01; "
    "Event GiveCanopicJar CanopicJar02; Event GiveCanopicJar CanopicJar03; Event HasSeenHiddenPathRevealed; "
    "EchoWhenUIAtRest BeforeTheFinale";

// A player just before the finale (set up at the console, the adventure
// then left and continued by mouse so that the map opens the hidden road)
// travels to Hotan by mouse (the pointer comes up over the city as its
// panel opens): Hotan's level won with F3, the last results. Their "Continue" leads to the closing
// cinematic and the map, though Hotan completes the Silk Road, whose bonus
// level was never won; a restart's "Continue" leads to the map. About four
// minutes.
TEST_F(WholeAdventureEndToEnd, TheFinalesContinueLeadsToItsCinematicAndARestartsContinueToTheMap) {
  ASSERT_TRUE(map.problem.empty()) << map.problem;
  const std::vector<std::string> arguments =
      Game::WithStackKey({"-Developer", "1", "-bind", "F3", "DestroyTrains", "-bind", "F6", kBeforeTheFinale});
  {
    Game game(program, arguments, folder);
    ASSERT_NO_FATAL_FAILURE(NewPlayerOnTheMap(game));
    ASSERT_TRUE(game.PressAndWaitFor("F6", "BeforeTheFinale")) << game.Output();
    ASSERT_TRUE(game.LeaveTheAdventureMap()) << game.LastStack();
    ASSERT_NO_FATAL_FAILURE(ContinueToTheMap(game, data));
    here = "Kashgar";
    // As the city's panel opens, the mouse pointer comes up where the
    // scryer stood: over the city, wherever the window stands.
    ASSERT_NO_FATAL_FAILURE(OpenCity(game, kHiddenCity));
    const WindowPoint city = CityInWindow(map.cities.at(kHiddenCity));
    const std::optional<std::pair<int, int>> pointer = game.PointerInWindow();
    ASSERT_TRUE(pointer);
    EXPECT_LT(std::abs(pointer->first - city.x) + std::abs(pointer->second - city.y), 90)
        << "the pointer came up at " << pointer->first << ", " << pointer->second << ", the city lies at " << city.x
        << ", " << city.y;
    ASSERT_NO_FATAL_FAILURE(TravelFromPanel(game, kHiddenCity, false));
    Tell("the finale played");
    // After the last results, the closing cinematic and nothing played
    // between them.
    const auto results = std::find(last.screens.begin(), last.screens.end(), "EndOfLevelAdventureFinal");
    const auto cinematic = std::find(last.screens.begin(), last.screens.end(), "FinalCinematic02");
    ASSERT_NE(results, last.screens.end());
    ASSERT_NE(cinematic, last.screens.end());
    std::string between;
    for (auto it = results + 1; it < cinematic; ++it) between += " " + *it;
    EXPECT_TRUE(results < cinematic && between.empty())
        << "between the last results and the closing cinematic:" << between;
    EXPECT_EQ(last.finalResults, 1);
    ASSERT_NO_FATAL_FAILURE(Close(game));
  }
  // A new start: "Continue" leads to the map.
  Game game(program, arguments, folder, "second.txt");
  ASSERT_TRUE(game.StartsTo({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  ASSERT_NO_FATAL_FAILURE(ContinueToTheMap(game, data));
  ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
  Shot(game, "map-after-the-restart");
  ASSERT_NO_FATAL_FAILURE(Close(game));
}

// What the console gives a player for the first thief's battle: the way to
// Tyre, the Jackal Thief trapped; the adventure loaded again plays the
// battle at once.
constexpr char kFirstThiefTrapped[] =
    "GiveCity Memphis; GiveCity Tyre; Event GiveThief thief1; Event TrapThief thief1; LoadCampaign adventure";

// The first thief's battle won (F3) and its jar recovered on the results'
// page; the game is closed on the thief's story, before the map has handed
// the jar over. Started again, "Continue" leads to the map, whose jar box
// says "You received a canopic jar!" with the first jar in it. About three
// minutes.
TEST_F(WholeAdventureEndToEnd, AJarNotYetHandedOverIsHandedOverAfterARestart) {
  const std::vector<std::string> arguments =
      Game::WithStackKey({"-Developer", "1", "-bind", "F3", "DestroyTrains", "-bind", "F6", kFirstThiefTrapped});
  {
    Game game(program, arguments, folder);
    ASSERT_NO_FATAL_FAILURE(NewPlayerOnTheMap(game));
    game.Keys("F6");
    Journey journey;
    journey.dataFolder = data;
    journey.scratch = folder;
    journey.byMouse = true;
    journey.levelsByKey = true;
    journey.stopAt = "thief1BattleStoryScreen";
    last = JourneyReport();
    ASSERT_NO_FATAL_FAILURE(PlayJourney(game, journey, &last));
    EXPECT_NE(std::find(last.screens.begin(), last.screens.end(), "Battle_Hud"), last.screens.end());
    EXPECT_NE(std::find(last.screens.begin(), last.screens.end(), "ArtifactFragmentReceived"), last.screens.end())
        << "no page of the captured thief";
    Shot(game, "thief-story");
    ASSERT_NO_FATAL_FAILURE(Close(game));
  }
  Game game(program, arguments, folder, "second.txt");
  ASSERT_TRUE(game.StartsTo({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  ASSERT_NO_FATAL_FAILURE(ContinueToTheMap(game, data));
  const Stack box = {"CampaignMap", "CampaignMapHud", "CanopicJars"};
  ASSERT_TRUE(game.WaitForStack(box)) << "no jar box over the map: " << game.LastStack();
  const fs::path png = Shot(game, "jar-box-after-the-restart");
  // The first jar stands in its place; the second's is the box's bare
  // ground.
  const std::optional<CanvasBox> first = WidgetBoxOf(data, "CanopicJars", "CanopicJar01");
  const std::optional<CanvasBox> second = WidgetBoxOf(data, "CanopicJars", "CanopicJar02");
  ASSERT_TRUE(first && second);
  int differing = 0, samples = 0;
  for (float dy = 4; dy < first->height - 4; dy += 4) {
    for (float dx = 4; dx < first->width - 4; dx += 4) {
      const std::optional<Rgb> a = game.PixelOf(png, PixelX(first->x + dx), PixelY(first->y + dy));
      const std::optional<Rgb> b = game.PixelOf(png, PixelX(second->x + dx), PixelY(second->y + dy));
      ASSERT_TRUE(a && b);
      ++samples;
      differing += std::abs(a->r - b->r) + std::abs(a->g - b->g) + std::abs(a->b - b->b) > 60;
    }
  }
  EXPECT_GT(differing * 4, samples) << "the first jar is not in the box: " << png;
  ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, data, "CanopicJars"));
  ASSERT_NO_FATAL_FAILURE(SettleOnMap(game));
  ASSERT_NO_FATAL_FAILURE(Close(game));
}

}  // namespace
}  // namespace tesk::testing
