#pragma once
// The game window's way into the keyboard and mouse devices. The devices
// enter themselves when created and leave when destroyed; the window
// procedure offers every message here first: the keyboard sees it, then the
// mouse when the keyboard did not handle it. A handled message gets the
// answer 0 and no default window processing.
//
//   // in the window procedure's hook, after the shutdown check
//   if (InputMessageHook::OfferMessage(message, wParam, lParam)) return true;
//
// Main thread only.

#include <functional>

#include "compat/win32/Window.h"

namespace tesk {

class Win32Keyboard;
class Win32Mouse;

class InputMessageHook {
 public:
  static void SetKeyboard(Win32Keyboard* keyboard);
  static void SetMouse(Win32Mouse* mouse);
  static Win32Keyboard* GetKeyboard();
  static Win32Mouse* GetMouse();

  // Keyboard first, then mouse; true when one of them handled the message.
  static bool OfferMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // The keyboard's Alt+F4: does what the window does with a close message
  // (ask the application to shut down, saving the console variables). The
  // window layer may install its own handler (empty restores the default).
  static void RequestClose();
  static void SetCloseHandler(std::function<void()> handler);
};

}  // namespace tesk
