#pragma once
// The game window's message handling: the keyboard and mouse devices put
// their handlers here (keyboard first, mouse second; an empty handler clears
// the entry), then the window's own messages are served: move, close (asks
// the application to shut down, saving the console variables), application
// focus ("OnAppGainFocus" / "OnAppLoseFocus"), end of a move, mouse leave
// ("OnMouseLeave"). GameWindowProc is the window class's procedure.
#include <functional>

#include "compat/win32/Window.h"

namespace tesk {

using WindowMessageHandler = std::function<bool(UINT, WPARAM, LPARAM)>;

class GameWindowMessageHook {
public:
    static void SetKeyboard(WindowMessageHandler handler);
    static void SetMouse(WindowMessageHandler handler);
    // True when the message was handled (no default processing follows).
    static bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

LRESULT GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tesk
