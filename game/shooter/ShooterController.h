#pragma once
// ShooterController: what drives a shooter — the human controller (mouse,
// pad) or the computer one. The campaign attaches its controllers to the
// scene when play starts, calls Update every frame of play and offers input
// events to the human one.
//
//   controller.Attach(scene.GetPlayer1Shooter(), &scene);
//   if (!scene.OnInputEvent(e)) controller.OnInputEvent(e);

#include "game/shooter/ShotLinks.h"

namespace tesk {

class Shooter;
struct InputEvent;

class ShooterController {
 public:
  ShooterController() = default;
  virtual ~ShooterController() = default;
  ShooterController(const ShooterController&) = delete;
  ShooterController& operator=(const ShooterController&) = delete;

  // Whether the event was used.
  virtual bool OnInputEvent(const InputEvent& event) { return false; }
  virtual void Update(double dt) {}

  // The shooter driven and where its shots go (either may be null).
  void Attach(Shooter* shooter, ShotSink* scene) {
    m_shooter = shooter;
    m_scene = scene;
  }
  Shooter* GetShooter() const { return m_shooter; }

 protected:
  ShotSink* m_scene = nullptr;
  Shooter* m_shooter = nullptr;
};

}  // namespace tesk
