#pragma once
// ShooterDataParser: reads "ShooterDefs.txt", one block per shooter:
//
//   Shooter "Normal"
//   {
//     DisplayName "#ShooterNormal"  Description "#ShooterNormalText"
//     Cost 0  PointsRequired 0
//     belowSpheresAnim "Shooter_Normal_Below"       // required
//     aboveSpheresAnim "Shooter_Normal_Above"       // optional
//     aboveEverythingTintedAnim "Shooter_Normal_Glow"  // optional
//     shadowTexture "gfx/shooters/normal_shadow"    // optional
//     shadowOffset (0, 6)                           // optional
//     primaryAmmoOffset (0, -4)  secondaryAmmoOffset1 (-30, 10)  secondaryAmmoOffset2 (30, 10)
//   }
//
// Keys are case-insensitive; at least one block is required. Errors name
// the file and the line (GameDataParser.h) and stop the reading; the blocks
// read before the error are kept.

#include <string>
#include <vector>

#include "game/shooter/ShooterDescription.h"

namespace tesk {

class ParseBuffer;

class ShooterDataParser {
 public:
  explicit ShooterDataParser(std::vector<ShooterDescription>& definitions) : m_definitions(definitions) {}

  // Reads the file (relative to "GameDataPath", leading slashes dropped).
  void ParseFile(const std::string& fileName);
  // Reads a text already in memory; `name` is what errors call it.
  void ParseText(const std::string& text, const std::string& name);

 private:
  void Parse(ParseBuffer& buffer);
  void ParseShooter(ParseBuffer& buffer);

  std::vector<ShooterDescription>& m_definitions;
};

}  // namespace tesk
