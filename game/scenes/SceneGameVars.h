#pragma once
// Console variables of the scenes (defined in Scene.cpp).

#include "engine/core/console/GameVar.h"

namespace tesk {

extern GameVarBool ShowPlayerMarkers;
extern GameVarBool ShowTrainPieceDebug;
extern GameVarBool DebugHideShooter;
extern GameVarBool AssignPlayer2toPlayer1;
extern GameVarStreamableType<float> ReflectorBonusMultiplier;
extern GameVarStreamableType<int> NumGemsToSpawnOnDestroyedPowerups;

}  // namespace tesk
