#pragma once
// Program-wide flags of the level in play. The track writes both: the
// two-player flag when it is built (the battle scene sets it too) and the
// level-over flag when the level is won or lost; scenes clear the latter
// when they are constructed. Read by the track's starting order, trains and
// scenes. Main thread only.

namespace tesk {

extern int s_isTwoPlayerGame;
extern int s_isLevelOver;

}  // namespace tesk
