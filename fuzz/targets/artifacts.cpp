// Fuzz target: the artifact catalogue, "Artifacts.txt" (later "=== name"
// sections are files it may include). The file is read as the game's
// preload reads it; every artifact read must be found by its name, every
// fragment of its list by its own name and pointing back at it, with at
// most 99 fragments; the map's selection events must only touch known
// records, and freeing the catalogue must leave nothing behind.

#include <cstdint>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/platform/input/InputSubsystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"

using namespace tesk;
using tesk::fuzz::Absorb;

// The platform's input subsystem is not linked here.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.MountFiles("GameDataPath", fuzz::SplitSections(fuzz::AsText(data, size), "Artifacts.txt"));
  // Every artifact begun, none whole: the selection highlights what it names.
  AdventureProgressLink::Install({.areAllFragmentsHeld = [](const std::string&) { return false; },
                                  .hasAnyFragment = [](const std::string&) { return true; }});
  Absorb([&] {
    ArtifactsManager catalogue;
    catalogue.Startup();
    catalogue.Load("Artifacts.txt");
    for (Artifact* artifact : catalogue.GetArtifacts()) {
      if (catalogue.GetArtifact(artifact->GetName()) != artifact) {
        fuzz::Fail("artifact '%s' cannot be found by its name", artifact->GetName().c_str());
      }
      if (artifact->GetFragments().size() > static_cast<std::size_t>(kMaxArtifactFragments)) {
        fuzz::Fail("artifact '%s' keeps %zu fragments", artifact->GetName().c_str(), artifact->GetFragments().size());
      }
      for (ArtifactFragment* fragment : artifact->GetFragments()) {
        if (catalogue.GetFragment(fragment->GetName()) != fragment || fragment->GetArtifact() != artifact ||
            !catalogue.IsFragmentOfArtifact(fragment->GetName(), artifact->GetName())) {
          fuzz::Fail("fragment '%s' of '%s' is not found as its own", fragment->GetName().c_str(),
                     artifact->GetName().c_str());
        }
      }
      NamedParams params;
      params.Set("Params", artifact->GetName());
      EventSystem::Get().FireEvent("CampaignMapArtifactSelected", &params);
      if (!artifact->UsesHighlightTexture()) {
        fuzz::Fail("artifact '%s' is not highlighted", artifact->GetName().c_str());
      }
    }
    (void)catalogue.HasIncompleteArtifact();
    EventSystem::Get().FireEvent("CampaignMapResetArtifactSelection");
    for (Artifact* artifact : catalogue.GetArtifacts()) {
      if (artifact->UsesHighlightTexture()) fuzz::Fail("artifact '%s' stays highlighted", artifact->GetName().c_str());
    }
  });
  AdventureProgressLink::Remove();
  return 0;
}
