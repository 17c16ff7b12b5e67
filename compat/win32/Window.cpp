#include "compat/win32/Window.h"

#include "compat/win32/DisplayWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tesk {

struct Win32Monitor {
    int index = 0;
};

struct Win32Window {
    SDL_Window* sdl = nullptr;
    WNDPROC proc = nullptr;
    std::string className;
    std::string title;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    RECT windowRect;
    bool fullscreen = false;
    // The window manager's frame (left and top) last seen around the
    // window before it went fullscreen.
    int frameLeft = 0, frameTop = 0;
    // Shown once already: later showings leave the place to the window
    // manager (it may have been moved since).
    bool shownBefore = false;
    // The full-screen state the window manager last gave the window
    // (_NET_WM_STATE_FULLSCREEN).
    bool managerFullscreen = false;
    // A child of another toolkit's window (CreateChildOfNativeWindow): its
    // X11 window and display.
    unsigned long childXid = 0;
    Display* childDisplay = nullptr;
    bool exposed = false;   // NoteWindowExposed
};

namespace {

constexpr int kMaxMonitors = 16;
std::array<Win32Monitor, kMaxMonitors> g_monitors = [] {
    std::array<Win32Monitor, kMaxMonitors> m{};
    for (int i = 0; i < kMaxMonitors; ++i) m[i].index = i;
    return m;
}();

std::map<std::string, WNDCLASSEXA> g_classes;
std::vector<Win32Window*> g_windows;
std::map<int, DEVMODEA> g_changedModes;   // display index -> mode set by ChangeDisplaySettingsExA
HWND g_focus = nullptr;

const FakeMonitor* g_fake = nullptr;
int g_fakeCount = 0;

bool g_glLoaded = false;
int g_depthBits = 16;   // SetWindowDepthBits
bool g_windowLeftToSdl = false;

bool VideoAvailable() {
    if (g_fake) return true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

int MonitorCount() {
    if (g_fake) return g_fakeCount;
    if (!VideoAvailable()) return 0;
    return std::min(std::max(SDL_GetNumVideoDisplays(), 0), kMaxMonitors);
}

// The monitor's rectangle: at its desktop place, the size of the mode set
// with ChangeDisplaySettingsExA while one is set.
RECT MonitorRect(int index) {
    RECT r;
    if (g_fake) {
        if (index >= 0 && index < g_fakeCount) r = g_fake[index].rect;
    } else {
        SDL_Rect b{};
        if (SDL_GetDisplayBounds(index, &b) == 0) {
            r.left = b.x;
            r.top = b.y;
            r.right = b.x + b.w;
            r.bottom = b.y + b.h;
        }
    }
    const auto changed = g_changedModes.find(index);
    if (changed != g_changedModes.end()) {
        r.right = r.left + static_cast<std::int32_t>(changed->second.dmPelsWidth);
        r.bottom = r.top + static_cast<std::int32_t>(changed->second.dmPelsHeight);
    }
    return r;
}

std::string MonitorName(int index) { return g_fake ? std::string(g_fake[index].name) : "DISPLAY" + std::to_string(index + 1); }

int MonitorIndexFromName(const char* name) {
    const int n = MonitorCount();
    for (int i = 0; i < n; ++i)
        if (name && MonitorName(i) == name) return i;
    return -1;
}

DEVMODEA FromSdl(const SDL_DisplayMode& m) {
    DEVMODEA d;
    d.dmBitsPerPel = SDL_BYTESPERPIXEL(m.format) * 8u;
    if (d.dmBitsPerPel == 0) d.dmBitsPerPel = 32;
    d.dmPelsWidth = static_cast<std::uint32_t>(m.w);
    d.dmPelsHeight = static_cast<std::uint32_t>(m.h);
    d.dmDisplayFrequency = static_cast<std::uint32_t>(m.refresh_rate);
    return d;
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

long long DistanceSquared(const RECT& r, POINT p) {
    const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

bool HasFrame(std::uint32_t style) { return (style & WS_POPUP) == 0 && (style & WS_CAPTION) != 0; }

RECT ClientFromWindow(const RECT& w, std::uint32_t style) {
    RECT c = w;
    if (HasFrame(style)) {
        c.left += kFrameBorder;
        c.right -= kFrameBorder;
        c.top += kFrameBorder + kCaptionHeight;
        c.bottom -= kFrameBorder;
    }
    return c;
}

bool IsLive(HWND w) { return w && std::find(g_windows.begin(), g_windows.end(), w) != g_windows.end(); }

int DisplayOfWindow(HWND w) {
    if (!IsLive(w)) return -1;
    if (w->sdl && !g_fake) return SDL_GetWindowDisplayIndex(w->sdl);
    const RECT c = ClientFromWindow(w->windowRect, w->style);
    const POINT centre{(c.left + c.right) / 2, (c.top + c.bottom) / 2};
    const int n = MonitorCount();
    int best = n > 0 ? 0 : -1;
    long long bestD = -1;
    for (int i = 0; i < n; ++i) {
        const long long d = DistanceSquared(MonitorRect(i), centre);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// The SDL window to act on: none once the window was destroyed from
// outside (nothing may touch it then).
SDL_Window* LiveSdl(HWND w) { return w->sdl && !IsWindowGone(w) ? w->sdl : nullptr; }

// Puts the SDL window where the window record says, windowed or fullscreen.
void ApplyPlacement(HWND w) {
    if (!LiveSdl(w)) return;
    const RECT c = ClientFromWindow(w->windowRect, w->style);
    const int display = DisplayOfWindow(w);
    const RECT m = display >= 0 ? MonitorRect(display) : RECT{};
    const bool coversMonitor = (w->style & WS_POPUP) && display >= 0 && c.left <= m.left && c.top <= m.top &&
                               c.right >= m.right && c.bottom >= m.bottom;
    if (coversMonitor) {
        SDL_DisplayMode mode{};
        const auto it = g_changedModes.find(display);
        if (it != g_changedModes.end()) {
            SDL_DisplayMode want{};
            want.w = static_cast<int>(it->second.dmPelsWidth);
            want.h = static_cast<int>(it->second.dmPelsHeight);
            want.refresh_rate = static_cast<int>(it->second.dmDisplayFrequency);
            if (SDL_GetClosestDisplayMode(display, &want, &mode)) SDL_SetWindowDisplayMode(w->sdl, &mode);
        }
        if (!w->fullscreen) {
            // A window manager that made the window full screen by itself
            // has taken the frame away already: the frame seen before stays.
            int top = 0, left = 0;
            if (SDL_GetWindowBordersSize(w->sdl, &top, &left, nullptr, nullptr) == 0 && (top != 0 || left != 0)) {
                w->frameLeft = left;
                w->frameTop = top;
            }
        }
        SDL_SetWindowPosition(w->sdl, m.left, m.top);
        SDL_SetWindowSize(w->sdl, c.right - c.left, c.bottom - c.top);
        if (SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN) == 0) w->fullscreen = true;
        return;
    }
    bool leftFullscreen = false;
    if (w->fullscreen) {
        SDL_SetWindowFullscreen(w->sdl, 0);
        w->fullscreen = false;
        leftFullscreen = true;
    }
    SDL_SetWindowBordered(w->sdl, HasFrame(w->style) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(w->sdl, std::max(1, c.right - c.left), std::max(1, c.bottom - c.top));
    // Just out of fullscreen the frame is not known again yet, and the
    // window manager would put its frame where the client area belongs:
    // the frame seen before stands in for it.
    int x = c.left, y = c.top;
    if (leftFullscreen && HasFrame(w->style)) {
        int top = 0, left = 0;
        if (SDL_GetWindowBordersSize(w->sdl, &top, &left, nullptr, nullptr) != 0 || (top == 0 && left == 0)) {
            x -= w->frameLeft;
            y -= w->frameTop;
        }
    }
    SDL_SetWindowPosition(w->sdl, x, y);
}

// How long a window's first showing waits for the window manager to say
// how large a frame it will put around the window.
constexpr std::chrono::milliseconds kFrameExtentsWait{1500};

// Whether the window manager of `display` offers `atomName` (_NET_SUPPORTED).
bool WindowManagerSupports(Display* display, const char* atomName) {
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom wanted = XInternAtom(display, atomName, True);
    if (supported == None || wanted == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

// The frame (left, right, top, bottom) the window manager has announced for
// `window`, when it has.
std::optional<std::array<long, 4>> FrameExtents(Display* display, ::Window window) {
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::array<long, 4>> out;
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 4) {
        const long* values = reinterpret_cast<const long*>(data);
        out = std::array<long, 4>{values[0], values[1], values[2], values[3]};
    }
    if (data) XFree(data);
    return out;
}

// A window manager puts its frame where a new window asks to be, so the
// client area would land the frame's width and caption lower and to the
// right of the place the record holds; saved and restored again at every
// start, the window would creep across the screen. Before its first
// showing, the window asks the window manager for the frame it will get
// (_NET_REQUEST_FRAME_EXTENTS) and moves itself by that much, so that its
// client area appears where the record says.
void PlaceClientAreaBeforeFirstShow(HWND w) {
    if (w->shownBefore) return;
    w->shownBefore = true;
    if (g_fake || !HasFrame(w->style)) return;
    SDL_Window* sdl = LiveSdl(w);
    if (!sdl || (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN)) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    if (!WindowManagerSupports(display, "_NET_REQUEST_FRAME_EXTENTS")) return;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xwindow;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(display);
    std::optional<std::array<long, 4>> frame;
    for (const auto end = std::chrono::steady_clock::now() + kFrameExtentsWait;;) {
        frame = FrameExtents(display, xwindow);
        if (frame || std::chrono::steady_clock::now() > end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!frame) return;
    const RECT c = ClientFromWindow(w->windowRect, w->style);
    w->frameLeft = static_cast<int>((*frame)[0]);
    w->frameTop = static_cast<int>((*frame)[2]);
    XMoveWindow(display, xwindow, c.left - w->frameLeft, c.top - w->frameTop);
    XFlush(display);
}

}  // namespace

void SetWindowDepthBits(int bits) { g_depthBits = bits < 0 ? 0 : bits; }

std::uint16_t RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return 0;
    g_classes[windowClass->lpszClassName] = *windowClass;
    return static_cast<std::uint16_t>(g_classes.size());
}

HWND CreateWindowExA(std::uint32_t exStyle, const char* className, const char* title, std::uint32_t style, int x,
                     int y, int w, int h) {
    if (!className) return nullptr;
    const auto cls = g_classes.find(className);
    if (cls == g_classes.end()) return nullptr;
    auto* window = new Win32Window;
    window->proc = cls->second.lpfnWndProc;
    window->className = className;
    window->title = title ? title : "";
    window->style = style;
    window->exStyle = exStyle;
    window->windowRect = RECT{x, y, x + w, y + h};
    if (VideoAvailable() && SDL_WasInit(SDL_INIT_VIDEO)) {
        // The GL library stays loaded while no window exists (the driver is
        // loaded once), up to ShutdownVideo.
        if (!g_glLoaded) g_glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, g_depthBits);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        const RECT c = ClientFromWindow(window->windowRect, style);
        const Uint32 flags = SDL_WINDOW_HIDDEN | (HasFrame(style) ? 0u : static_cast<Uint32>(SDL_WINDOW_BORDERLESS));
        const int cw = std::max(1, c.right - c.left), ch = std::max(1, c.bottom - c.top);
        window->sdl = SDL_CreateWindow(window->title.c_str(), c.left, c.top, cw, ch, flags | SDL_WINDOW_OPENGL);
        // A video driver without OpenGL still gets its window; the graphics
        // device then draws nothing.
        if (!window->sdl) window->sdl = SDL_CreateWindow(window->title.c_str(), c.left, c.top, cw, ch, flags);
    }
    // Without any video the window is a record only: every call on it still
    // works, nothing is shown.
    g_windows.push_back(window);
    if (window->sdl) WatchWindowDisplay(window);
    return window;
}

void DestroyWindow(HWND window) {
    if (!IsLive(window)) return;
    g_windows.erase(std::find(g_windows.begin(), g_windows.end(), window));
    if (g_focus == window) g_focus = nullptr;
    // A window destroyed from outside is left to SDL as it is: destroying it
    // would hide it first, and SDL's hiding waits for a notice from the
    // server that a window that no longer exists never sends.
    const bool gone = IsWindowGone(window);
    ForgetWatchedWindow(window);
    // The OpenGL context stays current on another live window when this one
    // held it (a tool's view goes while the game window keeps drawing).
    if (window->sdl && !gone && SDL_GL_GetCurrentWindow() == window->sdl) {
        SDL_GLContext context = SDL_GL_GetCurrentContext();
        for (HWND other : g_windows) {
            if (other->sdl && !IsWindowGone(other) && (SDL_GetWindowFlags(other->sdl) & SDL_WINDOW_OPENGL)) {
                SDL_GL_MakeCurrent(other->sdl, context);
                break;
            }
        }
    }
    if (window->sdl && !gone) SDL_DestroyWindow(window->sdl);
    if (window->sdl && gone) g_windowLeftToSdl = true;
    delete window;
}

HWND CreateChildOfNativeWindow(std::uintptr_t nativeParent, int width, int height, HWND pixelFormatOf) {
    if (!nativeParent || !IsLive(pixelFormatOf) || !pixelFormatOf->sdl) return nullptr;
    if (!(SDL_GetWindowFlags(pixelFormatOf->sdl) & SDL_WINDOW_OPENGL)) return nullptr;
    // SDL makes the window, with the OpenGL attributes the game window was
    // made with (still set), so the game's context can be made current on
    // it; then it moves inside the other toolkit's window.
    const int w = std::max(1, width), h = std::max(1, height);
    SDL_Window* sdl = SDL_CreateWindow("", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!sdl) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) {
        SDL_DestroyWindow(sdl);
        return nullptr;
    }
    Display* display = info.info.x11.display;
    XReparentWindow(display, info.info.x11.window, static_cast<::Window>(nativeParent), 0, 0);
    XMapWindow(display, info.info.x11.window);
    XSync(display, False);
    auto* window = new Win32Window;
    window->sdl = sdl;
    window->className = "TeskNativeChild";
    window->windowRect = RECT{0, 0, w, h};
    window->childXid = info.info.x11.window;
    window->childDisplay = display;
    g_windows.push_back(window);
    return window;
}

void ResizeChildOfNativeWindow(HWND window, int width, int height) {
    if (!IsLive(window) || !window->childXid) return;
    const int w = std::max(1, width), h = std::max(1, height);
    SDL_SetWindowSize(window->sdl, w, h);
    XResizeWindow(window->childDisplay, window->childXid, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFlush(window->childDisplay);
    window->windowRect = RECT{0, 0, w, h};
}

namespace {

// Keeps every shared library loaded now in memory for good: unloading the
// GL library closes the driver's display and joins its threads, but its
// code stays where it was, so what the driver keeps to the end of the process
// is still named by its library (the leak checker's suppressions name them).
void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] == '/') {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

}  // namespace

bool ShutdownVideo() {
    // A window left to SDL would be hidden by SDL's own shutdown, waiting
    // for the same notice that never comes: the video then stays up.
    if (!g_windows.empty() || g_windowLeftToSdl) return false;
    PinLoadedLibraries();
    if (g_glLoaded) {
        SDL_GL_UnloadLibrary();
        g_glLoaded = false;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

bool ShowWindow(HWND window, int command) {
    if (!IsLive(window)) return false;
    if (SDL_Window* sdl = LiveSdl(window)) {
        if (command == SW_HIDE) {
            SDL_HideWindow(sdl);
        } else {
            PlaceClientAreaBeforeFirstShow(window);
            SDL_ShowWindow(sdl);
        }
    }
    return true;
}

bool IsWindowVisible(HWND window) {
    if (!IsLive(window) || !window->sdl) return false;
    return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
}

bool SetForegroundWindow(HWND window) {
    if (!IsLive(window)) return false;
    if (SDL_Window* sdl = LiveSdl(window)) SDL_RaiseWindow(sdl);
    g_focus = window;
    return true;
}

HWND SetFocus(HWND window) {
    HWND previous = g_focus;
    if (IsLive(window)) g_focus = window;
    return previous;
}

HWND GetActiveWindow() {
    if (g_focus && g_focus->sdl && !g_fake) {
        const Uint32 flags = SDL_GetWindowFlags(g_focus->sdl);
        // Without a window manager (offscreen, bare Xvfb) no window ever gets
        // input focus; the last window brought forward counts as active.
        if (SDL_GetKeyboardFocus() && !(flags & SDL_WINDOW_INPUT_FOCUS)) return nullptr;
    }
    return g_focus;
}

std::int32_t SetWindowLongA(HWND window, int index, std::int32_t value) {
    if (!IsLive(window)) return 0;
    std::uint32_t& slot = index == GWL_STYLE ? window->style : window->exStyle;
    const std::uint32_t old = slot;
    slot = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(old);
}

std::int32_t GetWindowLongA(HWND window, int index) {
    if (!IsLive(window)) return 0;
    return static_cast<std::int32_t>(index == GWL_STYLE ? window->style : window->exStyle);
}

bool SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT) {
    if (!IsLive(window)) return false;
    window->windowRect = RECT{x, y, x + cx, y + cy};
    ApplyPlacement(window);
    return true;
}

bool AdjustWindowRectEx(RECT* rect, std::uint32_t style, bool, std::uint32_t) {
    if (!rect) return false;
    if (HasFrame(style)) {
        rect->left -= kFrameBorder;
        rect->right += kFrameBorder;
        rect->top -= kFrameBorder + kCaptionHeight;
        rect->bottom += kFrameBorder;
    }
    return true;
}

bool GetClientRect(HWND window, RECT* rect) {
    if (!rect) return false;
    *rect = RECT{};
    if (!IsLive(window)) return false;
    const RECT c = ClientFromWindow(window->windowRect, window->style);
    int w = c.right - c.left, h = c.bottom - c.top;
    if (window->sdl) SDL_GL_GetDrawableSize(window->sdl, &w, &h);
    rect->right = w;
    rect->bottom = h;
    return true;
}

bool GetWindowRect(HWND window, RECT* rect) {
    if (!rect || !IsLive(window)) return false;
    *rect = window->windowRect;
    return true;
}

bool InvalidateRect(HWND, const RECT*, bool) { return true; }

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

HWND FindWindowFromSdlId(std::uint32_t sdlWindowId) {
    for (HWND w : g_windows)
        if (w->sdl && SDL_GetWindowID(w->sdl) == sdlWindowId) return w;
    return nullptr;
}

HWND WindowManagerFullscreenChange(const void* xEvent, bool* fullscreen) {
    const XEvent& x = *static_cast<const XEvent*>(xEvent);
    if (x.type != PropertyNotify || g_fake) return nullptr;
    Display* display = x.xproperty.display;
    if (x.xproperty.atom != XInternAtom(display, "_NET_WM_STATE", False)) return nullptr;
    for (HWND w : g_windows) {
        SDL_Window* sdl = LiveSdl(w);
        if (!sdl || w->childXid) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
            info.info.x11.window != x.xproperty.window)
            continue;
        // The state as it is now (the event may be an old one).
        const Atom wanted = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool now = false;
        if (XGetWindowProperty(display, x.xproperty.window, x.xproperty.atom, 0, 64, False, XA_ATOM, &type, &format,
                               &count, &after, &data) == Success &&
            data && type == XA_ATOM && format == 32) {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count && !now; ++i) now = atoms[i] == wanted;
        }
        if (data) XFree(data);
        // Only a change of the window manager's state counts, and only one
        // that the program did not ask for: its own switches end with both
        // alike.
        const bool changed = now != w->managerFullscreen;
        w->managerFullscreen = now;
        if (!changed || now == w->fullscreen) return nullptr;
        if (fullscreen) *fullscreen = now;
        return w;
    }
    return nullptr;
}

LRESULT CallWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsLive(window) || !window->proc) return DefWindowProcA(window, message, wParam, lParam);
    return window->proc(window, message, wParam, lParam);
}

void* GetSdlWindow(HWND window) { return IsLive(window) ? window->sdl : nullptr; }

void NoteWindowExposed(HWND window) {
    if (IsLive(window)) window->exposed = true;
}

bool TakeWindowExposed(HWND window) {
    if (!IsLive(window)) return false;
    return std::exchange(window->exposed, false);
}

HWND FindWindowA(const char* className, const char* title) {
    for (HWND w : g_windows) {
        if (className && w->className != className) continue;
        if (title && w->title != title) continue;
        return w;
    }
    return nullptr;
}

HMONITOR MonitorFromPoint(POINT point, std::uint32_t flags) {
    const int n = MonitorCount();
    if (n <= 0) return nullptr;
    int best = -1;
    long long bestD = -1;
    for (int i = 0; i < n; ++i) {
        const RECT r = MonitorRect(i);
        if (Contains(r, point)) return &g_monitors[i];
        const long long d = DistanceSquared(r, point);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return &g_monitors[0];
    return &g_monitors[best];
}

HMONITOR MonitorFromWindow(HWND window, std::uint32_t flags) {
    const int display = DisplayOfWindow(window);
    if (display >= 0 && display < MonitorCount()) return &g_monitors[display];
    if (flags == MONITOR_DEFAULTTONULL || MonitorCount() <= 0) return nullptr;
    return &g_monitors[0];   // no window yet: the primary monitor
}

bool GetMonitorInfoA(HMONITOR monitor, MONITORINFOEXA* info) {
    if (!monitor || !info || monitor->index >= MonitorCount()) return false;
    info->rcMonitor = MonitorRect(monitor->index);
    info->rcWork = info->rcMonitor;
    if (!g_fake) {
        SDL_Rect u{};
        if (SDL_GetDisplayUsableBounds(monitor->index, &u) == 0)
            info->rcWork = RECT{u.x, u.y, u.x + u.w, u.y + u.h};
    }
    info->dwFlags = monitor->index == 0 ? MONITORINFOF_PRIMARY : 0;
    std::snprintf(info->szDevice, sizeof info->szDevice, "%s", MonitorName(monitor->index).c_str());
    return true;
}

bool EnumDisplayMonitors(MONITORENUMPROC callback, void* data) {
    const int n = MonitorCount();
    for (int i = 0; i < n; ++i)
        if (!callback(&g_monitors[i], MonitorRect(i), data)) break;
    return n > 0;
}

void GetMonitorPhysicalSize(const char* deviceName, int* widthMm, int* heightMm) {
    *widthMm = 0;
    *heightMm = 0;
    const int i = MonitorIndexFromName(deviceName);
    if (i < 0) return;
    if (g_fake) {
        *widthMm = g_fake[i].widthMm;
        *heightMm = g_fake[i].heightMm;
        return;
    }
    float hdpi = 0, vdpi = 0;
    if (SDL_GetDisplayDPI(i, nullptr, &hdpi, &vdpi) != 0 || hdpi <= 0 || vdpi <= 0) return;
    const RECT r = MonitorRect(i);
    *widthMm = static_cast<int>((r.right - r.left) / hdpi * 25.4f);
    *heightMm = static_cast<int>((r.bottom - r.top) / vdpi * 25.4f);
}

bool EnumDisplaySettingsA(const char* deviceName, std::uint32_t modeIndex, DEVMODEA* mode) {
    if (!mode) return false;
    const int display = MonitorIndexFromName(deviceName);
    if (display < 0) return false;
    if (modeIndex == ENUM_CURRENT_SETTINGS) {
        const auto it = g_changedModes.find(display);
        if (it != g_changedModes.end()) {
            *mode = it->second;
            return true;
        }
        if (g_fake) {
            const FakeMonitor& f = g_fake[display];
            if (f.desktopMode < 0 || f.desktopMode >= f.modeCount) return false;
            *mode = f.modes[f.desktopMode];
            return true;
        }
        SDL_DisplayMode m{};
        if (SDL_GetDesktopDisplayMode(display, &m) != 0) return false;
        *mode = FromSdl(m);
        return true;
    }
    if (g_fake) {
        if (modeIndex >= static_cast<std::uint32_t>(g_fake[display].modeCount)) return false;
        *mode = g_fake[display].modes[modeIndex];
        return true;
    }
    SDL_DisplayMode m{};
    if (static_cast<int>(modeIndex) >= SDL_GetNumDisplayModes(display) ||
        SDL_GetDisplayMode(display, static_cast<int>(modeIndex), &m) != 0)
        return false;
    *mode = FromSdl(m);
    return true;
}

std::int32_t ChangeDisplaySettingsExA(const char* deviceName, const DEVMODEA* mode, HWND, std::uint32_t, void*) {
    const int display = MonitorIndexFromName(deviceName);
    if (display < 0) return DISP_CHANGE_FAILED;
    if (!mode) {
        g_changedModes.erase(display);
        return DISP_CHANGE_SUCCESSFUL;
    }
    DEVMODEA probe;
    for (std::uint32_t i = 0; EnumDisplaySettingsA(deviceName, i, &probe); ++i) {
        if (probe.dmPelsWidth == mode->dmPelsWidth && probe.dmPelsHeight == mode->dmPelsHeight &&
            probe.dmBitsPerPel == mode->dmBitsPerPel && probe.dmDisplayFrequency == mode->dmDisplayFrequency) {
            g_changedModes[display] = *mode;
            for (HWND w : g_windows)
                if (w->fullscreen && DisplayOfWindow(w) == display) ApplyPlacement(w);
            return DISP_CHANGE_SUCCESSFUL;
        }
    }
    return DISP_CHANGE_BADMODE;
}

void SetFakeMonitorsForTesting(const FakeMonitor* monitors, int count) {
    g_fake = count > 0 ? monitors : nullptr;
    g_fakeCount = g_fake ? count : 0;
    g_changedModes.clear();
}

}  // namespace tesk
