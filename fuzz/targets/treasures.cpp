// Fuzz target: the treasure flavours, "TreasureFlavors.txt" (later "=== name"
// sections are files it may include). The file is read as the game's
// preload reads it; every flavour read must be found by its name, and a
// treasure of each (and a coin) must fall, bounce and be lost below the
// field within a bounded time, caught or not, without reaching outside
// what it owns.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/input/InputSubsystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/shooter/FallingCatchable.h"
#include "game/shooter/FallingCatchableTreasure.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/Treasures.h"

using namespace tesk;
using tesk::fuzz::Absorb;

// The platform's input subsystem is not linked here.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

namespace {

// Falls for at most a minute of frames; a catchable must have left by then.
void Fall(FallingCatchable& catchable, bool catchHalfway) {
  for (int frame = 0; frame < 3600; ++frame) {
    if (catchable.IsFinished()) return;
    catchable.Update(1.0 / 60.0);
    (void)catchable.TestCollisionWithRect(AABB2d(400.0f, 480.0f, 500.0f, 500.0f), 1.0 / 60.0);
    if (catchHalfway && frame == 30) catchable.Catch(PLAYER_1);
  }
  if (!catchable.IsFinished()) {
    const Vector2 at = catchable.GetPosition();
    fuzz::Fail("a falling catchable is still in the field after a minute, at (%g, %g)", at.x, at.y);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.MountFiles("GameDataPath", fuzz::SplitSections(fuzz::AsText(data, size), "TreasureFlavors.txt"));
  GetShooterServices().playfieldRect = [] { return AABB2d(0.0f, 0.0f, 910.0f, 512.0f); };
  Absorb([&] {
    Treasures treasures;
    treasures.Load("TreasureFlavors.txt");
    std::vector<std::string> names;
    for (const TreasureFlavor& flavor : treasures.GetFlavors()) {
      if (treasures.FindFlavor(flavor.name, false) != &flavor) {
        fuzz::Fail("flavor '%s' cannot be found by its name", flavor.name.c_str());
      }
      for (const CollisionDisc& disc : flavor.collision) {
        if (!(disc.radius > 0.0f) || !std::isfinite(disc.radius) || !std::isfinite(disc.offset.x) ||
            !std::isfinite(disc.offset.y)) {
          fuzz::Fail("flavor '%s' keeps an unusable disc", flavor.name.c_str());
        }
      }
      names.push_back(flavor.name);
      auto treasure = treasures.SpawnTreasureByName(Vector2(455.0f, 300.0f), flavor.name, PLAYER_NONE);
      if (!treasure) fuzz::Fail("no treasure of the known flavor '%s'", flavor.name.c_str());
      Fall(*treasure, names.size() % 2 == 0);
    }
    names.push_back("NotAFlavor");
    if (auto picked = treasures.SpawnRandomTreasure(Vector2(10.0f, 10.0f), names, PLAYER_1)) Fall(*picked, false);
    auto coin = treasures.SpawnAnkhCoin(Vector2(900.0f, 500.0f), PLAYER_1);
    Fall(*coin, false);
  });
  GetShooterServices() = ShooterServices();
  return 0;
}
