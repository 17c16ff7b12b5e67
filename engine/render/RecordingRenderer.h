/*
 * Declares a PlatformRenderer whose overrides stand in for the graphics device, each able to add a
 * text line to m_calls through Record. A test runs the code under test against it and then reads
 * the lines with calls() or filters them with CallsStartingWith. It calls ClearCalls between
 * steps, so that each check sees only its own calls. SetWindowSize fills an optional that
 * GetWindowSize consults, which lets a test fix the window size without a real window.
 */
#pragma once
// A renderer that draws nothing and records every drawing, view, viewport and
// frame call as one line of text, in call order, for tests of code that draws
// ("DrawAABB2d (0,0)-(10,5) (255,0,0,255) filled"). Numbers are written with
// up to three decimals. The window size it works with is set by the test
// (SetWindowSize), else taken from the render window.
#include <optional>
#include <string>
#include <vector>

#include "engine/render/PlatformRenderer.h"

namespace tesk {

// Every virtual is marked override, so a changed PlatformRenderer signature fails to compile here
// instead of quietly becoming a new, never-called method.
class RecordingRenderer : public PlatformRenderer {
public:
    // The reference stays valid as long as the renderer does, but element references and iterators
    // taken from it can be invalidated by the next Record, since push_back may reallocate.
    const std::vector<std::string>& calls() const { return m_calls; }
    // Empties only the log; a window size set with SetWindowSize stays in force.
    void ClearCalls() { m_calls.clear(); }
    // Lines that begin with the prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    // Once set, the size is kept until the next SetWindowSize; nothing here empties the optional
    // again.
    void SetWindowSize(const IntVector2& size) { m_windowSize = size; }
    IntVector2 GetWindowSize() const override;

    // Two overloads, one colour per corner or one colour for the whole box, so a test can tell
    // which one the drawing code picked.
    void DrawAABB2d(const Vector2& min, const Vector2& max, const Rgba& c0, const Rgba& c1, const Rgba& c2,
                    const Rgba& c3, bool filled) override;
    void DrawAABB2d(const Vector2& min, const Vector2& max, const Rgba& colour, bool filled) override;
    void DrawVector2d(const Vector2& start, const Vector2& end, const Rgba& startColour, const Rgba& endColour,
                      float width) override;
    void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2& uvMin,
                            const Vector2& uvMax, float rotationDegrees, const Vector2& scale, const Rgba& c0,
                            const Rgba& c1, const Rgba& c2, const Rgba& c3) override;
    // CountingRenderer in the text layout benchmark overrides this single-colour overload to count
    // glyph quads, which replaces this class's handling of it in that subclass.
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
    void SetCurrentTexture(Texture* texture, int stage) override;
    // RecordingTextures (engine/render/texture/RecordingTexture.h).
    Texture* CreateTextureFromImage(Image* image, const TextureParams& params) override;
    Texture* CreateTextureFromFile(const TeskPath& colour, const TextureParams& params) override;
    Texture* CreateTextureFromFiles(const TeskPath& colour, const TeskPath& alpha,
                                    const TextureParams& params) override;
    void DrawCircle2d(const Vector2& centre, float radius, const Rgba& colour, int segments) override;
    void DrawGradientCircle2d(const Vector2& centre, float radius, const Rgba& centreColour, const Rgba& rimColour,
                              int segments) override;
    void DrawTexturedArc2d(Texture* texture, const Vector2& centre, float radius, float startDegrees,
                           float sweepDegrees, const Rgba& colour, int segments) override;
    void DrawPoint(const Vector2& position, float size, const Rgba& colour) override;
    void DrawPoints(const Vector2* positions, int count, float size, const Rgba& colour) override;
    void DrawLines(const Vector2* positions, int numPositions, int width, const Rgba& colour) override;
    void DrawGradientLines(const Vector2* positions, int numPositions, int thickness, const Rgba& endColour,
                           const Rgba& startColour) override;
    void SetBlendFactors(BlendFactor source, BlendFactor destination) override;
    void CreateInterface() override;
    void ReleaseInterface() override;
    // Always true: there is no device that could be lost or still starting.
    bool IsDeviceReady() override { return true; }
    void SetViewport(const IntVector2& position, const IntVector2& size) override;
    void SetOrthoProjection(float left, float top, float right, float bottom) override;
    void SetDepthClipRect(const IntVector2& position, const IntVector2& size) override;
    RenderContext* CreateRenderContext(WindowHandle window, bool fullscreen) override;

    // Public, so subclasses and test helpers can add their own marker lines in between the
    // recorded calls; the string is taken by value and moved in, so a temporary is never copied.
    void Record(std::string line) { m_calls.push_back(std::move(line)); }

private:
    // Lines in the order the calls arrived; duplicates are kept, one line per call.
    std::vector<std::string> m_calls;
    // Empty until a test sets a size.
    std::optional<IntVector2> m_windowSize;
};

}  // namespace tesk
