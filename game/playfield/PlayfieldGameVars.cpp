/*
 * Defines the two level-wide flags, the shared services instance and the playfield's console
 * variables, each constructed with a name, a default, a flag and a description. Also registers one
 * console command while static objects are constructed.
 */
#include "game/playfield/PlayfieldGameVars.h"

#include "engine/files/TeskPath.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/core/Log.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/playfield/TrackSection.h"

namespace tesk {

namespace {
constexpr const char* kNoDescription = "(No description)";
}

// Both start at 0: a one-player game and a level not yet over.
int s_isTwoPlayerGame = 0;
int s_isLevelOver = 0;

// A function-local static is built on first call and lives until exit. Every caller gets the same
// instance, so a hook set on it affects all of them.
PlayfieldServices& GetPlayfieldServices() {
  static PlayfieldServices services;
  return services;
}

// The third argument is true for most variables and false only for the debug toggles
// ShowSwitchDebug and ShowMoverDebug.
GameVarStreamableType<float> DefaultTrackStartSpeed("DefaultTrackStartSpeed", 800.0f, true, kNoDescription);
GameVarStreamableType<float> DefaultTrackEndSpeed("DefaultTrackEndSpeed", 2.0f, true, kNoDescription);
GameVarStreamableType<float> DefaultTrackSwitchJunctionSpeed("DefaultTrackSwitchJunctionSpeed", 100.0f,
                                                             true, kNoDescription);
// One of the two debug toggles constructed with false as the third argument.
GameVarBool ShowSwitchDebug("ShowSwitchDebug", false, false, kNoDescription);

GameVarStreamableType<Vector2> FloatingGameTextDropShadowOffset("FloatingGameTextDropShadowOffset",
                                                                Vector2(1.0f, 1.0f), true, kNoDescription);
GameVarStreamableType<float> FloatingGameTextScale("FloatingGameTextScale", 24.0f, true, kNoDescription);
GameVarStreamableType<double> FloatingGameTextLifetime("FloatingGameTextLifetime", 1.5, true, kNoDescription);
GameVarStreamableType<Vector2> FloatingGameTextRelativeEndPosition("FloatingGameTextRelativeEndPosition",
                                                                   Vector2(0.0f, -25.0f), true,
                                                                   kNoDescription);
GameVarStreamableType<double> FloatingGameTextFadeTime("FloatingGameTextFadeTime", 0.25, true, kNoDescription);
GameVarStreamableType<float> CrushBonusChancePerBall("CrushBonusChancePerBall", 0.1f, true, kNoDescription);
GameVarStreamableType<float> TrainAcceleration("TrainAcceleration", 200.0f, true, kNoDescription);
GameVarStreamableType<float> BattleTrainAcceleration("BattleTrainAcceleration", 200.0f, true, kNoDescription);
GameVarStreamableType<float> ChainReactionPullbackAcceleration("ChainReactionPullbackAcceleration", 700.0f,
                                                               true, kNoDescription);
GameVarStreamableType<float> ChainReactionPullbackVelocityPerMatch("ChainReactionPullbackVelocityPerMatch",
                                                                   340.0f, true, kNoDescription);
GameVarStreamableType<float> ChainReactionMaxPullbackVelocity("ChainReactionMaxPullbackVelocity", 1000.0f,
                                                              true, kNoDescription);
GameVarStreamableType<float> PiecesComeToRestAcceleration("PiecesComeToRestAcceleration", 200.0f, true,
                                                          kNoDescription);
GameVarStreamableType<int> PowerupPointsPerPiece("PowerupPointsPerPiece", 100, true, kNoDescription);
// Its description gives a range of 0 to 255, so the default of 64 is about a quarter of full
// opacity (64 / 255 ≈ 0.25).
GameVarStreamableType<int> ShadowTransparency("ShadowTransparency", 64, true,
                                              "Sets the alpha channel for piece shadows (0 - 255).");
GameVarStreamableType<float> ShadowOffset("ShadowOffset", 0.3f, true, "Sets the offset for all track mover shadows.");
GameVarStreamableType<float> ShadowPower("ShadowPower", 0.6f, true, kNoDescription);
GameVarBool ShowMoverDebug("ShowMoverDebug", false, false, kNoDescription);
GameVarStreamableType<float> BallReflectionAlpha("BallReflectionAlpha", 0.5f, true, kNoDescription);
GameVarStreamableType<float> BallReflectionOffset("BallReflectionOffset", 0.333f, true, kNoDescription);
GameVarStreamableType<float> AngleSpeedMultiplierMaxAngle("AngleSpeedMultiplierMaxAngle", 25.0f, true,
                                                          kNoDescription);
GameVarStreamableType<float> VelocityTurnSpeedMultiplierNormalSpeed("VelocityTurnSpeedMultiplierNormalSpeed",
                                                                    30.0f, true, kNoDescription);
GameVarStreamableType<float> MaxTurnSpeedInDegreesPerSecond("MaxTurnSpeedInDegreesPerSecond", 120.0f, true,
                                                            kNoDescription);
// By its description it affects drawing only; the default of 1.08 draws movers 8% larger than
// their collision size.
GameVarStreamableType<float> CosmeticScale(
    "CosmeticScale", 1.08f, true,
    "Scales the size of all track movers (balls, etc.) without affecting collision detection.");
GameVarStreamableType<float> ForceBallMass("ForceBallMass", 1.0f, true, "Determines the mass of a force ball.");
GameVarStreamableType<float> WedgeForceModifier(
    "WedgeForceModifier", 1.0f, true, "Determines the amount of growth on the velocity curver per forceball.");
GameVarStreamableType<float> PieceInsertSpeed("PieceInsertSpeed", 200.0f, true,
                                              "Determines the speed of inserting pieces.");
GameVarStreamableType<float> PieceFastInsertMultiplier(
    "PieceFastInsertMultiplier", 3.0f, true, "Determines the increased speed of accelerated insertion in battle mode.");
GameVarStreamableType<float> AIWeightPerMatchingBall(
    "AIWeightPerMatchingBall", 15.0f, true,
    "Sets weight added to the shooting probability per current number of matched balls.");
GameVarStreamableType<float> PusherMass("PusherMass", 100.0f, true, "Determines the mass of each pusher.");
GameVarBool ShowTugOfWarScoreDifference("ShowTugOfWarScoreDifference", false, true,
                                        "Toggles the display of the difference in scores on or off.");
// The default limit between the two players' scores is 20000 points.
GameVarStreamableType<int> WinningTugOfWarScoreDifference(
    "WinningTugOfWarScoreDifference", 20000, true, "Sets the maximum difference between the two player's scores.");

namespace {
// "TogglePathSections": the path-sections flag of the sections' debug view.
struct PathSectionsCommand {
  // Registration happens in the constructor of a namespace-scope static, so the command exists
  // once static construction has run. Its order relative to statics in other source files is not
  // fixed by the language.
  PathSectionsCommand() {
    InternalCommand::RegisterGlobalCommand(
        "TogglePathSections",
        [](const std::string&) {
          // Each call flips the shared flag; the argument text is ignored.
          TrackSection::s_drawPathSections = !TrackSection::s_drawPathSections;
        },
        nullptr, "Toggles the drawing of debug path sections (but not names)", "TogglePathSections");
  }
} s_pathSectionsCommand;
}  // namespace

}  // namespace tesk
