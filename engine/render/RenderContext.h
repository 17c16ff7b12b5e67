#pragma once
// A render context draws into one window: it holds the surfaces the frame is
// drawn to and presents them. The renderer makes one per window
// (PlatformRenderer::AddRenderContext) and owns it.
namespace tesk {

class RenderContext {
public:
    // True when the context holds a back buffer to draw into.
    virtual bool HasSurfaces() const = 0;
    // Rebuilds its presentation for windowed or full-screen use.
    virtual void Recreate(bool fullscreen) {}
    virtual ~RenderContext() = default;
    // Makes its surfaces the device's render target.
    virtual void MakeCurrent() = 0;
    virtual bool BeginFrame() = 0;
    // Ends the scene and presents; false only when the device was lost.
    virtual bool EndFrame() = 0;
    virtual void ReleaseSurfaces() {}
};

}  // namespace tesk
