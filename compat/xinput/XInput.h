#pragma once
// The game-pad calls the engine's pad device makes, in the shape it expects:
// a per-pad state record (buttons as a bit set, two 8-bit triggers, four
// signed 16-bit stick axes with Y pointing up), vibration speeds for the left
// (low-frequency) and right (high-frequency) motors, and a global enable
// switch. Pads are SDL2 game controllers: pad N is the N-th attached
// controller. A different source of pad data can be plugged in with
// XInputSetBackend (tests use this to fake a controller).
//
//   if (XInputLoadLibrary()) {            // false: no pad support at all
//     XINPUT_STATE s{};
//     if (XInputGetState(0, &s) == ERROR_SUCCESS && (s.Gamepad.wButtons & XINPUT_GAMEPAD_A)) ...
//   }
//
// Everything here runs on the main thread.

#include <cstdint>
#include <memory>

constexpr std::uint32_t XUSER_MAX_COUNT = 4;

// Result codes of XInputGetState / XInputSetState.
constexpr std::uint32_t ERROR_SUCCESS = 0;
constexpr std::uint32_t ERROR_BAD_ARGUMENTS = 160;
constexpr std::uint32_t ERROR_DEVICE_NOT_CONNECTED = 1167;

constexpr std::uint16_t XINPUT_GAMEPAD_DPAD_UP = 0x0001;
constexpr std::uint16_t XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
constexpr std::uint16_t XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
constexpr std::uint16_t XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
constexpr std::uint16_t XINPUT_GAMEPAD_START = 0x0010;
constexpr std::uint16_t XINPUT_GAMEPAD_BACK = 0x0020;
constexpr std::uint16_t XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
constexpr std::uint16_t XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
constexpr std::uint16_t XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
constexpr std::uint16_t XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
constexpr std::uint16_t XINPUT_GAMEPAD_A = 0x1000;
constexpr std::uint16_t XINPUT_GAMEPAD_B = 0x2000;
constexpr std::uint16_t XINPUT_GAMEPAD_X = 0x4000;
constexpr std::uint16_t XINPUT_GAMEPAD_Y = 0x8000;

struct XINPUT_GAMEPAD {
  std::uint16_t wButtons = 0;
  std::uint8_t bLeftTrigger = 0;   // 0 to 255
  std::uint8_t bRightTrigger = 0;  // 0 to 255
  std::int16_t sThumbLX = 0;       // -32767 (left) to 32767 (right)
  std::int16_t sThumbLY = 0;       // -32767 (down) to 32767 (up)
  std::int16_t sThumbRX = 0;
  std::int16_t sThumbRY = 0;
};

struct XINPUT_STATE {
  std::uint32_t dwPacketNumber = 0;  // changes whenever the pad's state changes
  XINPUT_GAMEPAD Gamepad;
};

struct XINPUT_VIBRATION {
  std::uint16_t wLeftMotorSpeed = 0;   // low-frequency motor, 0 to 65535
  std::uint16_t wRightMotorSpeed = 0;  // high-frequency motor, 0 to 65535
};

// Whether pads can be read at all (the controller subsystem could be
// started). Called before anything else; false means: run without a pad.
bool XInputLoadLibrary();

// Reads pad `userIndex`. ERROR_SUCCESS with the state filled, else
// ERROR_DEVICE_NOT_CONNECTED (state untouched) or ERROR_BAD_ARGUMENTS.
// While disabled (XInputEnable(false)) a connected pad reads as neutral.
std::uint32_t XInputGetState(std::uint32_t userIndex, XINPUT_STATE* state);

// Sets both motor speeds of pad `userIndex`; they stay until changed. While
// disabled the speeds are remembered and sent when enabled again.
std::uint32_t XInputSetState(std::uint32_t userIndex, XINPUT_VIBRATION* vibration);

// Enables or disables every pad (focus changes): disabling stops vibration.
void XInputEnable(bool enable);

// Closes the controllers and the controller subsystem. Later calls open
// them again on demand.
void XInputRelease();

namespace xinput_compat {

// Where pad data comes from. Values are SDL's: buttons and axes are
// SDL_GameControllerButton / SDL_GameControllerAxis values, stick axes
// -32768..32767 with Y pointing down, trigger axes 0..32767.
class PadBackend {
 public:
  virtual ~PadBackend() = default;
  virtual bool Open() = 0;  // false: pads cannot be read at all
  virtual void Close() = 0;
  virtual bool IsConnected(std::uint32_t pad) = 0;  // attaches a controller when one is free
  virtual bool GetButton(std::uint32_t pad, int button) = 0;
  virtual std::int16_t GetAxis(std::uint32_t pad, int axis) = 0;
  virtual void Rumble(std::uint32_t pad, std::uint16_t low, std::uint16_t high) = 0;
};

// Replaces the source of pad data (nullptr: back to SDL game controllers)
// and resets the enable switch, packet numbers and remembered vibration.
void XInputSetBackend(std::unique_ptr<PadBackend> backend);

}  // namespace xinput_compat
