/*
 * Implements the game's render window. CreateRenderWindow picks a size for a first run, shrinks a
 * windowed size to fit the monitor's work area, creates the window and then calls ChangeMode.
 * ChangeMode saves the windowed place before going fullscreen, switches the device's mode and
 * recomputes the window's rectangles: ComputeWindowRect centres the window, then ClampToMonitor
 * and KeepOnAMonitor shift it onto a screen. It then tells the renderer the final size.
 * m_clientRect and m_windowRect always move together, and m_isFullscreen selects the style whose
 * frame AdjustWindowRectEx adds, so it must be set before AdjustForMode runs.
 */
#include "platform/win32/window/Win32GameRenderWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TeskException.h"
#include "engine/core/app/Application.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/core/console/GameVar.h"
#include "engine/platform/video/PlatformVideoSystem.h"
#include "engine/platform/window/RenderWindowGameVars.h"
#include "engine/platform/window/RendererServices.h"
#include "platform/win32/window/GameWindowMessageHook.h"
#include "platform/win32/window/Win32WindowGameVars.h"

namespace tesk {

// When false, CreateRenderingWindow makes no window at all.
GameVarBool ShouldCreateRenderWindow("ShouldCreateRenderWindow", true, false, "(No description)");
// (-1, -1) means no place was saved; OnWindowMoved stores the place only in developer mode, and
// ComputeWindowRect uses it only for a windowed window.
GameVarStreamableType<IntVector2> TeskVideoSystemWindowPos(
    "TeskVideoSystemWindowPos", IntVector2(-1, -1), true,
    "The saved position of the game window that it uses on startup when in developer mode.");
// Cleared by ChooseInitialRunSize the first time it runs, so the first-run size is chosen once.
GameVarBool IsTheInitialRunOfTheGame("IsTheInitialRunOfTheGame", true, true, "(No description)");

namespace {

constexpr const char* kClassName = "Tesk GameEngine Window Class";
constexpr const char* kUnit = "GameRenderWindow";
// No sizing border and no maximise box, so the user cannot resize the windowed frame by dragging.
constexpr std::uint32_t kWindowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr std::uint32_t kFullscreenStyle = WS_POPUP;

// Both edges move by the same amount, so the rectangle keeps its size.
void OffsetRect(RECT& r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

}  // namespace

Win32GameRenderWindow::Win32GameRenderWindow() {
    // After "Yes" on an error report, the game window comes back to the front.
    TeskException::SetContinueHook([] {
        if (GameRenderWindow* window = GetRenderWindow()) window->BringToFront();
    });
}

// The renderer's context on the window is removed by then (the renderer shuts
// down before the window is deleted); a handle it still held would be refused
// as no longer live.
Win32GameRenderWindow::~Win32GameRenderWindow() {
    if (m_hWnd) DestroyWindow(m_hWnd);
}

// Switching m_isFullscreen also switches the frame that AdjustWindowRectEx adds in
// ComputeWindowRect.
std::uint32_t Win32GameRenderWindow::Style() const { return m_isFullscreen ? kFullscreenStyle : kWindowedStyle; }

// The size is taken from the client area, so in fullscreen it is the chosen mode's size once
// AdjustForMode has run.
unsigned Win32GameRenderWindow::GetWidth() const { return static_cast<unsigned>(m_clientRect.right - m_clientRect.left); }
unsigned Win32GameRenderWindow::GetHeight() const { return static_cast<unsigned>(m_clientRect.bottom - m_clientRect.top); }

float Win32GameRenderWindow::GetPixelAspect() const {
    const PlatformVideoSystem* video = GetVideoSystem();
    return video ? video->GetCurrentMode(m_deviceIndex).m_pixelAspect : 1.0f;
}

// These conversions are only correct while OnWindowMoved keeps m_clientRect at the window's
// current place.
void Win32GameRenderWindow::ScreenToClient(int x, int y, int& outX, int& outY) const {
    outX = x - m_clientRect.left;
    outY = y - m_clientRect.top;
}

void Win32GameRenderWindow::ClientToScreen(int x, int y, int& outX, int& outY) const {
    outX = x + m_clientRect.left;
    outY = y + m_clientRect.top;
}

void Win32GameRenderWindow::BringToFront() { SetForegroundWindow(m_hWnd); }

bool Win32GameRenderWindow::IsActive() const { return m_hWnd && GetActiveWindow() == m_hWnd; }

void Win32GameRenderWindow::Hide() { ShowWindow(m_hWnd, SW_HIDE); }

// In fullscreen, this returns the size ChangeMode recorded before switching modes.
IntVector2 Win32GameRenderWindow::GetWindowedSize() const { return m_isFullscreen ? m_windowedSize : GetSize(); }

std::vector<std::string> Win32GameRenderWindow::GetResolutionList() const {
    const PlatformVideoSystem* video = GetVideoSystem();
    const VideoDevice* device = video ? video->GetDevice(m_deviceIndex) : nullptr;
    std::vector<IntVector2> sizes;
    // Only the device's sizes of at least 800 x 600 are listed; without a window, nothing else is
    // added.
    if (device) sizes = device->GetResolutionSizes(800, 600);
    if (!m_hWnd) return ResolutionTexts(std::move(sizes));
    const IntVector2 window = GetWindowedSize();
    const IntVector2 standard(static_cast<int>(RenderWidth.GetDefault()), static_cast<int>(RenderHeight.GetDefault()));
    // The window's own size and the default render size are added only when they are at least 800
    // x 600 and fit the monitor measured by UpdateMonitorSize.
    for (const IntVector2& size : {window, standard})
        if (size.x >= 800 && size.y >= 600 && size.x <= m_monitorWidth && size.y <= m_monitorHeight)
            sizes.push_back(size);
    return ResolutionTexts(std::move(sizes));
}

RECT Win32GameRenderWindow::GetMonitorRect() const {
    MONITORINFOEXA info;
    // On failure an empty rectangle is returned, so the monitor measures 0 x 0.
    if (!GetMonitorInfoA(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info)) return RECT{};
    return info.rcMonitor;
}

void Win32GameRenderWindow::UpdateMonitorSize() {
    const RECT m = GetMonitorRect();
    m_monitorWidth = m.right - m.left;
    m_monitorHeight = m.bottom - m.top;
}

void Win32GameRenderWindow::UpdateDeviceIndex() {
    RendererServices* renderer = GetRendererServices();
    if (!renderer) return;
    const int index = renderer->GetAdapterIndexForWindow(m_hWnd);
    // The old index is kept when there is no renderer or it reports no adapter.
    if (index >= 0) m_deviceIndex = index;
}

// For example, 800 wide gives 800 x 600; 1920 x 1080 (1.78) gives the widescreen size; 1280 x 1024
// (1.25) gives the configured size; 1024 x 600 (1.71) also gives the configured size, because the
// width is not above 1024. A height of 0 leaves r at 0, which gives the configured size.
IntVector2 Win32GameRenderWindow::InitialRunSize(int mw, int mh, const IntVector2& configured,
                                                 const IntVector2& widescreen) {
    const float r = mh != 0 ? std::fabs(static_cast<float>(mw) / static_cast<float>(mh)) : 0.0f;
    if (mw < 1024) return IntVector2(800, 600);
    if (r > 1.4f && mw > 1024) return widescreen;
    return configured;
}

void Win32GameRenderWindow::ChooseInitialRunSize() {
    if (!IsTheInitialRunOfTheGame.value) return;
    MONITORINFOEXA info;
    if (HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY); primary && GetMonitorInfoA(primary, &info)) {
        const IntVector2 size = InitialRunSize(
            info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top,
            IntVector2(static_cast<int>(RenderWidth.value), static_cast<int>(RenderHeight.value)),
            IntVector2(static_cast<int>(RenderWidescreenWidth.value), static_cast<int>(RenderWidescreenHeight.value)));
        RenderWidth.value = static_cast<unsigned>(size.x);
        RenderHeight.value = static_cast<unsigned>(size.y);
    }
    // The flag is cleared even when the primary monitor could not be read.
    IsTheInitialRunOfTheGame.value = false;
}

IntVector2 Win32GameRenderWindow::FitWindowedSize(int width, int height, const RECT& workArea) {
    // Room for the client area inside the frame a window manager adds.
    const int roomX = (workArea.right - workArea.left) - 2 * kFrameBorder;
    const int roomY = (workArea.bottom - workArea.top) - 2 * kFrameBorder - kCaptionHeight;
    // Non-positive sizes, or a work area with no room left, come back unchanged.
    if (width <= 0 || height <= 0 || roomX <= 0 || roomY <= 0) return IntVector2(width, height);
    if (width <= roomX && height <= roomY) return IntVector2(width, height);
    // The largest size of the same shape that fits: the canvas is scaled
    // into it, so every button stays on the screen.
    const std::int64_t w = width, h = height;
    // The two ratios are compared by cross-multiplying in 64 bits. With room 1200 x 700 and a
    // requested 1600 x 900, 1200*900 = 1080000 is at most 700*1600 = 1120000, so the width limits
    // the result: 1200 x 675.
    if (roomX * h <= roomY * w) return IntVector2(roomX, std::max<int>(1, static_cast<int>(h * roomX / w)));
    return IntVector2(std::max<int>(1, static_cast<int>(w * roomY / h)), roomY);
}

IntVector2 Win32GameRenderWindow::FitWindowedSizeOnMonitor(unsigned width, unsigned height) const {
    MONITORINFOEXA info;
    HMONITOR monitor = MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
    if (!GetMonitorInfoA(monitor, &info)) return IntVector2(static_cast<int>(width), static_cast<int>(height));
    return FitWindowedSize(static_cast<int>(width), static_cast<int>(height), info.rcWork);
}

void Win32GameRenderWindow::CreateRenderWindow() {
    RequestProfileChunk();
    // The first-run size is chosen before fitting, so it is fitted to the screen as well.
    ChooseInitialRunSize();
    // A window larger than the display it opens on (a small screen, a size
    // saved on a larger one) opens smaller, wholly on the screen.
    if (!RenderFullscreen.value) {
        const IntVector2 fitted = FitWindowedSizeOnMonitor(RenderWidth.value, RenderHeight.value);
        if (fitted.x != static_cast<int>(RenderWidth.value) || fitted.y != static_cast<int>(RenderHeight.value)) {
            LogSystem::Get().Log("%s : %ux%u does not fit on the screen; the window opens at %ix%i.\n", kUnit,
                                 RenderWidth.value, RenderHeight.value, fitted.x, fitted.y);
            RenderWidth.value = static_cast<unsigned>(fitted.x);
            RenderHeight.value = static_cast<unsigned>(fitted.y);
        }
    }
    CreateRenderingWindow(RenderWidth.value, RenderHeight.value);
    // ChangeMode returns early when the window already has this size and mode, and otherwise
    // applies fullscreen or the fitted size.
    ChangeMode(RenderWidth.value, RenderHeight.value, RenderFullscreen.value);
}

void Win32GameRenderWindow::CreateRenderingWindow(unsigned width, unsigned height) {
    if (!ShouldCreateRenderWindow.value) return;
    LogSystem::Get().LogLevel(kLogLevelWindow, "%s : Creating a rendering window at resolution (%ix%i)\n", kUnit,
                              static_cast<int>(width), static_cast<int>(height));
    WNDCLASSEXA cls;
    // CS_OWNDC gives each window its own device context, which an OpenGL context bound to the
    // window needs.
    cls.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    cls.lpfnWndProc = GameWindowProc;
    cls.lpszClassName = kClassName;
    const std::uint16_t atom = RegisterClassExA(&cls);
    if (atom == 0) {
        ShowMessageBox("Failed with error 0: the window class could not be registered", "Error",
                       MessageBoxButtons::Ok, MessageBoxIcon::Error);
        AssertionFailure(166, "Win32GameRenderWindow", kAssertAllBuilds, "atom != 0", "%s : RegisterClass() failed!", kUnit);
    }
    // The rectangle is computed before CreateWindowExA, so the window is created already centred
    // and on a screen.
    ComputeWindowRect(width, height);
    const Application* application = GetApplication();
    const std::string title = application ? application->GetName() : std::string("zemti");
    m_hWnd = CreateWindowExA(WS_EX_APPWINDOW, kClassName, title.c_str(), Style(), m_windowRect.left, m_windowRect.top,
                             m_windowRect.right - m_windowRect.left, m_windowRect.bottom - m_windowRect.top);
    if (!m_hWnd)
        AssertionFailure(188, "Win32GameRenderWindow", kAssertAllBuilds, "m_hWnd != NULL",
                         " %s: CreateRenderingWindow : CreateWindowEx() failed!", kUnit);
    ShowWindow(m_hWnd, SW_SHOW);
    SetForegroundWindow(m_hWnd);
    SetFocus(m_hWnd);
    // The offsets are zero here, so the only effect is to store the position in developer mode.
    OnWindowMoved(m_clientRect.left, m_clientRect.top);
    UpdateDeviceIndex();
    // The monitor size measured here bounds the resolution list and the mode chosen when leaving
    // fullscreen.
    UpdateMonitorSize();
    LogSystem::Get().LogLevel(kLogLevelWindow, "%s : Successfully created a rendering window.\n", kUnit);
}

void Win32GameRenderWindow::ComputeWindowRect(unsigned width, unsigned height) {
    const RECT m = GetMonitorRect();
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // A 1024 x 768 client area on a 1280 x 1024 monitor at the origin is placed at (128, 128).
    int x = m.left + ((m.right - m.left) - w) / 2;
    int y = m.top + ((m.bottom - m.top) - h) / 2;
    // A developer's saved place takes priority over the place being restored; neither is used in
    // fullscreen.
    if (Developer.value && TeskVideoSystemWindowPos.value.x != -1 && !m_isFullscreen) {
        x = TeskVideoSystemWindowPos.value.x;
        y = TeskVideoSystemWindowPos.value.y;
    } else if (m_restoringPlace && m_hasWindowedPlace && !m_isFullscreen) {
        x = m_windowedPlace.x;
        y = m_windowedPlace.y;
    }
    m_clientRect = RECT{x, y, x + w, y + h};
    m_windowRect = m_clientRect;
    // The window rectangle grows around the client area by the frame of the current style, and the
    // client area itself does not move.
    AdjustWindowRectEx(&m_windowRect, Style(), false, WS_EX_APPWINDOW);
    ClampToMonitor();
    // Wherever the window was kept (a developer's saved place), it opens
    // wholly on a screen.
    KeepOnAMonitor();
}

namespace {

// Collects the monitors' rectangles.
bool AddMonitorRect(HMONITOR, const RECT& rect, void* data) {
    static_cast<std::vector<RECT>*>(data)->push_back(rect);
    return true;
}

}  // namespace

// Of all the monitors the window overlaps, it is shifted wholly onto the one sharing the largest
// area with it; on a tie, the first monitor listed wins. A fullscreen window is left alone.
void Win32GameRenderWindow::KeepOnAMonitor() {
    if (m_isFullscreen) return;
    std::vector<RECT> monitors;
    if (!EnumDisplayMonitors(&AddMonitorRect, &monitors) || monitors.empty()) return;
    const RECT* most = nullptr;
    long long mostArea = 0;
    for (const RECT& m : monitors) {
        // Computed in long long, so the product of the two overlaps cannot overflow an int.
        const long long across = std::min(m_windowRect.right, m.right) - std::max(m_windowRect.left, m.left);
        const long long down = std::min(m_windowRect.bottom, m.bottom) - std::max(m_windowRect.top, m.top);
        if (across <= 0 || down <= 0) continue;
        if (across * down > mostArea) {
            mostArea = across * down;
            most = &m;
        }
    }
    if (most) {
        ShiftOntoMonitor(*most);
        return;
    }
    // Off every monitor (a saved place on a monitor that is gone): onto the
    // monitor nearest to it, as a window that is not kept in place would be.
    const POINT centre{(m_windowRect.left + m_windowRect.right) / 2, (m_windowRect.top + m_windowRect.bottom) / 2};
    MONITORINFOEXA info;
    if (!GetMonitorInfoA(MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST), &info)) return;
    ShiftOntoMonitor(info.rcMonitor);
}

void Win32GameRenderWindow::ClampToMonitor() {
    // In developer mode this clamp is skipped, and KeepOnAMonitor then picks the monitor the
    // window overlaps most.
    if (Developer.value) return;
    ShiftOntoMonitor(GetMonitorRect());
}

// A window at 1000..1400 on a monitor spanning 0..1280 moves by -120 to 880..1280. A window 1400
// wide at 0 would also get -120, but the later checks cap that at 0, so its left edge stays on the
// monitor and its right side hangs over.
void Win32GameRenderWindow::ShiftOntoMonitor(const RECT& m) {
    int dy = 0, dx = 0;
    if (m_windowRect.bottom > m.bottom) dy = m.bottom - m_windowRect.bottom;
    if (m_windowRect.top < m.top) dy = m.top - m_windowRect.top;
    if (m_windowRect.right > m.right) dx = m.right - m_windowRect.right;
    if (m_windowRect.left < m.left) dx = m.left - m_windowRect.left;
    // A window larger than its monitor keeps its top-left corner on it.
    if (m_windowRect.top + dy < m.top) dy = m.top - m_windowRect.top;
    if (m_windowRect.left + dx < m.left) dx = m.left - m_windowRect.left;
    OffsetRect(m_clientRect, dx, dy);
    OffsetRect(m_windowRect, dx, dy);
}

// Requires m_isFullscreen to be set already, because both the rectangle and the style follow it.
void Win32GameRenderWindow::AdjustForMode(unsigned width, unsigned height) {
    LogSystem::Get().LogLevel(kLogLevelWindow, "%s : Adjusting a rendering window for mode: (%ix%i)\n", kUnit,
                              static_cast<int>(width), static_cast<int>(height));
    ComputeWindowRect(width, height);
    SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<std::int32_t>(Style()));
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<std::int32_t>(WS_EX_APPWINDOW));
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, m_windowRect.left, m_windowRect.top, m_windowRect.right - m_windowRect.left,
                 m_windowRect.bottom - m_windowRect.top, SWP_FRAMECHANGED);
    ShowWindow(m_hWnd, SW_SHOW);
    SetForegroundWindow(m_hWnd);
    SetFocus(m_hWnd);
    // A null window invalidates and redraws every window.
    InvalidateRect(nullptr, nullptr, true);
}

void Win32GameRenderWindow::ChangeMode(unsigned width, unsigned height, bool fullscreen) {
    // The base class's ChangeMode runs even when nothing changes below.
    GameRenderWindow::ChangeMode(width, height, fullscreen);
    if (width == GetWidth() && height == GetHeight() && fullscreen == IsFullscreen()) return;
    PlatformVideoSystem* video = GetVideoSystem();
    VideoDevice* device = video ? video->GetDevice(m_deviceIndex) : nullptr;
    // Worked out before m_isFullscreen is overwritten.
    const bool leavingFullscreen = !fullscreen && IsFullscreen();
    if (fullscreen) {
        // The window's own size and place, to come back to.
        if (!IsFullscreen()) {
            m_windowedPlace = POINT{m_clientRect.left, m_clientRect.top};
            m_hasWindowedPlace = m_hWnd != nullptr;
        }
        m_windowedSize = IntVector2(static_cast<int>(width), static_cast<int>(height));
        if (device && !device->GetModes().empty()) {
            device->SetCurrentMode(device->FindMode(static_cast<int>(width), static_cast<int>(height), 32, 75), false);
            const VideoMode& mode = device->GetCurrentMode();
            // The window takes the chosen mode's size, which can differ from the size that was
            // asked for.
            width = static_cast<unsigned>(mode.m_width);
            height = static_cast<unsigned>(mode.m_height);
        }
    } else {
        // The device's mode is reset only when coming out of fullscreen.
        if (IsFullscreen() && video) {
            video->FindAndSetMode(m_deviceIndex, m_monitorWidth, m_monitorHeight, 32, 60);
            video->RestoreAllDesktopModes();
        }
        // A window never larger than its screen.
        const IntVector2 fitted = FitWindowedSizeOnMonitor(width, height);
        width = static_cast<unsigned>(fitted.x);
        height = static_cast<unsigned>(fitted.y);
    }
    m_isFullscreen = fullscreen;
    m_restoringPlace = leavingFullscreen;
    AdjustForMode(width, height);
    m_restoringPlace = false;
    // The renderer is given the final size, which is either the mode's size or the fitted size.
    if (RendererServices* renderer = GetRendererServices())
        renderer->ChangeDisplayMode(static_cast<int>(width), static_cast<int>(height), fullscreen);
}

void Win32GameRenderWindow::OnWindowMoved(int x, int y) {
    // Moves in fullscreen are ignored, so the windowed place is not overwritten.
    if (m_isFullscreen) return;
    // x and y are the client area's new top-left corner, and both rectangles shift by the same
    // difference.
    const int dx = x - m_clientRect.left, dy = y - m_clientRect.top;
    OffsetRect(m_windowRect, dx, dy);
    OffsetRect(m_clientRect, dx, dy);
    if (Developer.value) TeskVideoSystemWindowPos.value = IntVector2(x, y);
}

void Win32GameRenderWindow::OnExitSizeMove() {
    const int previous = m_deviceIndex;
    UpdateDeviceIndex();
    // The render context is moved, and the monitor re-measured, only when the drag ended on
    // another adapter.
    if (m_deviceIndex != previous) {
        if (RendererServices* renderer = GetRendererServices()) renderer->MoveRenderContextToWindowAdapter(m_renderContext);
        UpdateMonitorSize();
    }
}

namespace {
// Registers the factory during static initialisation; the bool exists only to run the lambda.
[[maybe_unused]] const bool g_registered = [] {
    SetRenderWindowFactory([]() -> GameRenderWindow* { return new Win32GameRenderWindow; });
    return true;
}();
}  // namespace

}  // namespace tesk
