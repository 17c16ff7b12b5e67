/*
 * Turns the player's mouse, pad stick, triggers and buttons into shooter moves, shots and swaps,
 * and drives the pad's rumble motors. The constructor sets each axis's output range, binds the
 * channels and registers handlers for four rumble cues, the device lock and device loss. Update
 * applies the pointer's delta and the stick and trigger motion scaled by dt, then ages the
 * rumbles. AddRumble and Update keep m_rumbles a max-heap by strength, so GetRumbleStrength reads
 * the front and WriteMotors sends it to both motors. Locking to a device rebinds the channels to
 * it; losing that device pauses the game.
 */
#include "game/shooter/ShooterControllerHuman.h"

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputEvent.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterGameVars.h"
#include "game/shooter/ShooterServices.h"

namespace tesk {

using boost::placeholders::_1;

namespace {

// Pad buttons without a bindable name that fire and swap as A and B do.
constexpr int kExtraFireCode = 137;
constexpr int kExtraSwapCode = 136;

// Used as less-than by make_heap, this comparator puts the strongest rumble at the front.
bool StrongerLast(const ShooterControllerHuman::Rumble& a, const ShooterControllerHuman::Rumble& b) {
  return a.strength < b.strength;
}

// Truncates, then clamps to ±1e6 so the cast fits an int; 3.9 gives 3, -3.9 gives -3, and NaN or
// infinity gives 0.
int Truncate(double units) {
  if (!std::isfinite(units)) return 0;
  return static_cast<int>(std::clamp(std::trunc(units), -1.0e6, 1.0e6));
}

}  // namespace

float ShooterControllerHuman::Axis::GetValue() const {
  if (!channel) return 0.0f;
  const double lo = channel->minimum;
  const double hi = channel->maximum;
  // A channel whose range is empty reads the output minimum instead of dividing by zero.
  if (hi == lo) return outputMinimum;
  // For the stick, a channel from 0 to 255 at 200 maps to -1 + 2·200/255 ≈ 0.569. At 140 it maps
  // to ≈ 0.098, which lies inside the 0.24 dead zone and reads 0.
  const double mapped = outputMinimum + (static_cast<double>(outputMaximum) - outputMinimum) *
                                            (channel->currentValue - lo) / (hi - lo);
  if (-deadZone <= mapped && mapped <= deadZone) return 0.0f;
  return static_cast<float>(mapped);
}

void ShooterControllerHuman::Axis::SetOutput(float x) const {
  if (!channel) return;
  const double lo = channel->minimum;
  const double hi = channel->maximum;
  // Writes x of the range above the minimum, with NaN or low values clamped to the minimum and
  // high values to the maximum. On a 0 to 65535 channel, 0.25 gives 16383.75, which is written as
  // 16383.
  double value = (hi - lo) * x + lo;
  if (std::isnan(value) || value < lo) value = lo;
  if (value > hi) value = hi;
  channel->SetValue(static_cast<int>(value));
}

ShooterControllerHuman::ShooterControllerHuman() {
  m_stick.outputMinimum = -1.0f;
  m_stick.outputMaximum = 1.0f;
  m_stick.deadZone = kStickDeadZone;
  m_leftTrigger.outputMinimum = 0.0f;
  // The left trigger maps to 0 down to -1, so it moves the shooter left while the right trigger
  // moves it right. Update adds the two, so both held fully cancel out.
  m_leftTrigger.outputMaximum = -1.0f;
  m_rightTrigger.outputMinimum = 0.0f;
  m_rightTrigger.outputMaximum = 1.0f;
  BindChannels();
  EventSystem& events = EventSystem::Get();
  // The rumbles ignore their parameters (the computer player's matches
  // make the pad rumble too).
  struct Cue {
    const char* event;
    float strength;
    double seconds;
  };
  for (const Cue& cue : {Cue{"OnShotMatch", 0.25f, 0.4}, Cue{"OnPowerupFireballHit", 1.0f, 0.75},
                         Cue{"OnShootLightningBolt", 1.0f, 0.3}, Cue{"CatchableCaught", 0.4f, 0.3}}) {
    // The lambda handlers' connections are kept as scoped connections in m_connections, which end
    // when the controller is destroyed.
    m_connections.emplace_back(events.RegisterHandler(
        cue.event, [this, cue](const NamedParams&) { AddRumble(cue.strength, cue.seconds); }));
  }
  events.RegisterHandler("LockControllerForPlay",
                         boost::bind(&ShooterControllerHuman::OnLockControllerForPlay, this, _1));
  events.RegisterHandler("InputDeviceLost", boost::bind(&ShooterControllerHuman::OnInputDeviceLost, this, _1));
}

void ShooterControllerHuman::BindChannels() {
  const ShooterServices& services = GetShooterServices();
  m_pointer = services.FindChannel(INPUT_MOUSE_X, m_device);
  m_stick.channel = services.FindChannel(INPUT_PAD_LEFT_STICK_X, m_device);
  m_leftTrigger.channel = services.FindChannel(INPUT_PAD_LEFT_TRIGGER, m_device);
  m_rightTrigger.channel = services.FindChannel(INPUT_PAD_RIGHT_TRIGGER, m_device);
  m_leftMotor.channel = services.FindChannel(INPUT_PAD_LEFT_MOTOR, m_device);
  m_rightMotor.channel = services.FindChannel(INPUT_PAD_RIGHT_MOTOR, m_device);
}

bool ShooterControllerHuman::OnInputEvent(const InputEvent& event) {
  // A controller locked to one device ignores the others, while kAnyDevice accepts all. Only
  // releases are skipped, so presses and key repeats both act.
  if (m_device != kAnyDevice && m_device != event.deviceId) return false;
  if (event.type == INPUT_EVENT_RELEASED) return false;
  switch (event.code) {
    case INPUT_MOUSE_BUTTON_LEFT:
    case INPUT_PAD_BUTTON_A:
    case kExtraFireCode:
      // The button counts as used even when no shooter or scene is attached.
      if (m_shooter && m_scene) m_shooter->Fire(*m_scene);
      return true;
    case INPUT_MOUSE_BUTTON_RIGHT:
    case INPUT_PAD_BUTTON_B:
    case kExtraSwapCode:
      if (m_shooter) m_shooter->Swap();
      return true;
    default: return false;
  }
}

void ShooterControllerHuman::Update(double dt) {
  if (m_shooter) {
    // The pointer's movement since the last poll. The mouse writes its
    // channel at every poll, from where the pointer was left (which is not
    // always the last value read: a hidden pointer near an edge is put back
    // at the window centre).
    if (m_pointer) m_shooter->Move(m_pointer->currentValue - m_pointer->previousValue);
    // Full stick with GamepadVelocity 700 and dt 1/60 gives 11.67, which moves 11. A stick at 0.3
    // gives 3.5, which moves 3; the fraction is lost each frame.
    m_shooter->Move(Truncate(static_cast<float>(GamepadVelocity) * m_stick.GetValue() * dt));
    // A full right trigger at GamepadTriggerSpeedModifier 2000 and dt 1/60 gives 33.3, which moves
    // 33.
    m_shooter->Move(Truncate(static_cast<float>(GamepadTriggerSpeedModifier) *
                             (m_rightTrigger.GetValue() + m_leftTrigger.GetValue()) * dt));
  }
  for (Rumble& rumble : m_rumbles) rumble.secondsLeft -= dt;
  // Expired rumbles are dropped. Erasing can break the heap order, so the heap is rebuilt
  // afterwards.
  std::erase_if(m_rumbles, [](const Rumble& rumble) { return rumble.secondsLeft <= 0.0; });
  if (m_rumbles.size() > 1) std::make_heap(m_rumbles.begin(), m_rumbles.end(), StrongerLast);
  WriteMotors();
}

void ShooterControllerHuman::AddRumble(float strength, double seconds) {
  m_rumbles.push_back(Rumble{strength, seconds});
  if (m_rumbles.size() > 1) std::make_heap(m_rumbles.begin(), m_rumbles.end(), StrongerLast);
  WriteMotors();
}

void ShooterControllerHuman::WriteMotors() {
  const float strength = GetRumbleStrength();
  // With no rumble running this writes 0 to both motors, which stops them.
  m_rightMotor.SetOutput(strength);
  m_leftMotor.SetOutput(strength);
}

void ShooterControllerHuman::OnLockControllerForPlay(const NamedParams&) {
  // Takes the device of the last input and rebinds every channel to it, so the axes then read only
  // that device.
  m_device = GetShooterServices().GetLastInputDevice();
  BindChannels();
}

void ShooterControllerHuman::OnInputDeviceLost(const NamedParams& params) {
  unsigned int id = 0;
  // An event without a DeviceID is ignored, and an unlocked controller never pauses.
  if (params.Get("DeviceID", &id) != NamedParams::kFound) return;
  if (m_device == kAnyDevice || static_cast<int>(id) != m_device) return;
  GetShooterServices().ExecuteCommand("pause");
}

}  // namespace tesk
