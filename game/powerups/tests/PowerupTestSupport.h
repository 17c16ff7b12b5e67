#pragma once
// Shared set-up of the powerup tests: the shooter tests' fixture (fake
// animations and 32x32 textures, a ball set of red, blue, green, wild and
// force balls, plus yellow, purple and black here: every colour the sample
// powerups name), a scene that answers a chosen colour and
// danger, and a rule file filling all sixteen kinds.

#include <gtest/gtest.h>

#include <string>

#include "game/playfield/GamePieceFlavorParser.h"
#include "game/powerups/PowerupRuleParser.h"
#include "game/powerups/PowerupRuleRegistry.h"
#include "game/powerups/PowerupScene.h"
#include "game/shooter/tests/ShooterTestSupport.h"

namespace tesk::powertest {

inline const char* kFlavors = R"(
  AvailableFlavors { Red Blue Green Yellow Purple Black Wild ForceBall }
  Set "normal" {
    DisplayName "Normal" Description "The usual balls" Cost 0 PointsRequired 0
    Flavor red { Tint 200 30 30 BallRollAnim Ball_red }
    Flavor blue { Tint 30 30 200 BallRollAnim Ball_blue }
    Flavor green { Tint 30 200 30 BallRollAnim Ball_green }
    Flavor yellow { Tint 200 200 30 BallRollAnim Ball_red }
    Flavor purple { Tint 150 50 190 BallRollAnim Ball_blue }
    Flavor black { Tint 10 10 10 BallRollAnim Ball_iron }
    Flavor wild { Tint 255 255 255 BallRollAnim Ball_wild }
    Flavor forceball { Tint 60 60 60 BallRollAnim Ball_iron }
  }
)";

class FakePowerupScene : public PowerupScene {
 public:
  GamePieceFlavor PickFlavor(Players player, bool excludeForceBalls) override {
    ++picks;
    lastExcludedForce = excludeForceBalls;
    return picked;
  }
  bool HasTrack() const override { return track; }
  bool AreTrainsInDanger() const override { return danger; }

  GamePieceFlavor picked;
  bool track = true;
  bool danger = false;
  int picks = 0;
  bool lastExcludedForce = false;
};

// One block per kind: the given flavour and weight, and `levels` levels
// whose parameters are the level's number (1, 2, ...) times ten.
inline std::string RuleBlock(const std::string& name, const std::string& flavor, float weight, int levels = 1,
                             const std::string& extra = "") {
  std::string block = "Powerup " + name + " {\n  AssociatedFlavor " + flavor + "\n  SpawnWeight " +
                      std::to_string(weight) + "\n  CatchText \"#Catch" + name + "\"\n  CatchTextColor 1 2 3 4\n" +
                      "  Icon gfx/icons/" + name + "\n" + extra;
  for (int level = 1; level <= levels; ++level) {
    const std::string v = std::to_string(level * 10);
    block += "  Level { cost " + v + " description \"#" + name + std::to_string(level) + "\" duration " + v +
             " speedModifier " + v + " numTrains " + v + " radius " + v + " width " + v + " numBalls " + v + " }\n";
  }
  return block + "}\n";
}

class PowerupFixture : public shootertest::ShooterFixture {
 protected:
  PowerupFixture() {
    GetBallSetRegistry().Clear();
    GamePieceFlavorParser(GetBallSetRegistry()).ParseText(kFlavors, "GamePieceFlavors.txt");
    GetBallSetRegistry().SetCurrentSets("normal");
    RegisterPowerupRules(rules);
  }

  void Read(const std::string& text) { PowerupRuleParser(rules).ParseText(text, "PowerupRules.txt"); }
  PowerupRule& Rule(const std::string& name) { return *rules.Find(name); }

  PowerupRuleRegistry rules;
  FakePowerupScene scene;
};

}  // namespace tesk::powertest
