/*
 * Defines the train tuning variables declared in TrainGameVars.h. Each is a float game variable
 * built from its name string, a default value, a flag that every entry here passes as true, and a
 * description. Entries without text of their own share one placeholder description. The movement
 * code reads these values with Get() every frame, so a changed value takes effect on the next
 * update.
 */
#include "game/playfield/TrainGameVars.h"

namespace tesk {

namespace {
// Internal linkage keeps this placeholder inside this file; it is passed as the description of
// every variable here that has no text of its own.
constexpr const char* kNoDescription = "(No description)";
}

// Read in UpdateVelocity in two cases: a forward-facing controlled train that is rolling backwards
// (velocity below zero), and any controlled train once the level is over.
GameVarStreamableType<float> TrainHighAcceleration("TrainHighAcceleration", 800.0f, true, kNoDescription);
// Negated in UpdateVelocity to become the backward target speed of a forward-facing train on a
// reversed track.
GameVarStreamableType<float> ReverseTargetVelocity("ReverseTargetVelocity", 100.0f, true, kNoDescription);
// The target speed of a controlled train once the level is over; it replaces every other target,
// whatever the facing.
GameVarStreamableType<float> LosingTargetVelocity("LosingTargetVelocity", 1000.0f, true, kNoDescription);
GameVarStreamableType<float> PusherForce("PusherForce", 200.0f, true,
                                         "Determines the amount of force applied by a pusher.");
GameVarStreamableType<float> ForceBallForce("ForceBallForce", 1000.0f, true,
                                            "Determines the amount of force applied by a force ball.");
GameVarStreamableType<float> CoefficientOfFriction("CoefficientOfFriction", 0.8f, true,
                                                   "Determines amount of friction applied to the track.");
GameVarStreamableType<float> AISpecialAmmoModifier("AISpecialAmmoModifier", 50.0f, true,
                                                   "Sets the weight modifier for force balls and wild balls.");

GameVarStreamableType<float> TrackTracerSpeed("TrackTracerSpeed", 1000.0f, true, kNoDescription);
GameVarStreamableType<float> SurvivalMaxSpawnStreakDecrease("SurvivalMaxSpawnStreakDecrease", 0.25f, true,
                                                            kNoDescription);
GameVarStreamableType<float> SurvivalTimeToReachMinimumSpawnStreak("SurvivalTimeToReachMinimumSpawnStreak", 200.0f,
                                                                   true, kNoDescription);
GameVarStreamableType<float> CTNMaxSpawnStreakChange("CTNMaxSpawnStreakChange", 0.5f, true, kNoDescription);
GameVarStreamableType<float> CTNTimeToStartIncreasingSpawnStreak("CTNTimeToStartIncreasingSpawnStreak", 90.0f, true,
                                                                 kNoDescription);
GameVarStreamableType<float> CTNTimeToReachMaximumSpawnStreak("CTNTimeToReachMaximumSpawnStreak", 210.0f, true,
                                                              kNoDescription);

}  // namespace tesk
