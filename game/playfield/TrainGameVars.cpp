#include "game/playfield/TrainGameVars.h"

namespace tesk {

namespace {
constexpr const char* kNoDescription = "(No description)";
}

GameVarStreamableType<float> TrainHighAcceleration("TrainHighAcceleration", 800.0f, true, kNoDescription);
GameVarStreamableType<float> ReverseTargetVelocity("ReverseTargetVelocity", 100.0f, true, kNoDescription);
GameVarStreamableType<float> LosingTargetVelocity("LosingTargetVelocity", 1000.0f, true, kNoDescription);
GameVarStreamableType<float> PusherForce("PusherForce", 200.0f, true,
                                         "Determines the amount of force applied by a pusher.");
GameVarStreamableType<float> ForceBallForce("ForceBallForce", 1000.0f, true,
                                            "Determines the amount of force applied by a force ball.");
GameVarStreamableType<float> CoefficientOfFriction("CoefficientOfFriction", 0.8f, true,
                                                   "Determines amount of friction applied to the track.");
GameVarStreamableType<float> AISpecialAmmoModifier("AISpecialAmmoModifier", 50.0f, true,
                                                   "Sets the weight modifier for force balls and wild balls.");

}  // namespace tesk
