#pragma once
// A pad backend for tests: one controller, in the first slot (or seen in every
// slot), whose buttons, axes and connection the test sets by hand, and which
// records each rumble.
//
//   xinput_compat::FakePad pad;
//   xinput_compat::XInputSetBackend(std::make_unique<xinput_compat::FakePadBackend>(&pad));
//   pad.buttons[SDL_CONTROLLER_BUTTON_A] = true;
//   ...
//   xinput_compat::XInputSetBackend(nullptr);   // before the pad goes

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "compat/xinput/XInput.h"

namespace xinput_compat {

struct FakePad {
  bool openable = true;
  bool connected = true;
  bool inEverySlot = false;             // false: only the first slot has it
  std::map<int, bool> buttons;          // by SDL controller button
  std::map<int, std::int16_t> axes;     // by SDL controller axis
  std::vector<std::pair<int, int>> rumbles;   // (low, high) motor speeds, in order
};

class FakePadBackend final : public PadBackend {
 public:
  explicit FakePadBackend(FakePad* pad) : m_pad(pad) {}
  bool Open() override { return m_pad->openable; }
  void Close() override {}
  bool IsConnected(std::uint32_t pad) override { return m_pad->connected && (pad == 0 || m_pad->inEverySlot); }
  bool GetButton(std::uint32_t, int b) override { return m_pad->buttons[b]; }
  std::int16_t GetAxis(std::uint32_t, int a) override { return m_pad->axes[a]; }
  void Rumble(std::uint32_t, std::uint16_t lo, std::uint16_t hi) override {
    m_pad->rumbles.emplace_back(lo, hi);
  }

 private:
  FakePad* m_pad;
};

}  // namespace xinput_compat
