/*
 * Reads the adventure's map from three data files into an AdventureMapData and answers route
 * questions over it. DataFileWords turns each file into words; Blocks groups those words into
 * top-level "Kind Name { ... }" blocks, which ReadAdventureMapData sorts into cities, fragments,
 * paths and artifacts. Route searches over what WaysOut allows, while PathBetween and Sections
 * measure a route once found. Reading problems are collected in `problem` instead of stopping the
 * test, except when a file is absent.
 */
#include "app/tests/AdventureMapData.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "testing/GameProcess.h"

namespace tesk::testing {

namespace fs = std::filesystem;

namespace {

// A top-level block "Kind Name { ... }": its words between the braces.
struct Block {
  std::string kind, name;
  std::vector<std::string> body;
  // The word after `key` at the block's own level; empty when absent.
  std::string Value(const std::string& key) const {
    // Braces change the depth before the key test, so a key inside a nested block is skipped. The
    // first match at depth 0 wins.
    int depth = 0;
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
      if (body[i] == "{") ++depth;
      if (body[i] == "}") --depth;
      if (depth == 0 && body[i] == key) return body[i + 1];
    }
    return {};
  }
  // The words of the list "key { ... }".
  std::vector<std::string> List(const std::string& key) const {
    std::vector<std::string> items;
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
      // Only the first "key {" counts, at any depth. Its words run up to the first closing brace.
      if (body[i] != key || body[i + 1] != "{") continue;
      for (std::size_t j = i + 2; j < body.size() && body[j] != "}"; ++j) items.push_back(body[j]);
      break;
    }
    return items;
  }
};

std::vector<Block> Blocks(const std::vector<std::string>& w) {
  std::vector<Block> blocks;
  for (std::size_t i = 0; i + 2 < w.size(); ++i) {
    // Any two words followed by "{" open a block. Words outside such a pattern are passed over.
    if (w[i + 2] != "{") continue;
    Block block{w[i], w[i + 1], {}};
    int depth = 1;
    std::size_t j = i + 3;
    for (; j < w.size() && depth > 0; ++j) {
      if (w[j] == "{") ++depth;
      if (w[j] == "}") --depth;
      // The closing brace that brings the depth to 0 is not kept. For "City Tyre { A b }" the body
      // is {A, b}.
      if (depth > 0) block.body.push_back(w[j]);
    }
    blocks.push_back(std::move(block));
    // The loop's ++i then resumes right after the block's closing brace.
    i = j - 1;
  }
  return blocks;
}

// Anything else is false, including the empty word of an absent key. A Path block with no Visible
// therefore reads as hidden.
bool IsTrue(const std::string& word) { return word == "true" || word == "True" || word == "1"; }

}  // namespace

const AdventurePath* AdventureMapData::PathBetween(const std::string& a, const std::string& b) const {
  for (const AdventurePath& path : paths) {
    // Either orientation matches, and the first such path in file order is returned.
    if ((path.cityA == a && path.cityB == b) || (path.cityA == b && path.cityB == a)) return &path;
  }
  return nullptr;
}

std::vector<const AdventurePath*> AdventureMapData::WaysOut(const std::string& city,
                                                            const std::set<std::string>& opened) const {
  std::vector<const AdventurePath*> ways;
  for (const AdventurePath& path : paths) {
    if (path.cityA != city && path.cityB != city) continue;
    // Blocked wins: a blocked path stays closed even when its name is in `opened`.
    if ((path.visible || opened.count(path.name)) && !path.blocked) ways.push_back(&path);
  }
  return ways;
}

std::vector<std::string> AdventureMapData::Route(const std::string& from, const std::string& to,
                                                 const std::set<std::string>& opened) const {
  // Fewest sections first (Dijkstra over a few dozen cities).
  std::map<std::string, int> best;
  std::map<std::string, std::string> before;
  std::set<std::string> done;
  best[from] = 0;
  while (true) {
    std::string next;
    // Each pass picks the unsettled city with the lowest cost by scanning `best`.
    int nextCost = std::numeric_limits<int>::max();
    for (const auto& [city, cost] : best) {
      if (!done.count(city) && cost < nextCost) {
        next = city;
        nextCost = cost;
      }
    }
    // No unsettled city is left and `to` was never picked, so there is no way.
    if (next.empty()) return {};
    // Picking `to` fixes its cost. From Tyre, a 2-section path to X and a 1-section path on to
    // Kashgar give Kashgar 3 and the route Tyre, X, Kashgar.
    if (next == to) break;
    done.insert(next);
    for (const AdventurePath* path : WaysOut(next, opened)) {
      const std::string& other = path->Other(next);
      const int cost = nextCost + path->Length();
      if (!best.count(other) || cost < best[other]) {
        best[other] = cost;
        before[other] = next;
      }
    }
  }
  std::vector<std::string> route = {to};
  while (route.back() != from) route.push_back(before.at(route.back()));
  std::reverse(route.begin(), route.end());
  return route;
}

int AdventureMapData::Sections(const std::vector<std::string>& route) const {
  int sections = 0;
  for (std::size_t i = 1; i < route.size(); ++i) {
    // Neighbours with no path between them add nothing.
    if (const AdventurePath* path = PathBetween(route[i - 1], route[i])) sections += path->Length();
  }
  return sections;
}

const AdventureArtifact* AdventureMapData::ArtifactOf(const std::string& fragment) const {
  for (const AdventureArtifact& artifact : artifacts) {
    // Prefix match in artifact order: "Scryer_fragment_03" gives Scryer.
    if (fragment.rfind(artifact.name + "_fragment_", 0) == 0) return &artifact;
  }
  return nullptr;
}

AdventureMapData ReadAdventureMapData(const fs::path& dataFolder) {
  AdventureMapData map;
  const fs::path info = dataFolder / "maps" / "CampaignMaps" / "Main" / "CampaignMapInfo.txt";
  const fs::path track = dataFolder / "maps" / "CampaignMaps" / "Main" / "Main" / "path.trk";
  const fs::path artifacts = dataFolder / "Artifacts.txt";
  for (const fs::path& file : {info, track, artifacts}) {
    // The first missing file ends the read with only that problem set.
    if (!fs::exists(file)) {
      map.problem = "no " + file.string();
      return map;
    }
  }
  // The cities' named points.
  std::map<std::string, MapPoint> points;
  const std::vector<std::string> trackWords = DataFileWords(ReadWholeFile(track));
  for (std::size_t i = 0; i + 1 < trackWords.size(); ++i) {
    if (trackWords[i] != "NamedPoints" || trackWords[i + 1] != "{") continue;
    // Reads triples of name, x, y up to the closing brace. A later duplicate name overwrites an
    // earlier one.
    for (std::size_t j = i + 2; j + 2 < trackWords.size() && trackWords[j] != "}"; j += 3) {
      points[trackWords[j]] = {std::strtof(trackWords[j + 1].c_str(), nullptr),
                               -std::strtof(trackWords[j + 2].c_str(), nullptr)};
    }
  }
  for (const Block& block : Blocks(DataFileWords(ReadWholeFile(info)))) {
    if (block.kind == "City") {
      const auto point = points.find(block.Value("MapLocation"));
      if (point == points.end()) {
        // The city is left out, and reading goes on, with problems separated by "; ".
        map.problem += "no map point for the city " + block.name + "; ";
        continue;
      }
      map.cities[block.name] = point->second;
      if (const std::string fragment = block.Value("ArtifactFragment"); !fragment.empty())
        map.cityFragments[block.name] = fragment;
    } else if (block.kind == "PathSection") {
      if (const std::string fragment = block.Value("ArtifactFragment"); !fragment.empty())
        map.sectionFragments[block.name] = fragment;
    } else if (block.kind == "Path") {
      AdventurePath path;
      path.name = block.name;
      path.cityA = block.Value("CityA");
      path.cityB = block.Value("CityB");
      path.sections = block.List("PathSections");
      path.visible = IsTrue(block.Value("Visible"));
      path.blocked = IsTrue(block.Value("Blocked"));
      map.paths.push_back(std::move(path));
    }
  }
  for (const Block& block : Blocks(DataFileWords(ReadWholeFile(artifacts)))) {
    if (block.kind != "Artifact") continue;
    map.artifacts.push_back(
        {block.name, block.Value("TextureFragmentPrefix"), std::atoi(block.Value("NumberOfFragments").c_str())});
  }
  if (map.cities.empty() || map.paths.empty()) map.problem += "no cities or paths read";
  return map;
}

}  // namespace tesk::testing
