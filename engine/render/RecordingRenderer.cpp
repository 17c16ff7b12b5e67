/*
 * Implements each drawing slot of the recording renderer by appending one text line per call
 * through Record instead of drawing, so tests compare call sequences as strings and filter them
 * with CallsStartingWith. Small formatters keep lines stable: floats get at most three decimals
 * with trailing zeros dropped, and textures appear only as "texture" or "null". Render contexts
 * are RecordingContext objects that log MakeCurrent, BeginFrame and EndFrame and never report
 * failure. Texture creation returns RecordingTexture objects and records no line.
 */
#include "engine/render/RecordingRenderer.h"

#include <cstdio>

#include "engine/image/Image.h"
#include "engine/render/texture/RecordingTexture.h"

namespace tesk {

namespace {

// Formats with three decimals, then trims trailing zeros and a bare point: 2.5f gives "2.500" then
// "2.5", and 3.0f gives "3.000" then "3.".
std::string N(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(v));
    std::string s = buffer;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // Tiny negatives such as -0.0001 become "-0.000", then "-0", and are folded to "0" so sign
    // noise never changes a recorded line.
    if (s == "-0") s = "0";
    return s;
}
std::string V(const Vector2& v) { return "(" + N(v.x) + "," + N(v.y) + ")"; }
std::string V(const Vector3& v) { return "(" + N(v.x) + "," + N(v.y) + "," + N(v.z) + ")"; }
std::string I(const IntVector2& v) { return "(" + std::to_string(v.x) + "," + std::to_string(v.y) + ")"; }
std::string C(const Rgba& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}
// Only presence is recorded, so lines never depend on pointer values.
std::string T(const Texture* t) { return t ? "texture" : "null"; }

// Every BeginFrame and EndFrame succeeds, so the frame logic always runs its success path in
// tests. Holds a reference to the renderer that created it and must not outlive it.
class RecordingContext : public RenderContext {
public:
    explicit RecordingContext(RecordingRenderer& r) : m_renderer(r) {}
    bool HasSurfaces() const override { return true; }
    void MakeCurrent() override { m_renderer.Record("MakeCurrent"); }
    bool BeginFrame() override {
        m_renderer.Record("BeginFrame");
        return true;
    }
    bool EndFrame() override {
        m_renderer.Record("EndFrame");
        return true;
    }

private:
    RecordingRenderer& m_renderer;
};

}  // namespace

// Keeps calls whose text begins with prefix, in recorded order; a call shorter than the prefix
// never matches, and an empty prefix returns every call.
std::vector<std::string> RecordingRenderer::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : m_calls)
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
}

// A size set by the test wins; otherwise the base class's window size is used.
IntVector2 RecordingRenderer::GetWindowSize() const {
    return m_windowSize ? *m_windowSize : PlatformRenderer::GetWindowSize();
}

// The four-colour form lists every corner colour in parameter order, so it is distinguishable from
// the single-colour form only by the number of colour groups.
void RecordingRenderer::DrawAABB2d(const Vector2& min, const Vector2& max, const Rgba& c0, const Rgba& c1,
                                   const Rgba& c2, const Rgba& c3, bool filled) {
    Record("DrawAABB2d " + V(min) + "-" + V(max) + " " + C(c0) + " " + C(c1) + " " + C(c2) + " " + C(c3) +
           (filled ? " filled" : " outline"));
}
void RecordingRenderer::DrawAABB2d(const Vector2& min, const Vector2& max, const Rgba& colour, bool filled) {
    Record("DrawAABB2d " + V(min) + "-" + V(max) + " " + C(colour) + (filled ? " filled" : " outline"));
}
void RecordingRenderer::DrawVector2d(const Vector2& start, const Vector2& end, const Rgba& startColour,
                                     const Rgba& endColour, float width) {
    Record("DrawVector2d " + V(start) + "-" + V(end) + " " + C(startColour) + " " + C(endColour) + " " + N(width));
}
void RecordingRenderer::DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max,
                                           const Vector2& uvMin, const Vector2& uvMax, float rotationDegrees,
                                           const Vector2& scale, const Rgba& c0, const Rgba& c1, const Rgba& c2,
                                           const Rgba& c3) {
    Record("DrawTexturedRect2d " + T(texture) + " " + V(min) + "-" + V(max) + " uv " + V(uvMin) + "-" + V(uvMax) +
           " rot " + N(rotationDegrees) + " scale " + V(scale) + " " + C(c0) + " " + C(c1) + " " + C(c2) + " " +
           C(c3));
}
void RecordingRenderer::DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max,
                                           const Vector2& uvMin, const Vector2& uvMax, float rotationDegrees,
                                           const Vector2& scale, const Rgba& colour) {
    Record("DrawTexturedRect2d " + T(texture) + " " + V(min) + "-" + V(max) + " uv " + V(uvMin) + "-" + V(uvMax) +
           " rot " + N(rotationDegrees) + " scale " + V(scale) + " " + C(colour));
}
void RecordingRenderer::DrawTexturedTriangle2d(Texture* texture, const Vector2& p0, const Vector2& uv0,
                                               const Vector2& p1, const Vector2& uv1, const Vector2& p2,
                                               const Vector2& uv2, const Rgba& colour, const Rgba& addColour) {
    // Each point is followed directly by its uv with no space, for example "(0,0)(0,1)".
    Record("DrawTexturedTriangle2d " + T(texture) + " " + V(p0) + V(uv0) + " " + V(p1) + V(uv1) + " " + V(p2) +
           V(uv2) + " " + C(colour) + " add " + C(addColour));
}
void RecordingRenderer::DrawTexturedTriangle3d(Texture* texture, const Vector3& p0, const Vector2& uv0,
                                               const Vector3& p1, const Vector2& uv1, const Vector3& p2,
                                               const Vector2& uv2, const Rgba& colour) {
    Record("DrawTexturedTriangle3d " + T(texture) + " " + V(p0) + V(uv0) + " " + V(p1) + V(uv1) + " " + V(p2) +
           V(uv2) + " " + C(colour));
}
void RecordingRenderer::ChangeDisplayMode(int width, int height, bool fullscreen) {
    Record("ChangeDisplayMode " + std::to_string(width) + "x" + std::to_string(height) +
           (fullscreen ? " fullscreen" : " windowed"));
}
void RecordingRenderer::Clear(const Rgba& colour) { Record("Clear " + C(colour)); }
void RecordingRenderer::TranslateView(const Vector3& offset) { Record("TranslateView " + V(offset)); }
void RecordingRenderer::RotateView(float angleRadians, const Vector3& axis) {
    Record("RotateView " + N(angleRadians) + " " + V(axis));
}
void RecordingRenderer::MultiplyViewByPerspective(float left, float right, float bottom, float top, float zNear,
                                                  float zFar) {
    Record("MultiplyViewByPerspective " + N(left) + " " + N(right) + " " + N(bottom) + " " + N(top) + " " +
           N(zNear) + " " + N(zFar));
}
void RecordingRenderer::ScaleViewAbout(const Vector3& scale, const Vector3& centre) {
    Record("ScaleViewAbout " + V(scale) + " " + V(centre));
}
// Stands in for a projection by dropping z: (3,4,5) is recorded and returns (3,4).
Vector2 RecordingRenderer::ProjectToScreen(const Vector3& point) {
    Record("ProjectToScreen " + V(point));
    return Vector2(point.x, point.y);
}
void RecordingRenderer::PushViewMatrix() { Record("PushViewMatrix"); }
void RecordingRenderer::PopViewMatrix() { Record("PopViewMatrix"); }
// The texture stage is ignored and does not appear in the line.
void RecordingRenderer::SetCurrentTexture(Texture* texture, int) { Record("SetCurrentTexture " + T(texture)); }

// A null image returns null; otherwise a new RecordingTexture is built from the image.
Texture* RecordingRenderer::CreateTextureFromImage(Image* image, const TextureParams& params) {
    return image ? new RecordingTexture(*image, params) : nullptr;
}

// A single-file texture passes an empty TeskPath as its alpha file.
Texture* RecordingRenderer::CreateTextureFromFile(const TeskPath& colour, const TextureParams& params) {
    return new RecordingTexture(colour, TeskPath(), params);
}

Texture* RecordingRenderer::CreateTextureFromFiles(const TeskPath& colour, const TeskPath& alpha,
                                                   const TextureParams& params) {
    return new RecordingTexture(colour, alpha, params);
}
void RecordingRenderer::DrawCircle2d(const Vector2& centre, float radius, const Rgba& colour, int segments) {
    Record("DrawCircle2d " + V(centre) + " " + N(radius) + " " + C(colour) + " " + std::to_string(segments));
}
void RecordingRenderer::DrawGradientCircle2d(const Vector2& centre, float radius, const Rgba& centreColour,
                                             const Rgba& rimColour, int segments) {
    Record("DrawGradientCircle2d " + V(centre) + " " + N(radius) + " " + C(centreColour) + " " + C(rimColour) + " " +
           std::to_string(segments));
}
void RecordingRenderer::DrawTexturedArc2d(Texture* texture, const Vector2& centre, float radius, float startDegrees,
                                          float sweepDegrees, const Rgba& colour, int segments) {
    Record("DrawTexturedArc2d " + T(texture) + " " + V(centre) + " " + N(radius) + " " + N(startDegrees) + " " +
           N(sweepDegrees) + " " + C(colour) + " " + std::to_string(segments));
}
void RecordingRenderer::DrawPoint(const Vector2& position, float size, const Rgba& colour) {
    Record("DrawPoint " + V(position) + " " + N(size) + " " + C(colour));
}
// Lists every position, then size and colour; a count of zero or less records only "DrawPoints"
// followed by size and colour.
void RecordingRenderer::DrawPoints(const Vector2* positions, int count, float size, const Rgba& colour) {
    std::string line = "DrawPoints";
    for (int i = 0; i < count; ++i) line += " " + V(positions[i]);
    Record(line + " " + N(size) + " " + C(colour));
}
// Positions are recorded as given; the even-count rule from the interface is not checked here.
void RecordingRenderer::DrawLines(const Vector2* positions, int numPositions, int width, const Rgba& colour) {
    std::string line = "DrawLines";
    for (int i = 0; i < numPositions; ++i) line += " " + V(positions[i]);
    Record(line + " " + std::to_string(width) + " " + C(colour));
}
// Colours are recorded in parameter order, end colour before start colour.
void RecordingRenderer::DrawGradientLines(const Vector2* positions, int numPositions, int thickness,
                                          const Rgba& endColour, const Rgba& startColour) {
    std::string line = "DrawGradientLines";
    for (int i = 0; i < numPositions; ++i) line += " " + V(positions[i]);
    Record(line + " " + std::to_string(thickness) + " " + C(endColour) + " " + C(startColour));
}
void RecordingRenderer::SetBlendFactors(BlendFactor source, BlendFactor destination) {
    // Factors appear as their numeric values, so a test must compare against the numbers of the
    // BlendFactor values.
    Record("SetBlendFactors " + std::to_string(source) + " " + std::to_string(destination));
}
void RecordingRenderer::CreateInterface() { Record("CreateInterface"); }
void RecordingRenderer::ReleaseInterface() { Record("ReleaseInterface"); }
void RecordingRenderer::SetViewport(const IntVector2& position, const IntVector2& size) {
    Record("SetViewport " + I(position) + " " + I(size));
}
void RecordingRenderer::SetOrthoProjection(float left, float top, float right, float bottom) {
    Record("SetOrthoProjection " + N(left) + " " + N(top) + " " + N(right) + " " + N(bottom));
}
void RecordingRenderer::SetDepthClipRect(const IntVector2& position, const IntVector2& size) {
    Record("SetDepthClipRect " + I(position) + " " + I(size));
}
// The window handle is not recorded; each call allocates a new RecordingContext tied to this
// renderer.
RenderContext* RecordingRenderer::CreateRenderContext(WindowHandle, bool fullscreen) {
    Record(std::string("CreateRenderContext") + (fullscreen ? " fullscreen" : " windowed"));
    return new RecordingContext(*this);
}

}  // namespace tesk
