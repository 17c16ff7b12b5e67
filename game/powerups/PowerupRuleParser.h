#pragma once
// PowerupRuleParser: reads "PowerupRules.txt" into the registered rules.
// The ball sets ("GamePieceFlavors.txt") must be read first: ball colours
// are looked up in the first player's set as the file is read.
//
//   Powerup SpeedShot                       // a registered kind, case ignored
//   {
//     AssociatedFlavor blue                 // required
//     SpawnWeight 1.5                       // required, above 0
//     CatchText "#CatchSpeedShot"           // required
//     CatchTextColor 255 255 0              // required
//     Icon gfx/powerups/icons/speedshot     // required; kept loaded
//     UnderlayIcon ...  DisplayName ...  Description ...   // optional
//     OnlySpawnWhenTrainsInDanger           // optional, stands alone
//     Level { cost 0 description "#SpeedShotLevel1" duration 10 speedModifier 1.5 }
//     Level { ... }                         // any number, level 0 first
//   }
//
// An entry naming no kind is logged and skipped. Other errors (an unknown
// colour, a weight of 0 or less, a level's cost below 0, a missing or
// unknown key, bad syntax) name the file and line and end the reading; the
// values read before stay (a level refused is not added).

#include <string>

namespace tesk {

class ParseBuffer;
class PowerupRuleRegistry;

class PowerupRuleParser {
 public:
  explicit PowerupRuleParser(PowerupRuleRegistry& registry) : m_registry(registry) {}

  // The file under "GameDataPath"; errors are thrown (TeskException).
  void ParseFile(const std::string& fileName);
  // The same over a text; errors are thrown.
  void ParseText(const std::string& text, const std::string& name);

 private:
  void Parse(ParseBuffer& buffer);
  void ParsePowerup(ParseBuffer& buffer);

  PowerupRuleRegistry& m_registry;
};

}  // namespace tesk
