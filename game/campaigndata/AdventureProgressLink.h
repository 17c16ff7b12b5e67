#pragma once
// AdventureProgressLink: what the artifact catalogue asks of the player's
// adventure progress. The progress lives in the statistics, which sit above
// the catalogue, so they install their answers here when they start (and
// remove them when they stop); until then the answers are those of a fresh
// player: no fragment given, and an artifact is whole only when it has no
// fragments at all.
//
//   AdventureProgressLink::Install({.areAllFragmentsHeld = [&](const std::string& a) { ... },
//                                   .hasAnyFragment = [&](const std::string& a) { ... }});
//   bool started = AdventureProgressLink::HasAnyFragment("Scarab");
//
// Installing and removing happen on the main thread while nothing asks.

#include <functional>
#include <string>

namespace tesk {

class AdventureProgressLink {
 public:
  struct Answers {
    // Whether the player holds (found or was given) every fragment of the artifact.
    std::function<bool(const std::string& artifact)> areAllFragmentsHeld;
    // Whether the player was given some fragment of the artifact (or, for
    // "SunDiscOfAten", holds a sun disc).
    std::function<bool(const std::string& artifact)> hasAnyFragment;
  };

  // Replaces the answers; an empty function answers the fresh player's.
  static void Install(Answers answers);
  static void Remove() { Install({}); }

  static bool AreAllFragmentsHeld(const std::string& artifact);
  static bool HasAnyFragment(const std::string& artifact);
};

}  // namespace tesk
