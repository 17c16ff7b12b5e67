#pragma once
// The playfield's console variables: the track's own (default speeds,
// switch debug view) and the tuning values read by trains, track movers,
// floating texts and scenes. Each exists from program start with its
// default; the saved ones are written to the user's "GameVars.txt".

#include "engine/core/console/GameVar.h"
#include "engine/core/math/Vector2.h"

namespace tesk {

// Track gameplay data.
extern GameVarStreamableType<float> DefaultTrackStartSpeed;
extern GameVarStreamableType<float> DefaultTrackEndSpeed;
extern GameVarStreamableType<float> DefaultTrackSwitchJunctionSpeed;
// Switches.
extern GameVarBool ShowSwitchDebug;

// Floating score texts.
extern GameVarStreamableType<Vector2> FloatingGameTextDropShadowOffset;
extern GameVarStreamableType<float> FloatingGameTextScale;
extern GameVarStreamableType<double> FloatingGameTextLifetime;
extern GameVarStreamableType<Vector2> FloatingGameTextRelativeEndPosition;
extern GameVarStreamableType<double> FloatingGameTextFadeTime;
// Trains and track movers.
extern GameVarStreamableType<float> CrushBonusChancePerBall;
extern GameVarStreamableType<float> TrainAcceleration;
extern GameVarStreamableType<float> BattleTrainAcceleration;
extern GameVarStreamableType<float> ChainReactionPullbackAcceleration;
extern GameVarStreamableType<float> ChainReactionPullbackVelocityPerMatch;
extern GameVarStreamableType<float> ChainReactionMaxPullbackVelocity;
extern GameVarStreamableType<float> PiecesComeToRestAcceleration;
extern GameVarStreamableType<int> PowerupPointsPerPiece;
extern GameVarStreamableType<int> ShadowTransparency;
extern GameVarStreamableType<float> ShadowOffset;
extern GameVarStreamableType<float> ShadowPower;
extern GameVarBool ShowMoverDebug;
extern GameVarStreamableType<float> BallReflectionAlpha;
extern GameVarStreamableType<float> BallReflectionOffset;
extern GameVarStreamableType<float> AngleSpeedMultiplierMaxAngle;
extern GameVarStreamableType<float> VelocityTurnSpeedMultiplierNormalSpeed;
extern GameVarStreamableType<float> MaxTurnSpeedInDegreesPerSecond;
extern GameVarStreamableType<float> CosmeticScale;
extern GameVarStreamableType<float> ForceBallMass;
extern GameVarStreamableType<float> WedgeForceModifier;
extern GameVarStreamableType<float> PieceInsertSpeed;
extern GameVarStreamableType<float> PieceFastInsertMultiplier;
extern GameVarStreamableType<float> AIWeightPerMatchingBall;
extern GameVarStreamableType<float> PusherMass;
extern GameVarBool ShowTugOfWarScoreDifference;
extern GameVarStreamableType<int> WinningTugOfWarScoreDifference;

}  // namespace tesk
