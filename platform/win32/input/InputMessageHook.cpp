/*
 * Keeps the current keyboard, mouse and close handler in one shared record, and hands the devices
 * to the game window's message hook as callbacks. OfferMessage reads the record, while window
 * messages go through the callbacks, so both paths reach the same devices.
 */
#include "platform/win32/input/InputMessageHook.h"

#include "compat/win32/Messages.h"
#include "platform/win32/window/GameWindowMessageHook.h"
#include "platform/win32/input/Win32Keyboard.h"
#include "platform/win32/input/Win32Mouse.h"

namespace tesk {
namespace {

struct HookRecord {
  Win32Keyboard* keyboard = nullptr;
  Win32Mouse* mouse = nullptr;
  std::function<void()> close;
};

HookRecord& Record() {
  static HookRecord record;
  return record;
}

}  // namespace

// The game window's procedure reaches the devices through its own hook; the
// record here serves OfferMessage (and so works without a window).
void InputMessageHook::SetKeyboard(Win32Keyboard* keyboard) {
  // Null clears both the record and the window's callback.
  Record().keyboard = keyboard;
  if (keyboard) {
    GameWindowMessageHook::SetKeyboard(
        [keyboard](UINT m, WPARAM w, LPARAM l) { return keyboard->HandleMessage(m, w, l); });
  } else {
    GameWindowMessageHook::SetKeyboard({});
  }
}

void InputMessageHook::SetMouse(Win32Mouse* mouse) {
  Record().mouse = mouse;
  if (mouse) {
    GameWindowMessageHook::SetMouse(
        [mouse](UINT m, WPARAM w, LPARAM l) { return mouse->HandleMessage(m, w, l); });
  } else {
    GameWindowMessageHook::SetMouse({});
  }
}

Win32Keyboard* InputMessageHook::GetKeyboard() { return Record().keyboard; }
Win32Mouse* InputMessageHook::GetMouse() { return Record().mouse; }

bool InputMessageHook::OfferMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HookRecord& r = Record();
  // A message the keyboard handles never reaches the mouse.
  if (r.keyboard && r.keyboard->HandleMessage(message, wParam, lParam)) return true;
  if (r.mouse && r.mouse->HandleMessage(message, wParam, lParam)) return true;
  return false;
}

void InputMessageHook::RequestClose() {
  HookRecord& r = Record();
  if (r.close) {
    r.close();
    return;
  }
  // Without a handler, the close message goes to the window hook with no window handle.
  GameWindowMessageHook::HandleMessage(nullptr, WM_CLOSE, 0, 0);
}

void InputMessageHook::SetCloseHandler(std::function<void()> handler) {
  Record().close = std::move(handler);
}

}  // namespace tesk
