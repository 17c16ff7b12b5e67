#pragma once
// The shooter's console variables: placement, refill delay, the skin's
// motions, the pad's speeds, the computer controller's pace and patience
// and the classic strategy's danger tuning. Each exists from program start
// with its default; the saved ones are written to the user's "GameVars.txt".

#include "engine/core/console/GameVar.h"

namespace tesk {

// Shooter.
extern GameVarStreamableType<float> ShooterSecondsBeforeNextShot;
extern GameVarStreamableType<float> ShooterHeight;
extern GameVarBool AssignPlayer2toPlayer1;
extern GameVarBool ShowPlayerScores;
extern GameVarBool ShowPlayerMarkers;
// Visuals.
extern GameVarStreamableType<float> ShooterFullTiltAmount;
extern GameVarStreamableType<float> ShooterShotRecoilRatePerSecond;
extern GameVarStreamableType<float> ShooterLengthOfRecoil;
extern GameVarStreamableType<float> ShooterTiltRateOfDecay;
// Human controller.
extern GameVarStreamableType<float> GamepadVelocity;
extern GameVarStreamableType<float> GamepadTriggerSpeedModifier;
// Computer controller (its weight per matching ball and special-ammunition
// modifier are the playfield's, read by the trains' shot evaluation).
extern GameVarStreamableType<float> AIMinProbability;
extern GameVarStreamableType<float> AIVelocityModifier;
extern GameVarStreamableType<float> AIMinDelay;
extern GameVarBool AIOff;
// Ammunition selection.
extern GameVarStreamableType<float> PercentChanceDangerAmmoSelectionPicksChainReaction;
extern GameVarStreamableType<int> NumBallsToPerformDangerChainReactionPickOn;

}  // namespace tesk
