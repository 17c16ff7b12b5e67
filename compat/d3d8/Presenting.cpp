// Presenting a frame: the swap of a whole frame, or, where frames are told
// apart (FrameChanges) and parts of the window can be handed over
// (WindowCopy), only the parts that changed from the last frame drawn again
// and handed over; the pacing that keeps presents to the display's refresh
// period where the driver does not wait for it (SetFreeRunning), and the
// count of frames presented (ZEMTI_FRAME_RATE_DUMP).
#include "compat/d3d8/internal/GlDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "compat/d3d8/WindowCopy.h"
#include "compat/win32/DisplayWatch.h"

namespace tesk {

using namespace gldevice;

namespace {

int g_freeRunning = -1;   // -1: not decided yet (the environment decides)

// The refresh period of the display the window is on (60 Hz when it does not say).
std::chrono::nanoseconds RefreshPeriod(SDL_Window* window) {
    SDL_DisplayMode mode{};
    int hz = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) && SDL_GetWindowDisplayMode(window, &mode) == 0)
        hz = mode.refresh_rate;
    if (hz <= 0 && display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) hz = mode.refresh_rate;
    if (hz <= 0) hz = 60;
    return std::chrono::nanoseconds(1000000000LL / hz);
}

// Called after each present: when it came back before the refresh period
// since the last one was over (nothing waited for the display), sleeps out
// the rest. A present that did wait, or a frame slower than the period,
// sleeps nothing and starts the next period from now.
void PaceAfterPresent(SDL_Window* window) {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point s_periodStart;
    static bool s_started = false;
    if (IsFreeRunning()) {
        s_started = false;
        return;
    }
    const Clock::time_point now = Clock::now();
    const auto period = RefreshPeriod(window);
    const Clock::time_point due = s_periodStart + period;
    // A present that waited returns about a period after the last; a small
    // early margin is the display's, not a present that skipped the wait.
    if (s_started && now + std::chrono::milliseconds(1) < due) {
        std::this_thread::sleep_until(due);
        s_periodStart = due;
    } else {
        s_periodStart = now;
    }
    s_started = true;
}

// With ZEMTI_FRAME_RATE_DUMP naming a file, the frames a second presented
// in the device's own window over each half second are appended to it, one
// number a line: the driver's own counter counts only swapped frames, and
// frames handed over in parts are not swapped.
void CountPresentedFrame() {
    using Clock = std::chrono::steady_clock;
    static const char* const s_file = std::getenv("ZEMTI_FRAME_RATE_DUMP");
    static Clock::time_point s_since = Clock::now();
    static std::uint64_t s_frames = 0;
    if (!s_file || !*s_file) return;
    ++s_frames;
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - s_since).count();
    if (seconds < 0.5) return;
    if (std::FILE* out = std::fopen(s_file, "a")) {
        std::fprintf(out, "%.3f\n", static_cast<double>(s_frames) / seconds);
        std::fclose(out);
    }
    s_frames = 0;
    s_since = now;
}

// The parts of a frame drawn again are merged into at most this many
// rectangles; beyond this share of the target changed, all of it is.
constexpr std::size_t kMostChangedParts = 8;
constexpr double kMostChangedShare = 0.6;

int g_changedParts = -1;   // SetDrawingChangedPartsForTesting

}  // namespace

HRESULT IDirect3DDevice8::PresentWindow(HWND window, const D3DPRESENT_PARAMETERS& params) {
    CloseBatch();
    State& s = *m_state;
    if (s.loss != LossForTesting::None) {
        DropHeld();
        ForgetFrames();
        return D3DERR_DEVICELOST;
    }
    ++s.presents;
    if (!m_gl) return D3D_OK;
    auto* sdl = static_cast<SDL_Window*>(GetSdlWindow(window));
    // A window destroyed from outside the program shows nothing more; the
    // game is closing it. What was drawn for it is still handed to the
    // driver, which would otherwise pile up every frame's commands until the
    // close comes round.
    if (!sdl || IsWindowGone(window)) {
        ++g_gl.presents;
        DropHeld();
        ForgetFrames();
        if (!sdl) return D3DERR_INVALIDCALL;
        glFlush();
        return D3D_OK;
    }
    MakeCurrent(window);
    // Frames of the device's own window may be handed over part by part.
    const bool own = window == m_params.hDeviceWindow && s.target == window;
    if (own && s.changedParts < 0)
        s.changedParts = g_changedParts >= 0 ? g_changedParts : (CanCopyWindowParts() ? 1 : 0);
    // Presents wait for the display's refresh in a window as in full screen
    // (adaptive where the driver offers it), so that the menus do not spin a
    // core; with no refresh to wait for (Xvfb, offscreen) the loop runs free.
    // Where the driver does not wait, the pacing after the swap holds the
    // frames to the display's rate.
    (void)params;
    {
        CountingScope timing(s.counting ? &s.counts.driverSeconds : nullptr);
        if (own && s.describing) {
            PresentChangedParts(window);
        } else {
            if (s.holding) SendHeld(nullptr);
            DropHeld();
            ForgetFrames();
            if (g_gl.swapInterval != 1) {
                if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
                g_gl.swapInterval = 1;
            }
            // The frame's drawing is handed to the driver here: a swap of an
            // offscreen surface does not, and the driver would keep every
            // frame's commands and buffers, unbounded.
            glFlush();
            SDL_GL_SwapWindow(sdl);
            s.redrawnParts.assign(1, D3DRECT{0, 0, s.targetWidth, s.targetHeight});
            if (s.counting) s.counts.pixelsRedrawn += static_cast<double>(s.targetWidth) * s.targetHeight;
        }
        if (s.counting) ++s.counts.frames;
    }
    if (own) CountPresentedFrame();
    ++g_gl.presents;
    if (g_gl.repeated.Idle(g_gl.presents)) ReleaseKeptPicture();
    // The next frame is held back when its parts can be handed over alone.
    s.describing = s.holding = own && s.changedParts == 1;
    s.clearedFirst = s.depthCleared = s.depthUnsure = s.drewInFrame = false;
    PaceAfterPresent(sdl);
    return D3D_OK;
}

void IDirect3DDevice8::PresentChangedParts(HWND window) {
    State& s = *m_state;
    const int width = s.targetWidth, height = s.targetHeight;
    // Only a frame that starts from a cleared target leaves the pixels its
    // changed draws do not touch as the last frame left them.
    bool all = !s.lastFrameKnown || s.lastWidth != width || s.lastHeight != height || !s.clearedFirst ||
               s.depthUnsure;
    std::vector<ScreenRect> parts;
    if (!all) {
        parts = ChangedAreas(s.lastFrame, s.frame, kMostChangedParts);
        std::int64_t area = 0;
        for (const ScreenRect& r : parts) area += r.Area();
        all = static_cast<double>(area) > kMostChangedShare * width * height;
    }
    if (all) parts.assign(1, ScreenRect{0, 0, width, height});
    if (s.holding && !all) {
        // A draw that may be kept is decided once for the frame; one kept
        // now is drawn whole into the kept picture with the first part.
        for (std::size_t i = 0; i < s.held.size(); ++i) {
            HeldDraw& h = s.held[i];
            if (!h.keepCandidate) continue;
            const bool touched = std::any_of(parts.begin(), parts.end(),
                                             [&](const ScreenRect& r) { return s.frame.AreaOf(i).Overlaps(r); });
            h.kept = touched ? DecideKeeping(h, s.heldVertices.data() + h.first, s.heldIndices.data() + h.firstIndex)
                             : RepeatedDrawMemo::Action::Draw;
        }
    }
    if (s.holding)
        for (const ScreenRect& part : parts) SendHeld(all ? nullptr : &part);
    DropHeld();
    // A window the window system showed again (uncovered, restored) gets
    // all of its picture.
    if (TakeWindowExposed(window)) parts.assign(1, ScreenRect{0, 0, width, height});
    if (g_changedParts < 0)
        CopyWindowParts(parts, height);
    else
        glFlush();   // tests read the back buffer
    s.redrawnParts.clear();
    for (const ScreenRect& r : parts) {
        s.redrawnParts.push_back(D3DRECT{r.x0, r.y0, r.x1, r.y1});
        if (s.counting) s.counts.pixelsRedrawn += static_cast<double>(r.Area());
    }
    std::swap(s.lastFrame, s.frame);
    s.frame.Clear();
    s.lastFrameKnown = true;
    s.lastWidth = width;
    s.lastHeight = height;
}

void IDirect3DDevice8::ForgetFrames() {
    State& s = *m_state;
    s.frame.Clear();
    s.lastFrame.Clear();
    s.lastFrameKnown = false;
    s.describing = false;
    // The rest of the frame is sent as it comes (what was held has been
    // sent or dropped by now).
    if (s.held.empty()) s.holding = false;
}

const std::vector<D3DRECT>& IDirect3DDevice8::GetRedrawnParts() const { return m_state->redrawnParts; }

HRESULT IDirect3DDevice8::Present(const void*, const void*, HWND destWindowOverride, const void*) {
    return PresentWindow(destWindowOverride ? destWindowOverride : m_params.hDeviceWindow, m_params);
}

void SetDrawingChangedPartsForTesting(int mode) { g_changedParts = mode; }

void SetFreeRunning(bool freeRunning) { g_freeRunning = freeRunning ? 1 : 0; }

bool IsFreeRunning() {
    if (g_freeRunning < 0) {
        const char* value = std::getenv("ZEMTI_FREE_RUNNING");
        g_freeRunning = value && *value && std::strcmp(value, "0") != 0 ? 1 : 0;
    }
    return g_freeRunning == 1;
}

}  // namespace tesk
