#pragma once
// The console variables of the platform game window: "ShouldCreateRenderWindow",
// "TeskVideoSystemWindowPos" (the client position kept in developer mode) and
// "IsTheInitialRunOfTheGame".
#include "engine/core/console/GameVar.h"

namespace tesk {

extern GameVarBool ShouldCreateRenderWindow;
extern GameVarStreamableType<IntVector2> TeskVideoSystemWindowPos;
extern GameVarBool IsTheInitialRunOfTheGame;

}  // namespace tesk
