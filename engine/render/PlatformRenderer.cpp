/*
 * The portable part of the renderer. It creates the graphics interface, installs itself as
 * RendererServices, keeps the list of render contexts with a current one and a default one, and
 * brackets drawing between BeginRenderFrame and EndRenderFrame. A frame on the default context
 * gets overlays before it is presented: the pause screen, the console and effect-stats callbacks,
 * the software cursor, FPS and time scale, and render statistics. It keeps the viewport clamped to
 * the window and records what fraction of the requested viewport stayed visible; the orthographic
 * view and the pixel/canvas conversions use that fraction, so a viewport partly outside the window
 * still maps the same area. Other subsystems are used only while they run.
 */
#include "engine/render/PlatformRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/DebugTimer.h"
#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/app/Application.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/engineCommon.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PresentNotices.h"
#include "engine/render/RendererGameVars.h"
#include "engine/render/RendererSubsystem.h"
#include "engine/render/Texture.h"
#include "engine/render/font/FontSystem.h"

namespace tesk {

GameVarBool RenderCreateDepthBuffer("RenderCreateDepthBuffer", false, false, "(No description)");
GameVarBool ShowRenderStats("ShowRenderStats", false, false, "(No description)");

namespace {

// The array is a function-local static built on its first use, so SetOverlay works even when
// called from another file's static initialiser. Empty slots are skipped when drawing.
std::array<std::function<void(PlatformRenderer&)>, static_cast<std::size_t>(PlatformRenderer::Overlay::Count)>&
Overlays() {
    static std::array<std::function<void(PlatformRenderer&)>,
                      static_cast<std::size_t>(PlatformRenderer::Overlay::Count)>
        overlays;
    return overlays;
}

// The result is u at t = 0 and v at t = 1; for example, Lerp(0, 910, 0.25) = 227.5.
float Lerp(float u, float v, float t) { return (1.0f - t) * u + t * v; }

// The implementation of the named subsystem once it has started, else null.
// (The platform's subsystem objects are reached by name: their accessors
// live with the platform classes.)
template <class T>
T* RunningSubsystem(const char* name) {
    // Returns null when the subsystem is missing or not yet ready, and each overlay then draws
    // nothing.
    const SubsystemBaseParent* subsystem = SubsystemBaseParent::FindObjectByName(name);
    if (!subsystem || !subsystem->IsReady()) return nullptr;
    // The result is also null when the implementation is of another type.
    return dynamic_cast<T*>(subsystem->GetImplementation());
}

// The font system once it has started, else null.
FontSystem* RunningFontSystem() { return GetFontSubsystem().IsReady() ? GetFontSystem() : nullptr; }

}  // namespace

PlatformRenderer* GetRenderer() { return GetRendererSubsystem().Get(); }

bool PlatformRenderer::RenderStatsEnabled() { return ShowRenderStats.value; }
bool PlatformRenderer::CreateDepthBufferEnabled() { return RenderCreateDepthBuffer.value; }

void PlatformRenderer::SetOverlay(Overlay which, std::function<void(PlatformRenderer&)> draw) {
    Overlays()[static_cast<std::size_t>(which)] = std::move(draw);
}

PlatformRenderer::PlatformRenderer() = default;

// Any contexts still listed are deleted here. The global pointer is cleared only when it still
// points at this renderer, so a renderer installed later keeps its place.
PlatformRenderer::~PlatformRenderer() {
    // Contexts still in the list belong to the renderer.
    for (RenderContext* context : m_contexts) delete context;
    if (GetRendererServices() == this) SetRendererServices(nullptr);
}

// Services are installed only after CreateInterface, so a window that finds them through
// GetRendererServices sees an interface already created.
void PlatformRenderer::Startup() {
    CreateInterface();
    SetRendererServices(this);
}

void PlatformRenderer::Shutdown() {
    // The loop walks a copy because RemoveRenderContext erases from m_contexts, and erasing from
    // the vector being iterated would break the loop.
    const std::vector<RenderContext*> contexts = m_contexts;
    for (RenderContext* context : contexts) RemoveRenderContext(context);
    // These assignments also clear current and default contexts that were never in the list.
    m_currentContext = nullptr;
    m_defaultContext = nullptr;
    ReleaseInterface();
    if (GetRendererServices() == this) SetRendererServices(nullptr);
}

// Gives a zero size when no window runs, which collapses the viewport and the window projections
// to nothing.
IntVector2 PlatformRenderer::GetWindowSize() const {
    if (GameRenderWindow* window = GetRenderWindow()) return window->GetSize();
    return IntVector2();
}

void PlatformRenderer::UpdateViewAndProjection() {
    UpdateViewport();
    ResetClipRect();
}

// ---------------------------------------------------------------- frame

void PlatformRenderer::BeginRenderFrame() {
    // BeginFrame is skipped while the device is not ready or no context is current, but statistics
    // are still reset.
    if (IsDeviceReady() && m_currentContext) m_currentContext->BeginFrame();
    BeginFrameStats();
}

void PlatformRenderer::EndRenderFrame() {
    DebugScopedTimer timer("PlatformRenderer::EndRenderFrame");
    // Overlays go only onto frames of the default (window) context, not onto other contexts.
    if (m_currentContext && m_currentContext == m_defaultContext) DrawFrameOverlays();
    DrawRenderStats();
    // Stays true when no frame was ended, so HandlePresentResult then sees a success.
    bool presented = true;
    const bool windowFrame = IsDeviceReady() && m_currentContext && m_currentContext == m_defaultContext;
    if (IsDeviceReady() && m_currentContext) presented = m_currentContext->EndFrame();
    HandlePresentResult(presented);
    // Notices are printed only after the window's frame was actually presented.
    if (windowFrame && presented) PrintPresentNotices();
}

void PlatformRenderer::DrawFrameOverlays() {
    // Resets the viewport and clip to the whole window, so overlays ignore whatever view the game
    // left set.
    UpdateViewAndProjection();
    HandleFocusPause();
    if (const auto& console = Overlays()[static_cast<std::size_t>(Overlay::DevConsole)]) console(*this);
    DrawSoftwareCursor();
    DrawFpsOverlay();
    if (const auto& effects = Overlays()[static_cast<std::size_t>(Overlay::EffectStats)]) effects(*this);
}

// "OnUnpauseGame" fires once, when m_paused flips. "OnPauseGame" fires on every frame in which a
// pause reason exists.
void PlatformRenderer::HandleFocusPause() {
    Application* application = GetApplication();
    const PauseReason* reason = application ? application->GetFirstPauseReason() : nullptr;
    if (!reason) {
        if (m_paused) {
            EventSystem::Get().FireEvent("OnUnpauseGame");
            m_paused = false;
        }
        DrawSoftwareCursor();
        return;
    }
    // When the context has no surfaces, the function returns before the event, and m_paused keeps
    // its old value.
    if (m_currentContext && !m_currentContext->HasSurfaces()) return;
    EventSystem::Get().FireEvent("OnPauseGame");
    m_paused = true;
    GameRenderWindow* window = GetRenderWindow();
    const AABB2d box = window ? window->GetViewportRect() : AABB2d();
    // The filled black box covers the window's viewport rectangle, and the pause reason's text is
    // then drawn inside the canvas rectangle.
    DrawAABB2d(box.mins, box.maxs, Rgba(0, 0, 0, 255), true);
    const AABB2d textBox = window ? window->GetCanvasRect() : AABB2d();
    if (FontSystem* fonts = RunningFontSystem()) {
        DrawTextInBox(textBox, reason->text, Rgba::kWhite, 48.0f, fonts->GetEngineFont(), 1, 1);
    }
}

void PlatformRenderer::DrawSoftwareCursor() {
    auto* inputSystem = RunningSubsystem<PlatformInputSystem>("Input System");
    PlatformCursorSystem* cursors = GetCursorSubsystem().IsReady() ? GetCursorSubsystem().Get() : nullptr;
    if (!inputSystem || !cursors) return;
    Vector2 hotspot;
    Texture* texture = cursors->GetTextureToDraw(hotspot);
    if (!texture) return;
    const Vector2 position = inputSystem->GetInputVector2(INPUT_MOUSE_X, INPUT_MOUSE_Y);
    const Vector2 size = texture->GetSize();
    // The hotspot is a fraction of the texture size. A 32x32 cursor with hotspot (0.5, 0.5) at the
    // mouse position (100, 100) is drawn from (84, 84).
    const Vector2 min(position.x - hotspot.x * size.x, position.y - hotspot.y * size.y);
    const IntVector2 window = GetWindowSize();
    // The projection spans window pixels, so mouse coordinates land directly; it still passes
    // through the visible fraction.
    SetOrthoProjectionForArea(Vector2(0, 0), Vector2(static_cast<float>(window.x), static_cast<float>(window.y)));
    DrawTexturedRectFull2d(texture, min, min + size, 0.0f, Vector2(1, 1), Rgba::kWhite);
}

void PlatformRenderer::DrawFpsOverlay() {
    PlatformTimeSystem* time = RunningSubsystem<PlatformTimeSystem>("Time System");
    FontSystem* fonts = RunningFontSystem();
    if (!time || !fonts) return;
    Clock* clock = time->GetApplicationClock();
    const double timeScale = clock ? clock->GetTimescale() : 1.0;
    // Nothing is drawn when FPS display is off and the time scale is exactly 1.
    if (!ShowFPS.value && timeScale == 1.0) return;
    const IntVector2 size = GetWindowSize();
    const float w = static_cast<float>(size.x);
    const float h = static_cast<float>(size.y);
    SetOrthoProjectionForEdges(0, 0, w, h);
    SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    std::string text;
    if (ShowFPS.value) {
        const double frame = time->GetSmoothedFrameLength();
        // A smoothed frame length of 0.02 shows "FPS: 50"; a length of zero or less shows 0
        // instead of dividing.
        FormatToString(text, "FPS: %.0f", frame > 0.0 ? 1.0 / frame : 0.0);
        const UnicodeString wide = WidenAscii(text);
        // A black copy is drawn one unit down and right first, as a shadow, 70 units in from the
        // right edge.
        DrawTextWithCurrentFont(Vector2(w - 70 + 1, 32 + 1), wide, Rgba::kBlack, 16.0f, 0.0f);
        DrawTextWithCurrentFont(Vector2(w - 70, 32), wide, Rgba::kWhite, 16.0f, 0.0f);
    }
    if (timeScale != 1.0) {
        // The time-scale line sits 16 units below the FPS line, drawn in orange with the same kind
        // of shadow.
        FormatToString(text, "Time x %.02f", timeScale);
        const UnicodeString wide = WidenAscii(text);
        DrawTextWithCurrentFont(Vector2(w - 80 + 1, 48 + 1), wide, Rgba::kBlack, 16.0f, 0.0f);
        DrawTextWithCurrentFont(Vector2(w - 80, 48), wide, Rgba(255, 128, 0, 255), 16.0f, 0.0f);
    }
}

// ---------------------------------------------------------------- contexts

RenderContext* PlatformRenderer::AddRenderContext(WindowHandle window, bool fullscreen) {
    RenderContext* context = CreateRenderContext(window, fullscreen);
    // Once listed, the context is deleted by Shutdown or the destructor unless RemoveRenderContext
    // takes it out first.
    m_contexts.push_back(context);
    return context;
}

void PlatformRenderer::RemoveRenderContext(RenderContext* context) {
    // The context leaves the list before it is released, and the current and default pointers are
    // cleared so neither is left pointing at the deleted object.
    m_contexts.erase(std::remove(m_contexts.begin(), m_contexts.end(), context), m_contexts.end());
    ReleaseRenderContext(context);
    if (m_currentContext == context) m_currentContext = nullptr;
    if (m_defaultContext == context) m_defaultContext = nullptr;
    delete context;
}

void PlatformRenderer::SetCurrentRenderContext(RenderContext* context) {
    // Null selects the default context. Selecting the context already current does nothing, so
    // MakeCurrent is not repeated.
    if (!context) context = m_defaultContext;
    if (context == m_currentContext) return;
    m_currentContext = context;
    if (m_currentContext) m_currentContext->MakeCurrent();
}

void PlatformRenderer::SetDefaultRenderContext(RenderContext* context) {
    m_defaultContext = context;
    if (context != m_currentContext) {
        m_currentContext = context;
        if (m_currentContext) m_currentContext->MakeCurrent();
    }
    // Right after the switch, two black frames run through the full frame path, including overlays
    // and present handling.
    for (int i = 0; i < 2; ++i) {
        BeginRenderFrame();
        Clear(Rgba(0, 0, 0, 255));
        EndRenderFrame();
    }
}

// ---------------------------------------------------------------- convenience draws

void PlatformRenderer::DrawTexturedRectFull2d(Texture* texture, const Vector2& min, const Vector2& max,
                                              float rotationDegrees, const Vector2& scale, const Rgba& colour) {
    // The whole texture is drawn, with UVs from 0 to 1.
    DrawTexturedRect2d(texture, min, max, Vector2(0, 0), Vector2(1, 1), rotationDegrees, scale, colour);
}

void PlatformRenderer::DrawTexturedRectCentered2d(Texture* texture, const Vector2& centre, const Vector2& size,
                                                  float rotationDegrees, const Vector2& scale, const Rgba& colour) {
    // The corners are the centre minus and plus half the size: centre (100, 50) and size (20, 10)
    // give (90, 45) to (110, 55).
    DrawTexturedRect2d(texture, centre - size * 0.5f, centre + size * 0.5f, Vector2(0, 0), Vector2(1, 1),
                       rotationDegrees, scale, colour);
}

void PlatformRenderer::DrawTexturedRectCenteredUV2d(Texture* texture, const Vector2& centre, const Vector2& size,
                                                    const Vector2& uvMin, const Vector2& uvMax,
                                                    float rotationDegrees, const Vector2& scale,
                                                    const Rgba& colour) {
    DrawTexturedRect2d(texture, centre - size * 0.5f, centre + size * 0.5f, uvMin, uvMax, rotationDegrees, scale,
                       colour);
}

// ---------------------------------------------------------------- viewport and canvas

namespace {
// Each corner is clamped into 0..window, and a negative window size counts as 0. Position (-100,
// 0) with size (1200, 600) in a 1000x600 window gives a = (0, 0) and b = (1000, 600).
void ClampToWindow(const IntVector2& position, const IntVector2& size, const IntVector2& window, IntVector2& a,
                   IntVector2& b) {
    a = position;
    b = position + size;
    a.x = std::clamp(a.x, 0, std::max(window.x, 0));
    b.x = std::clamp(b.x, 0, std::max(window.x, 0));
    a.y = std::clamp(a.y, 0, std::max(window.y, 0));
    b.y = std::clamp(b.y, 0, std::max(window.y, 0));
}
}  // namespace

void PlatformRenderer::SetViewportForWindow(const IntVector2& position, const IntVector2& size) {
    IntVector2 a, b;
    ClampToWindow(position, size, GetWindowSize(), a, b);
    // A zero-sized desired viewport keeps whole fractions rather than dividing by zero.
    const float sx = size.x != 0 ? static_cast<float>(size.x) : 1.0f;
    const float sy = size.y != 0 ? static_cast<float>(size.y) : 1.0f;
    // Continuing that example with sx = 1200: mins.x = 100/1200 ≈ 0.083 and maxs.x = 1 - (1100 -
    // 1000)/1200 ≈ 0.917. Only that middle part of the area stays on screen.
    m_visibleFraction.mins.x = static_cast<float>(a.x - position.x) / sx;
    m_visibleFraction.mins.y = static_cast<float>(a.y - position.y) / sy;
    m_visibleFraction.maxs.x = 1.0f - static_cast<float>(position.x + size.x - b.x) / sx;
    m_visibleFraction.maxs.y = 1.0f - static_cast<float>(position.y + size.y - b.y) / sy;
    // The clamped position and size are kept, and the pixel conversions measure from them.
    m_viewportPosition = a;
    m_viewportSize = b - a;
    SetViewport(a, b - a);
}

void PlatformRenderer::SetClipRectForWindow(const IntVector2& position, const IntVector2& size) {
    IntVector2 a, b;
    ClampToWindow(position, size, GetWindowSize(), a, b);
    // The clip rectangle is clamped in the same way, but no visible fraction is recorded for it.
    SetDepthClipRect(a, b - a);
}

void PlatformRenderer::UpdateViewport() { SetViewportForWindow(IntVector2(0, 0), GetWindowSize()); }

void PlatformRenderer::ResetClipRect() { SetClipRectForWindow(IntVector2(0, 0), GetWindowSize()); }

IntVector2 PlatformRenderer::GetViewportSize() const {
    // A zero size, as before any viewport is set, falls back to the window size.
    if (m_viewportSize == IntVector2(0, 0)) return GetWindowSize();
    return m_viewportSize;
}

// Cuts the area down to the fraction that stayed visible. With the fractions above, a canvas
// running 0..910 becomes about 75.8..834.2, so the clipped edges are dropped rather than squeezed.
AABB2d PlatformRenderer::MapAreaToVisible(const AABB2d& area) const {
    const AABB2d& f = m_visibleFraction;
    return AABB2d(Lerp(area.mins.x, area.maxs.x, f.mins.x), Lerp(area.mins.y, area.maxs.y, f.mins.y),
                  Lerp(area.mins.x, area.maxs.x, f.maxs.x), Lerp(area.mins.y, area.maxs.y, f.maxs.y));
}

void PlatformRenderer::SetOrthoViewForRect(const AABB2d& area) {
    const AABB2d r = MapAreaToVisible(area);
    SetOrthoProjection(r.mins.x, r.mins.y, r.maxs.x, r.maxs.y);
}

void PlatformRenderer::SetOrthoProjectionForArea(const Vector2& min, const Vector2& max) {
    SetOrthoViewForRect(AABB2d(min, max));
}

void PlatformRenderer::SetOrthoProjectionForEdges(float left, float top, float right, float bottom) {
    SetOrthoViewForRect(AABB2d(left, top, right, bottom));
}

void PlatformRenderer::SetWindowOrthoProjection(bool yUp) {
    const IntVector2 size = GetWindowSize();
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    // With yUp, the projection runs from h down to 0, which puts y = 0 at the bottom of the
    // window.
    if (yUp)
        SetOrthoProjectionForArea(Vector2(0, h), Vector2(w, 0));
    else
        SetOrthoProjectionForArea(Vector2(0, 0), Vector2(w, h));
}

// The pixel is measured from the clamped viewport as a fraction of its size, then interpolated
// across the visible area. A 1000x600 viewport at (0, 0) showing 0..910 x 0..512 maps pixel (500,
// 300) to (455, 256). A zero viewport size maps to the visible area's mins.
Vector2 PlatformRenderer::WindowToVirtualScreen(const IntVector2& pixel, const AABB2d& area) const {
    const AABB2d r = MapAreaToVisible(area);
    const IntVector2 d = pixel - m_viewportPosition;
    const IntVector2 s = GetViewportSize();
    const float tx = s.x != 0 ? static_cast<float>(d.x) / static_cast<float>(s.x) : 0.0f;
    const float ty = s.y != 0 ? static_cast<float>(d.y) / static_cast<float>(s.y) : 0.0f;
    return Vector2(Lerp(r.mins.x, r.maxs.x, tx), Lerp(r.mins.y, r.maxs.y, ty));
}

IntVector2 PlatformRenderer::VirtualScreenToWindow(const Vector2& point, const AABB2d& area) const {
    const AABB2d r = MapAreaToVisible(area);
    const Vector2 rel = point - r.mins;
    const Vector2 extent = r.maxs - r.mins;
    const IntVector2 s = GetViewportSize();
    const float qx = extent.x != 0 ? rel.x / extent.x : 0.0f;
    const float qy = extent.y != 0 ? rel.y / extent.y : 0.0f;
    // Truncation rather than rounding: a point landing at 499.9 pixels gives pixel 499.
    return m_viewportPosition + IntVector2(static_cast<int>(std::trunc(qx * static_cast<float>(s.x))),
                                           static_cast<int>(std::trunc(qy * static_cast<float>(s.y))));
}

void PlatformRenderer::ScaleViewAbout2d(const Vector2& scale, const Vector2& centre) {
    ScaleViewAbout(Vector3(scale.x, scale.y, 1.0f), Vector3(centre.x, centre.y, 0.0f));
}

void PlatformRenderer::RotateViewAboutPoint(float angleRadians, const Vector2& point) {
    // Translating there, rotating, then translating back turns the view about point rather than
    // about the origin.
    TranslateView(Vector3(point.x, point.y, 0.0f));
    RotateView(angleRadians, Vector3(0.0f, 0.0f, 1.0f));
    TranslateView(Vector3(-point.x, -point.y, 0.0f));
}

// ---------------------------------------------------------------- statistics

void PlatformRenderer::BeginFrameStats() {
    // The counters are reset only in frames where statistics are enabled.
    if (RenderStatsEnabled()) ClearRenderStats();
}

// Each non-empty line is drawn 16 units below the previous one, from the top left; empty lines add
// no gap.
void PlatformRenderer::DrawRenderStats() {
    if (!RenderStatsEnabled() || !RunningFontSystem()) return;
    const std::string stats = FormatRenderStats();
    int line = 0;
    std::size_t begin = 0;
    while (begin < stats.size()) {
        std::size_t end = stats.find('\n', begin);
        if (end == std::string::npos) end = stats.size();
        if (end > begin) {
            DrawTextWithCurrentFont(Vector2(0.0f, 16.0f * static_cast<float>(line)),
                                    WidenAscii(stats.substr(begin, end - begin)), Rgba::kWhite, 16.0f, 0.0f);
            ++line;
        }
        // Steps past the newline; when end equals the string's size, the loop stops.
        begin = end + 1;
    }
}

void PlatformRenderer::ClearRenderStats() {
    m_textureStats.clear();
    m_triangleCount = 0;
    m_miscPrimitiveCount = 0;
}

// Unlike the counters, this records a texture whether or not statistics are enabled. Entries are
// keyed by texture pointer and cleared only in enabled frames.
void PlatformRenderer::RecordTextureUse(Texture* texture) {
    TextureUseStats& s = m_textureStats[texture];
    s.width = texture->GetWidth();
    s.height = texture->GetHeight();
    s.memory = texture->GetMemoryUsage();
    ++s.bindCount;
}

void PlatformRenderer::CountTriangles(std::uint32_t n) {
    if (RenderStatsEnabled()) m_triangleCount += n;
}

void PlatformRenderer::CountMiscPrimitives(std::uint32_t n) {
    if (RenderStatsEnabled()) m_miscPrimitiveCount += n;
}

std::string PlatformRenderer::FormatRenderStats() const {
    std::uint64_t memory = 0, changes = 0;
    for (const auto& [texture, s] : m_textureStats) {
        memory += s.memory;
        // Memory counts each unique texture once, while changes weight it by bind count: a
        // 1000-byte texture bound three times adds 1000 to memory and 3000 to changes.
        changes += static_cast<std::uint64_t>(s.memory) * s.bindCount;
    }
    return "Render stats: " + std::to_string(m_textureStats.size()) + " unique textures rendered on " +
           std::to_string(m_triangleCount) + " triangles and " + std::to_string(m_miscPrimitiveCount) +
           " misc prims\nTexture stats: " + std::to_string(memory) + " bytes in unique textures, " +
           std::to_string(changes) + " bytes in texture changes\n";
}

}  // namespace tesk
