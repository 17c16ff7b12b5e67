#pragma once
// InputEvent: one change of an input, as the devices report it and the
// input handlers receive it: what happened (pressed, released, repeated by
// the keyboard, or a typed character), which input (an input code; for a
// character the character code instead) and which device (its device id).
//
//   bool OnInput(const InputEvent& e) {
//     if (e.type == INPUT_EVENT_CHARACTER) { text += char16_t(e.code); return true; }
//     return false;
//   }

namespace tesk {

enum InputEventType : int {
  INPUT_EVENT_PRESSED = 1,
  INPUT_EVENT_RELEASED = 2,
  INPUT_EVENT_REPEAT = 3,     // a key held down, repeated by the keyboard
  INPUT_EVENT_CHARACTER = 4,  // code holds the typed character
};

struct InputEvent {
  int type = 0;
  int code = 0;
  int deviceId = 0;

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace tesk
