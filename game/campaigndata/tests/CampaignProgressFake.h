/*
 * Answers every AdventureProgressLink question from plain fields the test fills in, for as long as
 * one fake exists. The constructor installs lambdas that capture this and read the fields at each
 * call, so a test may change them at any point and the next query sees it. The destructor removes
 * the link again, which is why copies are deleted. Every name lookup ignores letter case.
 */
#pragma once
// A player's adventure progress for the campaign data's tests: plain lists
// the test fills, answered through AdventureProgressLink while the fake
// exists (the statistics' own answers are not involved).
//
//   CampaignProgressFake progress;
//   progress.visited = {"Memphis"};
//   data.GetCityLevel("memphis");   // the alternate level now

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "game/campaigndata/AdventureProgressLink.h"

namespace tesk {

struct CampaignProgressFake {
  std::vector<std::string> visited, artifacts, sunDiscs, disabledSunDiscs, placedThieves, capturedThieves;
  std::uint32_t jars = 0;
  std::string currentCity;
  // The journey as the thieves and sun discs read it.
  std::vector<std::string> reachedSections, playedMapHelp;
  // Looked up by a case-insensitive scan rather than by key. Keys that differ only in case are
  // separate entries, and the first in exact-key order wins.
  std::map<std::string, std::string> discCities;  // disc -> city (names as written)
  std::map<std::string, ThiefSaveState> thiefStates;
  std::string currentPathSection, destinationCity, foundSunDisc, trappedThief, thiefSpawnPath, difficulty;

  // Every lambda reads this object's members, so queries through the link are only valid while
  // this fake lives.
  CampaignProgressFake() {
    AdventureProgressLink::Install({
        .isCityVisited = [this](const std::string& n) { return Holds(visited, n); },
        .isArtifactGiven = [this](const std::string& n) { return Holds(artifacts, n); },
        .hasSunDisc = [this](const std::string& n) { return Holds(sunDiscs, n); },
        .isSunDiscDisabled = [this](const std::string& n) { return Holds(disabledSunDiscs, n); },
        .isThiefGiven = [this](const std::string& n) { return Holds(placedThieves, n); },
        .isThiefCaptured = [this](const std::string& n) { return Holds(capturedThieves, n); },
        .canopicJarCount = [this] { return jars; },
        .currentCity = [this] { return currentCity; },
        .isPathSectionReached = [this](const std::string& n) { return Holds(reachedSections, n); },
        .isSunDiscPlacedAtCity = [this](const std::string& city) { return !DiscAt(city).empty(); },
        .sunDiscCity =
            [this](const std::string& disc) {
              // A linear scan is needed because the map orders its keys by exact bytes. An unknown
              // disc answers an empty string.
              for (const auto& [name, city] : discCities) {
                if (CompareNoCase(name, disc) == 0) return city;
              }
              return std::string();
            },
        .thiefState =
            [this](const std::string& thief) {
              for (const auto& [name, state] : thiefStates) {
                if (CompareNoCase(name, thief) == 0) return state;
              }
              // An unknown thief answers a default-constructed ThiefSaveState.
              return ThiefSaveState();
            },
        .isMapHelpPlayed = [this](const std::string& id) { return Holds(playedMapHelp, id); },
        .currentPathSection = [this] { return currentPathSection; },
        .destinationCity = [this] { return destinationCity; },
        .foundSunDisc = [this] { return foundSunDisc; },
        .trappedThief = [this] { return trappedThief; },
        .thiefSpawnPath = [this] { return thiefSpawnPath; },
        .adventureDifficulty = [this] { return difficulty; },
    });
  }
  // Removes the link so nothing reaches this object's fields after it is gone.
  ~CampaignProgressFake() { AdventureProgressLink::Remove(); }
  // A copy would hold lambdas bound to the original, and its destructor would remove the link that
  // the original installed.
  CampaignProgressFake(const CampaignProgressFake&) = delete;
  CampaignProgressFake& operator=(const CampaignProgressFake&) = delete;

  // An empty city never matches, even a disc recorded at "". When several discs share a city, the
  // first in the map's exact-key order answers. isSunDiscPlacedAtCity only checks whether this
  // result is non-empty.
  std::string DiscAt(const std::string& city) const {
    for (const auto& [name, where] : discCities) {
      if (!city.empty() && CompareNoCase(where, city) == 0) return name;
    }
    return {};
  }

  // An empty list holds nothing. For example, {"MEMPHIS"} holds "memphis".
  static bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return CompareNoCase(n, name) == 0; });
  }
};

}  // namespace tesk
