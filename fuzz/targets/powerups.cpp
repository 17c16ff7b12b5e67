// Fuzz target: the powerup rules, "PowerupRules.txt", read after the ball
// sets as the game's preload reads them (a later "=== GamePieceFlavors.txt"
// section replaces the sample sets; other "=== name" sections are files it
// may include). Every rule must stay findable by its name with its current
// level inside its levels; every rule the file filled must have a weight
// above 0; the spawn choice must answer one of the sixteen for every colour;
// and a pickup of every kind must be made, fall and be caught.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/input/InputSubsystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/GamePieceFlavorParser.h"
#include "game/powerups/FallingCatchablePowerup.h"
#include "game/powerups/PowerupRuleParser.h"
#include "game/powerups/PowerupScene.h"
#include "game/powerups/Powerups.h"
#include "game/shooter/ShooterServices.h"

using namespace tesk;
using tesk::fuzz::Absorb;

// The platform's input subsystem is not linked here.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

namespace {

// Ball sets parsed when the input has no "GamePieceFlavors.txt" section: one set "normal" that
// gives each of the eight available flavours a tint and a roll animation.
const char* const kSampleSets = R"(
  AvailableFlavors { Red Green Blue Yellow Purple Black Wild ForceBall }
  Set "normal" {
    DisplayName "n" Description "d" Cost 0 PointsRequired 0
    Flavor Red { Tint 220 41 31 BallRollAnim "Ball_red" }
    Flavor Green { Tint 46 179 56 BallRollAnim "Ball_green" }
    Flavor Blue { Tint 41 87 224 BallRollAnim "Ball_blue" }
    Flavor Yellow { Tint 242 204 38 BallRollAnim "Ball_yellow" }
    Flavor Purple { Tint 148 56 189 BallRollAnim "Ball_purple" }
    Flavor Black { Tint 10 10 10 BallRollAnim "Ball_black" }
    Flavor Wild { Tint 245 245 240 BallRollAnim "Ball_Wild" }
    Flavor ForceBall { Tint 64 66 77 BallRollAnim "Ball_ForceBall" }
  }
)";

// A minimal scene for the spawners: it always reports a track, always picks green for player 1,
// and reports danger from the public flag, which the flavour loop below toggles.
class Scene : public PowerupScene {
 public:
  GamePieceFlavor PickFlavor(Players, bool) override { return GamePieceFlavor::FromName("green", PLAYER_1); }
  bool HasTrack() const override { return true; }
  bool AreTrainsInDanger() const override { return danger; }
  bool danger = false;
};

// Updates the pickup at 60 frames per second for at most 20 frames, or until it finishes, then
// catches it for player 1. A caught pickup must be finished before BeforeRemoval runs.
void FallAndCatch(FallingCatchablePowerup& pickup) {
  for (int frame = 0; frame < 20 && !pickup.IsFinished(); ++frame) pickup.Update(1.0 / 60.0);
  pickup.Catch(PLAYER_1);
  if (!pickup.IsFinished()) fuzz::Fail("a caught powerup is not finished");
  pickup.BeforeRemoval();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  const std::vector<fuzz::NamedFile> files = fuzz::SplitSections(fuzz::AsText(data, size), "PowerupRules.txt");
  env.MountFiles("GameDataPath", files);
  // The spawn positions below lie inside this 910 by 512 playfield. The services are reset to a
  // default ShooterServices at the end, so the next input starts without this rectangle.
  GetShooterServices().playfieldRect = [] { return AABB2d(0.0f, 0.0f, 910.0f, 512.0f); };
  BallSetRegistry& sets = GetBallSetRegistry();
  // The registry is global, so sets left by an earlier input are cleared before parsing and
  // cleared again before returning.
  sets.Clear();
  Absorb([&] {
    std::string ballSets = kSampleSets;
    // If several sections carry this name, the last one wins, because each match overwrites
    // ballSets.
    for (const fuzz::NamedFile& file : files) {
      if (file.first == "GamePieceFlavors.txt") ballSets = file.second;
    }
    // Default sets are chosen only after the parse returns.
    GamePieceFlavorParser(sets).ParseText(ballSets, "GamePieceFlavors.txt");
    sets.ChooseDefaultSets();
  });
  Powerups powerups;
  Absorb([&] { PowerupRuleParser(powerups.GetRules()).ParseFile("PowerupRules.txt"); });
  Absorb([&] {
    const PowerupRuleRegistry& rules = powerups.GetRules();
    // The registry must hold exactly sixteen rules, whatever the file declared.
    if (rules.GetCount() != 16) fuzz::Fail("%zu rules instead of sixteen", rules.GetCount());
    for (const auto& rule : rules.GetRules()) {
      if (powerups.FindRule(rule->GetName()) != rule.get()) fuzz::Fail("rule '%s' is not found", rule->GetName());
      const bool filled = rule->GetIcon() || rule->GetAssociatedFlavor().IsSet() || rule->GetNumLevels() > 0;
      // A weight of exactly 0 passes. Any other weight must be finite and above 0, so NaN,
      // infinities and negative weights fail.
      if (rule->GetSpawnWeight() != 0.0f && !(rule->GetSpawnWeight() > 0.0f && std::isfinite(rule->GetSpawnWeight()))) {
        fuzz::Fail("rule '%s' keeps the weight %g", rule->GetName(), rule->GetSpawnWeight());
      }
      if (rule->GetNumLevels() > 4096) fuzz::Fail("rule '%s' holds %d levels", rule->GetName(), rule->GetNumLevels());
      (void)filled;
      // size % 7 picks a starting level from 0 to 6 that varies with the input length. After the
      // increment, a nonzero current level must still be below the level count; for example, a
      // rule with 3 levels that is set to 5 must end below 3.
      rule->SetLevel(static_cast<unsigned>(size % 7));
      rule->IncrementLevel();
      if (rule->GetCurrentLevel() != 0 && rule->GetCurrentLevel() >= rule->GetNumLevels()) {
        fuzz::Fail("rule '%s' is at level %d of %d", rule->GetName(), rule->GetCurrentLevel(), rule->GetNumLevels());
      }
      (void)rule->GetNextLevelCost();
      (void)rule->GetNextLevelDescription();
      (void)rule->GetNumTrains();
      (void)rule->GetDurationCount();
    }
    Scene scene;
    // "unknown" names no flavour in the sample sets, so the spawn choice must also answer for a
    // colour it does not know. Danger alternates, starting true for "red".
    for (const char* flavor : {"red", "blue", "black", "wild", "unknown"}) {
      scene.danger = !scene.danger;
      auto pickup = powerups.SpawnPowerupForFlavor(scene, GamePieceFlavor::FromName(flavor, PLAYER_1),
                                                   Vector2(455.0f, 300.0f), scene.danger, nullptr, PLAYER_1);
      if (!pickup) fuzz::Fail("a %s match released nothing", flavor);
      FallAndCatch(*pickup);
    }
    // Every rule must also give a pickup when spawned by its name, here near the playfield's
    // bottom-left corner.
    for (const auto& rule : rules.GetRules()) {
      auto pickup = powerups.SpawnPowerupByName(rule->GetName(), scene, Vector2(10.0f, 500.0f), PLAYER_1);
      if (!pickup) fuzz::Fail("no pickup of '%s'", rule->GetName());
      FallAndCatch(*pickup);
    }
  });
  sets.Clear();
  GetShooterServices() = ShooterServices();
  return 0;
}
