// The playfield's console variables exist with their defaults, and only the
// debug switches stay out of the saved variables.
#include <gtest/gtest.h>

#include "game/playfield/PlayfieldGameVars.h"

namespace tesk {
namespace {

// Each row pairs a variable with the default that GetValueString prints and with what IsSaved
// reports. The variable's name is streamed into every failure, so a wrong row can be told apart.
// Vector values print with the "( x, y )" spacing shown.
TEST(PlayfieldGameVars, DefaultsAndSavedFlags) {
  const struct {
    const GameVar* var;
    const char* value;
    bool saved;
  } cases[] = {
      {&DefaultTrackStartSpeed, "800", true},
      {&DefaultTrackEndSpeed, "2", true},
      {&DefaultTrackSwitchJunctionSpeed, "100", true},
      {&ShowSwitchDebug, "false", false},
      {&FloatingGameTextDropShadowOffset, "( 1, 1 )", true},
      {&FloatingGameTextRelativeEndPosition, "( 0, -25 )", true},
      {&FloatingGameTextLifetime, "1.5", true},
      {&CrushBonusChancePerBall, "0.1", true},
      {&ChainReactionMaxPullbackVelocity, "1000", true},
      {&PowerupPointsPerPiece, "100", true},
      {&ShadowTransparency, "64", true},
      {&ShowMoverDebug, "false", false},
      {&BallReflectionOffset, "0.333", true},
      {&CosmeticScale, "1.08", true},
      {&WinningTugOfWarScoreDifference, "20000", true},
      {&ShowTugOfWarScoreDifference, "false", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.var->GetValueString(), c.value) << c.var->GetName().str();
    EXPECT_EQ(c.var->IsSaved(), c.saved) << c.var->GetName().str();
  }
  // Help texts are compared character for character as stored. A variable given no help text
  // reports "(No description)".
  EXPECT_EQ(WedgeForceModifier.GetHelp(), "Determines the amount of growth on the velocity curver per forceball.");
  EXPECT_EQ(WinningTugOfWarScoreDifference.GetHelp(), "Sets the maximum difference between the two player's scores.");
  EXPECT_EQ(TrainAcceleration.GetHelp(), "(No description)");
}

}  // namespace
}  // namespace tesk
