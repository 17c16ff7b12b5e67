#pragma once
// The computer opponent's view of a scene: AttachToScene gives a
// ShooterControllerAI the train scene's top (player-2) shooter, its trains,
// its difficulty's multipliers, and the scene as the place its shots go.
// Any other scene (or none) leaves the controller with no shooter, so it
// stays idle; it also stays idle in a train scene of any mode but battle,
// since only the battle scene turns the two-shooter flag on.
//
//   ShooterControllerAI ai;
//   AttachToScene(ai, scene);          // when play starts
//   each frame: ai.Update(dt);

namespace tesk {

class Scene;
class ShooterControllerAI;

void AttachToScene(ShooterControllerAI& controller, Scene* scene);

}  // namespace tesk
