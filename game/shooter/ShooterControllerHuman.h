#pragma once
// ShooterControllerHuman: the player's hands on the player-1 shooter. The
// mouse's sideways movement, the pad's left stick (dead zone ±0.24) and its
// triggers move the shooter; the left mouse button or pad A fires, the
// right button or pad B swaps (on press and key repeat, never on release).
// Matches, fireball hits, lightning shots and catches make the pad rumble
// (the strongest running rumble drives both motors). "LockControllerForPlay"
// locks it to the device the player started with; losing that device
// executes "pause".
//
//   ShooterControllerHuman human;
//   human.Attach(&shooter, &scene);
//   each frame: human.Update(dt);   each event: human.OnInputEvent(e);

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>
#include <vector>

#include "engine/platform/input/InputChannel.h"
#include "game/shooter/ShooterController.h"

namespace tesk {

class NamedParams;

class ShooterControllerHuman : public ShooterController, public boost::signals2::trackable {
 public:
  static constexpr int kAnyDevice = -1;
  static constexpr float kStickDeadZone = 0.24f;

  // An input read through a linear map from the channel's range, with a
  // dead zone around 0 (mapped values inside it read 0).
  struct Axis {
    InputChannelPtr channel;
    float outputMinimum = 0.0f;
    float outputMaximum = 1.0f;
    float deadZone = 0.0f;
    float GetValue() const;
    // Writes x (0 to 1) of the channel's range (outputs).
    void SetOutput(float x) const;
  };

  struct Rumble {
    float strength;
    double secondsLeft;
  };

  ShooterControllerHuman();

  bool OnInputEvent(const InputEvent& event) override;
  void Update(double dt) override;

  void AddRumble(float strength, double seconds);
  // The strongest running rumble (0 for none).
  float GetRumbleStrength() const { return m_rumbles.empty() ? 0.0f : m_rumbles.front().strength; }
  int GetDevice() const { return m_device; }
  const Axis& GetStick() const { return m_stick; }

  void OnLockControllerForPlay(const NamedParams& params);
  void OnInputDeviceLost(const NamedParams& params);

 private:
  void BindChannels();
  void WriteMotors();

  InputChannelPtr m_pointer;
  Axis m_stick;
  Axis m_leftTrigger;
  Axis m_rightTrigger;
  Axis m_leftMotor;
  Axis m_rightMotor;
  int m_device = kAnyDevice;
  std::vector<Rumble> m_rumbles;
  std::vector<boost::signals2::scoped_connection> m_connections;
};

}  // namespace tesk
