#pragma once
// Console variables the player's game data keeps in step with the options:
//
//   "DetailLevel"   1.0   saved   1 (or more) high detail, 0 low; defined by
//                                 the playfield, whose high-detail
//                                 placeables show only at 1.0 or more

#include "game/playfield/Placeable.h"
