#pragma once
// Windows, monitors and display modes, shaped after the window calls the
// engine makes, implemented on SDL2.
//
// A window (HWND) wraps one SDL window created with OpenGL support. Its class
// procedure (WNDPROC) receives the messages that the message loop translates
// from SDL events (CallWindowProcA). Monitors are SDL displays; a display
// mode change (ChangeDisplaySettingsExA) is recorded per display and applied
// to a window whose style is WS_POPUP (SDL fullscreen on that display).
//
// Every call is safe with a null window and without SDL video: it then fails
// softly (false / null / zero rectangles).
#include <cstdint>

namespace tesk {

struct Win32Window;
using HWND = Win32Window*;
struct Win32Monitor;
using HMONITOR = const Win32Monitor*;

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct RECT {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
    std::int32_t x = 0, y = 0;
};

// Window styles.
constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000u;
constexpr std::uint32_t WS_POPUP = 0x80000000u;
constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000u;
constexpr std::uint32_t CS_VREDRAW = 0x0001u, CS_HREDRAW = 0x0002u, CS_OWNDC = 0x0020u;

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));
constexpr UINT SWP_FRAMECHANGED = 0x0020u;

constexpr std::uint32_t MONITOR_DEFAULTTONULL = 0, MONITOR_DEFAULTTOPRIMARY = 1, MONITOR_DEFAULTTONEAREST = 2;

// The caption and frame a windowed (WS_CAPTION) window adds around its
// client area; the SDL window manager draws its own, these are the sizes the
// window rectangle arithmetic uses.
constexpr int kFrameBorder = 3;
constexpr int kCaptionHeight = 23;

struct WNDCLASSEXA {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    const char* lpszClassName = nullptr;
};

std::uint16_t RegisterClassExA(const WNDCLASSEXA* windowClass);
// Creates a shown-later SDL window of the outer size (w, h) at (x, y) whose
// client area is the outer rectangle less the frame of the style.
HWND CreateWindowExA(std::uint32_t exStyle, const char* className, const char* title, std::uint32_t style,
                     int x, int y, int w, int h);
// The depth buffer asked for with the OpenGL drawable of every window
// created from here on, in bits (16 at start; 0 for none). One OpenGL context
// draws into all of a program's windows, so they are all made alike: set it
// before the first window. A drawable without a depth buffer lets a software
// driver copy and fill spans without keeping depth.
void SetWindowDepthBits(int bits);
void DestroyWindow(HWND window);
// The end of a program's video, in order: once no window is left, the GL
// library is unloaded (the driver closes its display and joins its threads)
// and SDL's video quits, so that no driver thread still runs when the
// process exits. False, changing nothing, while a window exists. A window
// created afterwards starts the video again.
bool ShutdownVideo();
bool ShowWindow(HWND window, int command);
bool SetForegroundWindow(HWND window);
HWND SetFocus(HWND window);
HWND GetActiveWindow();
std::int32_t SetWindowLongA(HWND window, int index, std::int32_t value);
std::int32_t GetWindowLongA(HWND window, int index);
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool AdjustWindowRectEx(RECT* rect, std::uint32_t style, bool menu, std::uint32_t exStyle);
bool GetClientRect(HWND window, RECT* rect);   // (0, 0, width, height) of the drawable
bool GetWindowRect(HWND window, RECT* rect);
bool InvalidateRect(HWND window, const RECT* rect, bool erase);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool IsWindowVisible(HWND window);

// A window inside another toolkit's X11 window (`nativeParent`, an X11
// window id): a new OpenGL window of the given size, made like
// `pixelFormatOf` (the game window) so that the game's OpenGL context draws
// into it, and moved inside the parent. It takes no messages. Null without
// X11 video or an OpenGL game window.
HWND CreateChildOfNativeWindow(std::uintptr_t nativeParent, int width, int height, HWND pixelFormatOf);
// Resizes such a child window (nothing for other windows).
void ResizeChildOfNativeWindow(HWND window, int width, int height);

// Message loop bridge.
HWND FindWindowFromSdlId(std::uint32_t sdlWindowId);
// For an X event (an XEvent*) telling that the window manager's state of one
// of our windows changed: the window whose full-screen state the window
// manager changed by itself, away from what the program last asked for, and
// the state it now has. Null otherwise (the program's own switches, which
// the window manager only follows, give null too).
HWND WindowManagerFullscreenChange(const void* xEvent, bool* fullscreen);
LRESULT CallWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void* GetSdlWindow(HWND window);   // SDL_Window*
// The window system asked for the window's picture again (it was uncovered,
// shown or restored): the next present hands over all of it.
void NoteWindowExposed(HWND window);
// Whether it asked since the last call.
bool TakeWindowExposed(HWND window);
HWND FindWindowA(const char* className, const char* title);

// Monitors.
struct MONITORINFOEXA {
    std::uint32_t cbSize = 72;
    RECT rcMonitor;
    RECT rcWork;
    std::uint32_t dwFlags = 0;
    char szDevice[32] = {};
};
constexpr std::uint32_t MONITORINFOF_PRIMARY = 1;

HMONITOR MonitorFromWindow(HWND window, std::uint32_t flags);
HMONITOR MonitorFromPoint(POINT point, std::uint32_t flags);
bool GetMonitorInfoA(HMONITOR monitor, MONITORINFOEXA* info);
using MONITORENUMPROC = bool (*)(HMONITOR monitor, const RECT& rect, void* data);
bool EnumDisplayMonitors(MONITORENUMPROC callback, void* data);
// Physical size of a monitor in millimetres (0 when unknown).
void GetMonitorPhysicalSize(const char* deviceName, int* widthMm, int* heightMm);

// Display modes.
struct DEVMODEA {
    std::uint32_t dmBitsPerPel = 0;
    std::uint32_t dmPelsWidth = 0;
    std::uint32_t dmPelsHeight = 0;
    std::uint32_t dmDisplayFrequency = 0;
    std::uint32_t dmFields = 0;
};
constexpr std::uint32_t ENUM_CURRENT_SETTINGS = 0xFFFFFFFFu;
constexpr std::uint32_t CDS_FULLSCREEN = 0x4u;
constexpr std::int32_t DISP_CHANGE_SUCCESSFUL = 0;
constexpr std::int32_t DISP_CHANGE_FAILED = -1;
constexpr std::int32_t DISP_CHANGE_BADMODE = -2;

bool EnumDisplaySettingsA(const char* deviceName, std::uint32_t modeIndex, DEVMODEA* mode);
// With a mode: records it as the display's mode (fullscreen windows on the
// display use it); a mode the display does not offer answers
// DISP_CHANGE_BADMODE and changes nothing. Without a mode: back to the
// desktop mode.
std::int32_t ChangeDisplaySettingsExA(const char* deviceName, const DEVMODEA* mode, HWND window,
                                      std::uint32_t flags, void* param);

// Test hook: while set, monitors and modes come from this table instead of
// SDL (nullptr restores SDL). Each monitor: name, desktop rectangle, physical
// size in millimetres, modes, index of the desktop mode.
struct FakeMonitor {
    const char* name;
    RECT rect;
    int widthMm, heightMm;
    const DEVMODEA* modes;
    int modeCount;
    int desktopMode;
};
void SetFakeMonitorsForTesting(const FakeMonitor* monitors, int count);

}  // namespace tesk
