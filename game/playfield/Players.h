#pragma once
// Players: which side a game object, a track start or an event belongs to.
// The first player plays at the bottom of the field, the second (battle
// mode) at the top; PLAYER_NONE marks objects either side may take.

namespace tesk {

enum Players : int { PLAYER_NONE = 0, PLAYER_1 = 1, PLAYER_2 = 2 };

}  // namespace tesk
