#pragma once
// Input codes: one signed 32-bit number per input (or output) of any device.
// Keyboard keys, mouse buttons and axes, pad buttons, sticks, triggers and
// vibration motors share one code space, so a handler or a binding needs
// only the code to know which input it is. Code 0 means "no input"; no
// channel carries it. Buttons and keys read 1 while down and 0 while up.
//
//   if (event.code == INPUT_KEY_ESCAPE && event.type == INPUT_EVENT_PRESSED) ...
//
// The text names of the codes (for bindings) are in BindSystem.

namespace tesk {

enum InputCode : int {
  UNKNOWN_INPUT_DESCRIPTION = 0,

  // Mouse.
  INPUT_MOUSE_X = 1,  // pointer position, window client pixels
  INPUT_MOUSE_Y = 2,
  INPUT_MOUSE_Z = 3,      // signed notch count of the last wheel turn
  INPUT_MOUSE_WHEEL = 4,  // events only: pressed = towards the user, released = away
  INPUT_MOUSE_BUTTON_LEFT = 5,
  INPUT_MOUSE_BUTTON_RIGHT = 6,
  INPUT_MOUSE_BUTTON_MIDDLE = 7,
  INPUT_MOUSE_BUTTON_3 = 8,  // 8 to 12: named, produced by no device
  INPUT_MOUSE_BUTTON_7 = 12,

  // Keyboard.
  INPUT_KEY_TILDE = 13,
  INPUT_KEY_ESCAPE = 14,
  INPUT_KEY_1 = 15,  // 15 to 23: "1" to "9"
  INPUT_KEY_9 = 23,
  INPUT_KEY_0 = 24,
  INPUT_KEY_MINUS = 25,
  INPUT_KEY_EQUALS = 26,
  INPUT_KEY_BACK = 27,
  INPUT_KEY_TAB = 28,
  INPUT_KEY_Q = 29, INPUT_KEY_W, INPUT_KEY_E, INPUT_KEY_R, INPUT_KEY_T,
  INPUT_KEY_Y, INPUT_KEY_U, INPUT_KEY_I, INPUT_KEY_O, INPUT_KEY_P,  // 29 to 38
  INPUT_KEY_LEFT_BRACKET = 39,
  INPUT_KEY_RIGHT_BRACKET = 40,
  INPUT_KEY_RETURN = 41,
  INPUT_KEY_A = 42, INPUT_KEY_S, INPUT_KEY_D, INPUT_KEY_F, INPUT_KEY_G,
  INPUT_KEY_H, INPUT_KEY_J, INPUT_KEY_K, INPUT_KEY_L,  // 42 to 50
  INPUT_KEY_SEMICOLON = 51,
  INPUT_KEY_APOSTROPHE = 52,
  INPUT_KEY_BACKSLASH = 53,
  INPUT_KEY_Z = 54, INPUT_KEY_X, INPUT_KEY_C, INPUT_KEY_V, INPUT_KEY_B,
  INPUT_KEY_N, INPUT_KEY_M,  // 54 to 60
  INPUT_KEY_COMMA = 61,
  INPUT_KEY_PERIOD = 62,
  INPUT_KEY_SLASH = 63,
  INPUT_KEY_SPACE = 64,
  INPUT_KEY_CAPS_LOCK = 65,
  INPUT_KEY_F1 = 66,  // 66 to 77: F1 to F12
  INPUT_KEY_F2 = 67,
  INPUT_KEY_F3 = 68,
  INPUT_KEY_F4 = 69,
  INPUT_KEY_F12 = 77,
  INPUT_KEY_NUM_LOCK = 78,
  INPUT_KEY_SCROLL_LOCK = 79,
  INPUT_KEY_NUMPAD_7 = 80,
  INPUT_KEY_NUMPAD_8 = 81,
  INPUT_KEY_NUMPAD_9 = 82,
  INPUT_KEY_NUMPAD_MULTIPLY = 83,
  INPUT_KEY_NUMPAD_MINUS = 84,
  INPUT_KEY_NUMPAD_4 = 85,
  INPUT_KEY_NUMPAD_5 = 86,
  INPUT_KEY_NUMPAD_6 = 87,
  INPUT_KEY_NUMPAD_PLUS = 88,
  INPUT_KEY_NUMPAD_1 = 89,
  INPUT_KEY_NUMPAD_2 = 90,
  INPUT_KEY_NUMPAD_3 = 91,
  INPUT_KEY_NUMPAD_0 = 92,
  INPUT_KEY_NUMPAD_PERIOD = 93,
  INPUT_KEY_NUMPAD_ENTER = 94,  // named; the keypad's Enter arrives as INPUT_KEY_RETURN
  INPUT_KEY_NUMPAD_DIVIDE = 95,
  INPUT_KEY_UP = 96,
  INPUT_KEY_LEFT = 97,
  INPUT_KEY_RIGHT = 98,
  INPUT_KEY_DOWN = 99,
  INPUT_KEY_PAUSE = 100,
  INPUT_KEY_HOME = 101,
  INPUT_KEY_END = 102,
  INPUT_KEY_PAGE_UP = 103,
  INPUT_KEY_PAGE_DOWN = 104,
  INPUT_KEY_INSERT = 105,
  INPUT_KEY_DELETE = 106,
  INPUT_KEY_SHIFT = 107,
  INPUT_KEY_CONTROL = 108,
  INPUT_KEY_ALT = 109,

  // Game pad.
  INPUT_PAD_DPAD_UP = 110,
  INPUT_PAD_DPAD_DOWN = 111,
  INPUT_PAD_DPAD_LEFT = 112,
  INPUT_PAD_DPAD_RIGHT = 113,
  INPUT_PAD_LEFT_SHOULDER = 114,
  INPUT_PAD_LEFT_TRIGGER = 115,  // 0 to 255
  INPUT_PAD_RIGHT_SHOULDER = 116,
  INPUT_PAD_RIGHT_TRIGGER = 117,  // 0 to 255
  INPUT_PAD_LEFT_THUMB = 118,
  INPUT_PAD_RIGHT_THUMB = 119,
  INPUT_PAD_LEFT_STICK_X = 120,  // 120 to 123: -32767 to 32767, Y up
  INPUT_PAD_LEFT_STICK_Y = 121,
  INPUT_PAD_RIGHT_STICK_X = 122,
  INPUT_PAD_RIGHT_STICK_Y = 123,
  INPUT_PAD_BUTTON_X = 124,
  INPUT_PAD_BUTTON_Y = 125,
  INPUT_PAD_BUTTON_A = 126,
  INPUT_PAD_BUTTON_B = 127,
  INPUT_PAD_LEFT_MOTOR = 128,  // outputs, 0 to 65535
  INPUT_PAD_RIGHT_MOTOR = 129,
  INPUT_PAD_BACK = 130,
  INPUT_PAD_START = 131,

  INPUT_CODE_LAST = 131,  // no device produces a higher code
};

// Whether the key types a character into a text field: the letters, the
// digits, the punctuation keys, Space and the keypad's digits and signs.
constexpr bool IsTypingKey(int code) {
  return code == INPUT_KEY_TILDE || (code >= INPUT_KEY_1 && code <= INPUT_KEY_EQUALS) ||
         (code >= INPUT_KEY_Q && code <= INPUT_KEY_RIGHT_BRACKET) ||
         (code >= INPUT_KEY_A && code <= INPUT_KEY_SPACE) ||
         (code >= INPUT_KEY_NUMPAD_7 && code <= INPUT_KEY_NUMPAD_PERIOD) || code == INPUT_KEY_NUMPAD_DIVIDE;
}

}  // namespace tesk
