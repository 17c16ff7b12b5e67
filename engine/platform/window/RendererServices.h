#pragma once
// What the render window asks of the renderer: a render context for its
// window, display-mode changes, the viewport, clip area and orthographic view
// of the canvas, and the conversions between window pixels and canvas units.
// The renderer (engine/render/PlatformRenderer.h) implements it and installs
// itself with SetRendererServices when it starts; the window reaches it with
// GetRendererServices (null when no renderer runs: every window operation then
// skips its drawing side).
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/IntVector2.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"

namespace tesk {

struct Win32Window;
using WindowHandle = Win32Window*;   // the platform window (compat/win32 HWND)
class RenderContext;

class RendererServices {
public:
    virtual ~RendererServices() = default;

    // A context for the window on the adapter of its monitor, kept by the
    // renderer's list; the window keeps it for its life.
    virtual RenderContext* AddRenderContext(WindowHandle window, bool fullscreen) = 0;
    virtual void SetDefaultRenderContext(RenderContext* context) = 0;
    // Index of the adapter (= video device) whose monitor holds the window;
    // -1 when none.
    virtual int GetAdapterIndexForWindow(WindowHandle window) = 0;
    virtual bool MoveRenderContextToWindowAdapter(RenderContext* context) = 0;
    virtual void ChangeDisplayMode(int width, int height, bool fullscreen) = 0;

    virtual void UpdateViewAndProjection() = 0;
    virtual void Clear(const Rgba& colour) = 0;
    // Clip area fitted to the whole window.
    virtual void UpdateProjection() = 0;
    virtual void SetViewportForWindow(const IntVector2& position, const IntVector2& size) = 0;
    virtual void SetProjectionForWindow(const IntVector2& position, const IntVector2& size) = 0;
    virtual void SetOrthoViewForRect(const AABB2d& area) = 0;
    virtual Vector2 WindowToVirtualScreen(const IntVector2& pixel, const AABB2d& area) const = 0;
    virtual IntVector2 VirtualScreenToWindow(const Vector2& point, const AABB2d& area) const = 0;
};

RendererServices* GetRendererServices();
void SetRendererServices(RendererServices* services);

}  // namespace tesk
