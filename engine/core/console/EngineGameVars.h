#pragma once
// Engine console variables shared across the engine and the game:
// `Developer` (developer mode: the log file, window placement, developer
// bindings and tools) and `ShowFPS` (the frame-rate overlay). Changes made
// through the console after start-up announce themselves as the named
// events "DeveloperChanged" and "ShowFPSChanged" (no parameters).
//
//   if (Developer) ...;

#include "engine/core/console/GameVar.h"

namespace tesk {

extern GameVarBool Developer;
extern GameVarBool ShowFPS;

}  // namespace tesk
