#include "platform/win32/input/InputMessageHook.h"

#include "engine/core/app/Application.h"
#include "platform/win32/input/Win32Keyboard.h"
#include "platform/win32/input/Win32Mouse.h"

namespace tesk {
namespace {

struct HookRecord {
  Win32Keyboard* keyboard = nullptr;
  Win32Mouse* mouse = nullptr;
  std::function<void()> close;
};

HookRecord& Record() {
  static HookRecord record;
  return record;
}

}  // namespace

void InputMessageHook::SetKeyboard(Win32Keyboard* keyboard) { Record().keyboard = keyboard; }
void InputMessageHook::SetMouse(Win32Mouse* mouse) { Record().mouse = mouse; }
Win32Keyboard* InputMessageHook::GetKeyboard() { return Record().keyboard; }
Win32Mouse* InputMessageHook::GetMouse() { return Record().mouse; }

bool InputMessageHook::OfferMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HookRecord& r = Record();
  if (r.keyboard && r.keyboard->HandleMessage(message, wParam, lParam)) return true;
  if (r.mouse && r.mouse->HandleMessage(message, wParam, lParam)) return true;
  return false;
}

void InputMessageHook::RequestClose() {
  HookRecord& r = Record();
  if (r.close) {
    r.close();
  } else if (Application* app = GetApplication()) {
    app->RequestShutdown(true);
  }
}

void InputMessageHook::SetCloseHandler(std::function<void()> handler) {
  Record().close = std::move(handler);
}

}  // namespace tesk
