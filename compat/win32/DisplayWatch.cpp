#include "compat/win32/DisplayWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"

namespace tesk {

namespace {

// Everything here is used on the main thread: the X handlers run on the
// thread that makes the failing X call, and only the main thread makes X
// calls (window, events, presents).
struct Watched {
    HWND window = nullptr;
    ::Window xid = 0;
    bool gone = false;
    bool announced = false;
};

std::vector<Watched> g_watched;
// The X ids of gone windows, kept after their window records were deleted:
// errors about them can still arrive (the request was sent before).
std::vector<::Window> g_goneIds;
Display* g_display = nullptr;
XErrorHandler g_previousError = nullptr;
XIOErrorHandler g_previousIoError = nullptr;
DisplayLostHandler g_lostHandler = nullptr;
int g_loggedErrors = 0;
constexpr int kMostErrorsLogged = 16;

bool IsGoneId(::Window id) { return id != 0 && std::find(g_goneIds.begin(), g_goneIds.end(), id) != g_goneIds.end(); }

Watched* FindById(::Window id) {
    for (Watched& w : g_watched)
        if (w.xid == id && id != 0) return &w;
    return nullptr;
}

void MarkGone(Watched& w, const char* how) {
    if (w.gone) return;
    w.gone = true;
    if (!IsGoneId(w.xid)) g_goneIds.push_back(w.xid);
    LogSystem::Get().Log("The game window (X window 0x%lx) was destroyed from outside the program (%s); closing it.\n",
                         static_cast<unsigned long>(w.xid), how);
}

// An error that says the window (or its drawable) no longer exists: core
// BadWindow / BadDrawable, or an extension's error (the GL extension's bad
// drawable) naming it.
bool SaysMissing(unsigned char code) { return code == BadWindow || code == BadDrawable || code >= 128; }

void LogXError(Display* display, const XErrorEvent& error, bool ignored) {
    if (g_loggedErrors > kMostErrorsLogged) return;
    if (g_loggedErrors++ == kMostErrorsLogged) {
        LogSystem::Get().Log("X error: further X errors are not logged.\n");
        return;
    }
    // Both texts come from Xlib's tables; neither sends a request.
    char text[160] = {};
    XGetErrorText(display, error.error_code, text, sizeof text);
    char request[96] = {};
    if (error.request_code < 128) {
        char number[16];
        std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(error.request_code));
        XGetErrorDatabaseText(display, "XRequest", number, "", request, sizeof request);
    }
    LogSystem::Get().Log("X error: %s (code %u) in request %s%s%u.%u on resource 0x%lx%s\n", text,
                         static_cast<unsigned>(error.error_code), request, *request ? " " : "",
                         static_cast<unsigned>(error.request_code), static_cast<unsigned>(error.minor_code),
                         static_cast<unsigned long>(error.resourceid),
                         ignored ? "; the window is gone, ignored" : "");
}

int OnXError(Display* display, XErrorEvent* error) {
    if (display == g_display && error) {
        bool aboutGoneWindow = IsGoneId(error->resourceid);
        if (!aboutGoneWindow && SaysMissing(error->error_code)) {
            if (Watched* w = FindById(error->resourceid)) {
                MarkGone(*w, "an X request found it missing");
                aboutGoneWindow = true;
            }
        }
        LogXError(display, *error, aboutGoneWindow);
        if (aboutGoneWindow) return 0;
    }
    return g_previousError ? g_previousError(display, error) : 0;
}

int OnXIOError(Display* display) {
    if (display == g_display && g_lostHandler) {
        // No X call from here on: the connection is gone, and Xlib ends the
        // process if this handler returns.
        LogSystem::Get().Log("The connection to the X display was lost; ending the game as if its window were closed.\n");
        g_lostHandler();
    }
    return g_previousIoError ? g_previousIoError(display) : 0;
}

bool X11Info(HWND window, SDL_SysWMinfo* info) {
    auto* sdl = static_cast<SDL_Window*>(GetSdlWindow(window));
    if (!sdl) return false;
    SDL_VERSION(&info->version);
    return SDL_GetWindowWMInfo(sdl, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11 && info->info.x11.display;
}

}  // namespace

void WatchWindowDisplay(HWND window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return;
    if (!g_display) {
        g_display = info.info.x11.display;
        const XErrorHandler previousError = XSetErrorHandler(&OnXError);
        if (previousError != &OnXError) g_previousError = previousError;
        const XIOErrorHandler previousIoError = XSetIOErrorHandler(&OnXIOError);
        if (previousIoError != &OnXIOError) g_previousIoError = previousIoError;
        // DestroyNotify reaches us as a system event.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    if (info.info.x11.display != g_display) return;
    ForgetWatchedWindow(window);
    g_watched.push_back(Watched{window, info.info.x11.window});
}

void ForgetWatchedWindow(HWND window) {
    g_watched.erase(std::remove_if(g_watched.begin(), g_watched.end(),
                                   [window](const Watched& w) { return w.window == window; }),
                    g_watched.end());
}

bool IsWindowGone(HWND window) {
    if (!window) return false;
    for (const Watched& w : g_watched)
        if (w.window == window) return w.gone;
    return false;
}

std::vector<HWND> TakeNewlyGoneWindows() {
    std::vector<HWND> gone;
    for (Watched& w : g_watched) {
        if (w.gone && !w.announced) {
            w.announced = true;
            gone.push_back(w.window);
        }
    }
    return gone;
}

void TranslateSystemEvent(const void* sdlEvent) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify || x.xany.display != g_display) return;
    Watched* w = FindById(x.xdestroywindow.window);
    if (!w) return;
    // A window SDL re-made under the same record has a new id by now: only
    // the destruction of the window it still uses counts.
    SDL_SysWMinfo info;
    if (X11Info(w->window, &info) && info.info.x11.window != w->xid) {
        w->xid = info.info.x11.window;
        return;
    }
    MarkGone(*w, "another X client destroyed it");
}

void SetDisplayLostHandler(DisplayLostHandler handler) { g_lostHandler = handler; }

bool IsDisplayWatched() { return g_display != nullptr; }

}  // namespace tesk
