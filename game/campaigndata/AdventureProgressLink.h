#pragma once
// AdventureProgressLink: what the artifact catalogue and the campaign data
// ask of the player's adventure progress. The progress lives in the
// statistics, which sit above them, so they install their answers here when
// they start (and remove them when they stop); until then the answers are
// those of a fresh player: nothing visited, given or held, no city reached,
// and an artifact is whole only when it has no fragments at all.
//
//   AdventureProgressLink::Install({.areAllFragmentsHeld = [&](const std::string& a) { ... },
//                                   .hasAnyFragment = [&](const std::string& a) { ... }});
//   bool started = AdventureProgressLink::HasAnyFragment("Scarab");
//
// Installing and removing happen on the main thread while nothing asks.

#include <cstdint>
#include <functional>
#include <string>

#include "game/campaigndata/ThiefState.h"

namespace tesk {

class AdventureProgressLink {
 public:
  struct Answers {
    // Whether the player holds (found or was given) every fragment of the artifact.
    std::function<bool(const std::string& artifact)> areAllFragmentsHeld;
    // Whether the player was given some fragment of the artifact (or, for
    // "SunDiscOfAten", holds a sun disc).
    std::function<bool(const std::string& artifact)> hasAnyFragment;
    // Membership tests of the player's lists (names ignoring case).
    std::function<bool(const std::string& city)> isCityVisited;
    std::function<bool(const std::string& artifact)> isArtifactGiven;
    std::function<bool(const std::string& sunDisc)> hasSunDisc;
    std::function<bool(const std::string& sunDisc)> isSunDiscDisabled;
    // Placed on the map; captured.
    std::function<bool(const std::string& thief)> isThiefGiven;
    std::function<bool(const std::string& thief)> isThiefCaptured;
    // How many canopic jars the player holds.
    std::function<std::uint32_t()> canopicJarCount;
    // The city the player last reached on the map ("" when none).
    std::function<std::string()> currentCity;
    // Whether the player has played a level on the map of that folder
    // ("maps/vale"); a fresh player has played none.
    std::function<bool(const std::string& mapFolder)> hasPlayedMap;
    // What the thieves and sun discs read of the journey: reached sections,
    // where discs lie, the thieves' saved map states, played map helps.
    std::function<bool(const std::string& section)> isPathSectionReached;
    std::function<bool(const std::string& city)> isSunDiscPlacedAtCity;
    std::function<std::string(const std::string& sunDisc)> sunDiscCity;
    std::function<ThiefSaveState(const std::string& thief)> thiefState;
    std::function<bool(const std::string& mapHelpId)> isMapHelpPlayed;
    // The player's path section ("" at a city) and the city travelled to.
    std::function<std::string()> currentPathSection;
    std::function<std::string()> destinationCity;
    // The disc found and not yet handed over; the thief caught in a trap;
    // the path the first thief was placed on; the adventure's difficulty
    // name ("" before an adventure was started).
    std::function<std::string()> foundSunDisc;
    std::function<std::string()> trappedThief;
    std::function<std::string()> thiefSpawnPath;
    std::function<std::string()> adventureDifficulty;
  };

  // Replaces the answers; an empty function answers the fresh player's.
  static void Install(Answers answers);
  static void Remove() { Install({}); }

  static bool AreAllFragmentsHeld(const std::string& artifact);
  static bool HasAnyFragment(const std::string& artifact);
  static bool IsCityVisited(const std::string& city);
  static bool IsArtifactGiven(const std::string& artifact);
  static bool HasSunDisc(const std::string& sunDisc);
  static bool IsSunDiscDisabled(const std::string& sunDisc);
  static bool IsThiefGiven(const std::string& thief);
  static bool IsThiefCaptured(const std::string& thief);
  static std::uint32_t GetCanopicJarCount();
  static std::string GetCurrentCity();
  static bool HasPlayedMap(const std::string& mapFolder);
  static bool IsPathSectionReached(const std::string& section);
  static bool IsSunDiscPlacedAtCity(const std::string& city);
  static std::string GetSunDiscCity(const std::string& sunDisc);
  static ThiefSaveState GetThiefState(const std::string& thief);
  static bool IsMapHelpPlayed(const std::string& mapHelpId);
  static std::string GetCurrentPathSection();
  static std::string GetDestinationCity();
  static std::string GetFoundSunDisc();
  static std::string GetTrappedThief();
  static std::string GetThiefSpawnPath();
  static std::string GetAdventureDifficulty();
};

}  // namespace tesk
