// Keyboard and mouse devices fed the way the game runs: synthetic SDL events
// are translated into window messages, pumped and dispatched to a window
// whose procedure offers them to the devices.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compat/win32/Messages.h"
#include "compat/win32/Window.h"
#include "engine/platform/input/InputCodes.h"
#include "platform/win32/input/InputMessageHook.h"
#include "platform/win32/input/Win32Keyboard.h"
#include "platform/win32/input/Win32Mouse.h"

namespace tesk {
namespace {

// What the mouse sees of the window and the system cursor.
struct FakeScreen {
  int cursorX = 0, cursorY = 0;  // screen pixels
  int clientLeft = 100, clientTop = 50;
  unsigned width = 801, height = 601;
  bool visible = true;
  bool stuck = false;  // the system cursor cannot be moved
  std::vector<std::pair<int, int>> moves;
};

class FakeMouseHost final : public MouseHost {
 public:
  explicit FakeMouseHost(FakeScreen* s) : m_s(s) {}
  bool GetCursorPos(int& x, int& y) override {
    x = m_s->cursorX;
    y = m_s->cursorY;
    return true;
  }
  bool SetCursorPos(int x, int y) override {
    if (m_s->stuck) return false;
    m_s->cursorX = x;
    m_s->cursorY = y;
    m_s->moves.emplace_back(x, y);
    return true;
  }
  void ScreenToClient(int& x, int& y) override {
    x -= m_s->clientLeft;
    y -= m_s->clientTop;
  }
  void ClientToScreen(int& x, int& y) override {
    x += m_s->clientLeft;
    y += m_s->clientTop;
  }
  unsigned GetClientWidth() override { return m_s->width; }
  unsigned GetClientHeight() override { return m_s->height; }
  bool IsCursorVisible() override { return m_s->visible; }

 private:
  FakeScreen* m_s;
};

LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (InputMessageHook::OfferMessage(message, wParam, lParam)) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

class KeyboardMouseFromSdl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    WNDCLASSEXA wc;
    wc.lpfnWndProc = &TestWindowProc;
    wc.lpszClassName = "InputTestWindow";
    RegisterClassExA(&wc);
    s_window = CreateWindowExA(0, "InputTestWindow", "input", 0, 0, 0, 320, 240);
    ASSERT_NE(s_window, nullptr);
  }
  // The window and SDL video stay up until the process ends: closing them
  // unloads the GL driver, which leaves an allocation the leak checker
  // cannot attribute.

  void SetUp() override {
    ClearMessageQueue();
    mouse.Activate();
  }

  std::uint32_t WindowId() const {
    return SDL_GetWindowID(static_cast<SDL_Window*>(GetSdlWindow(s_window)));
  }

  // Translates the event and runs the message loop until the queue is empty.
  void Feed(SDL_Event e) {
    TranslateSdlEvent(&e);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  void Key(SDL_Scancode sc, bool down, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = WindowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = mod;
    Feed(e);
  }

  void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    Feed(e);
  }

  void Button(Uint8 button, bool down, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId();
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Feed(e);
  }

  void Wheel(float preciseY, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = WindowId();
    e.wheel.y = static_cast<Sint32>(preciseY);
    e.wheel.preciseY = preciseY;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    Feed(e);
  }

  std::vector<InputEvent> KeyboardEventsWithoutCharacters() {
    std::vector<InputEvent> out;
    for (const InputEvent& e : keyboard.GetChangedInputs()) {
      if (e.type != INPUT_EVENT_CHARACTER) out.push_back(e);
    }
    return out;
  }

  int Value(const InputDevice& d, int code) { return d.GetChannel(code)->currentValue; }

  static inline HWND s_window = nullptr;
  FakeScreen screen;
  Win32Keyboard keyboard;
  Win32Mouse mouse{std::make_unique<FakeMouseHost>(&screen)};
};

TEST_F(KeyboardMouseFromSdl, KeysGiveTheirCodesThroughPressRepeatAndRelease) {
  const struct {
    SDL_Scancode key;
    int code;
  } cases[] = {
      {SDL_SCANCODE_GRAVE, 13},       {SDL_SCANCODE_ESCAPE, 14},     {SDL_SCANCODE_1, 15},
      {SDL_SCANCODE_9, 23},           {SDL_SCANCODE_0, 24},          {SDL_SCANCODE_MINUS, 25},
      {SDL_SCANCODE_BACKSPACE, 27},   {SDL_SCANCODE_TAB, 28},        {SDL_SCANCODE_Q, 29},
      {SDL_SCANCODE_P, 38},           {SDL_SCANCODE_LEFTBRACKET, 39}, {SDL_SCANCODE_RIGHTBRACKET, 40},
      {SDL_SCANCODE_RETURN, 41},      {SDL_SCANCODE_KP_ENTER, 41},   {SDL_SCANCODE_A, 42},
      {SDL_SCANCODE_L, 50},           {SDL_SCANCODE_BACKSLASH, 53},  {SDL_SCANCODE_Z, 54},
      {SDL_SCANCODE_M, 60},           {SDL_SCANCODE_COMMA, 61},      {SDL_SCANCODE_PERIOD, 62},
      {SDL_SCANCODE_SLASH, 63},       {SDL_SCANCODE_SPACE, 64},      {SDL_SCANCODE_CAPSLOCK, 65},
      {SDL_SCANCODE_F1, 66},          {SDL_SCANCODE_F12, 77},        {SDL_SCANCODE_NUMLOCKCLEAR, 78},
      {SDL_SCANCODE_SCROLLLOCK, 79},  {SDL_SCANCODE_KP_7, 80},       {SDL_SCANCODE_KP_8, 81},
      {SDL_SCANCODE_KP_9, 82},        {SDL_SCANCODE_KP_MULTIPLY, 83}, {SDL_SCANCODE_KP_MINUS, 84},
      {SDL_SCANCODE_KP_4, 85},        {SDL_SCANCODE_KP_6, 87},       {SDL_SCANCODE_KP_PLUS, 88},
      {SDL_SCANCODE_EQUALS, 88},      {SDL_SCANCODE_KP_1, 89},       {SDL_SCANCODE_KP_3, 91},
      {SDL_SCANCODE_KP_0, 92},        {SDL_SCANCODE_KP_PERIOD, 93},  {SDL_SCANCODE_KP_DIVIDE, 95},
      {SDL_SCANCODE_UP, 96},          {SDL_SCANCODE_LEFT, 97},       {SDL_SCANCODE_RIGHT, 98},
      {SDL_SCANCODE_DOWN, 99},        {SDL_SCANCODE_PAUSE, 100},     {SDL_SCANCODE_HOME, 101},
      {SDL_SCANCODE_END, 102},        {SDL_SCANCODE_PAGEUP, 103},    {SDL_SCANCODE_PAGEDOWN, 104},
      {SDL_SCANCODE_INSERT, 105},     {SDL_SCANCODE_DELETE, 106},    {SDL_SCANCODE_LSHIFT, 107},
      {SDL_SCANCODE_RSHIFT, 107},     {SDL_SCANCODE_LCTRL, 108},     {SDL_SCANCODE_RCTRL, 108},
      {SDL_SCANCODE_LALT, 109},       {SDL_SCANCODE_RALT, 109},
  };
  const int id = keyboard.GetDeviceId();
  for (const auto& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    Key(c.key, true);
    EXPECT_EQ(Value(keyboard, c.code), 1);
    Key(c.key, true, /*repeat=*/true);
    EXPECT_EQ(Value(keyboard, c.code), 1);
    Key(c.key, false);
    EXPECT_EQ(Value(keyboard, c.code), 0);
    const std::vector<InputEvent> expected = {
        {INPUT_EVENT_PRESSED, c.code, id}, {INPUT_EVENT_REPEAT, c.code, id}, {INPUT_EVENT_RELEASED, c.code, id}};
    EXPECT_EQ(KeyboardEventsWithoutCharacters(), expected);
  }
}

TEST_F(KeyboardMouseFromSdl, EveryLetterDigitFunctionAndKeypadKeyHasItsCode) {
  struct Run {
    std::vector<SDL_Scancode> keys;
    int firstCode;
  };
  auto letters = [](const char* row) {
    std::vector<SDL_Scancode> keys;
    for (const char* c = row; *c; ++c) keys.push_back(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (*c - 'A')));
    return keys;
  };
  auto span = [](SDL_Scancode first, int count) {
    std::vector<SDL_Scancode> keys;
    for (int i = 0; i < count; ++i) keys.push_back(static_cast<SDL_Scancode>(first + i));
    return keys;
  };
  const Run runs[] = {
      {letters("QWERTYUIOP"), INPUT_KEY_Q},
      {letters("ASDFGHJKL"), INPUT_KEY_A},
      {letters("ZXCVBNM"), INPUT_KEY_Z},
      {span(SDL_SCANCODE_1, 10), INPUT_KEY_1},  // 1..9, then 0
      {span(SDL_SCANCODE_F1, 12), INPUT_KEY_F1},
      {{SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9, SDL_SCANCODE_KP_MULTIPLY,
        SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6,
        SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
        SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_PERIOD},
       INPUT_KEY_NUMPAD_7},
  };
  const int id = keyboard.GetDeviceId();
  for (const Run& run : runs) {
    for (std::size_t i = 0; i < run.keys.size(); ++i) {
      SCOPED_TRACE(SDL_GetScancodeName(run.keys[i]));
      const int code = run.firstCode + static_cast<int>(i);
      Key(run.keys[i], true);
      Key(run.keys[i], false);
      EXPECT_EQ(KeyboardEventsWithoutCharacters(),
                (std::vector<InputEvent>{{INPUT_EVENT_PRESSED, code, id}, {INPUT_EVENT_RELEASED, code, id}}));
    }
  }
}

TEST_F(KeyboardMouseFromSdl, UnmappedKeysAreLeftToTheWindow) {
  for (SDL_Scancode sc : {SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_PRINTSCREEN,
                          SDL_SCANCODE_LGUI, SDL_SCANCODE_F13}) {
    Key(sc, true);
    Key(sc, false);
  }
  EXPECT_TRUE(KeyboardEventsWithoutCharacters().empty());
  EXPECT_FALSE(keyboard.HandleMessage(WM_KEYDOWN, 0x3A, 0));
  EXPECT_FALSE(keyboard.HandleMessage(WM_KEYDOWN, 300, 0));  // outside the key table
  EXPECT_FALSE(keyboard.HandleMessage(WM_DEADCHAR, 'a', 0));
}

TEST_F(KeyboardMouseFromSdl, TypingGivesThePressAndTheCharacter) {
  const int id = keyboard.GetDeviceId();
  Key(SDL_SCANCODE_A, true);
  Text("a");
  Text("\xC3\xA9");          // é: one UTF-16 unit
  Text("\xF0\x9F\x98\x80");  // outside the 16-bit plane: two units
  const std::vector<InputEvent> expected = {
      {INPUT_EVENT_PRESSED, INPUT_KEY_A, id}, {INPUT_EVENT_CHARACTER, 'a', id},
      {INPUT_EVENT_CHARACTER, 0xE9, id},      {INPUT_EVENT_CHARACTER, 0xD83D, id},
      {INPUT_EVENT_CHARACTER, 0xDE00, id},
  };
  EXPECT_EQ(keyboard.GetChangedInputs(), expected);
  EXPECT_TRUE(keyboard.GetChangedInputs().empty());  // handed out once
}

TEST_F(KeyboardMouseFromSdl, AltF4AsksToCloseAndStillQueuesThePress) {
  int closes = 0;
  InputMessageHook::SetCloseHandler([&] { ++closes; });
  Key(SDL_SCANCODE_F4, true);
  Key(SDL_SCANCODE_F4, false);
  EXPECT_EQ(closes, 0);  // F4 alone
  Key(SDL_SCANCODE_LALT, true, false, KMOD_LALT);
  Key(SDL_SCANCODE_F4, true, false, KMOD_LALT);
  InputMessageHook::SetCloseHandler({});
  EXPECT_EQ(closes, 1);
  const std::vector<InputEvent> events = KeyboardEventsWithoutCharacters();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), (InputEvent{INPUT_EVENT_PRESSED, INPUT_KEY_F4, keyboard.GetDeviceId()}));
}

TEST_F(KeyboardMouseFromSdl, ButtonsGiveEventsAndChannels) {
  const int id = mouse.GetDeviceId();
  Button(SDL_BUTTON_LEFT, true);
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_BUTTON_LEFT), 1);
  Button(SDL_BUTTON_RIGHT, true);
  Button(SDL_BUTTON_MIDDLE, true);
  Button(SDL_BUTTON_X1, true);  // no such input
  Button(SDL_BUTTON_LEFT, false);
  Button(SDL_BUTTON_RIGHT, false);
  Button(SDL_BUTTON_MIDDLE, false);
  const std::vector<InputEvent> expected = {
      {INPUT_EVENT_PRESSED, 5, id},  {INPUT_EVENT_PRESSED, 6, id},  {INPUT_EVENT_PRESSED, 7, id},
      {INPUT_EVENT_RELEASED, 5, id}, {INPUT_EVENT_RELEASED, 6, id}, {INPUT_EVENT_RELEASED, 7, id},
  };
  EXPECT_EQ(mouse.GetChangedInputs(), expected);
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_BUTTON_LEFT), 0);
  // The keyboard never takes mouse messages.
  EXPECT_TRUE(keyboard.GetChangedInputs().empty());
}

TEST_F(KeyboardMouseFromSdl, WheelNotchesAndPartialTurns) {
  const int id = mouse.GetDeviceId();
  const struct {
    std::vector<float> turns;  // SDL's precise wheel steps, positive away from the user
    bool flipped;
    std::vector<InputEvent> events;
    int channel;  // notch count of the last event
  } cases[] = {
      {{-2.0f}, false, {{INPUT_EVENT_PRESSED, INPUT_MOUSE_WHEEL, id}}, -2},
      {{1.0f}, false, {{INPUT_EVENT_RELEASED, INPUT_MOUSE_WHEEL, id}}, 1},
      {{1.0f}, true, {{INPUT_EVENT_PRESSED, INPUT_MOUSE_WHEEL, id}}, -1},
      // Half notches build up into one; no event for the first half.
      {{0.5f, 0.5f}, false, {{INPUT_EVENT_RELEASED, INPUT_MOUSE_WHEEL, id}}, 1},
      {{-0.25f, -0.25f, -0.25f, -0.25f}, false, {{INPUT_EVENT_PRESSED, INPUT_MOUSE_WHEEL, id}}, -1},
      // Back and forth within a notch: nothing.
      {{0.5f, -0.5f}, false, {}, 99},
      // A whole notch back after a part notch forth is still a whole notch,
      // and the part notch does not come back to complete a later turn.
      {{0.5f, -1.0f, 0.5f}, false, {{INPUT_EVENT_PRESSED, INPUT_MOUSE_WHEEL, id}}, -1},
      {{-0.75f, 2.0f}, false, {{INPUT_EVENT_RELEASED, INPUT_MOUSE_WHEEL, id}}, 2},
      {{1.5f, 0.5f}, false,
       {{INPUT_EVENT_RELEASED, INPUT_MOUSE_WHEEL, id}, {INPUT_EVENT_RELEASED, INPUT_MOUSE_WHEEL, id}}, 1},
  };
  for (const auto& c : cases) {
    Win32Mouse fresh{std::make_unique<FakeMouseHost>(&screen)};  // no remainder left over
    const int freshId = fresh.GetDeviceId();
    // Mark the channel to see whether anything wrote it.
    fresh.SetChannelValue(INPUT_MOUSE_Z, 99);
    for (float t : c.turns) Wheel(t, c.flipped);
    std::vector<InputEvent> expected = c.events;
    for (InputEvent& e : expected) e.deviceId = freshId;
    EXPECT_EQ(fresh.GetChangedInputs(), expected) << c.turns.size() << " turns, first " << c.turns[0];
    EXPECT_EQ(Value(fresh, INPUT_MOUSE_Z), c.channel);
  }
  // The fixture's mouse was out of the hook meanwhile; put it back.
  InputMessageHook::SetMouse(&mouse);
}

TEST_F(KeyboardMouseFromSdl, WheelMessageOfMinusTwoNotches) {
  EXPECT_TRUE(mouse.HandleMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -240), 0));
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_Z), -2);
  EXPECT_EQ(mouse.GetChangedInputs(),
            (std::vector<InputEvent>{{INPUT_EVENT_PRESSED, INPUT_MOUSE_WHEEL, mouse.GetDeviceId()}}));
  EXPECT_FALSE(mouse.HandleMessage(WM_MOUSEMOVE, 0, 0));
}

TEST_F(KeyboardMouseFromSdl, PointerPositionIsReadInClientPixels) {
  screen.cursorX = 130;
  screen.cursorY = 80;
  mouse.Poll();
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_X), 30);
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_Y), 30);
  screen.cursorX = 135;
  mouse.Poll();
  const InputChannelPtr& x = mouse.GetChannel(INPUT_MOUSE_X);
  EXPECT_EQ(x->currentValue - x->previousValue, 5);
  mouse.Poll();  // not moved: no movement
  EXPECT_EQ(x->currentValue - x->previousValue, 0);
  EXPECT_TRUE(screen.moves.empty());  // a visible pointer is never moved
}

// The game puts the pointer at a point of its window (the map's city panel
// under the scryer) by writing the channels in the client pixels it reads
// them in: the system cursor lands on that point of the window, wherever the
// window stands on the screen, and the next poll reads the point back.
TEST_F(KeyboardMouseFromSdl, WritingThePositionPutsThePointerAtThatPointOfTheWindow) {
  for (const auto& [left, top] : {std::pair{100, 50}, std::pair{128, 128}, std::pair{0, 0}}) {
    screen.clientLeft = left;
    screen.clientTop = top;
    screen.moves.clear();
    const InputChannelPtr& x = mouse.GetChannel(INPUT_MOUSE_X);
    const InputChannelPtr& y = mouse.GetChannel(INPUT_MOUSE_Y);
    x->SetValue(300);
    y->SetValue(200);
    ASSERT_FALSE(screen.moves.empty());
    EXPECT_EQ(screen.moves.back(), std::make_pair(300 + left, 200 + top)) << "window at " << left << "," << top;
    mouse.Poll();
    EXPECT_EQ(Value(mouse, INPUT_MOUSE_X), 300);
    EXPECT_EQ(Value(mouse, INPUT_MOUSE_Y), 200);
  }
}

// A click counts where it happened: the pointer went down at (40, 60) and
// up at (45, 60) and had moved on to (300, 200) by the poll of the frame
// that takes both; while each event is offered, the position channels hold
// its point, and afterwards the polled position and movement again.
TEST_F(KeyboardMouseFromSdl, AButtonEventHoldsThePointWhereItHappenedWhileItIsOffered) {
  screen.cursorX = 130;
  screen.cursorY = 80;
  mouse.Poll();
  Button(SDL_BUTTON_LEFT, true, 40, 60);
  Button(SDL_BUTTON_LEFT, false, 45, 60);
  screen.cursorX = 400;
  screen.cursorY = 250;
  mouse.Poll();
  const std::vector<InputEvent> events = mouse.GetChangedInputs();
  ASSERT_EQ(events.size(), 2u);
  mouse.BeginEvent(0);
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_X), 40);
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_Y), 60);
  mouse.BeginEvent(1);
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_X), 45);
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_Y), 60);
  mouse.EndEvents();
  const InputChannelPtr& x = mouse.GetChannel(INPUT_MOUSE_X);
  const InputChannelPtr& y = mouse.GetChannel(INPUT_MOUSE_Y);
  EXPECT_EQ(x->currentValue, 300);
  EXPECT_EQ(y->currentValue, 200);
  EXPECT_EQ(x->currentValue - x->previousValue, 270);
  EXPECT_EQ(y->currentValue - y->previousValue, 170);
  EXPECT_TRUE(screen.moves.empty());  // nothing moved the system cursor
}

// A hidden pointer (a level hides it) is followed wherever it is placed, and
// put back at the centre only near an edge, the next movement counting from
// there. Client area 801 x 601 at screen (100, 50): centre (400, 300), edge
// margins of 100 and 75 pixels.
TEST_F(KeyboardMouseFromSdl, HiddenPointerIsFollowedAndPutBackAtTheCentreNearAnEdge) {
  const InputChannelPtr& x = mouse.GetChannel(INPUT_MOUSE_X);
  const InputChannelPtr& y = mouse.GetChannel(INPUT_MOUSE_Y);
  screen.cursorX = 500;
  screen.cursorY = 350;
  mouse.Poll();
  screen.visible = false;
  struct Step {
    int toX, toY;        // client point the pointer is moved to before the poll
    int dx, dy;          // movement read
    bool putBack;        // the pointer is at the centre afterwards
  } steps[] = {
      {400, 300, 0, 0, false},      // resting: no movement, the pointer stays
      {170, 300, -230, 0, false},   // placed in the left third
      {630, 320, 460, 20, false},   // placed in the right third: followed all the way
      {630, 320, 0, 0, false},
      {795, 320, 165, 0, true},     // near the right edge: back to the centre
      {420, 300, 20, 0, false},     // counted from the centre
      {420, 20, 0, -280, true},     // near the top edge
      {380, 310, -20, 10, false},   // counted from the centre again
  };
  for (const Step& step : steps) {
    screen.cursorX = 100 + step.toX;
    screen.cursorY = 50 + step.toY;
    mouse.Poll();
    EXPECT_EQ(x->currentValue, step.toX);
    EXPECT_EQ(x->currentValue - x->previousValue, step.dx) << step.toX << "," << step.toY;
    EXPECT_EQ(y->currentValue - y->previousValue, step.dy) << step.toX << "," << step.toY;
    if (step.putBack) {
      EXPECT_EQ(std::make_pair(screen.cursorX, screen.cursorY), std::make_pair(500, 350));
    } else {
      EXPECT_EQ(std::make_pair(screen.cursorX, screen.cursorY), std::make_pair(100 + step.toX, 50 + step.toY));
    }
  }
  // Shown again, a pointer near the edge stays where it is.
  screen.visible = true;
  screen.cursorX = 105;
  screen.cursorY = 55;
  mouse.Poll();
  EXPECT_EQ(std::make_pair(screen.cursorX, screen.cursorY), std::make_pair(105, 55));
}

// Where the system cursor cannot be moved (a display that refuses), a hidden
// pointer near an edge stays there, and the next movement counts from where
// it is: read from the centre it would jump across the window.
TEST_F(KeyboardMouseFromSdl, HiddenPointerThatCannotBePutBackCountsFromWhereItIs) {
  const InputChannelPtr& x = mouse.GetChannel(INPUT_MOUSE_X);
  screen.cursorX = 500;
  screen.cursorY = 350;
  mouse.Poll();
  screen.visible = false;
  screen.stuck = true;
  struct Step {
    int toX;  // client x the pointer is moved to before the poll
    int dx;   // movement read
  } steps[] = {{795, 395}, {790, -5}, {798, 8}, {400, -398}};
  for (const Step& step : steps) {
    screen.cursorX = 100 + step.toX;
    mouse.Poll();
    EXPECT_EQ(x->currentValue, step.toX);
    EXPECT_EQ(x->currentValue - x->previousValue, step.dx) << step.toX;
    EXPECT_EQ(screen.cursorX, 100 + step.toX);
  }
}

TEST_F(KeyboardMouseFromSdl, InactiveMouseReadsZeroAndWritesMoveTheCursor) {
  screen.cursorX = 300;
  screen.cursorY = 200;
  mouse.Deactivate();
  mouse.Poll();
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_X), 0);
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_Y), 0);

  // Writes carry client pixels: X, then Y, the cursor ends at the final
  // point of the window (its client area at 100, 50 on the screen).
  mouse.GetChannel(INPUT_MOUSE_X)->SetValue(640);
  mouse.GetChannel(INPUT_MOUSE_Y)->SetValue(480);
  EXPECT_EQ(screen.moves, (std::vector<std::pair<int, int>>{{740, 50}, {740, 530}}));
  EXPECT_EQ(Value(mouse, INPUT_MOUSE_X), 640);
}

}  // namespace
}  // namespace tesk
