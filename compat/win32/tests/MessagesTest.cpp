/*
 * Checks how SDL events become queued window messages, using one offscreen window whose window
 * procedure records what it receives. Each test builds SDL events addressed to that window by its
 * SDL window id and runs them through TranslateSdlEvent. It then drains the queue with PeekMessage
 * and checks the message codes and the values packed into wParam and lParam. The window, the
 * message queue and g_received are shared by all tests, so SetUp empties the queue and the record
 * before each test. Only messages passed to DispatchMessage reach RecordingProc and g_received.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "compat/win32/Messages.h"
#include "compat/win32/VirtualKeys.h"
#include "compat/win32/Window.h"

namespace tesk {
namespace {

// Every call of RecordingProc appends here; SetUp clears it, so a test sees only what it
// dispatched itself.
std::vector<MSG> g_received;

// Returns 7 so that a test can compare DispatchMessage's result and prove that this procedure was
// the one called.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_received.push_back(MSG{window, message, wParam, lParam, 0});
  return 7;
}

// One offscreen window bound to a recording window procedure; the test feeds
// SDL events straight into the translation and reads the queue back.
class MessagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The last argument 0 keeps a video driver already named in the environment; otherwise the
    // offscreen driver lets a window be made without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WNDCLASSEXA windowClass;
    windowClass.lpfnWndProc = &RecordingProc;
    windowClass.lpszClassName = "MessagesTestClass";
    RegisterClassExA(&windowClass);
    // If creation fails, s_window stays null and SetUp skips every test rather than failing them.
    s_window = CreateWindowExA(0, "MessagesTestClass", "messages", WS_CAPTION, 0, 0, 320, 240);
  }
  static void TearDownTestSuite() {
    DestroyWindow(s_window);
    // The queue is emptied after the window is gone so no message for it stays in the shared
    // queue.
    ClearMessageQueue();
  }
  void SetUp() override {
    if (!s_window) GTEST_SKIP() << "no window could be made";
    MSG msg;
    // Leftovers posted but not read by an earlier test are removed here.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_received.clear();
  }
  std::uint32_t WindowId() const {
    // Translation matches events to windows by this id; an event with any other id is dropped, as
    // WindowEventsAndQuit checks with a stray id.
    return SDL_GetWindowID(static_cast<SDL_Window*>(GetSdlWindow(s_window)));
  }
  // The messages the event turned into (and only those).
  std::vector<MSG> Translate(const SDL_Event& event) {
    // Emptying the queue first means everything drained below came from this one event.
    ClearMessageQueue();
    TranslateSdlEvent(&event);
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) out.push_back(msg);
    return out;
  }
  // Builds a key event for the test window; repeat marks a down event that auto-repeat produced.
  SDL_Event Key(std::uint32_t type, SDL_Keycode sym, SDL_Scancode scan, std::uint16_t mod = 0,
                bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = WindowId();
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
  }
  static HWND s_window;
};
HWND MessagesTest::s_window = nullptr;

// The lParam of a key message packs the repeat count in the low 16 bits (always 1 here), the Alt
// context in bit 29, the previous key state in bit 30 and the transition in bit 31. Left and right
// keys collapse to one virtual key, so right Shift gives VK_SHIFT and keypad Enter gives
// VK_RETURN. Alt held, or F10 alone, makes the message a WM_SYS one.
TEST_F(MessagesTest, KeysCarryVirtualKeyRepeatAndTransitionBits) {
  struct Case {
    SDL_Event event;
    UINT message;
    WPARAM vk;
    bool previous, transition, alt;
  };
  std::vector<Case> cases = {
      {Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), WM_KEYDOWN, 'A', false, false, false},
      {Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0, true), WM_KEYDOWN, 'A', true, false, false},
      {Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), WM_KEYUP, 'A', true, true, false},
      {Key(SDL_KEYDOWN, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT), WM_KEYDOWN, VK_SHIFT, false, false, false},
      {Key(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), WM_KEYDOWN, VK_RETURN, false, false, false},
      {Key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), WM_SYSKEYDOWN, VK_MENU, false, false, true},
      {Key(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), WM_SYSKEYDOWN, VK_F4, false, false, true},
      {Key(SDL_KEYUP, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), WM_SYSKEYUP, VK_F4, true, true, true},
      {Key(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10), WM_SYSKEYDOWN, VK_F10, false, false, false},
      // Letters follow the layout (the key in the place of Q typing 'a' is A);
      // other keys their place (the keypad's 7 stays the keypad's).
      {Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_Q), WM_KEYDOWN, 'A', false, false, false},
      {Key(SDL_KEYDOWN, SDLK_m, SDL_SCANCODE_SEMICOLON), WM_KEYDOWN, 'M', false, false, false},
      {Key(SDL_KEYDOWN, SDLK_COMMA, SDL_SCANCODE_M), WM_KEYDOWN, VK_OEM_COMMA, false, false, false},
      {Key(SDL_KEYDOWN, SDLK_UNKNOWN, SDL_SCANCODE_M), WM_KEYDOWN, 'M', false, false, false},
      {Key(SDL_KEYDOWN, SDLK_KP_7, SDL_SCANCODE_KP_7), WM_KEYDOWN, VK_NUMPAD7, false, false, false},
      {Key(SDL_KEYDOWN, SDLK_RCTRL, SDL_SCANCODE_RCTRL), WM_KEYDOWN, VK_CONTROL, false, false, false},
      {Key(SDL_KEYDOWN, SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT), WM_SYSKEYDOWN, VK_MENU, false, false, true},
  };
  // The index goes into each failure message so a failing row can be found in the table.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::vector<MSG> out = Translate(c.event);
    ASSERT_EQ(out.size(), 1u) << "case " << i;
    EXPECT_EQ(out[0].hwnd, s_window);
    EXPECT_EQ(out[0].message, c.message) << "case " << i;
    EXPECT_EQ(out[0].wParam, c.vk) << "case " << i;
    // The cast to 32 bits makes the shifts well defined whatever the width and sign of LPARAM. For
    // example, the key-up of A must give 0xC0000001: bits 31 and 30 set and a count of 1.
    const auto bits = static_cast<std::uint32_t>(out[0].lParam);
    EXPECT_EQ(bits & 0xFFFF, 1u) << "repeat count, case " << i;
    EXPECT_EQ((bits >> 30) & 1, c.previous ? 1u : 0u) << "case " << i;
    EXPECT_EQ((bits >> 31) & 1, c.transition ? 1u : 0u) << "case " << i;
    EXPECT_EQ((bits >> 29) & 1, c.alt ? 1u : 0u) << "case " << i;
  }
  // A key without a virtual key sends nothing.
  EXPECT_TRUE(Translate(Key(SDL_KEYDOWN, SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY)).empty());
}

TEST_F(MessagesTest, TextBecomesOneCharPerUtf16Unit) {
  // Translation remembers the modifiers of the last key event. This plain key-up sets a state with
  // none, and its messages are thrown away.
  Translate(Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A));  // typed without modifiers
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = WindowId();
  // The text is 7 bytes of UTF-8 holding 3 code points, which make 4 UTF-16 units. The one above
  // U+FFFF becomes the surrogate pair 0xD83D, 0xDE00, each unit sent as its own WM_CHAR.
  std::snprintf(e.text.text, sizeof(e.text.text), "%s", "a\xC3\xA9\xF0\x9F\x98\x80");  // a é 😀
  std::vector<MSG> out = Translate(e);
  ASSERT_EQ(out.size(), 4u);
  std::vector<WPARAM> units;
  for (const MSG& m : out) {
    EXPECT_EQ(m.message, WM_CHAR);
    units.push_back(m.wParam);
  }
  EXPECT_EQ(units, (std::vector<WPARAM>{'a', 0xE9, 0xD83D, 0xDE00}));

  // With the left Alt alone held the text is a shortcut (no WM_CHAR, so no
  // typed character); Ctrl+Alt and the right Alt still type.
  std::snprintf(e.text.text, sizeof(e.text.text), "%s", "q");
  // Only left Alt alone turns text into WM_SYSCHAR. Adding Ctrl, using right Alt or using Shift
  // leaves it WM_CHAR.
  const struct {
    SDL_Keymod mods;
    UINT message;
  } cases[] = {{KMOD_LALT, WM_SYSCHAR},
               {static_cast<SDL_Keymod>(KMOD_LALT | KMOD_LCTRL), WM_CHAR},
               {KMOD_RALT, WM_CHAR},
               {KMOD_LSHIFT, WM_CHAR}};
  for (const auto& c : cases) {
    // The key-down sets the modifiers that the following text event is judged by. The key-up after
    // it resets them before the next case.
    Translate(Key(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, c.mods));  // the key that types it
    out = Translate(e);
    Translate(Key(SDL_KEYUP, SDLK_q, SDL_SCANCODE_Q));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, c.message) << c.mods;
    EXPECT_EQ(out[0].wParam, static_cast<WPARAM>('q'));
  }
}

// TranslateMessage posts a WM_CHAR carrying the carriage return 0x0D for a Return key-down and
// returns true; for a letter key it returns false.
TEST_F(MessagesTest, ControlKeysGainTheirCharacterOnTranslation) {
  MSG keyDown{s_window, WM_KEYDOWN, VK_RETURN, 1, 0};
  EXPECT_TRUE(TranslateMessage(&keyDown));
  MSG next;
  // The character is posted to the queue, not written back into keyDown.
  ASSERT_TRUE(PeekMessage(&next, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(next.message, WM_CHAR);
  EXPECT_EQ(next.wParam, 0x0Du);
  MSG letter{s_window, WM_KEYDOWN, 'A', 1, 0};
  EXPECT_FALSE(TranslateMessage(&letter));
}

// The pointer put on our window goes there even where the video driver
// cannot move it on the desktop (this offscreen one); a point off every
// window of ours is refused there.
TEST_F(MessagesTest, ThePointerIsPutOnOurWindow) {
  SDL_Window* window = static_cast<SDL_Window*>(GetSdlWindow(s_window));
  ASSERT_NE(window, nullptr);
  int wx = 0, wy = 0;
  // SetCursorPos takes desktop coordinates, so the window's position is added. SDL_GetMouseState
  // reports window-relative ones, so it must give back x and y unchanged.
  SDL_GetWindowPosition(window, &wx, &wy);
  for (const auto& [x, y] : {std::pair{30, 40}, std::pair{300, 200}, std::pair{0, 0}}) {
    ASSERT_TRUE(SetCursorPos(wx + x, wy + y)) << x << "," << y;
    int atX = -1, atY = -1;
    SDL_GetMouseState(&atX, &atY);
    EXPECT_EQ(std::make_pair(atX, atY), std::make_pair(x, y));
  }
  // The refusal is checked only where SDL cannot move the pointer globally. An offset of 5000 lies
  // far outside the 320x240 window.
  if (SDL_WarpMouseGlobal(wx + 10, wy + 10) != 0) EXPECT_FALSE(SetCursorPos(wx + 5000, wy + 5000));
}

// Button messages pack x in the low word and y in the high word of lParam, read back here with
// sign by GET_X_LPARAM and GET_Y_LPARAM.
TEST_F(MessagesTest, MouseButtonsAndWheel) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.windowID = WindowId();
  down.button.button = SDL_BUTTON_RIGHT;
  down.button.x = 12;
  down.button.y = 34;
  std::vector<MSG> out = Translate(down);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_RBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(out[0].lParam), 12);
  EXPECT_EQ(GET_Y_LPARAM(out[0].lParam), 34);

  struct Case {
    float preciseY;
    std::uint32_t direction;
    int delta;  // 0: no message
  } wheels[] = {{1.0f, SDL_MOUSEWHEEL_NORMAL, 120},  {-2.0f, SDL_MOUSEWHEEL_NORMAL, -240},
                {0.5f, SDL_MOUSEWHEEL_NORMAL, 60},   {1.0f, SDL_MOUSEWHEEL_FLIPPED, -120},
                {0.001f, SDL_MOUSEWHEEL_NORMAL, 0}};
  for (const Case& c : wheels) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = WindowId();
    wheel.wheel.preciseY = c.preciseY;
    // The integer y is filled in to match, so whichever field the translation reads gives the same
    // turn.
    wheel.wheel.y = static_cast<int>(c.preciseY);
    wheel.wheel.direction = c.direction;
    out = Translate(wheel);
    if (c.delta == 0) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(out[0].wParam), c.delta) << c.preciseY;
  }

  // A turn too large for the 16-bit delta arrives whole, in several
  // messages; one that is no number sends nothing.
  const struct {
    float preciseY;
    std::vector<int> deltas;
  } large[] = {
      {300.0f, {32760, 3240}},
      {-600.0f, {-32760, -32760, -6480}},
      {std::numeric_limits<float>::quiet_NaN(), {}},
  };
  for (const auto& c : large) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = WindowId();
    // wheel.y stays 0 here, so these deltas can only come from preciseY.
    wheel.wheel.preciseY = c.preciseY;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    std::vector<int> deltas;
    for (const MSG& m : Translate(wheel)) {
      EXPECT_EQ(m.message, WM_MOUSEWHEEL);
      deltas.push_back(GET_WHEEL_DELTA_WPARAM(m.wParam));
    }
    EXPECT_EQ(deltas, c.deltas) << c.preciseY;
  }
}

TEST_F(MessagesTest, WindowEventsAndQuit) {
  auto windowEvent = [&](std::uint8_t which, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = which;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
  };
  std::vector<MSG> out = Translate(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  // Losing focus yields two messages, and only the second, WM_ACTIVATEAPP with wParam 0, is
  // checked.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].message, WM_ACTIVATEAPP);
  EXPECT_EQ(out[1].wParam, 0u);

  out = Translate(windowEvent(SDL_WINDOWEVENT_MOVED, -5, 40));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_MOVE);
  // GET_X_LPARAM sign-extends the low word, so a negative window position such as -5 survives the
  // packing.
  EXPECT_EQ(GET_X_LPARAM(out[0].lParam), -5);
  EXPECT_EQ(GET_Y_LPARAM(out[0].lParam), 40);

  out = Translate(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].message, WM_SIZE);
  // WM_SIZE packs the width in the low word and the height in the high word, followed by
  // WM_EXITSIZEMOVE.
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(out[0].lParam)), 800);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(out[0].lParam)), 600);
  EXPECT_EQ(out[1].message, WM_EXITSIZEMOVE);

  out = Translate(windowEvent(SDL_WINDOWEVENT_CLOSE));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_CLOSE);
  // Dispatching the queued WM_CLOSE calls RecordingProc, whose 7 comes back here and whose record
  // is checked next.
  EXPECT_EQ(DispatchMessage(&out[0]), 7);
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].message, WM_CLOSE);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  out = Translate(quit);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_QUIT);
  // WM_QUIT belongs to no window, so its hwnd is null.
  EXPECT_EQ(out[0].hwnd, nullptr);

  // A window the window system shows again, uncovered or restored, is
  // told once that its picture is wanted whole.
  (void)TakeWindowExposed(s_window);
  for (const std::uint8_t shown : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED}) {
    // These events queue nothing; they only raise a flag that TakeWindowExposed reports once and
    // then clears.
    EXPECT_TRUE(Translate(windowEvent(shown)).empty());
    EXPECT_TRUE(TakeWindowExposed(s_window)) << int{shown};
    EXPECT_FALSE(TakeWindowExposed(s_window)) << int{shown};
  }
  Translate(windowEvent(SDL_WINDOWEVENT_MOVED, 3, 4));
  EXPECT_FALSE(TakeWindowExposed(s_window));

  // Events of windows nobody made are dropped.
  SDL_Event stray = windowEvent(SDL_WINDOWEVENT_CLOSE);
  // Adding 1000 gives an id that no window of this suite has.
  stray.window.windowID = WindowId() + 1000;
  EXPECT_TRUE(Translate(stray).empty());
}

// Messages come out in the order posted. PM_NOREMOVE leaves WM_CLOSE at the front for GetMessage,
// which returns true for it. The next GetMessage returns false for the WM_QUIT that
// PostQuitMessage(3) queued, with the exit code 3 in wParam.
TEST_F(MessagesTest, PeekWithoutRemovingLeavesTheMessageForGetMessage) {
  PostMessage(s_window, WM_CLOSE, 0, 0);
  PostQuitMessage(3);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_CLOSE);
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_CLOSE);
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
}  // namespace tesk
