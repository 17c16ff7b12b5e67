/*
 * Turns virtual-key messages into input channels and queued events for one keyboard device. The
 * constructor builds a table from virtual-key code to input code, enters the keyboard in
 * InputMessageHook, then adds a channel for each mapped key. HandleMessage updates channels and
 * appends events, and GetChangedInputs hands the queue over and empties it.
 */
#include "platform/win32/input/Win32Keyboard.h"

#include "compat/win32/Messages.h"
#include "compat/win32/VirtualKeys.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/InputSubsystem.h"
#include "platform/win32/input/InputMessageHook.h"

namespace tesk {

Win32Keyboard::Win32Keyboard() {
  // 0 marks an unmapped key; map ignores codes beyond the 255-entry table.
  m_keyTable.fill(0);
  auto map = [this](unsigned vk, int code) {
    if (vk < m_keyTable.size()) m_keyTable[vk] = code;
  };
  // '1'..'9' map onto consecutive codes from INPUT_KEY_1; '0' is mapped separately because its
  // character code comes before '1' rather than after '9'.
  for (int i = 0; i < 9; ++i) map('1' + i, INPUT_KEY_1 + i);
  map('0', INPUT_KEY_0);
  const char row1[] = "QWERTYUIOP";
  // The letter rows rely on the input codes following keyboard row order: 'E' becomes INPUT_KEY_Q
  // + 2.
  for (int i = 0; row1[i]; ++i) map(row1[i], INPUT_KEY_Q + i);
  const char row2[] = "ASDFGHJKL";
  for (int i = 0; row2[i]; ++i) map(row2[i], INPUT_KEY_A + i);
  const char row3[] = "ZXCVBNM";
  for (int i = 0; row3[i]; ++i) map(row3[i], INPUT_KEY_Z + i);
  for (int i = 0; i < 12; ++i) map(VK_F1 + i, INPUT_KEY_F1 + i);
  map(VK_NUMPAD7, INPUT_KEY_NUMPAD_7);
  map(VK_NUMPAD8, INPUT_KEY_NUMPAD_8);
  map(VK_NUMPAD9, INPUT_KEY_NUMPAD_9);
  map(VK_MULTIPLY, INPUT_KEY_NUMPAD_MULTIPLY);
  map(VK_SUBTRACT, INPUT_KEY_NUMPAD_MINUS);
  map(VK_NUMPAD4, INPUT_KEY_NUMPAD_4);
  map(VK_NUMPAD5, INPUT_KEY_NUMPAD_5);
  map(VK_NUMPAD6, INPUT_KEY_NUMPAD_6);
  map(VK_ADD, INPUT_KEY_NUMPAD_PLUS);
  // Both plus keys feed the same numpad-plus code.
  map(VK_OEM_PLUS, INPUT_KEY_NUMPAD_PLUS);
  map(VK_NUMPAD1, INPUT_KEY_NUMPAD_1);
  map(VK_NUMPAD2, INPUT_KEY_NUMPAD_2);
  map(VK_NUMPAD3, INPUT_KEY_NUMPAD_3);
  map(VK_NUMPAD0, INPUT_KEY_NUMPAD_0);
  map(VK_DECIMAL, INPUT_KEY_NUMPAD_PERIOD);
  map(VK_DIVIDE, INPUT_KEY_NUMPAD_DIVIDE);
  map(VK_OEM_3, INPUT_KEY_TILDE);
  map(VK_ESCAPE, INPUT_KEY_ESCAPE);
  map(VK_OEM_MINUS, INPUT_KEY_MINUS);
  map(VK_BACK, INPUT_KEY_BACK);
  map(VK_TAB, INPUT_KEY_TAB);
  map(VK_OEM_4, INPUT_KEY_LEFT_BRACKET);
  map(VK_OEM_6, INPUT_KEY_RIGHT_BRACKET);
  map(VK_RETURN, INPUT_KEY_RETURN);
  map(VK_OEM_5, INPUT_KEY_BACKSLASH);
  map(VK_OEM_COMMA, INPUT_KEY_COMMA);
  map(VK_OEM_PERIOD, INPUT_KEY_PERIOD);
  map(VK_OEM_2, INPUT_KEY_SLASH);
  map(VK_SPACE, INPUT_KEY_SPACE);
  map(VK_CAPITAL, INPUT_KEY_CAPS_LOCK);
  map(VK_NUMLOCK, INPUT_KEY_NUM_LOCK);
  map(VK_SCROLL, INPUT_KEY_SCROLL_LOCK);
  map(VK_UP, INPUT_KEY_UP);
  map(VK_LEFT, INPUT_KEY_LEFT);
  map(VK_RIGHT, INPUT_KEY_RIGHT);
  map(VK_DOWN, INPUT_KEY_DOWN);
  map(VK_PAUSE, INPUT_KEY_PAUSE);
  map(VK_HOME, INPUT_KEY_HOME);
  map(VK_END, INPUT_KEY_END);
  map(VK_PRIOR, INPUT_KEY_PAGE_UP);
  map(VK_NEXT, INPUT_KEY_PAGE_DOWN);
  map(VK_INSERT, INPUT_KEY_INSERT);
  map(VK_DELETE, INPUT_KEY_DELETE);
  map(VK_SHIFT, INPUT_KEY_SHIFT);
  map(VK_CONTROL, INPUT_KEY_CONTROL);
  map(VK_MENU, INPUT_KEY_ALT);

  InputMessageHook::SetKeyboard(this);
  for (int code : m_keyTable) {
    if (code != 0) AddChannel(code);
  }
}

Win32Keyboard::~Win32Keyboard() {
  // Leaves the hook only if it still points here, so a keyboard entered later is not cut off.
  if (InputMessageHook::GetKeyboard() == this) InputMessageHook::SetKeyboard(nullptr);
}

int Win32Keyboard::GetInputCode(WPARAM virtualKey) const {
  return virtualKey < m_keyTable.size() ? m_keyTable[virtualKey] : 0;
}

std::vector<InputEvent> Win32Keyboard::GetChangedInputs() {
  std::vector<InputEvent> out;
  // Swapping hands over the queue and leaves it empty for the next messages.
  out.swap(m_pending);
  return out;
}

bool Win32Keyboard::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const int code = GetInputCode(wParam);
      if (code == 0) return false;
      SetChannelValue(code, 1);
      // Bit 30 of lParam is the key's previous state: when it is set the key was already down, so
      // the press is a repeat; an lParam of 0 gives a press.
      const bool wasDown = (static_cast<std::uint64_t>(lParam) & (1u << 30)) != 0;
      const int type = wasDown ? INPUT_EVENT_REPEAT : INPUT_EVENT_PRESSED;
      if (wParam == VK_F4) {
        const PlatformInputSystem* input = GetInputSystem();
        // Alt is read through the input system when one exists, otherwise from this keyboard's own
        // channel.
        const InputChannelPtr& alt =
            input ? input->GetChannel(INPUT_KEY_ALT, -1) : GetChannel(INPUT_KEY_ALT);
        // The close is requested before the F4 event is queued.
        if (alt && alt->currentValue != 0) InputMessageHook::RequestClose();
      }
      m_pending.push_back({type, code, GetDeviceId()});
      return true;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const int code = GetInputCode(wParam);
      if (code == 0) return false;
      SetChannelValue(code, 0);
      m_pending.push_back({INPUT_EVENT_RELEASED, code, GetDeviceId()});
      return true;
    }
    case WM_CHAR:
      // Every character message is taken, with wParam stored as the event code.
      m_pending.push_back({INPUT_EVENT_CHARACTER, static_cast<int>(wParam), GetDeviceId()});
      return true;
    default:
      return false;
  }
}

}  // namespace tesk
