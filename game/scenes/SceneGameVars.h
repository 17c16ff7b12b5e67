#pragma once
// Console variables of the scenes (defined in Scene.cpp; the player
// markers and the player-2 ammunition switch are the shooter's).

#include "engine/core/console/GameVar.h"
#include "game/shooter/ShooterGameVars.h"

namespace tesk {

extern GameVarBool ShowTrainPieceDebug;
extern GameVarBool DebugHideShooter;
extern GameVarStreamableType<float> ReflectorBonusMultiplier;
extern GameVarStreamableType<int> NumGemsToSpawnOnDestroyedPowerups;

}  // namespace tesk
