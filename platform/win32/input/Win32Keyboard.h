#pragma once
// Win32Keyboard: the keyboard device, fed by the game window's key messages
// (key down / up, system key down / up, characters) with virtual-key codes.
// Mapped keys become channels (1 while down) and pressed / repeat / released
// events; typed characters become character events. Messages of unmapped
// keys are left to the default window processing. Alt+F4 asks the window to
// close (the F4 press is still queued).
//
//   keyboard.HandleMessage(WM_KEYDOWN, VK_F1, 0);   // -> {pressed, INPUT_KEY_F1, id}
//   std::vector<InputEvent> events = keyboard.GetChangedInputs();

#include <array>
#include <vector>

#include "compat/win32/Window.h"
#include "engine/platform/input/InputDevice.h"

namespace tesk {

class Win32Keyboard : public InputDevice {
 public:
  // Fills the key table, enters the keyboard in the window's message hook
  // and adds a channel for every mapped key.
  Win32Keyboard();
  ~Win32Keyboard() override;

  void Poll() override {}
  std::vector<InputEvent> GetChangedInputs() override;
  void Activate() override {}
  void Deactivate() override {}

  // True when the message was the keyboard's (no default processing then).
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // The input code of a virtual key; 0 when not mapped.
  int GetInputCode(WPARAM virtualKey) const;

 private:
  std::vector<InputEvent> m_pending;
  std::array<int, 255> m_keyTable{};
};

}  // namespace tesk
