/*
 * Checks whether the current GLX context can copy parts of its back buffer to the window, and
 * makes that copy for each rectangle.
 */
#include "compat/d3d8/WindowCopy.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <cstring>

namespace tesk {

bool CanCopyWindowParts() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    if (!glXGetCurrentContext()) return false;   // the window draws through another interface
    Display* display = glXGetCurrentDisplay();
    if (!display || !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer"))
        return false;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer) return false;
    // Only a renderer whose name contains one of these software rasterizers passes.
    for (const char* software : {"llvmpipe", "softpipe", "swrast"})
        if (std::strstr(renderer, software)) return true;
    return false;
}

void CopyWindowParts(const std::vector<ScreenRect>& parts, int height) {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable) return;
    // GLX counts rows from the bottom: with a height of 120, a rectangle from y 10 to 30 starts at
    // row 90 and is 20 rows tall; empty rectangles are skipped.
    for (const ScreenRect& r : parts)
        if (!r.Empty()) glXCopySubBufferMESA(display, drawable, r.x0, height - r.y1, r.x1 - r.x0, r.y1 - r.y0);
}

}  // namespace tesk
