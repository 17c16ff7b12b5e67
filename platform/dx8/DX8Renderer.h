/*
 * Declares the Direct3D 8 implementation of PlatformRenderer. It overrides every drawing, view,
 * texture and context call of the engine's renderer interface, and adds helpers that the draw code
 * shares. Draws go through the current device: each one binds its texture through
 * SetCurrentTexture, selects a vertex format with SetFVF and sends a vertex array through Draw.
 * When there is no device, these steps leave the device untouched. The renderer remembers the last
 * bound texture so that repeated binds are skipped, which is why a texture must call
 * ForgetBoundTexture when its device textures go. Textures keep one device texture per entry of
 * the device list, so that list's positions are the adapter indices used throughout.
 */
#pragma once
// The renderer on our graphics device layer: one DX8Device per adapter (in
// the video system's order of monitors), one DX8RenderContext per window,
// the view-matrix stack and the drawing primitives. Every draw is built in
// local memory and handed to the device at once, in the caller's order.
#include <list>
#include <vector>

#include "compat/d3d8/D3D8.h"
#include "engine/render/PlatformRenderer.h"

namespace tesk {

class DX8Device;
class DX8RenderContext;

class DX8Renderer : public PlatformRenderer {
public:
    DX8Renderer();
    ~DX8Renderer() override;

    void UpdateViewAndProjection() override;
    void DrawAABB2d(const Vector2& min, const Vector2& max, const Rgba& c0, const Rgba& c1, const Rgba& c2,
                    const Rgba& c3, bool filled) override;
    void DrawAABB2d(const Vector2& min, const Vector2& max, const Rgba& colour, bool filled) override;
    void DrawVector2d(const Vector2& start, const Vector2& end, const Rgba& startColour, const Rgba& endColour,
                      float width) override;
    void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2& uvMin,
                            const Vector2& uvMax, float rotationDegrees, const Vector2& scale, const Rgba& c0,
                            const Rgba& c1, const Rgba& c2, const Rgba& c3) override;
    void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2& uvMin,
                            const Vector2& uvMax, float rotationDegrees, const Vector2& scale,
                            const Rgba& colour) override;
    void DrawTexturedTriangle2d(Texture* texture, const Vector2& p0, const Vector2& uv0, const Vector2& p1,
                                const Vector2& uv1, const Vector2& p2, const Vector2& uv2, const Rgba& colour,
                                const Rgba& addColour) override;
    void DrawTexturedTriangle3d(Texture* texture, const Vector3& p0, const Vector2& uv0, const Vector3& p1,
                                const Vector2& uv1, const Vector3& p2, const Vector2& uv2,
                                const Rgba& colour) override;
    void ChangeDisplayMode(int width, int height, bool fullscreen) override;
    void Clear(const Rgba& colour) override;
    void TranslateView(const Vector3& offset) override;
    void RotateView(float angleRadians, const Vector3& axis) override;
    void MultiplyViewByPerspective(float left, float right, float bottom, float top, float zNear,
                                   float zFar) override;
    void ScaleViewAbout(const Vector3& scale, const Vector3& centre) override;
    Vector2 ProjectToScreen(const Vector3& point) override;
    void PushViewMatrix() override;
    void PopViewMatrix() override;
    // The implementation always binds on stage 0. Binding is skipped when the texture is already
    // the remembered one, and passing null unbinds the stage.
    void SetCurrentTexture(Texture* texture, int stage = 0) override;
    void DrawCircle2d(const Vector2& centre, float radius, const Rgba& colour, int segments = -1) override;
    void DrawGradientCircle2d(const Vector2& centre, float radius, const Rgba& centreColour, const Rgba& rimColour,
                              int segments = -1) override;
    void DrawTexturedArc2d(Texture* texture, const Vector2& centre, float radius, float startDegrees,
                           float sweepDegrees, const Rgba& colour, int segments = -1) override;
    void DrawPoint(const Vector2& position, float size, const Rgba& colour) override;
    void DrawPoints(const Vector2* positions, int count, float size, const Rgba& colour) override;
    void DrawLines(const Vector2* positions, int numPositions, int width, const Rgba& colour) override;
    void DrawGradientLines(const Vector2* positions, int numPositions, int thickness, const Rgba& endColour,
                           const Rgba& startColour) override;
    void SetBlendFactors(BlendFactor source, BlendFactor destination) override;
    // DX8Textures (platform/dx8/DX8Texture.h), registered with the texture registry.
    Texture* CreateTextureFromImage(Image* image, const TextureParams& params) override;
    Texture* CreateTextureFromFile(const TeskPath& colour, const TextureParams& params) override;
    Texture* CreateTextureFromFiles(const TeskPath& colour, const TeskPath& alpha,
                                    const TextureParams& params) override;
    int GetAdapterIndexForWindow(WindowHandle window) override;
    bool MoveRenderContextToWindowAdapter(RenderContext* context) override;
    void CreateInterface() override;
    void ReleaseInterface() override;
    void HandlePresentResult(bool presented) override;
    void ReleaseRenderContext(RenderContext* context) override;
    bool IsDeviceReady() override;
    void SetViewport(const IntVector2& position, const IntVector2& size) override;
    void SetOrthoProjection(float left, float top, float right, float bottom) override;
    void SetDepthClipRect(const IntVector2& position, const IntVector2& size) override;
    void BeginDrawnArea() override;
    DrawnArea EndDrawnArea(PixelArea* area) override;
    void SetPixelClip(const PixelArea* clip) override;
    RenderContext* CreateRenderContext(WindowHandle window, bool fullscreen) override;
    IntVector2 GetWindowSize() const override;

    // A texture's device textures went (released or deleted): the next bind
    // of it binds afresh.
    void ForgetBoundTexture(const Texture* texture) {
        if (m_boundTexture == texture) m_boundTexture = nullptr;
    }
    void SetCurrentDevice(DX8Device* device);
    // Null when there is no current device. Every draw, bind and clear checks for this before
    // touching the device.
    IDirect3DDevice8* GetD3DDevice() const;
    DX8Device* GetCurrentDevice() const;
    // Position in m_devices of the current device. The same number selects a texture's device
    // texture for this adapter.
    unsigned GetCurrentDeviceIndex() const { return m_currentDevice; }
    // Entries may be null or have no device. Textures size their per-adapter slots from this
    // vector and skip such entries.
    const std::vector<DX8Device*>& GetDevices() const { return m_devices; }
    DX8RenderContext* GetMainContext() const { return m_mainContext; }
    IDirect3D8* GetInterface() const { return m_d3d; }

    // Segment count of a round shape: -1 asks for 8 + radius / 5, at least
    // 12 and, when capped, at most 32.
    static int SegmentCount(float radius, int segments, bool capped);

private:
    // Chooses the fixed-function vertex layout (an FVF code) for the next Draw. A device failure
    // is reported as an assertion in all builds.
    void SetFVF(std::uint32_t fvf);
    DX8Device* DeviceForWindow(WindowHandle window);
    // Draws count primitives straight from the caller's vertex array, which must hold enough
    // vertices of that stride for the primitive type. The name labels the failure report.
    void Draw(D3DPRIMITIVETYPE type, std::uint32_t count, const void* vertices, std::uint32_t stride,
              const char* name);
    // u, v of the picture scaled to the hardware texture.
    Vector2 ScaleUV(Texture* texture, const Vector2& uv) const;

    IDirect3D8* m_d3d = nullptr;
    DX8RenderContext* m_mainContext = nullptr;
    std::vector<DX8Device*> m_devices;
    // Index into m_devices of the device that all draws go to.
    unsigned m_currentDevice = 0;
    std::list<D3DMATRIX> m_viewStack;
    // Last texture given to SetCurrentTexture, possibly null. It is compared by pointer to skip
    // rebinding, so it must be cleared when that texture's device textures are released.
    Texture* m_boundTexture = nullptr;
};

}  // namespace tesk
