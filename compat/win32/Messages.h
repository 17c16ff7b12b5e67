#pragma once
// The thread's message queue, shaped after the window-message calls the
// engine makes, fed by SDL events. PeekMessage and GetMessage first pump SDL
// (on the main thread) and translate each event into the message the window
// procedure expects, addressed to the window that SDL names
// (FindWindowFromSdlId); events of windows nobody created are dropped.
//
//   MSG msg;
//   if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) { Sleep(1); RunFrame(); }
//   else if (msg.message == WM_QUIT) { PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ... }
//   else { GetMessage(&msg, nullptr, 0, 0); TranslateMessage(&msg); DispatchMessage(&msg); }
//
// Translation (wParam / lParam as the window procedure reads them):
//   focus gained / lost   -> WM_ACTIVATEAPP (1 / 0) after WM_ACTIVATE (WA_ACTIVE / WA_INACTIVE)
//   window moved          -> WM_MOVE, lParam = client origin (signed words)
//   window resized        -> WM_SIZE (SIZE_*, width | height << 16), then WM_EXITSIZEMOVE
//   window close          -> WM_CLOSE;  pointer left the window -> WM_MOUSELEAVE
//   window destroyed from outside the program (DisplayWatch.h) -> WM_CLOSE, once
//   quit request          -> WM_QUIT
//   key down / up         -> WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP while Alt
//                            is held (and for Alt itself); wParam = virtual key (VirtualKeys.h);
//                            lParam = repeat count 1 | scan code << 16 | Alt << 29 |
//                            previous state << 30 | transition << 31
//   text input            -> WM_CHAR, one per UTF-16 unit (WM_SYSCHAR while the left Alt
//                            alone is held: a menu key, not typing)
//   pointer motion        -> WM_MOUSEMOVE; buttons -> WM_[LRM]BUTTON(DOWN|UP);
//                            lParam = client x | y << 16, wParam = MK_* flags
//   the window manager put the window into, or out of, its full-screen
//   state (its own full-screen action, not the program's switch)
//                         -> WM_SYSCOMMAND, wParam = SC_MAXIMIZE / SC_RESTORE
//   wheel                 -> WM_MOUSEWHEEL, high word of wParam = signed delta, 120 a notch
//                            (positive: rolled away from the user)

#include <cstdint>

#include "compat/win32/Window.h"

namespace tesk {

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::uint32_t time = 0;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_MOUSELEAVE = 0x02A3;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr WPARAM SC_MAXIMIZE = 0xF030, SC_RESTORE = 0xF120;
constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1;
constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
constexpr WPARAM MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004,
                 MK_CONTROL = 0x0008, MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;

constexpr std::uint16_t LOWORD(std::uintptr_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t HIWORD(std::uintptr_t value) {
  return static_cast<std::uint16_t>((value >> 16) & 0xFFFF);
}
constexpr int GET_X_LPARAM(LPARAM lParam) {
  return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam)));
}
constexpr int GET_Y_LPARAM(LPARAM lParam) {
  return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)));
}
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM wParam) { return static_cast<std::int16_t>(HIWORD(wParam)); }
constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                                                        ((static_cast<std::uint32_t>(high) & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int low, int high) {
  return static_cast<WPARAM>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                             ((static_cast<std::uint32_t>(high) & 0xFFFF) << 16));
}

// The message calls. The window filter and the message range of the
// original calls are accepted and must be null / 0 (every message of the
// thread).
bool PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlag);
// Takes the next message, pumping SDL until there is one (it waits for
// events). False when it is WM_QUIT.
bool GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// WM_CHAR comes straight from SDL's text input; only the keys that type a
// control character (Backspace, Tab, Enter, Escape) add their WM_CHAR here,
// next in the queue. True when it added one.
bool TranslateMessage(const MSG* msg);
// The window procedure of the message's window (CallWindowProcA); 0 for a
// message without window.
LRESULT DispatchMessage(const MSG* msg);
// Calls the window procedure at once.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Appends a message to the queue.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// The pointer-leave notice is always on here (WM_MOUSELEAVE); returns true.
bool TrackMouseEvent(HWND window);

// The system pointer in screen pixels.
bool GetCursorPos(POINT* point);
// Moves the system pointer to a screen point; true when it moved. Where the
// video driver cannot move it on the desktop (offscreen, some compositors),
// a point on one of our windows is still reached within that window.
bool SetCursorPos(int x, int y);

// Translates one SDL event (an SDL_Event*) into messages appended to the
// queue. Used by the pump; open for tests that feed events directly.
void TranslateSdlEvent(const void* sdlEvent);
// Empties the queue (tests).
void ClearMessageQueue();

}  // namespace tesk
