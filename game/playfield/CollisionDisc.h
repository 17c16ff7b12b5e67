#pragma once
// CollisionDisc: one disc of a collideable object's shape, placed relative
// to the object's position (canvas units). ReadCollisionData reads the
// "Collision" blocks of data files ("Placeables.txt", "TreasureFlavors.txt"):
//
//   Collision
//   {
//     disc offset=(0, -4) radius=22
//     disc radius=10
//   }
//
// All keys of a disc stand on the line of its first key ("offset", "radius";
// no blank before "="). An unknown key or shape word is logged with its line
// and skipped; a missing brace or a bad number is a syntax error.

#include <vector>

#include "engine/core/math/Vector2.h"

namespace tesk {

class ParseBuffer;
class MapLineCounter;

struct CollisionDisc {
  Vector2 offset;
  float radius = 0.0f;
};

// Reads "{" disc lines "}". `lines` (may be null) counts the buffer's lines.
std::vector<CollisionDisc> ReadCollisionData(ParseBuffer& buffer, MapLineCounter* lines = nullptr);

}  // namespace tesk
