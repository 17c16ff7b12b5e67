#pragma once
// The train scenes' aim indicator in play: the shooter module's
// TargetingIndicator (reticle, next-ball sprite, reflector markers and the
// reticle effect) fed by the scene's aim trace and drawn after the play
// field each frame. Installed once at start-up:
//
//   InstallSceneTargetingIndicator();   // GetSceneTrainLinks().makeTargeting
//
// A scene whose first shooter is not the game's Shooter keeps the plain
// SceneTargeting (the trace is kept, nothing is drawn).

#include <memory>

namespace tesk {

class SceneShooter;
class SceneTargeting;

// The indicator for the shooter; null when it is not the game's Shooter.
std::unique_ptr<SceneTargeting> MakeSceneTargetingIndicator(SceneShooter* shooter);
void InstallSceneTargetingIndicator();

}  // namespace tesk
