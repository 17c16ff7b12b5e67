#pragma once
// The adventure's map as a test player reads it from the game's data
// folder, to plan a journey with the mouse: every city's map point (the
// named points "City_<Name>" of maps/CampaignMaps/Main/Main/path.trk, with
// the map's y pointing down), the paths between the cities with their
// sections, whether a path shows and whether it is blocked, the fragment a
// section or city holds (maps/CampaignMaps/Main/CampaignMapInfo.txt), and
// each artifact's picture prefix and fragment count (Artifacts.txt).
//
//   const AdventureMapData map = ReadAdventureMapData(dataFolder);
//   ASSERT_TRUE(map.problem.empty()) << map.problem;
//   OpenCityPanel(game, pointer, map.cities.at("Tyre"));
//   const std::vector<std::string> way = map.Route("Tyre", "Kashgar");  // Tyre, ..., Kashgar

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/tests/AdventureSteps.h"

namespace tesk::testing {

struct AdventurePath {
  std::string name, cityA, cityB;
  std::vector<std::string> sections;  // from cityA towards cityB
  bool visible = true;
  bool blocked = false;
  int Length() const { return static_cast<int>(sections.size()); }
  const std::string& Other(const std::string& city) const { return city == cityA ? cityB : cityA; }
};

struct AdventureArtifact {
  std::string name;    // "Scryer"; its fragments are "<name>_fragment_NN"
  std::string prefix;  // the pictures' prefix ("scryer")
  int fragments = 0;
};

struct AdventureMapData {
  std::map<std::string, MapPoint> cities;
  std::map<std::string, std::string> cityFragments;     // city -> fragment
  std::map<std::string, std::string> sectionFragments;  // section -> fragment
  std::vector<AdventurePath> paths;
  std::vector<AdventureArtifact> artifacts;
  // What could not be read; empty when all was there.
  std::string problem;

  // The path joining two cities; null when none does.
  const AdventurePath* PathBetween(const std::string& a, const std::string& b) const;
  // The paths a player may take from `city`: shown (or in `opened`) and not
  // blocked.
  std::vector<const AdventurePath*> WaysOut(const std::string& city, const std::set<std::string>& opened = {}) const;
  // The cities from `from` to `to` (both included) over the fewest
  // sections of the paths a player may take; empty when there is no way.
  std::vector<std::string> Route(const std::string& from, const std::string& to,
                                 const std::set<std::string>& opened = {}) const;
  // The sections of the paths along a route.
  int Sections(const std::vector<std::string>& route) const;
  // The artifact a fragment belongs to; null when none.
  const AdventureArtifact* ArtifactOf(const std::string& fragment) const;
};

AdventureMapData ReadAdventureMapData(const std::filesystem::path& dataFolder);

}  // namespace tesk::testing
