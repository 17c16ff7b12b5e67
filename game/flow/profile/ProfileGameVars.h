#pragma once
// Console variables of the player's game data:
//
//   "DetailLevel"   1.0   saved   1 (or more) high detail, 0 low; the options
//                                 screen sets it, the playfield's detail
//                                 decorations show only at 1.0 or more

#include "engine/core/console/GameVar.h"

namespace tesk {

extern GameVarStreamableType<float> DetailLevel;

}  // namespace tesk
