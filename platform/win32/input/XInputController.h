#pragma once
// XInputController: the game pad (pad library stand-in over SDL game
// controllers). Each poll reads the pad's state into channels: sticks
// -32767..32767 (Y up), triggers 0..255, buttons 1 / 0; button changes
// become pressed / released events. The two vibration motors are output
// channels (0..65535) whose writes go to the pad. When a poll finds the pad
// gone, the named event "InputDeviceLost" is fired with "DeviceID"
// (unsigned int) = this device's id; a disconnected pad keeps its last
// values and produces no events.

#include <cstdint>
#include <vector>

#include "compat/xinput/XInput.h"
#include "engine/platform/input/InputDevice.h"

namespace tesk {

class XInputController : public InputDevice {
 public:
  // Pad number from a process-wide counter starting at 0 (modulo the
  // number of pads the library knows).
  XInputController();
  // A given pad number (tests).
  explicit XInputController(std::uint32_t userIndex);
  // Stops the motors and closes the pad library.
  ~XInputController() override;

  void Poll() override;
  std::vector<InputEvent> GetChangedInputs() override;
  void Activate() override;
  void Deactivate() override;

  bool IsConnected() const { return m_connected; }
  std::uint32_t GetUserIndex() const { return m_userIndex; }

 private:
  void SendVibration(int left, int right);

  XINPUT_STATE m_state{};
  std::uint16_t m_previousButtons = 0;
  bool m_connected = true;
  std::uint32_t m_userIndex;
};

}  // namespace tesk
