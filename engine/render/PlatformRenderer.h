#pragma once
// The engine's one drawing interface: immediate 2D (and simple 3D)
// primitives, textured rectangles and triangles, the view-matrix stack, the
// viewport and orthographic canvas view, render contexts (one per window) and
// the frame with its overlays (pause screen, software cursor, read-outs).
// Every draw reaches the device in the caller's order.
//
//   PlatformRenderer* r = GetRenderer();
//   r->BeginRenderFrame();
//   r->DrawAABB2d(Vector2(0, 0), Vector2(10, 5), Rgba::kRed, true);
//   r->EndRenderFrame();
//
// The back end (platform/dx8) overrides the drawing slots; the viewport,
// canvas mapping, frame and context bookkeeping live here. RecordingRenderer
// (engine/render/RecordingRenderer.h) records calls for tests.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/UnicodeString.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/IntVector2.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/platform/window/RendererServices.h"
#include "engine/render/BlendAndAlignment.h"
#include "engine/render/RenderContext.h"

namespace tesk {

class Texture;
class Font;
class Image;
class TeskPath;
struct TextureParams;

struct TextureUseStats {
    std::uint32_t width = 0, height = 0, memory = 0, bindCount = 0;
};

class PlatformRenderer : public SubsystemImplementation, public RendererServices {
public:
    PlatformRenderer();
    ~PlatformRenderer() override;

    // Subsystem steps.
    void Startup() override;
    void Preload() override {}
    void Shutdown() override;
    void Update() override {}

    // Viewport and clip area fitted to the whole window.
    void UpdateViewAndProjection() override;

    virtual void DrawAABB2d(const Vector2& min, const Vector2& max, const Rgba& c0, const Rgba& c1, const Rgba& c2,
                            const Rgba& c3, bool filled) {}
    virtual void DrawAABB2d(const Vector2& min, const Vector2& max, const Rgba& colour, bool filled) = 0;
    virtual void DrawVector2d(const Vector2& start, const Vector2& end, const Rgba& startColour,
                              const Rgba& endColour, float width) = 0;
    virtual void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2& uvMin,
                                    const Vector2& uvMax, float rotationDegrees, const Vector2& scale,
                                    const Rgba& c0, const Rgba& c1, const Rgba& c2, const Rgba& c3) {}
    virtual void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2& uvMin,
                                    const Vector2& uvMax, float rotationDegrees, const Vector2& scale,
                                    const Rgba& colour) = 0;
    virtual void DrawTexturedTriangle2d(Texture* texture, const Vector2& p0, const Vector2& uv0, const Vector2& p1,
                                        const Vector2& uv1, const Vector2& p2, const Vector2& uv2,
                                        const Rgba& colour, const Rgba& addColour) = 0;
    virtual void DrawTexturedTriangle3d(Texture* texture, const Vector3& p0, const Vector2& uv0, const Vector3& p1,
                                        const Vector2& uv1, const Vector3& p2, const Vector2& uv2,
                                        const Rgba& colour) = 0;
    void ChangeDisplayMode(int width, int height, bool fullscreen) override = 0;
    void Clear(const Rgba& colour) override = 0;
    virtual void TranslateView(const Vector3& offset) = 0;
    virtual void RotateView(float angleRadians, const Vector3& axis) = 0;
    virtual void MultiplyViewByPerspective(float left, float right, float bottom, float top, float zNear,
                                           float zFar) = 0;
    virtual void ScaleViewAbout(const Vector3& scale, const Vector3& centre) = 0;
    virtual Vector2 ProjectToScreen(const Vector3& point) = 0;
    virtual void PushViewMatrix() {}
    virtual void PopViewMatrix() {}
    virtual void SetCurrentTexture(Texture* texture, int stage = 0) = 0;
    virtual void DrawCircle2d(const Vector2& centre, float radius, const Rgba& colour, int segments = -1) = 0;
    virtual void DrawGradientCircle2d(const Vector2& centre, float radius, const Rgba& centreColour,
                                      const Rgba& rimColour, int segments = -1) = 0;
    virtual void DrawTexturedArc2d(Texture* texture, const Vector2& centre, float radius, float startDegrees,
                                   float sweepDegrees, const Rgba& colour, int segments = -1) = 0;
    virtual void DrawPoint(const Vector2& position, float size, const Rgba& colour) = 0;
    virtual void DrawPoints(const Vector2* positions, int count, float size, const Rgba& colour) = 0;
    // numPositions must be even: each pair is one line.
    virtual void DrawLines(const Vector2* positions, int numPositions, int width, const Rgba& colour) = 0;
    virtual void DrawGradientLines(const Vector2* positions, int numPositions, int thickness,
                                   const Rgba& endColour, const Rgba& startColour) {}
    virtual void SetBlendFactors(BlendFactor source, BlendFactor destination) = 0;
    // Texture creation belongs to the texture registry's back end.
    virtual Texture* CreateTextureFromImage(Image* image, const TextureParams& params) { return nullptr; }
    virtual Texture* CreateTextureFromFile(const TeskPath& colour, const TextureParams& params) { return nullptr; }
    virtual Texture* CreateTextureFromFiles(const TeskPath& colour, const TeskPath& alpha,
                                            const TextureParams& params) {
        return nullptr;
    }
    int GetAdapterIndexForWindow(WindowHandle window) override { return 0; }
    bool MoveRenderContextToWindowAdapter(RenderContext* context) override { return false; }
    virtual void CreateInterface() = 0;
    virtual void ReleaseInterface() = 0;
    virtual void BeginFrameStats();
    virtual void DrawRenderStats();
    virtual void HandlePresentResult(bool presented) {}
    virtual void ReleaseRenderContext(RenderContext* context) {}
    virtual bool IsDeviceReady() { return false; }
    virtual void SetViewport(const IntVector2& position, const IntVector2& size) = 0;
    virtual void SetOrthoProjection(float left, float top, float right, float bottom) = 0;
    virtual void SetDepthClipRect(const IntVector2& position, const IntVector2& size) = 0;
    // The area of the render target's pixels (x1, y1 exclusive) that the
    // draws between BeginDrawnArea and EndDrawnArea may have touched; a
    // renderer that cannot tell answers kUnknown. SetPixelClip keeps later
    // draws within such an area (null: within the viewport again); a
    // renderer without clipping draws them whole.
    struct PixelArea {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    enum class DrawnArea { kUnknown, kNothing, kSome };
    virtual void BeginDrawnArea() {}
    virtual DrawnArea EndDrawnArea(PixelArea* area) { return DrawnArea::kUnknown; }
    virtual void SetPixelClip(const PixelArea* clip) {}
    virtual RenderContext* CreateRenderContext(WindowHandle window, bool fullscreen) { return nullptr; }
    virtual void HandleFocusPause();

    // Text (engine/render/font/TextDrawing.cpp): one textured quad per glyph,
    // laid along the base line turned by the rotation. A null font means the
    // font system's current font; without a running font system nothing is
    // drawn.
    void DrawText(const Vector2& position, const UnicodeString& text, Font* font, const Rgba& colour, float height,
                  float rotationDegrees);
    void DrawTextWithCurrentFont(const Vector2& position, const UnicodeString& text, const Rgba& colour,
                                 float height, float rotationDegrees);
    // Wrapped into the box's width (backslash-n breaks lines), each line
    // aligned by the horizontal and the whole text by the vertical alignment
    // (0 left or top, 1 centre, 2 right or bottom).
    void DrawTextInBox(const AABB2d& box, const UnicodeString& text, const Rgba& colour, float lineHeight,
                       Font* font, int horizontal, int vertical);

    // Frame.
    void BeginRenderFrame();
    void EndRenderFrame();
    void DrawFrameOverlays();
    void DrawSoftwareCursor();
    void DrawFpsOverlay();

    // Render contexts.
    RenderContext* AddRenderContext(WindowHandle window, bool fullscreen) override;
    void RemoveRenderContext(RenderContext* context);
    void SetCurrentRenderContext(RenderContext* context);
    void SetDefaultRenderContext(RenderContext* context) override;
    RenderContext* GetCurrentRenderContext() const { return m_currentContext; }
    RenderContext* GetDefaultRenderContext() const { return m_defaultContext; }
    const std::vector<RenderContext*>& GetRenderContexts() const { return m_contexts; }

    // Convenience draws.
    void DrawTexturedRectFull2d(Texture* texture, const Vector2& min, const Vector2& max, float rotationDegrees,
                                const Vector2& scale, const Rgba& colour);
    void DrawTexturedRectCentered2d(Texture* texture, const Vector2& centre, const Vector2& size,
                                    float rotationDegrees, const Vector2& scale, const Rgba& colour);
    void DrawTexturedRectCenteredUV2d(Texture* texture, const Vector2& centre, const Vector2& size,
                                      const Vector2& uvMin, const Vector2& uvMax, float rotationDegrees,
                                      const Vector2& scale, const Rgba& colour);

    // Viewport, clip area and canvas mapping.
    void SetViewportForWindow(const IntVector2& position, const IntVector2& size) override;
    void SetClipRectForWindow(const IntVector2& position, const IntVector2& size);
    void SetProjectionForWindow(const IntVector2& position, const IntVector2& size) override {
        SetClipRectForWindow(position, size);
    }
    void UpdateViewport();
    void ResetClipRect();
    void UpdateProjection() override { ResetClipRect(); }
    IntVector2 GetViewportSize() const;
    IntVector2 GetViewportPosition() const { return m_viewportPosition; }
    // Fractions (x0, y0, x1, y1) of the last desired viewport inside the window.
    AABB2d GetVisibleFraction() const { return m_visibleFraction; }
    AABB2d MapAreaToVisible(const AABB2d& area) const;
    void SetOrthoViewForRect(const AABB2d& area) override;
    void SetOrthoProjectionForArea(const Vector2& min, const Vector2& max);
    void SetOrthoProjectionForEdges(float left, float top, float right, float bottom);
    void SetWindowOrthoProjection(bool yUp);
    Vector2 WindowToVirtualScreen(const IntVector2& pixel, const AABB2d& area) const override;
    IntVector2 VirtualScreenToWindow(const Vector2& point, const AABB2d& area) const override;
    void ScaleViewAbout2d(const Vector2& scale, const Vector2& centre);
    void RotateViewAboutPoint(float angleRadians, const Vector2& point);

    // Statistics (while "ShowRenderStats" is set).
    void ClearRenderStats();
    void RecordTextureUse(Texture* texture);
    void CountTriangles(std::uint32_t n);
    void CountMiscPrimitives(std::uint32_t n);
    std::string FormatRenderStats() const;
    static bool RenderStatsEnabled();
    static bool CreateDepthBufferEnabled();

    bool IsPaused() const { return m_paused; }

    // The window's client size in pixels (the render window's).
    virtual IntVector2 GetWindowSize() const;

    // Overlays drawn by subsystems this renderer does not know (developer
    // console, effect statistics): each runs at its place in the frame's
    // overlays while it is set.
    enum class Overlay { DevConsole, EffectStats, Count };
    static void SetOverlay(Overlay which, std::function<void(PlatformRenderer&)> draw);

protected:
    RenderContext* m_currentContext = nullptr;
    RenderContext* m_defaultContext = nullptr;
    std::vector<RenderContext*> m_contexts;
    std::map<Texture*, TextureUseStats> m_textureStats;
    std::uint32_t m_triangleCount = 0;
    std::uint32_t m_miscPrimitiveCount = 0;
    AABB2d m_visibleFraction{0.0f, 0.0f, 1.0f, 1.0f};
    IntVector2 m_viewportPosition;
    IntVector2 m_viewportSize;
    bool m_paused = false;
};

// The renderer subsystem's implementation, null when none runs.
PlatformRenderer* GetRenderer();

}  // namespace tesk
