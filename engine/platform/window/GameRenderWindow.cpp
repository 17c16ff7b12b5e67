/*
 * Implements the render window subsystem's shared behaviour, while platform subclasses supply the
 * size, handle and coordinate conversion. Startup creates the window, makes it the renderer's
 * default context, hooks Alt+Enter through the input system and subscribes to focus-loss and
 * safe-region events. Each frame, Update applies profile settings that another thread queued, so
 * window state changes only on the thread recorded at Startup. The canvas part maps between client
 * pixels and canvas coordinates: GetViewport and GetVisibleRect choose a letterboxed or full-area
 * view, ApplyView hands both to the renderer, and ScreenToView and ViewToScreen rebuild the same
 * view to convert points.
 */
#include "engine/platform/window/GameRenderWindow.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/video/PlatformVideoSystem.h"
#include "engine/platform/window/RenderWindowGameVars.h"

namespace tesk {

// RenderWidth, RenderHeight, RenderFullscreen and SafeRegionZoomParam are overwritten from the
// profile unless they were set on the command line.
GameVarStreamableType<unsigned int> RenderWidth("RenderWidth", 1024u, false);
GameVarStreamableType<unsigned int> RenderHeight("RenderHeight", 768u, false);
GameVarStreamableType<unsigned int> RenderWidescreenWidth("RenderWidescreenWidth", 1280u, false);
GameVarStreamableType<unsigned int> RenderWidescreenHeight("RenderWidescreenHeight", 768u, false);
GameVarBool RenderFullscreen("RenderFullscreen", false, false, "(No description)");
GameVarStreamableType<float> SafeRegionZoomParam("SafeRegionZoomParam", 0.5f, true);

namespace {

constexpr int kInputCodeEnter = 41;
constexpr int kInputCodeAlt = 109;

// Null unless a subsystem named "Input System" exists and is ready, and also null when its
// implementation is not a PlatformInputSystem.
PlatformInputSystem* FindReadyInputSystem() {
    SubsystemBaseParent* input = SubsystemBaseParent::FindObjectByName("Input System");
    if (!input || !input->IsReady()) return nullptr;
    return dynamic_cast<PlatformInputSystem*>(input->GetImplementation());
}

// The input handler outlives nothing: it asks this cell for the window.
std::shared_ptr<GameRenderWindow*>& InputTarget() {
    // One shared cell per program. The input handler holds only a weak reference, and the
    // destructor clears the cell, so input after the window is gone is ignored instead of reaching
    // a destroyed object.
    static auto target = std::make_shared<GameRenderWindow*>(nullptr);
    return target;
}

float WideAspect(float w, float h) { return w / h; }
// A client area of no height has no aspect ratio: it is never wide.
bool IsWide(const Vector2& s) { return s.y > 0.0f && WideAspect(s.x, s.y) >= kWideAspectThreshold; }

}  // namespace

GameRenderWindow::GameRenderWindow() : m_mainThread(std::this_thread::get_id()) {}

GameRenderWindow::~GameRenderWindow() {
    if (*InputTarget() == this) *InputTarget() = nullptr;
    // Deleting a scoped_connection disconnects it, so the handlers that capture this stop before
    // the object goes.
    for (auto* c : m_connections) delete c;
}

void GameRenderWindow::Startup() {
    // ApplyProfileSettings treats calls from this thread as main-thread calls; the id is taken
    // again in case Startup runs on a different thread from the constructor.
    m_mainThread = std::this_thread::get_id();
    CreateRenderWindow();
    SetReady(true);
    // Without renderer services, the window runs with no render context.
    if (RendererServices* renderer = GetRendererServices()) {
        m_renderContext = renderer->AddRenderContext(GetWindowHandle(), IsFullscreen());
        renderer->SetDefaultRenderContext(m_renderContext);
    }
    if (PlatformInputSystem* input = FindReadyInputSystem()) {
        *InputTarget() = this;
        // The handler captures a weak_ptr, so it neither keeps the cell alive nor calls a window
        // that cleared it; with no window it returns false and the event passes on.
        std::weak_ptr<GameRenderWindow*> target = InputTarget();
        input->AddInputHandler(
            [target](const InputEvent& e) {
                const auto window = target.lock();
                return window && *window && (*window)->OnInput(e);
            },
            0);
        m_inputHandlerAdded = true;
    }
    // Losing focus forgets Alt, since its release may go to another application.
    m_connections.push_back(new boost::signals2::scoped_connection(EventSystem::Get().RegisterHandler(
        "OnAppLoseFocus", [this](const NamedParams&) { m_altDownByEvents = false; })));
    m_connections.push_back(new boost::signals2::scoped_connection(EventSystem::Get().RegisterHandler(
        "IncreaseSafeRegionZoomParam", [this](const NamedParams& p) { IncreaseSafeRegionZoomParam(p); })));
    m_connections.push_back(new boost::signals2::scoped_connection(EventSystem::Get().RegisterHandler(
        "DecreaseSafeRegionZoomParam", [this](const NamedParams& p) { DecreaseSafeRegionZoomParam(p); })));
}

// Asks, through an event carrying this subsystem's name, for its saved profile chunk.
void GameRenderWindow::Preload() { RequestProfileChunk(); }

void GameRenderWindow::Shutdown() { Hide(); }

void GameRenderWindow::Update() {
    std::optional<RenderWindowProfileSettings> pending;
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        // Swapped out under the lock and applied outside it, so a loading thread is never blocked
        // while settings apply, and settings queued meanwhile wait for the next Update.
        pending.swap(m_pendingSettings);
    }
    if (pending) ApplyProfileSettingsNow(*pending);
}

IntVector2 GameRenderWindow::GetSize() const {
    return IntVector2(static_cast<int>(GetWidth()), static_cast<int>(GetHeight()));
}

float GameRenderWindow::GetPixelAspect() const {
    const PlatformVideoSystem* video = GetVideoSystem();
    // Uses device 0's current mode, whatever monitor the window is on, and 1 without a video
    // system.
    return video ? video->GetCurrentMode(0).m_pixelAspect : 1.0f;
}

IntVector2 GameRenderWindow::ScreenToClient(const IntVector2& p) const {
    IntVector2 out;
    ScreenToClient(p.x, p.y, out.x, out.y);
    return out;
}

IntVector2 GameRenderWindow::ClientToScreen(const IntVector2& p) const {
    IntVector2 out;
    ClientToScreen(p.x, p.y, out.x, out.y);
    return out;
}

void GameRenderWindow::ChangeMode(unsigned width, unsigned height, bool fullscreen) {
    NamedParams params;
    params.Set("Width", static_cast<int>(width));
    params.Set("Height", static_cast<int>(height));
    params.Set("IsFullscreen", fullscreen);
    // Only fires the event; the window changes when its handlers act on it.
    EventSystem::Get().FireEvent("GameRenderWindowChangeResolution", &params);
}

std::vector<std::string> GameRenderWindow::GetResolutionList() const {
    const PlatformVideoSystem* video = GetVideoSystem();
    // Lists device 0's sizes of at least 800x600.
    return video ? video->GetResolutionList(0, 800, 600) : std::vector<std::string>();
}

std::string GameRenderWindow::GetResolutionText() const {
    return std::to_string(GetWidth()) + "x" + std::to_string(GetHeight());
}

void GameRenderWindow::RequestProfileChunk() {
    NamedParams params;
    params.Set("Name", GetName());
    EventSystem::Get().FireEvent("OnSubsystemStartupProfileRequested", &params);
}

void GameRenderWindow::ToggleFullscreen() {
    const IntVector2 size = GetWindowedSize();
    // The windowed size is kept across the toggle, and only the fullscreen flag flips.
    ChangeMode(static_cast<unsigned>(size.x), static_cast<unsigned>(size.y), !IsFullscreen());
    NamedParams params;
    // IsFullscreen is read again after the first event, so this event carries the state as it
    // stands then.
    params.Set("IsFullscreen", IsFullscreen());
    EventSystem::Get().FireEvent("GameRenderWindowChangeFullscreen", &params);
}

bool GameRenderWindow::OnInput(const InputEvent& event) {
    if (event.code == kInputCodeAlt) {
        // Alt is tracked and always passed on (false), so other handlers see it too.
        if (event.type == INPUT_EVENT_PRESSED) m_altDownByEvents = true;
        if (event.type == INPUT_EVENT_RELEASED) m_altDownByEvents = false;
        return false;
    }
    if (event.code != kInputCodeEnter || event.type != INPUT_EVENT_PRESSED) return false;
    const PlatformInputSystem* input = FindReadyInputSystem();
    if (!input) return false;
    const InputChannelPtr& alt = input->GetChannel(kInputCodeAlt, -1);
    // Alt counts as down if the events said so or if the input system's Alt channel is non-zero.
    if (!m_altDownByEvents && (!alt || alt->currentValue == 0)) return false;
    // Consumed only when the toggle happens; Enter alone, and any released Enter, goes on to other
    // handlers.
    ToggleFullscreen();
    return true;
}

void GameRenderWindow::IncreaseSafeRegionZoomParam(const NamedParams&) {
    // Steps of 0.1, kept within [0, 1]: 0.95 becomes 1.0, and 1.0 stays at 1.0.
    SafeRegionZoomParam.value = std::clamp(SafeRegionZoomParam.value + 0.1f, 0.0f, 1.0f);
}

void GameRenderWindow::DecreaseSafeRegionZoomParam(const NamedParams&) {
    SafeRegionZoomParam.value = std::clamp(SafeRegionZoomParam.value - 0.1f, 0.0f, 1.0f);
}

// ---------------------------------------------------------------- canvas

Vector2 GameRenderWindow::GetSizeAsVector2() const {
    return Vector2(static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
}

float GameRenderWindow::GetAspectRatio() const {
    // Width times pixel aspect over height, computed in double: 1920x1080 with pixel aspect 1
    // gives about 1.778.
    return static_cast<float>(static_cast<double>(GetWidth()) * GetPixelAspect() / static_cast<double>(GetHeight()));
}

void GameRenderWindow::UpdateWidescreen(bool flag) {
    const Vector2 s = GetSizeAsVector2();
    // A client area that is already wide forces widescreen whatever the flag says; only narrower
    // windows follow the flag.
    m_isWidescreen = IsWide(s) ? true : flag;
}

void GameRenderWindow::GetViewport(IntVector2& offset, IntVector2& size) const {
    const Vector2 s = GetSizeAsVector2();
    // The view fills the client area when the window is wide or widescreen is off; the offset then
    // comes from m_viewportRect, which SetViewportSize places at the origin.
    if (IsWide(s) || !m_isWidescreen) {
        size = IntVector2(static_cast<int>(s.x), static_cast<int>(s.y));
        offset = IntVector2(static_cast<int>(m_viewportRect.mins.x), static_cast<int>(m_viewportRect.mins.y));
        return;
    }
    // Letterbox: full width, a height of width / kCanvasAspect, centred vertically, with floor(x +
    // 0.5) rounding halves up.
    const float v = s.x / kCanvasAspect;
    size = IntVector2(static_cast<int>(s.x), static_cast<int>(v));
    offset = IntVector2(0, static_cast<int>(std::floor((s.y - v) * 0.5f + 0.5f)));
}

AABB2d GameRenderWindow::GetVisibleRect() const {
    const Vector2 s = GetSizeAsVector2();
    const float a = WideAspect(s.x, s.y);
    if (IsWide(s) || !m_isWidescreen) {
        // The canvas shows as much width as the window's aspect allows at full canvas height,
        // centred on the canvas; this aspect ignores pixel aspect.
        const float u = kCanvasHeight * a;
        const float left = (kCanvasWidth - u) * 0.5f;
        return AABB2d(left, 0.0f, left + u, kCanvasHeight);
    }
    // The letterboxed viewport already has the canvas aspect, so the whole canvas is shown.
    return AABB2d(0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
}

void GameRenderWindow::SetViewportSize(const Vector2& size) {
    m_viewportRect = AABB2d(Vector2(0, 0), size);
    ApplyView();
}

void GameRenderWindow::ApplyView() {
    RendererServices* renderer = GetRendererServices();
    if (!renderer) return;
    IntVector2 offset, size;
    // ViewOf recomputes these same two rectangles for coordinate conversion, so any change to
    // GetViewport or GetVisibleRect changes drawing and input together.
    GetViewport(offset, size);
    renderer->UpdateProjection();
    renderer->SetViewportForWindow(offset, size);
    renderer->SetProjectionForWindow(offset, size);
    renderer->SetOrthoViewForRect(GetVisibleRect());
}

void GameRenderWindow::BeginFrameView(const Rgba& clearColour) {
    RendererServices* renderer = GetRendererServices();
    if (!renderer) return;
    renderer->UpdateViewAndProjection();
    renderer->Clear(clearColour);
    ApplyView();
}

namespace {

float Lerp(float u, float v, float t) { return (1.0f - t) * u + t * v; }

// The pixels and canvas rectangle of the view ApplyView hands the renderer:
// the viewport clamped into the client area as the renderer clamps it, and
// the part of the visible rectangle that the clamped viewport still shows.
struct CanvasView {
    IntVector2 position, size;
    AABB2d area;
};

CanvasView ViewOf(const IntVector2& offset, const IntVector2& size, const IntVector2& window, const AABB2d& visible) {
    // The limits are at least 0, so an empty or negative window clamps every edge to 0.
    auto clampInto = [](int v, int limit) { return std::clamp(v, 0, std::max(limit, 0)); };
    const IntVector2 a(clampInto(offset.x, window.x), clampInto(offset.y, window.y));
    const IntVector2 b(clampInto(offset.x + size.x, window.x), clampInto(offset.y + size.y, window.y));
    // A zero-size viewport divides by 1 instead of 0.
    const float sx = size.x != 0 ? static_cast<float>(size.x) : 1.0f;
    const float sy = size.y != 0 ? static_cast<float>(size.y) : 1.0f;
    // fx0 to fy1 are the fractions of the viewport still inside the window. Offset (0,-20) with
    // size (100,140) in a 100x100 window clamps to (0,0)-(100,100), giving fy0 = 20/140 = 1/7 and
    // fy1 = 1 - 20/140 = 6/7, so only the middle 5/7 of the visible rectangle's height is shown.
    const float fx0 = static_cast<float>(a.x - offset.x) / sx, fy0 = static_cast<float>(a.y - offset.y) / sy;
    const float fx1 = 1.0f - static_cast<float>(offset.x + size.x - b.x) / sx;
    const float fy1 = 1.0f - static_cast<float>(offset.y + size.y - b.y) / sy;
    CanvasView view;
    view.position = a;
    view.size = b - a;
    view.area = AABB2d(Lerp(visible.mins.x, visible.maxs.x, fx0), Lerp(visible.mins.y, visible.maxs.y, fy0),
                       Lerp(visible.mins.x, visible.maxs.x, fx1), Lerp(visible.mins.y, visible.maxs.y, fy1));
    return view;
}

}  // namespace

// Both conversions use the window's own view rather than whatever viewport
// the renderer holds at the moment: the frame's overlays set the renderer to
// the whole window after every frame, and input is handled after drawing.
Vector2 GameRenderWindow::ScreenToView(const IntVector2& pixel) const {
    IntVector2 offset, size;
    GetViewport(offset, size);
    const CanvasView v = ViewOf(offset, size, GetSize(), GetVisibleRect());
    // Pixels outside the clamped view are not clamped: the lerp extrapolates beyond the area.
    const IntVector2 d = pixel - v.position;
    // An empty view maps every pixel to area.mins.
    const float tx = v.size.x != 0 ? static_cast<float>(d.x) / static_cast<float>(v.size.x) : 0.0f;
    const float ty = v.size.y != 0 ? static_cast<float>(d.y) / static_cast<float>(v.size.y) : 0.0f;
    return Vector2(Lerp(v.area.mins.x, v.area.maxs.x, tx), Lerp(v.area.mins.y, v.area.maxs.y, ty));
}

IntVector2 GameRenderWindow::ViewToScreen(const Vector2& point) const {
    IntVector2 offset, size;
    GetViewport(offset, size);
    const CanvasView v = ViewOf(offset, size, GetSize(), GetVisibleRect());
    const Vector2 rel = point - v.area.mins;
    const Vector2 extent = v.area.maxs - v.area.mins;
    const float qx = extent.x != 0 ? rel.x / extent.x : 0.0f;
    const float qy = extent.y != 0 ? rel.y / extent.y : 0.0f;
    // Fractional pixels are dropped toward zero: 9.9 gives 9 and -0.5 gives 0.
    return v.position + IntVector2(static_cast<int>(std::trunc(qx * static_cast<float>(v.size.x))),
                                   static_cast<int>(std::trunc(qy * static_cast<float>(v.size.y))));
}

Vector2 GameRenderWindow::ScreenToViewDelta(const IntVector2& offset) const {
    // ScreenToView is affine in the pixel, so this difference is the offset's length in canvas
    // units, whatever pixel the offset starts from.
    return ScreenToView(offset) - ScreenToView(IntVector2(0, 0));
}

bool GameRenderWindow::IsWideLayout() const {
    // Class 0 decides by aspect against the midpoint of the two stored aspects: 1.778 and 1.333
    // give 1.556, so 1280x1024 at 1.25 is standard. Class 1 is wide, and any other class is not.
    if (m_aspectClass == 0) return GetAspectRatio() >= (m_widescreenAspect + m_standardAspect) * 0.5f;
    return m_aspectClass == 1;
}

// ---------------------------------------------------------------- profile

RenderWindowProfileSettings GameRenderWindow::GetProfileSettings() const {
    RenderWindowProfileSettings s;
    // Fullscreen is kept as the flag; the size is the window's own, so the
    // next start opens the window as it was.
    const IntVector2 size = GetWindowedSize();
    s.width = static_cast<unsigned>(size.x);
    s.height = static_cast<unsigned>(size.y);
    s.fullscreen = IsFullscreen();
    s.aspectClass = m_aspectClass;
    s.widescreenAspect = m_widescreenAspect;
    s.standardAspect = m_standardAspect;
    s.safeRegionZoom = SafeRegionZoomParam.value;
    s.isWidescreen = m_isWidescreen;
    return s;
}

void GameRenderWindow::ApplyProfileSettings(const RenderWindowProfileSettings& settings) {
    // From the thread recorded at Startup the settings apply at once; from any other thread they
    // are queued for Update, and a later call replaces an earlier queued one.
    if (std::this_thread::get_id() == m_mainThread) {
        // Settings still waiting from a loading thread are older than these.
        {
            std::lock_guard<std::mutex> lock(m_pendingLock);
            m_pendingSettings.reset();
        }
        ApplyProfileSettingsNow(settings);
        return;
    }
    std::lock_guard<std::mutex> lock(m_pendingLock);
    m_pendingSettings = settings;
}

void GameRenderWindow::ApplyProfileSettingsNow(const RenderWindowProfileSettings& settings) {
    // Values given on the command line win over the profile.
    if (!RenderWidth.m_setFromCommandLine) RenderWidth.value = settings.width;
    if (!RenderHeight.m_setFromCommandLine) RenderHeight.value = settings.height;
    if (!RenderFullscreen.m_setFromCommandLine) RenderFullscreen.value = settings.fullscreen;
    if (!SafeRegionZoomParam.m_setFromCommandLine) SafeRegionZoomParam.value = settings.safeRegionZoom;
    // Only game vars and fields change here; the window is neither resized nor re-viewed.
    m_aspectClass = settings.aspectClass;
    m_widescreenAspect = settings.widescreenAspect;
    m_standardAspect = settings.standardAspect;
    UpdateWidescreen(settings.isWidescreen);
}

// ---------------------------------------------------------------- subsystem

namespace {
std::function<GameRenderWindow*()>& Factory() {
    static std::function<GameRenderWindow*()> factory;
    return factory;
}
}  // namespace

GameRenderWindowSubsystem::GameRenderWindowSubsystem()
    : SubsystemBase<GameRenderWindow>(
          "GameRenderWindow", 8,
          SubsystemLinks{{"Renderer System", "Video System"},
                         {"GameVar/Command .cfg file loader", "The Profile System", "Input System"},
                         {}}) {}

void GameRenderWindowSubsystem::DoCreate() {
    // Without a factory the implementation is left as it was, so no window exists unless a
    // platform or test registered one.
    if (Factory()) m_implementation = Factory()();
}

GameRenderWindowSubsystem& GetGameRenderWindowSubsystem() {
    static GameRenderWindowSubsystem subsystem;
    return subsystem;
}

GameRenderWindow* GetRenderWindow() { return GetGameRenderWindowSubsystem().Get(); }

void SetRenderWindowFactory(std::function<GameRenderWindow*()> factory) { Factory() = std::move(factory); }

namespace {
// Creates the subsystem object during static initialisation, before main runs.
[[maybe_unused]] GameRenderWindowSubsystem& g_renderWindowSubsystem = GetGameRenderWindowSubsystem();
// Keeps the profile chunk's registration in programs that link this window.
[[maybe_unused]] const bool g_chunkLinked = ValidateRenderWindowProfileSettings(RenderWindowProfileSettings{});
}  // namespace

}  // namespace tesk
