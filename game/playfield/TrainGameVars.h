#pragma once
// The trains' own tuning values beside the shared ones of
// PlayfieldGameVars.h: the controlled-speed targets, the free-running
// physics of battle trains and the computer player's weight for special
// ammunition. All saved to the user's "GameVars.txt".

#include "engine/core/console/GameVar.h"

namespace tesk {

extern GameVarStreamableType<float> TrainHighAcceleration;
extern GameVarStreamableType<float> ReverseTargetVelocity;
extern GameVarStreamableType<float> LosingTargetVelocity;
extern GameVarStreamableType<float> PusherForce;
extern GameVarStreamableType<float> ForceBallForce;
extern GameVarStreamableType<float> CoefficientOfFriction;
extern GameVarStreamableType<float> AISpecialAmmoModifier;
// Speed of a track tracer's light, units per second.
extern GameVarStreamableType<float> TrackTracerSpeed;
// Colour streaks of the survival and crossing-the-river trains.
extern GameVarStreamableType<float> SurvivalMaxSpawnStreakDecrease;
extern GameVarStreamableType<float> SurvivalTimeToReachMinimumSpawnStreak;
extern GameVarStreamableType<float> CTNMaxSpawnStreakChange;
extern GameVarStreamableType<float> CTNTimeToStartIncreasingSpawnStreak;
extern GameVarStreamableType<float> CTNTimeToReachMaximumSpawnStreak;

}  // namespace tesk
