/*
 * Turns an SDL key's keycode and scancode into a Windows virtual-key code in three steps, each
 * tried only when the one before gave nothing. First, a layout letter a to z wins. Next, a fixed
 * table maps digits, editing, function, keypad and modifier keys by their physical place. Last, a
 * letter place that the layout fills with a punctuation mark or another symbol is mapped from its
 * keycode.
 */
#include "compat/win32/VirtualKeys.h"

#include <SDL.h>

namespace tesk {

// Letters are checked first, so a layout that puts 'a' on the key in the Q place gives 'A' here,
// whatever the scancode is.
unsigned VirtualKeyFromSdl(std::int32_t keycode, int scancode) {
  // Letters follow the layout (keycode); everything else its place.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + static_cast<unsigned>(keycode - SDLK_a);

  // Only non-letter keycodes get this far. Digits go by place, so the top-row key 1 gives '1' even
  // where the layout types another symbol there unshifted.
  switch (static_cast<SDL_Scancode>(scancode)) {
    case SDL_SCANCODE_1: return '1';
    case SDL_SCANCODE_2: return '2';
    case SDL_SCANCODE_3: return '3';
    case SDL_SCANCODE_4: return '4';
    case SDL_SCANCODE_5: return '5';
    case SDL_SCANCODE_6: return '6';
    case SDL_SCANCODE_7: return '7';
    case SDL_SCANCODE_8: return '8';
    case SDL_SCANCODE_9: return '9';
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    // Keypad Enter and main Enter give the same code, so the result cannot tell them apart.
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    // The non-US hash key shares VK_OEM_5 with backslash, since keyboards carry one or the other
    // in that place.
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_F1: return VK_F1;
    case SDL_SCANCODE_F2: return VK_F2;
    case SDL_SCANCODE_F3: return VK_F3;
    case SDL_SCANCODE_F4: return VK_F4;
    case SDL_SCANCODE_F5: return VK_F5;
    case SDL_SCANCODE_F6: return VK_F6;
    case SDL_SCANCODE_F7: return VK_F7;
    case SDL_SCANCODE_F8: return VK_F8;
    case SDL_SCANCODE_F9: return VK_F9;
    case SDL_SCANCODE_F10: return VK_F10;
    case SDL_SCANCODE_F11: return VK_F11;
    case SDL_SCANCODE_F12: return VK_F12;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_1: return VK_NUMPAD1;
    case SDL_SCANCODE_KP_2: return VK_NUMPAD2;
    case SDL_SCANCODE_KP_3: return VK_NUMPAD3;
    case SDL_SCANCODE_KP_4: return VK_NUMPAD4;
    case SDL_SCANCODE_KP_5: return VK_NUMPAD5;
    case SDL_SCANCODE_KP_6: return VK_NUMPAD6;
    case SDL_SCANCODE_KP_7: return VK_NUMPAD7;
    case SDL_SCANCODE_KP_8: return VK_NUMPAD8;
    case SDL_SCANCODE_KP_9: return VK_NUMPAD9;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    // Left and right Ctrl, Shift and Alt collapse to one code each; only the GUI keys keep their
    // side.
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    default: break;
  }
  // A letter key whose layout gives a punctuation mark there is that mark's
  // key (as the comma in the place of M on some layouts); any other letter
  // key without a letter keeps the letter of its place.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // Here the place is a letter key but the keycode is not a letter a to z. For example, scancode
    // M with keycode SDLK_COMMA gives VK_OEM_COMMA.
    switch (keycode) {
      case SDLK_COMMA: return VK_OEM_COMMA;
      case SDLK_PERIOD: return VK_OEM_PERIOD;
      case SDLK_SEMICOLON: return VK_OEM_1;
      case SDLK_SLASH: return VK_OEM_2;
      case SDLK_BACKQUOTE: return VK_OEM_3;
      case SDLK_LEFTBRACKET: return VK_OEM_4;
      case SDLK_BACKSLASH: return VK_OEM_5;
      case SDLK_RIGHTBRACKET: return VK_OEM_6;
      case SDLK_QUOTE: return VK_OEM_7;
      case SDLK_MINUS: return VK_OEM_MINUS;
      case SDLK_EQUALS: return VK_OEM_PLUS;
      // Any other keycode, such as an accented letter, falls back to the place's letter: scancode
      // Q gives 'A' + (Q - A) = 'Q'.
      default: return 'A' + static_cast<unsigned>(scancode - SDL_SCANCODE_A);
    }
  }
  // Every key that neither step maps, such as F13 or a media key, gives 0.
  return 0;
}

}  // namespace tesk
