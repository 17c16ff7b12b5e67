/*
 * Creates, resizes and destroys render surfaces inside foreign native windows by forwarding to the
 * compat layer's child-window calls. Creation passes along the game window's handle and returns
 * null when there is no render window.
 */
#include "platform/win32/window/NativeChildWindow.h"

#include "compat/win32/Window.h"
#include "engine/platform/window/GameRenderWindow.h"

namespace tesk {

WindowHandle MakeWindowHandleInNativeWindow(std::uintptr_t nativeWindow, int width, int height) {
  GameRenderWindow* game = GetRenderWindow();
  if (!game) return nullptr;
  return CreateChildOfNativeWindow(nativeWindow, width, height, game->GetWindowHandle());
}

void ResizeNativeWindowHandle(WindowHandle window, int width, int height) {
  ResizeChildOfNativeWindow(window, width, height);
}

void DestroyNativeWindowHandle(WindowHandle window) { DestroyWindow(window); }

}  // namespace tesk
