#pragma once
// Render surfaces inside other toolkits' windows: a developer tool that
// shows engine drawing in a window of its own toolkit passes that window's
// native X11 id and gets a WindowHandle the renderer can make a render
// context for (PlatformRenderer::AddRenderContext). The surface is a child
// window with the game window's pixel format, so the game's one OpenGL
// context, with its textures and fonts, draws into it.
//
//   WindowHandle view = MakeWindowHandleInNativeWindow(xid, 300, 50);
//   RenderContext* context = view ? GetRenderer()->AddRenderContext(view, false) : nullptr;
//   ...
//   GetRenderer()->RemoveRenderContext(context);
//   DestroyNativeWindowHandle(view);
//
// Null when there is no game window on X11 or the id is unknown.
#include <cstdint>

#include "engine/platform/window/RendererServices.h"

namespace tesk {

WindowHandle MakeWindowHandleInNativeWindow(std::uintptr_t nativeWindow, int width, int height);
void ResizeNativeWindowHandle(WindowHandle window, int width, int height);
void DestroyNativeWindowHandle(WindowHandle window);

}  // namespace tesk
