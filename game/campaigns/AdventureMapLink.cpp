/*
 * Keeps one set of makers shared by the whole program. Install replaces the set whole, and each
 * Make call goes through it, answering null where no maker is set.
 */
#include "game/campaigns/AdventureMapLink.h"

#include <utility>

namespace tesk {
namespace {

// A function-local static, so the set exists before the first Install or Make call, whatever the
// order of static initialization.
AdventureMapLink::Makers& Current() {
  static AdventureMapLink::Makers makers;
  return makers;
}

}  // namespace

void AdventureMapLink::Install(Makers makers) { Current() = std::move(makers); }

std::unique_ptr<AdventureMapView> AdventureMapLink::MakeMap(const std::string& mapName) {
  return Current().makeMap ? Current().makeMap(mapName) : nullptr;
}

std::unique_ptr<ArtifactMinigameView> AdventureMapLink::MakeMinigame(const std::string& artifact) {
  return Current().makeMinigame ? Current().makeMinigame(artifact) : nullptr;
}

}  // namespace tesk
