/*
 * Reads one XInput pad per Poll into stick and trigger channels and notes the button word it had
 * before. GetChangedInputs compares the new button word with that saved word, turning changed bits
 * into pressed or released events and setting every button channel; called twice without a Poll in
 * between, it reports the same changes again. The two motor channels forward each write to the pad
 * through SendVibration. When a poll fails after a successful one, "InputDeviceLost" is fired
 * once. Activate and Deactivate switch the library and the connected flag, which gates events.
 */
#include "platform/win32/input/XInputController.h"

#include <algorithm>
#include <atomic>

#include "engine/core/EventSystem.h"
#include "engine/platform/input/InputCodes.h"

namespace tesk {
namespace {

// Atomic, so controllers built at the same time still get distinct pad numbers.
std::atomic<std::uint32_t> s_padCount{0};

struct PadButton {
  std::uint16_t bit;
  int code;
};

// In the order they are examined.
constexpr PadButton kPadButtons[] = {
    {XINPUT_GAMEPAD_DPAD_UP, INPUT_PAD_DPAD_UP},
    {XINPUT_GAMEPAD_DPAD_DOWN, INPUT_PAD_DPAD_DOWN},
    {XINPUT_GAMEPAD_DPAD_LEFT, INPUT_PAD_DPAD_LEFT},
    {XINPUT_GAMEPAD_DPAD_RIGHT, INPUT_PAD_DPAD_RIGHT},
    {XINPUT_GAMEPAD_START, INPUT_PAD_START},
    {XINPUT_GAMEPAD_BACK, INPUT_PAD_BACK},
    {XINPUT_GAMEPAD_LEFT_THUMB, INPUT_PAD_LEFT_THUMB},
    {XINPUT_GAMEPAD_RIGHT_THUMB, INPUT_PAD_RIGHT_THUMB},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, INPUT_PAD_LEFT_SHOULDER},
    {XINPUT_GAMEPAD_RIGHT_SHOULDER, INPUT_PAD_RIGHT_SHOULDER},
    {XINPUT_GAMEPAD_A, INPUT_PAD_BUTTON_A},
    {XINPUT_GAMEPAD_B, INPUT_PAD_BUTTON_B},
    {XINPUT_GAMEPAD_X, INPUT_PAD_BUTTON_X},
    {XINPUT_GAMEPAD_Y, INPUT_PAD_BUTTON_Y},
};

// Clamped before narrowing: 70000 gives 65535 and -5 gives 0, instead of wrapping.
std::uint16_t MotorSpeed(int value) { return static_cast<std::uint16_t>(std::clamp(value, 0, 65535)); }

}  // namespace

// Pad numbers go round the pads the library knows, so pads made one after
// another (each input system makes one) keep reading real pads.
XInputController::XInputController() : XInputController(s_padCount++ % XUSER_MAX_COUNT) {}

XInputController::XInputController(std::uint32_t userIndex) : m_userIndex(userIndex) {
  for (int code : {INPUT_PAD_LEFT_STICK_X, INPUT_PAD_LEFT_STICK_Y, INPUT_PAD_RIGHT_STICK_X,
                   INPUT_PAD_RIGHT_STICK_Y, INPUT_PAD_LEFT_THUMB, INPUT_PAD_RIGHT_THUMB,
                   INPUT_PAD_DPAD_UP, INPUT_PAD_DPAD_DOWN, INPUT_PAD_DPAD_LEFT, INPUT_PAD_DPAD_RIGHT,
                   INPUT_PAD_LEFT_SHOULDER, INPUT_PAD_LEFT_TRIGGER, INPUT_PAD_RIGHT_SHOULDER,
                   INPUT_PAD_RIGHT_TRIGGER, INPUT_PAD_BUTTON_X, INPUT_PAD_BUTTON_Y,
                   INPUT_PAD_BUTTON_A, INPUT_PAD_BUTTON_B, INPUT_PAD_START, INPUT_PAD_BACK}) {
    AddChannel(code);
  }
  for (int code : {INPUT_PAD_LEFT_STICK_X, INPUT_PAD_LEFT_STICK_Y, INPUT_PAD_RIGHT_STICK_X,
                   INPUT_PAD_RIGHT_STICK_Y}) {
    // Matches the signed 16-bit stick values; triggers are 0..255 like the byte they come from.
    SetChannelRange(code, -32767, 32767);
  }
  SetChannelRange(INPUT_PAD_LEFT_TRIGGER, 0, 255);
  SetChannelRange(INPUT_PAD_RIGHT_TRIGGER, 0, 255);
  // Each motor callback runs before its channel stores the new value, so it
  // sends the new value with the other motor's current one.
  AddChannel(INPUT_PAD_RIGHT_MOTOR, [this](int right) {
    // The left motor channel is added after this one, but the callback runs only on a write, after
    // construction has added both.
    SendVibration(GetChannel(INPUT_PAD_LEFT_MOTOR)->currentValue, right);
  });
  AddChannel(INPUT_PAD_LEFT_MOTOR, [this](int left) {
    SendVibration(left, GetChannel(INPUT_PAD_RIGHT_MOTOR)->currentValue);
  });
  SetChannelRange(INPUT_PAD_LEFT_MOTOR, 0, 65535);
  SetChannelRange(INPUT_PAD_RIGHT_MOTOR, 0, 65535);
}

XInputController::~XInputController() {
  const InputChannelPtr& left = GetChannel(INPUT_PAD_LEFT_MOTOR);
  const InputChannelPtr& right = GetChannel(INPUT_PAD_RIGHT_MOTOR);
  // The motors are only stopped when one of them is running.
  if (left->currentValue != 0 || right->currentValue != 0) SendVibration(0, 0);
  XInputRelease();
}

void XInputController::SendVibration(int left, int right) {
  XINPUT_VIBRATION v;
  v.wLeftMotorSpeed = MotorSpeed(left);
  v.wRightMotorSpeed = MotorSpeed(right);
  XInputSetState(m_userIndex, &v);
}

void XInputController::Poll() {
  // Saved before the state is overwritten, so GetChangedInputs sees this poll's changes.
  m_previousButtons = m_state.Gamepad.wButtons;
  const bool wasConnected = m_connected;
  m_connected = XInputGetState(m_userIndex, &m_state) == ERROR_SUCCESS;
  if (m_connected) {
    const XINPUT_GAMEPAD& g = m_state.Gamepad;
    SetChannelValue(INPUT_PAD_LEFT_STICK_X, g.sThumbLX);
    SetChannelValue(INPUT_PAD_LEFT_STICK_Y, g.sThumbLY);
    SetChannelValue(INPUT_PAD_RIGHT_STICK_X, g.sThumbRX);
    SetChannelValue(INPUT_PAD_RIGHT_STICK_Y, g.sThumbRY);
    SetChannelValue(INPUT_PAD_LEFT_TRIGGER, g.bLeftTrigger);
    SetChannelValue(INPUT_PAD_RIGHT_TRIGGER, g.bRightTrigger);
  } else if (wasConnected) {
    NamedParams params;
    params.Set("DeviceID", static_cast<unsigned int>(GetDeviceId()));
    EventSystem::Get().FireEvent("InputDeviceLost", &params);
  }
}

std::vector<InputEvent> XInputController::GetChangedInputs() {
  std::vector<InputEvent> events;
  // A disconnected or deactivated pad gives no events and leaves its button channels as they were.
  if (!m_connected) return events;
  const std::uint16_t buttons = m_state.Gamepad.wButtons;
  // XOR keeps the bits that changed: going from A held to B held flips both, giving A released,
  // then B pressed (table order).
  const std::uint16_t changed = buttons ^ m_previousButtons;
  for (const PadButton& b : kPadButtons) {
    const bool down = (buttons & b.bit) != 0;
    if (changed & b.bit) {
      events.push_back({down ? INPUT_EVENT_PRESSED : INPUT_EVENT_RELEASED, b.code, GetDeviceId()});
    }
    // Every button channel is rewritten, changed or not.
    SetChannelValue(b.code, down ? 1 : 0);
  }
  return events;
}

void XInputController::Activate() {
  // The next Poll decides the real state; a pad found missing then fires "InputDeviceLost".
  m_connected = true;
  XInputEnable(true);
}

void XInputController::Deactivate() {
  // With the flag false, the next failed poll fires no lost event.
  m_connected = false;
  XInputEnable(false);
}

}  // namespace tesk
