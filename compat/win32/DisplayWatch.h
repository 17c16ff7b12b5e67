#pragma once
// Watching the X display under our windows. Left to Xlib, a window that
// another X client destroys, or a connection to the X server that breaks,
// ends the program inside Xlib (its default handlers exit at once) and the
// player's settings are lost. CreateWindowExA watches every window it makes;
// on the first one, error handlers are installed on the display SDL uses
// (only under SDL's x11 video driver; offscreen or wayland install nothing):
//
//  - A window destroyed from outside (its DestroyNotify, or an X error that
//    names it as a missing window or drawable) is marked gone: IsWindowGone
//    answers true, the message pump posts WM_CLOSE to it once (the way a
//    window closed by the user ends the game), and neither the window calls
//    nor the graphics device touch it again. X errors are logged readably;
//    those about a gone window are ignored, the others go on to the handler
//    that was installed before ours.
//  - A lost connection calls the handler given to SetDisplayLostHandler,
//    which must end the process (Xlib cannot go on after it); it may make
//    no X or GL call. Without one, the previous handler runs.

#include <vector>

#include "compat/win32/Window.h"

namespace tesk {

// Called by CreateWindowExA and DestroyWindow.
void WatchWindowDisplay(HWND window);
void ForgetWatchedWindow(HWND window);

// True once the window was destroyed from outside the program.
bool IsWindowGone(HWND window);

// Windows found gone since the last call, each once (the pump closes them).
std::vector<HWND> TakeNewlyGoneWindows();

// Handles an SDL_SYSWMEVENT (an SDL_Event*): a DestroyNotify of a watched
// window marks it gone. Other events are left alone.
void TranslateSystemEvent(const void* sdlEvent);

// What a lost display connection does; must not return.
using DisplayLostHandler = void (*)();
void SetDisplayLostHandler(DisplayLostHandler handler);

// True when the handlers are installed on a display.
bool IsDisplayWatched();

}  // namespace tesk
