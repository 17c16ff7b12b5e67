/*
 * Defines the shooter's tunable game variables with their defaults. They cover shot timing and
 * height, the player-2 and marker toggles, tilt and recoil, pad speeds, the computer player's
 * probability, speed, delay and off switch, and the danger chain-reaction settings.
 */
#include "game/shooter/ShooterGameVars.h"

namespace tesk {

namespace {
// The shared description text for the variables that have none of their own.
const char* const kNoDescription = "(No description)";
}

GameVarStreamableType<float> ShooterSecondsBeforeNextShot("ShooterSecondsBeforeNextShot", 0.5f, true, "");
GameVarStreamableType<float> ShooterHeight("ShooterHeight", 0.1f, false, "");
GameVarBool AssignPlayer2toPlayer1("AssignPlayer2toPlayer1", false, true,
                                   "Treats player 1 ammo as if it is player 2");
GameVarBool ShowPlayerScores("ShowPlayerScores", false, true, "Toggles the showing players scores at shooter.");
GameVarBool ShowPlayerMarkers("ShowPlayerMarkers", false, true,
                              "Toggles the display of which player is assigned to game objects.");

GameVarStreamableType<float> ShooterFullTiltAmount("ShooterFullTiltAmount", 50.0f, true, "");
GameVarStreamableType<float> ShooterShotRecoilRatePerSecond("ShooterShotRecoilRatePerSecond", 200.0f, true, "");
GameVarStreamableType<float> ShooterLengthOfRecoil("ShooterLengthOfRecoil", 10.0f, true, "");
GameVarStreamableType<float> ShooterTiltRateOfDecay("ShooterTiltRateOfDecay", 2.5f, true, "");

// GamepadVelocity is multiplied by the stick value and dt, so full stick for one second moves 700
// units.
GameVarStreamableType<float> GamepadVelocity("GamepadVelocity", 700.0f, false, "");
GameVarStreamableType<float> GamepadTriggerSpeedModifier("GamepadTriggerSpeedModifier", 2000.0f, false, "");

// Compared with the computer player's roll of 1 to 100 at each decision, so 10 fires on 10 of the
// 100 values. Each cycle resets the shooter's probability to this value times the difficulty
// multiplier.
GameVarStreamableType<float> AIMinProbability("AIMinProbability", 10.0f, true,
                                              "The mininum probability that the AI will shoot each frame.");
GameVarStreamableType<float> AIVelocityModifier("AIVelocityModifier", 1.0f, true,
                                                "Higher values mean AI shooter travels faster.");
// The controller waits until its timer exceeds this many seconds, times the difficulty's
// multiplier, before aiming again.
GameVarStreamableType<float> AIMinDelay("AIMinDelay", 2.1f, true, "Sets the shooting delay for AI in seconds.");
// Checked at every computer shot, so setting it stops firing but not movement.
GameVarBool AIOff("AIOff", false, true, "Stops the AI from shooting if true.");

GameVarStreamableType<float> PercentChanceDangerAmmoSelectionPicksChainReaction(
    "PercentChanceDangerAmmoSelectionPicksChainReaction", 0.75f, true, kNoDescription);
GameVarStreamableType<int> NumBallsToPerformDangerChainReactionPickOn("NumBallsToPerformDangerChainReactionPickOn",
                                                                      15, true, kNoDescription);

}  // namespace tesk
