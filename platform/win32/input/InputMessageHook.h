#pragma once
// Where the keyboard and mouse devices meet the game window. The devices
// enter themselves when created and leave when destroyed; entering also
// hands them to the game window's message hook, whose procedure offers
// every key and mouse message to the keyboard, then to the mouse. A handled
// message gets the answer 0 and no default window processing. OfferMessage
// does the same offering without a window (tests, tools).
//
//   if (InputMessageHook::OfferMessage(message, wParam, lParam)) return 0;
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

  // The keyboard's Alt+F4: passes a close message to the game window's hook
  // (the application shuts down, saving the console variables). Tests may
  // install their own handler (empty restores the default).
  static void RequestClose();
  static void SetCloseHandler(std::function<void()> handler);
};

}  // namespace tesk
