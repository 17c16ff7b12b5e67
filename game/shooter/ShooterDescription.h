#pragma once
// ShooterDescription: one shooter definition of "ShooterDefs.txt" — the
// skin's three animation layers, its shadow, the places of the held balls,
// the shop's texts, price in coins and the score that unlocks it.

#include <string>

#include "engine/core/math/Vector2.h"

namespace tesk {

struct ShooterDescription {
  std::string name;
  std::string displayName;
  std::string description;
  int cost = 0;
  int pointsRequired = 0;
  std::string belowSpheresAnim;
  std::string aboveSpheresAnim;
  std::string aboveEverythingTintedAnim;
  std::string shadowTexture;
  Vector2 shadowOffset;
  Vector2 primaryAmmoOffset;
  Vector2 secondaryAmmoOffset1;
  Vector2 secondaryAmmoOffset2;
};

}  // namespace tesk
