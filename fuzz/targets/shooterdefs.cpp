// Fuzz target: the shooter definitions, "ShooterDefs.txt" (later "=== name"
// sections are files it may include). The file is read as the game's
// preload reads it; the store must never be left empty, every definition
// found must be findable by its name, and each one must build a shooter's
// look and be shown by the shop.

#include <cstdint>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/platform/input/InputSubsystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/shooter/ShooterStore.h"
#include "game/shooter/ShooterVisuals.h"

using namespace tesk;
using tesk::fuzz::Absorb;

// The platform's input subsystem is not linked here: the shooter finds none.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.MountFiles("GameDataPath", fuzz::SplitSections(fuzz::AsText(data, size), "ShooterDefs.txt"));
  Absorb([&] {
    ShooterStore store;
    store.Load("ShooterDefs.txt");
    if (store.GetDefinitions().empty()) fuzz::Fail("the store was left without a shooter");
    (void)store.GetShooterSet();
    (void)store.GetEnemyShooterSet();
    (void)store.CountShootersUnlockedAt(size % 2 ? 0 : 1 << 30);
    for (const ShooterDescription& def : store.GetDefinitions()) {
      if (!store.FindDefinition(def.name)) fuzz::Fail("shooter '%s' cannot be found by its name", def.name.c_str());
      ShooterVisuals visuals(def);
      visuals.AddTilt(Vector2(0, 0), Vector2(def.primaryAmmoOffset.x, 0));
      visuals.Update(0.016);
      NamedParams params;
      params.Set("Params", def.name);
      EventSystem::Get().FireEvent("SelectShooterForPurchase", &params);
    }
    EventSystem::Get().FireEvent("PurchaseSelectedShooter");
  });
  return 0;
}
