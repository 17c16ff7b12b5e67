// The display watch on a real X server of the test's own: a window another
// client destroys is closed through WM_CLOSE (once) and the window calls on
// it afterwards end nothing; a cut connection runs the display-lost handler;
// an X error about something else still reaches the handler installed
// before ours. Each case runs in a fresh child process (Xlib's handlers and
// SDL's video are the process's), whose exit code and output tell how it
// went: without the watch Xlib's own handlers end it with code 1.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "compat/win32/DisplayWatch.h"
#include "compat/win32/Messages.h"
#include "compat/win32/Window.h"
#include "testing/PrivateDisplay.h"

namespace tesk {
namespace {

using namespace std::chrono_literals;

int g_closes = 0;

LRESULT CountingProc(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) ++g_closes;
    return 0;
}

// A shown window under SDL's x11 driver; its X id in *xid.
HWND MakeWindow(unsigned long* xid) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        _exit(3);
    }
    WNDCLASSEXA windowClass;
    windowClass.lpfnWndProc = &CountingProc;
    windowClass.lpszClassName = "DisplayWatchTest";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, "DisplayWatchTest", "watched", WS_CAPTION, 0, 0, 320, 240);
    ShowWindow(window, SW_SHOW);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(GetSdlWindow(window)), &info)) _exit(4);
    *xid = info.info.x11.window;
    return window;
}

// Dispatches messages until `done` answers true or 20 s pass.
template <typename Done>
bool PumpUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

// Runs `what` against the window from a second connection, as another
// program would.
template <typename What>
void FromAnotherClient(What what) {
    Display* other = XOpenDisplay(nullptr);
    if (!other) _exit(5);
    what(other);
    XSync(other, False);
    XCloseDisplay(other);
}

class DisplayWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The child that runs a case uses the display its parent started
        // (DISPLAY is inherited); a server of its own would outlive it.
        if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;
        display = std::make_unique<testing::PrivateDisplay>();
        if (!display->Use()) GTEST_SKIP() << "no Xvfb";
    }
    std::unique_ptr<testing::PrivateDisplay> display;
};

TEST_F(DisplayWatchTest, WindowDestroyedByAnotherClientIsClosedOnceAndNothingTouchesItAgain) {
    EXPECT_EXIT(
        {
            unsigned long xid = 0;
            HWND window = MakeWindow(&xid);
            if (!IsDisplayWatched()) _exit(6);
            FromAnotherClient([&](Display* other) { XDestroyWindow(other, xid); });
            const bool closed = PumpUntil([] { return g_closes > 0; });
            // What the game does on its way out, on the dead window.
            ShowWindow(window, SW_HIDE);
            SetWindowPos(window, nullptr, 10, 10, 200, 100, 0);
            SetForegroundWindow(window);
            const bool gone = IsWindowGone(window);
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            SDL_GetWindowWMInfo(static_cast<SDL_Window*>(GetSdlWindow(window)), &info);
            const auto waitUntil = std::chrono::steady_clock::now() + 1s;
            PumpUntil([&] { return std::chrono::steady_clock::now() > waitUntil; });   // no second close
            DestroyWindow(window);
            // Every error still owed by the server arrives now.
            XSync(info.info.x11.display, False);
            std::fprintf(stderr, "closed %d times, gone %d, waited %d\n", g_closes, gone ? 1 : 0, closed ? 1 : 0);
            std::fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "closed 1 times, gone 1, waited 1");
}

void OnLost() {
    std::fprintf(stderr, "display lost\n");
    std::fflush(stderr);
    _exit(7);
}

TEST_F(DisplayWatchTest, CutConnectionRunsTheDisplayLostHandler) {
    EXPECT_EXIT(
        {
            SetDisplayLostHandler(&OnLost);
            unsigned long xid = 0;
            MakeWindow(&xid);
            FromAnotherClient([&](Display* other) { XKillClient(other, xid); });
            PumpUntil([] { return false; });
            _exit(1);
        },
        ::testing::ExitedWithCode(7), "display lost");
}

int g_earlierHandlerCalls = 0;
unsigned long g_earlierHandlerResource = 0;
int EarlierHandler(Display*, XErrorEvent* error) {
    ++g_earlierHandlerCalls;
    g_earlierHandlerResource = error->resourceid;
    return 0;
}

TEST_F(DisplayWatchTest, ErrorAboutSomethingElseGoesToTheEarlierHandler) {
    EXPECT_EXIT(
        {
            XSetErrorHandler(&EarlierHandler);
            unsigned long xid = 0;
            HWND window = MakeWindow(&xid);
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            SDL_GetWindowWMInfo(static_cast<SDL_Window*>(GetSdlWindow(window)), &info);
            Display* sdlDisplay = info.info.x11.display;
            const unsigned long stranger = xid + 0x1234;
            XMapWindow(sdlDisplay, stranger);
            XSync(sdlDisplay, False);
            std::fprintf(stderr, "earlier handler %d on 0x%lx (stranger 0x%lx), gone %d\n", g_earlierHandlerCalls,
                         g_earlierHandlerResource, stranger, IsWindowGone(window) ? 1 : 0);
            std::fflush(stderr);
            _exit(g_earlierHandlerCalls == 1 && g_earlierHandlerResource == stranger && !IsWindowGone(window) ? 0
                                                                                                              : 2);
        },
        ::testing::ExitedWithCode(0), "earlier handler 1");
}

TEST(DisplayWatchOffscreenTest, OffscreenVideoInstallsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            SDL_InitSubSystem(SDL_INIT_VIDEO);
            WNDCLASSEXA windowClass;
            windowClass.lpfnWndProc = &CountingProc;
            windowClass.lpszClassName = "DisplayWatchOffscreen";
            RegisterClassExA(&windowClass);
            HWND window = CreateWindowExA(0, "DisplayWatchOffscreen", "offscreen", WS_CAPTION, 0, 0, 64, 64);
            _exit(window && !IsDisplayWatched() && !IsWindowGone(window) ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tesk
