// The pad calls over a PadBackend: SDL game controllers by default.

#include "compat/xinput/XInput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace xinput_compat {
namespace {

// SDL game controllers. Pad N is bound to a free attached controller when it
// is first read and released when that controller goes away.
class SdlPadBackend final : public PadBackend {
 public:
  // Controllers still open are not closed here; Close, called by XInputRelease or
  // XInputSetBackend, is what releases them.
  ~SdlPadBackend() override {
    // No SDL calls here: at process exit SDL may already be shut down.
  }

  // IsConnected calls this on every query, so the controller subsystem starts at the first use. A
  // failed start leaves m_open false, so a later call tries again.
  bool Open() override {
    if (m_open) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    m_open = true;
    return true;
  }

  // The slots are nulled so that a later Open starts with no pad bound to any controller.
  void Close() override {
    if (!m_open) return;
    for (auto& c : m_controllers) {
      if (c) SDL_GameControllerClose(c);
      c = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    m_open = false;
  }

  // A binding whose controller was unplugged is dropped, and the pad then takes any free
  // controller. For example, if pad 0's device goes away, the next query of pad 0 binds the first
  // attached controller that pads 1 to 3 do not hold.
  bool IsConnected(std::uint32_t pad) override {
    if (!Open() || pad >= XUSER_MAX_COUNT) return false;
    SDL_GameController*& c = m_controllers[pad];
    if (c && !SDL_GameControllerGetAttached(c)) {
      SDL_GameControllerClose(c);
      c = nullptr;
    }
    if (!c) c = AttachFree();
    return c != nullptr;
  }

  // GetButton and GetAxis only read an existing binding and never bind; XInputGetState calls
  // IsConnected before them. An unbound or out-of-range pad reads as false or 0.
  bool GetButton(std::uint32_t pad, int button) override {
    SDL_GameController* c = pad < XUSER_MAX_COUNT ? m_controllers[pad] : nullptr;
    return c && SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(button)) != 0;
  }

  std::int16_t GetAxis(std::uint32_t pad, int axis) override {
    SDL_GameController* c = pad < XUSER_MAX_COUNT ? m_controllers[pad] : nullptr;
    return c ? SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(axis)) : 0;
  }

  void Rumble(std::uint32_t pad, std::uint16_t low, std::uint16_t high) override {
    SDL_GameController* c = pad < XUSER_MAX_COUNT ? m_controllers[pad] : nullptr;
    // SDL limits a rumble's duration; the longest one is asked for and the
    // state is sent again by every change.
    if (c) SDL_GameControllerRumble(c, low, high, 0xFFFFu);
  }

 private:
  // Devices are scanned in index order, skipping those that are not game controllers and those
  // already bound. Bindings are compared by joystick instance id, because device indexes shift as
  // devices come and go. Returns null when none is free or every open fails.
  SDL_GameController* AttachFree() {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
      if (!SDL_IsGameController(i)) continue;
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
      bool taken = false;
      for (SDL_GameController* other : m_controllers) {
        if (other && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(other)) == id) taken = true;
      }
      if (taken) continue;
      if (SDL_GameController* c = SDL_GameControllerOpen(i)) return c;
    }
    return nullptr;
  }

  bool m_open = false;
  std::array<SDL_GameController*, XUSER_MAX_COUNT> m_controllers{};
};

// Holds the last reported snapshot, a packet counter bumped on each change, and the last vibration
// asked for. The vibration is kept even while the pad is disabled or unplugged, so XInputEnable
// can send it again.
struct PadRecord {
  XINPUT_GAMEPAD last{};
  std::uint32_t packet = 0;
  XINPUT_VIBRATION vibration{};
};

struct State {
  std::unique_ptr<PadBackend> backend;
  bool enabled = true;
  std::array<PadRecord, XUSER_MAX_COUNT> pads{};
};

// The record is process-wide, and the SDL backend is made on first use.
State& GetStateRecord() {
  static State s;
  if (!s.backend) s.backend = std::make_unique<SdlPadBackend>();
  return s;
}

// The range is symmetric so that negating never overflows: SDL's -32768 flips to 32768, which is
// clamped to 32767.
std::int16_t ClampAxis(int v) { return static_cast<std::int16_t>(std::clamp(v, -32767, 32767)); }

// SDL's Y axes point down, the pad record's point up.
std::int16_t FlipAxis(std::int16_t v) { return ClampAxis(-static_cast<int>(v)); }

// Maps 0..32767 to 0..255, rounding to nearest, and clamps negative values to 0. For example,
// 16384 gives (4177920+16383)/32767 = 128, and 32767 gives 255.
std::uint8_t ScaleTrigger(std::int16_t v) {
  const int t = std::clamp(static_cast<int>(v), 0, 32767);
  return static_cast<std::uint8_t>((t * 255 + 16383) / 32767);
}

struct ButtonMap {
  int sdlButton;
  std::uint16_t bit;
};

constexpr ButtonMap kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
    {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
    {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
    {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
};

// Builds one snapshot from the backend's buttons, triggers and sticks, with the Y axes flipped.
XINPUT_GAMEPAD ReadPad(PadBackend& b, std::uint32_t pad) {
  XINPUT_GAMEPAD g{};
  for (const ButtonMap& m : kButtons) {
    if (b.GetButton(pad, m.sdlButton)) g.wButtons |= m.bit;
  }
  g.bLeftTrigger = ScaleTrigger(b.GetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  g.bRightTrigger = ScaleTrigger(b.GetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  g.sThumbLX = ClampAxis(b.GetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
  g.sThumbLY = FlipAxis(b.GetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
  g.sThumbRX = ClampAxis(b.GetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
  g.sThumbRY = FlipAxis(b.GetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
  return g;
}

bool SamePad(const XINPUT_GAMEPAD& a, const XINPUT_GAMEPAD& b) {
  return a.wButtons == b.wButtons && a.bLeftTrigger == b.bLeftTrigger &&
         a.bRightTrigger == b.bRightTrigger && a.sThumbLX == b.sThumbLX &&
         a.sThumbLY == b.sThumbLY && a.sThumbRX == b.sThumbRX && a.sThumbRY == b.sThumbRY;
}

}  // namespace

// Closes the old backend, and a null argument restores the SDL default. Enabled state and every
// pad record, with its packet count and remembered vibration, are reset. The new backend opens at
// its first query.
void XInputSetBackend(std::unique_ptr<PadBackend> backend) {
  State& s = GetStateRecord();
  s.backend->Close();
  s.backend = backend ? std::move(backend) : std::make_unique<SdlPadBackend>();
  s.enabled = true;
  s.pads = {};
}

}  // namespace xinput_compat

using namespace xinput_compat;

// Returns false when the backend cannot open, which for SDL means the controller subsystem failed
// to start.
bool XInputLoadLibrary() { return GetStateRecord().backend->Open(); }

std::uint32_t XInputGetState(std::uint32_t userIndex, XINPUT_STATE* state) {
  if (userIndex >= XUSER_MAX_COUNT || !state) return ERROR_BAD_ARGUMENTS;
  State& s = GetStateRecord();
  // An unplugged pad leaves its record untouched, so last and packet carry over when it is found
  // again.
  if (!s.backend->IsConnected(userIndex)) return ERROR_DEVICE_NOT_CONNECTED;
  PadRecord& pad = s.pads[userIndex];
  // While disabled, a zeroed snapshot is reported. Leaving a held state therefore bumps the packet
  // once, and after that it stays unchanged.
  const XINPUT_GAMEPAD now = s.enabled ? ReadPad(*s.backend, userIndex) : XINPUT_GAMEPAD{};
  // The packet number changes only when the snapshot differs. A pad first read at rest matches the
  // zeroed record and keeps packet 0.
  if (!SamePad(now, pad.last)) {
    pad.last = now;
    ++pad.packet;
  }
  state->dwPacketNumber = pad.packet;
  state->Gamepad = now;
  return ERROR_SUCCESS;
}

std::uint32_t XInputSetState(std::uint32_t userIndex, XINPUT_VIBRATION* vibration) {
  if (userIndex >= XUSER_MAX_COUNT || !vibration) return ERROR_BAD_ARGUMENTS;
  State& s = GetStateRecord();
  // The request is stored before the connection check, so one made while unplugged or disabled is
  // still remembered for XInputEnable.
  s.pads[userIndex].vibration = *vibration;
  if (!s.backend->IsConnected(userIndex)) return ERROR_DEVICE_NOT_CONNECTED;
  if (s.enabled) s.backend->Rumble(userIndex, vibration->wLeftMotorSpeed, vibration->wRightMotorSpeed);
  return ERROR_SUCCESS;
}

void XInputEnable(bool enable) {
  State& s = GetStateRecord();
  // Nothing is sent when the state does not change. On a change, connected pads with a nonzero
  // request get it sent again on enable, or their motors stopped on disable.
  if (s.enabled == enable) return;
  s.enabled = enable;
  for (std::uint32_t i = 0; i < XUSER_MAX_COUNT; ++i) {
    const XINPUT_VIBRATION& v = s.pads[i].vibration;
    if (v.wLeftMotorSpeed == 0 && v.wRightMotorSpeed == 0) continue;
    if (!s.backend->IsConnected(i)) continue;
    if (enable) {
      s.backend->Rumble(i, v.wLeftMotorSpeed, v.wRightMotorSpeed);
    } else {
      s.backend->Rumble(i, 0, 0);
    }
  }
}

void XInputRelease() {
  State& s = GetStateRecord();
  // The pad records stay. A later query reopens the backend, because IsConnected calls Open.
  s.backend->Close();
}
