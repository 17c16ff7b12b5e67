#include "compat/win32/Messages.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "compat/win32/DisplayWatch.h"
#include "compat/win32/VirtualKeys.h"
#include "engine/core/UnicodeString.h"

namespace tesk {

namespace {

std::deque<MSG>& Queue() {
  static std::deque<MSG> queue;
  return queue;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::uint32_t time) {
  Queue().push_back(MSG{window, message, wParam, lParam, time});
}

WPARAM ButtonFlags(std::uint32_t sdlButtons) {
  WPARAM flags = 0;
  if (sdlButtons & SDL_BUTTON(SDL_BUTTON_LEFT)) flags |= MK_LBUTTON;
  if (sdlButtons & SDL_BUTTON(SDL_BUTTON_RIGHT)) flags |= MK_RBUTTON;
  if (sdlButtons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) flags |= MK_MBUTTON;
  SDL_Keymod mods = SDL_GetModState();
  if (mods & KMOD_SHIFT) flags |= MK_SHIFT;
  if (mods & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

void TranslateWindowEvent(const SDL_WindowEvent& e, HWND window) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Post(window, WM_ACTIVATE, WA_ACTIVE, 0, e.timestamp);
      Post(window, WM_ACTIVATEAPP, 1, 0, e.timestamp);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      Post(window, WM_ACTIVATE, WA_INACTIVE, 0, e.timestamp);
      Post(window, WM_ACTIVATEAPP, 0, 0, e.timestamp);
      break;
    case SDL_WINDOWEVENT_MOVED:
      Post(window, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2), e.timestamp);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      Post(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(e.data1, e.data2), e.timestamp);
      Post(window, WM_EXITSIZEMOVE, 0, 0, e.timestamp);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      Post(window, WM_SIZE, SIZE_MINIMIZED, 0, e.timestamp);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Post(window, WM_CLOSE, 0, 0, e.timestamp);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      Post(window, WM_MOUSELEAVE, 0, 0, e.timestamp);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      NoteWindowExposed(window);
      break;
    default:
      break;
  }
}

// The modifiers of the latest key event: text follows the key that typed
// it, so this is the state the text was typed in.
std::uint16_t& LastKeyModifiers() {
  static std::uint16_t mods = KMOD_NONE;
  return mods;
}

void TranslateKeyEvent(const SDL_KeyboardEvent& e, HWND window) {
  LastKeyModifiers() = e.keysym.mod;
  unsigned vk = VirtualKeyFromSdl(e.keysym.sym, e.keysym.scancode);
  if (vk == 0) return;
  const bool down = e.type == SDL_KEYDOWN;
  const bool altHeld = (e.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
  const bool system = altHeld || vk == VK_F10;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  std::uint32_t bits = 1u | ((static_cast<std::uint32_t>(e.keysym.scancode) & 0xFFu) << 16);
  if (altHeld) bits |= 1u << 29;
  if (!down || e.repeat) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  Post(window, message, vk, static_cast<LPARAM>(static_cast<std::int32_t>(bits)), e.timestamp);
}

void TranslateTextEvent(const SDL_TextInputEvent& e, HWND window) {
  // Alt with a key is a menu shortcut, not typing; with Ctrl too (or on the
  // right, where layouts keep their third level) it types.
  const std::uint16_t mods = LastKeyModifiers();
  const bool shortcut = (mods & KMOD_LALT) != 0 && (mods & KMOD_CTRL) == 0;
  const UINT message = shortcut ? WM_SYSCHAR : WM_CHAR;
  const LPARAM lParam = shortcut ? (1 | (LPARAM{1} << 29)) : 1;
  for (char16_t unit : Utf8ToUnicode(e.text)) Post(window, message, unit, lParam, e.timestamp);
}

// A window destroyed from outside the program is closed like one the user
// closes.
void CloseGoneWindows() {
  for (HWND window : TakeNewlyGoneWindows()) Post(window, WM_CLOSE, 0, 0, SDL_GetTicks());
}

void Pump() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) SDL_InitSubSystem(SDL_INIT_EVENTS);
  SDL_Event event;
  while (SDL_PollEvent(&event)) TranslateSdlEvent(&event);
  CloseGoneWindows();
}

}  // namespace

void TranslateSdlEvent(const void* sdlEvent) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
  switch (event.type) {
    case SDL_QUIT:
      Post(nullptr, WM_QUIT, 0, 0, event.quit.timestamp);
      return;
    case SDL_SYSWMEVENT:
      TranslateSystemEvent(&event);
      if (event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        bool fullscreen = false;
        if (HWND window = WindowManagerFullscreenChange(&event.syswm.msg->msg.x11.event, &fullscreen)) {
          Post(window, WM_SYSCOMMAND, fullscreen ? SC_MAXIMIZE : SC_RESTORE, 0, event.syswm.timestamp);
        }
      }
      return;
    case SDL_WINDOWEVENT:
      if (HWND window = FindWindowFromSdlId(event.window.windowID)) {
        TranslateWindowEvent(event.window, window);
      }
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (HWND window = FindWindowFromSdlId(event.key.windowID)) TranslateKeyEvent(event.key, window);
      return;
    case SDL_TEXTINPUT:
      if (HWND window = FindWindowFromSdlId(event.text.windowID)) {
        TranslateTextEvent(event.text, window);
      }
      return;
    case SDL_MOUSEMOTION:
      if (HWND window = FindWindowFromSdlId(event.motion.windowID)) {
        Post(window, WM_MOUSEMOVE, ButtonFlags(event.motion.state),
             MAKELPARAM(event.motion.x, event.motion.y), event.motion.timestamp);
      }
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HWND window = FindWindowFromSdlId(event.button.windowID);
      if (!window) return;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      UINT message = 0;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: return;
      }
      Post(window, message, ButtonFlags(SDL_GetMouseState(nullptr, nullptr)),
           MAKELPARAM(event.button.x, event.button.y), event.button.timestamp);
      return;
    }
    case SDL_MOUSEWHEEL: {
      HWND window = FindWindowFromSdlId(event.wheel.windowID);
      if (!window) return;
      double notches = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      // The delta travels in a signed 16-bit word: a turn beyond it goes as
      // several messages (at most a thousand notches' worth), and a turn
      // that is no number sends nothing.
      if (std::isnan(notches)) return;
      notches = std::clamp(notches, -1000.0, 1000.0);
      long delta = std::lround(notches * WHEEL_DELTA);
      if (delta == 0) return;
      int x = 0, y = 0;
      SDL_GetGlobalMouseState(&x, &y);
      const WPARAM flags = ButtonFlags(SDL_GetMouseState(nullptr, nullptr));
      constexpr long kLargestPart = 273 * WHEEL_DELTA;  // 32760
      while (delta != 0) {
        const long part = delta > kLargestPart ? kLargestPart : (delta < -kLargestPart ? -kLargestPart : delta);
        delta -= part;
        Post(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(flags), static_cast<int>(part)),
             MAKELPARAM(x, y), event.wheel.timestamp);
      }
      return;
    }
    default:
      return;
  }
}

bool PeekMessage(MSG* msg, HWND /*window*/, UINT /*filterMin*/, UINT /*filterMax*/,
                 UINT removeFlag) {
  Pump();
  if (Queue().empty()) return false;
  *msg = Queue().front();
  if (removeFlag & PM_REMOVE) Queue().pop_front();
  return true;
}

bool GetMessage(MSG* msg, HWND /*window*/, UINT /*filterMin*/, UINT /*filterMax*/) {
  Pump();
  while (Queue().empty()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 10)) TranslateSdlEvent(&event);
    CloseGoneWindows();
  }
  *msg = Queue().front();
  Queue().pop_front();
  return msg->message != WM_QUIT;
}

bool TranslateMessage(const MSG* msg) {
  // Keys that type a control character give it as WM_CHAR, next in line.
  if (msg->message != WM_KEYDOWN) return false;
  WPARAM character = 0;
  switch (msg->wParam) {
    case VK_BACK: character = 0x08; break;
    case VK_TAB: character = 0x09; break;
    case VK_RETURN: character = 0x0D; break;
    case VK_ESCAPE: character = 0x1B; break;
    default: return false;
  }
  Queue().push_front(MSG{msg->hwnd, WM_CHAR, character, msg->lParam & 0xFFFFFF, msg->time});
  return true;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg->hwnd) return 0;
  return CallWindowProcA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return 0;
  return CallWindowProcA(window, message, wParam, lParam);
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Post(window, message, wParam, lParam, SDL_WasInit(SDL_INIT_TIMER) ? SDL_GetTicks() : 0);
  return true;
}

void PostQuitMessage(int exitCode) {
  Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, 0);
}

bool TrackMouseEvent(HWND /*window*/) { return true; }

namespace {

// Our window: the one under the pointer, else the one with the keys, else
// the first one made.
SDL_Window* OurWindow() {
  if (SDL_Window* focus = SDL_GetMouseFocus()) return focus;
  if (SDL_Window* focus = SDL_GetKeyboardFocus()) return focus;
  return SDL_GetWindowFromID(1);
}

// The pointer relative to the window's client area, asked of the X server
// itself: SDL's own pointer state follows the motion events, which arrive
// only after the server has moved the pointer, so right after a warp (ours,
// or one of a tool that drives the desktop) it still names the old place.
bool QueryX11Pointer(SDL_Window* window, int& x, int& y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) {
    return false;
  }
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &windowX, &windowY,
                     &mask)) {
    return false;  // the pointer is on another screen
  }
  x = windowX;
  y = windowY;
  return true;
}

}  // namespace

bool GetCursorPos(POINT* point) {
  if (!point || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  int x = 0, y = 0;
  SDL_Window* window = OurWindow();
  if (window && QueryX11Pointer(window, x, y)) {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    x += wx;
    y += wy;
  } else if (SDL_Window* focus = SDL_GetMouseFocus()) {
    // Without X: over one of our windows, SDL's pointer state follows every
    // motion event the window receives.
    int wx = 0, wy = 0;
    SDL_GetMouseState(&x, &y);
    SDL_GetWindowPosition(focus, &wx, &wy);
    x += wx;
    y += wy;
  } else {
    SDL_GetGlobalMouseState(&x, &y);
  }
  point->x = x;
  point->y = y;
  return true;
}

bool SetCursorPos(int x, int y) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  if (SDL_WarpMouseGlobal(x, y) == 0) return true;
  SDL_Window* window = OurWindow();
  if (!window) return false;
  int wx = 0, wy = 0, width = 0, height = 0;
  SDL_GetWindowPosition(window, &wx, &wy);
  SDL_GetWindowSize(window, &width, &height);
  x -= wx;
  y -= wy;
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  SDL_WarpMouseInWindow(window, x, y);
  return true;
}

void ClearMessageQueue() { Queue().clear(); }

}  // namespace tesk
