#include "game/campaigndata/AdventureProgressLink.h"

#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"

namespace tesk {
namespace {

AdventureProgressLink::Answers& Current() {
  static AdventureProgressLink::Answers answers;
  return answers;
}

}  // namespace

void AdventureProgressLink::Install(Answers answers) { Current() = std::move(answers); }

bool AdventureProgressLink::AreAllFragmentsHeld(const std::string& artifact) {
  if (Current().areAllFragmentsHeld) return Current().areAllFragmentsHeld(artifact);
  // A fresh player holds nothing: only an artifact without fragments is whole.
  const ArtifactsManager* catalogue = GetArtifactsManager();
  const Artifact* found = catalogue ? catalogue->GetArtifact(artifact) : nullptr;
  return found && found->GetFragments().empty();
}

bool AdventureProgressLink::HasAnyFragment(const std::string& artifact) {
  return Current().hasAnyFragment ? Current().hasAnyFragment(artifact) : false;
}

}  // namespace tesk
