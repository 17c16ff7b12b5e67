#pragma once
// The time system's console variable.
//
//   LogFrameTimes = true;   // every frame's start time and length go to the
//                           // log file (trace level)

#include "engine/core/console/GameVar.h"

namespace tesk {

// "LogFrameTimes": bool, default false, not saved.
extern GameVarBool LogFrameTimes;

}  // namespace tesk
