#pragma once
// The game's console variables:
//   "PlayTimer" (double, saved): the installation's play time in seconds.
//   "ShowTiming", "ShowCursorPos" (bool): the developer overlays.
//   "LoadingScreenVelocity" (float, saved): kept for saved settings; unused.
//   "PlayCinematics" (bool, saved): the intro plays on the next start.
//   "DisplaySubtitles" (bool): subtitles over the intro.

#include "engine/core/console/GameVar.h"

namespace tesk {

extern GameVarStreamableType<double> PlayTimer;
extern GameVarBool ShowTiming;
extern GameVarBool ShowCursorPos;
extern GameVarStreamableType<float> LoadingScreenVelocity;
extern GameVarBool PlayCinematics;
extern GameVarBool DisplaySubtitles;

}  // namespace tesk
