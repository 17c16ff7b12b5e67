/*
 * Picks a uniform value in the range by scaling Random() / kRandomMax across max - min.
 */
#include "engine/core/math/FloatInterval.h"

#include "engine/core/Random.h"

namespace tesk {

float FloatInterval::GetRandom() const {
  return min + (max - min) * (static_cast<float>(Random()) / static_cast<float>(kRandomMax));
}

}  // namespace tesk
