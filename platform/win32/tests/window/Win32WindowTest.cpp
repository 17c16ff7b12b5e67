// The platform game window and video system over made-up monitors (no
// display needed): first-run size, placement, fullscreen switching, mode
// lists and the window procedure's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compat/win32/Messages.h"
#include "compat/win32/Window.h"
#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/app/Application.h"
#include "engine/platform/window/RenderWindowGameVars.h"
#include "engine/platform/window/RendererServices.h"
#include "platform/win32/video/Win32VideoSystem.h"
#include "platform/win32/window/GameWindowMessageHook.h"
#include "platform/win32/window/Win32GameRenderWindow.h"
#include "platform/win32/window/Win32WindowGameVars.h"
#include "engine/core/Assert.h"
#include "engine/core/TeskException.h"
#include "engine/core/console/EngineGameVars.h"

namespace tesk {
namespace {

DEVMODEA M(std::uint32_t w, std::uint32_t h, std::uint32_t bpp = 32, std::uint32_t hz = 60) {
    DEVMODEA d;
    d.dmPelsWidth = w;
    d.dmPelsHeight = h;
    d.dmBitsPerPel = bpp;
    d.dmDisplayFrequency = hz;
    return d;
}

// A renderer stand-in: answers a set adapter index and records mode changes.
class FakeRenderer : public RendererServices {
public:
    RenderContext* AddRenderContext(WindowHandle, bool) override { return nullptr; }
    void SetDefaultRenderContext(RenderContext*) override {}
    int GetAdapterIndexForWindow(WindowHandle) override { return adapter; }
    bool MoveRenderContextToWindowAdapter(RenderContext*) override {
        ++moves;
        return true;
    }
    void ChangeDisplayMode(int w, int h, bool fs) override {
        modes.push_back(std::to_string(w) + "x" + std::to_string(h) + (fs ? " fullscreen" : " windowed"));
    }
    void UpdateViewAndProjection() override {}
    void Clear(const Rgba&) override {}
    void UpdateProjection() override {}
    void SetViewportForWindow(const IntVector2&, const IntVector2&) override {}
    void SetProjectionForWindow(const IntVector2&, const IntVector2&) override {}
    void SetOrthoViewForRect(const AABB2d&) override {}
    Vector2 WindowToVirtualScreen(const IntVector2&, const AABB2d&) const override { return {}; }
    IntVector2 VirtualScreenToWindow(const Vector2&, const AABB2d&) const override { return {}; }

    int adapter = 0;
    int moves = 0;
    std::vector<std::string> modes;
};

class WindowTest : public ::testing::Test {
protected:
    void UseMonitors(std::vector<FakeMonitor> monitors) {
        m_monitors = std::move(monitors);
        SetFakeMonitorsForTesting(m_monitors.data(), static_cast<int>(m_monitors.size()));
        GetVideoSubsystem().DoCreate();
        GetVideoSubsystem().Startup();
    }
    void SetUp() override {
        SetRendererServices(&renderer);
        RenderWidth.value = 1024;
        RenderHeight.value = 768;
        RenderFullscreen.value = false;
    }
    void TearDown() override {
        if (GetVideoSubsystem().DoesExist()) GetVideoSubsystem().DeleteImplementation();
        SetFakeMonitorsForTesting(nullptr, 0);
        SetRendererServices(nullptr);
    }
    std::vector<FakeMonitor> m_monitors;
    FakeRenderer renderer;
};

const DEVMODEA kWideModes[] = {M(640, 480, 8), M(1024, 768), M(1024, 768, 32, 75), M(1280, 1024), M(1280, 720),
                               M(1920, 1080)};
constexpr int kWideDesktop = 5;
const DEVMODEA kFiveFourModes[] = {M(1280, 1024), M(1024, 768, 8), M(800, 600, 8)};

TEST(InitialRunSize, FollowsThePrimaryMonitor) {
    const struct {
        int w, h, rw, rh;
    } cases[] = {{1920, 1080, 1280, 768}, {1280, 1024, 1024, 768}, {1366, 768, 1280, 768},
                 {800, 600, 800, 600},    {1024, 600, 1024, 768},  {1024, 2000, 1024, 768}};
    for (const auto& c : cases)
        EXPECT_EQ(Win32GameRenderWindow::InitialRunSize(c.w, c.h, IntVector2(1024, 768), IntVector2(1280, 768)),
                  IntVector2(c.rw, c.rh))
            << c.w << "x" << c.h;
}

TEST_F(WindowTest, WindowedClientAreaIsCentredOnItsMonitor) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 0, 0, kWideModes, 6, kWideDesktop}});
    Win32GameRenderWindow w;
    w.CreateRenderingWindow(1024, 768);
    ASSERT_NE(w.GetWindowHandle(), nullptr);
    EXPECT_EQ(w.GetClientRectangle().left, 448);
    EXPECT_EQ(w.GetClientRectangle().top, 156);
    EXPECT_EQ(w.GetWidth(), 1024u);
    EXPECT_EQ(w.GetHeight(), 768u);
    EXPECT_EQ(w.GetMonitorSize(), IntVector2(1920, 1080));
    int x = 0, y = 0;
    w.ScreenToClient(448 + 5, 156 + 7, x, y);
    EXPECT_EQ(IntVector2(x, y), IntVector2(5, 7));
}

// The platform window goes with the game window that made it: a game window
// made again in the same process (the renderer's tests, the in-process
// games) leaves no earlier one behind, live and never destroyed.
TEST_F(WindowTest, DeletingTheGameWindowDestroysItsPlatformWindow) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 0, 0, kWideModes, 6, kWideDesktop}});
    const char* const windowClass = "Tesk GameEngine Window Class";
    ASSERT_EQ(FindWindowA(windowClass, nullptr), nullptr);
    for (int round = 0; round < 2; ++round) {
        {
            Win32GameRenderWindow w;
            w.CreateRenderingWindow(1024, 768);
            ASSERT_NE(w.GetWindowHandle(), nullptr);
            EXPECT_EQ(FindWindowA(windowClass, nullptr), w.GetWindowHandle()) << "round " << round;
            EXPECT_EQ(GetActiveWindow(), w.GetWindowHandle()) << "round " << round;
        }
        EXPECT_EQ(FindWindowA(windowClass, nullptr), nullptr) << "round " << round;
        EXPECT_EQ(GetActiveWindow(), nullptr) << "round " << round;
    }
}

TEST_F(WindowTest, AWindowTallerThanItsMonitorKeepsItsTopOnTheMonitor) {
    const DEVMODEA small[] = {M(1024, 600)};
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1024, 600}, 0, 0, small, 1, 0}});
    Win32GameRenderWindow w;
    w.ComputeWindowRect(1024, 768);
    EXPECT_EQ(w.GetWindowRectangle().top, 0);
    EXPECT_EQ(w.GetWindowRectangle().left, 0);
}

// A window with its frame never larger than the screen it opens on: at
// creation (a small screen, a size saved on a larger one) and when switched
// back from fullscreen or to a size from the options, it takes the largest
// size of its shape that fits, and stands wholly on the screen.
TEST_F(WindowTest, AWindowLargerThanItsScreenOpensSmallerAndWhollyOnIt) {
    const DEVMODEA small[] = {M(800, 600)};
    UseMonitors({{"DISPLAY1", RECT{0, 0, 800, 600}, 0, 0, small, 1, 0}});
    const bool firstRun = IsTheInitialRunOfTheGame.value;
    IsTheInitialRunOfTheGame.value = false;
    const int roomY = 600 - 2 * kFrameBorder - kCaptionHeight;
    const struct {
        unsigned width, height;
    } sizes[] = {{800, 600}, {1024, 768}, {1280, 768}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        RenderWidth.value = size.width;
        RenderHeight.value = size.height;
        Win32GameRenderWindow w;
        w.CreateRenderWindow();
        const RECT outer = w.GetWindowRectangle();
        EXPECT_GE(outer.left, 0);
        EXPECT_GE(outer.top, 0);
        EXPECT_LE(outer.right, 800);
        EXPECT_LE(outer.bottom, 600);
        EXPECT_FALSE(w.IsFullscreen());
        // The shape is kept (to a pixel), and the room is used.
        EXPECT_NEAR(static_cast<double>(w.GetWidth()) / w.GetHeight(),
                    static_cast<double>(size.width) / size.height, 0.01);
        EXPECT_TRUE(static_cast<int>(w.GetHeight()) >= roomY - 1 || static_cast<int>(w.GetWidth()) >= 800 - 2 * kFrameBorder - 1)
            << w.GetWidth() << "x" << w.GetHeight();
        // Fullscreen takes the screen's mode; back in a window it fits again.
        w.ChangeMode(size.width, size.height, true);
        EXPECT_EQ(w.GetSize(), IntVector2(800, 600));
        w.ChangeMode(size.width, size.height, false);
        EXPECT_LE(w.GetWindowRectangle().bottom, 600);
        EXPECT_LE(w.GetWindowRectangle().right, 800);
    }
    // A size that fits is left as it is.
    EXPECT_EQ(Win32GameRenderWindow::FitWindowedSize(1024, 768, RECT{0, 0, 1280, 1024}), IntVector2(1024, 768));
    EXPECT_EQ(Win32GameRenderWindow::FitWindowedSize(1024, 768, RECT{0, 0, 800, 600}),
              IntVector2(1024 * roomY / 768, roomY));
    IsTheInitialRunOfTheGame.value = firstRun;
}

TEST_F(WindowTest, FullscreenTakesTheNearestModeAndWindowedRestoresTheDesktop) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 0, 0, kWideModes, 6, kWideDesktop}});
    std::vector<std::string> asked;
    auto c = EventSystem::Get().RegisterHandler("GameRenderWindowChangeResolution", [&](const NamedParams& p) {
        int w = 0, h = 0;
        p.Get("Width", &w);
        p.Get("Height", &h);
        asked.push_back(std::to_string(w) + "x" + std::to_string(h));
    });
    Win32GameRenderWindow w;
    w.CreateRenderingWindow(1024, 768);
    w.ChangeMode(1000, 700, true);
    EXPECT_TRUE(w.IsFullscreen());
    EXPECT_EQ(w.GetSize(), IntVector2(1024, 768));
    EXPECT_EQ(asked, std::vector<std::string>{"1000x700"});
    EXPECT_EQ(renderer.modes, std::vector<std::string>{"1024x768 fullscreen"});
    const VideoDevice* device = GetVideoSystem()->GetDevice(0);
    EXPECT_EQ(device->GetCurrentMode().m_width, 1024);
    EXPECT_EQ(device->GetCurrentMode().m_refreshRate, 75);
    EXPECT_EQ(w.GetClientRectangle().left, 0);   // the monitor now shows the mode
    w.ChangeMode(1024, 768, false);
    EXPECT_FALSE(w.IsFullscreen());
    EXPECT_EQ(device->GetCurrentMode().m_width, 1920);
    EXPECT_EQ(w.GetClientRectangle().left, 448);
    EXPECT_EQ(renderer.modes.back(), "1024x768 windowed");
    c.disconnect();
}

TEST_F(WindowTest, ModeListDropsEightBitAndNarrowModes) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 520, 290, kWideModes, 6, kWideDesktop}});
    const VideoDevice* device = GetVideoSystem()->GetDevice(0);
    ASSERT_EQ(device->GetModes().size(), 4u);
    EXPECT_EQ(device->GetCurrentMode().m_width, 1920);
    EXPECT_EQ(GetVideoSystem()->GetResolutionList(0, 800, 600),
              (std::vector<std::string>{"1024x768", "1280x720", "1920x1080"}));
    // 520 x 290 mm over 16:9 pixels: nearly square pixels.
    EXPECT_NEAR(device->GetCurrentMode().m_pixelAspect, (520.0f / 290.0f) / (1920.0f / 1080.0f), 1e-5f);
}

TEST_F(WindowTest, AMonitorWithoutUsableModesKeepsItsDesktopMode) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1280, 1024}, 0, 0, kFiveFourModes, 3, 0}});
    VideoDevice* device = GetVideoSystem()->GetDevice(0);
    ASSERT_EQ(device->GetModes().size(), 1u);
    EXPECT_EQ(device->GetCurrentMode().m_width, 1280);
    EXPECT_FLOAT_EQ(device->GetCurrentMode().m_pixelAspect, 1.0f);   // no physical size
    Win32GameRenderWindow w;
    w.CreateRenderingWindow(1024, 768);
    EXPECT_NO_THROW(w.ChangeMode(1024, 768, true));
    EXPECT_EQ(w.GetSize(), IntVector2(1280, 1024));
    EXPECT_NO_THROW(w.ChangeMode(1024, 768, false));
    EXPECT_NO_THROW(device->RestoreDesktopMode());
    EXPECT_EQ(device->GetCurrentModeIndex(), 0u);
}

// Alt+Enter twice on a display whose only mode is larger than the window:
// the window comes back at its own size and place (pulled onto the monitor
// when it stood partly off it), and fullscreen never changes the size kept
// in the profile.
TEST_F(WindowTest, FullscreenAndBackRestoresTheWindowsSizeAndPlace) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1280, 1024}, 0, 0, kFiveFourModes, 3, 0}});
    const struct {
        POINT movedTo, expected;
    } cases[] = {{{100, 80}, {100, 80}},
                 {{-600, 900}, {kFrameBorder, 1024 - 768 - kFrameBorder}}};
    for (const auto& c : cases) {
        renderer.modes.clear();
        Win32GameRenderWindow w;
        w.CreateRenderingWindow(1024, 768);
        w.OnWindowMoved(c.movedTo.x, c.movedTo.y);
        w.ToggleFullscreen();
        EXPECT_TRUE(w.IsFullscreen());
        EXPECT_EQ(w.GetSize(), IntVector2(1280, 1024));
        EXPECT_EQ(w.GetWindowedSize(), IntVector2(1024, 768));
        EXPECT_EQ(w.GetProfileSettings().width, 1024u);
        EXPECT_EQ(w.GetProfileSettings().height, 768u);
        EXPECT_TRUE(w.GetProfileSettings().fullscreen);
        w.ToggleFullscreen();
        EXPECT_FALSE(w.IsFullscreen());
        EXPECT_EQ(w.GetSize(), IntVector2(1024, 768));
        EXPECT_EQ(w.GetClientRectangle().left, c.expected.x) << c.movedTo.x;
        EXPECT_EQ(w.GetClientRectangle().top, c.expected.y) << c.movedTo.y;
        EXPECT_EQ(renderer.modes, (std::vector<std::string>{"1280x1024 fullscreen", "1024x768 windowed"}));
        EXPECT_EQ(w.GetProfileSettings().width, 1024u);
    }
}

TEST_F(WindowTest, TheResolutionListKeepsTheWindowsOwnSizeWhereItFits) {
    const DEVMODEA small[] = {M(800, 600)};
    const struct {
        RECT monitor;
        const DEVMODEA* modes;
        int count;
        unsigned width, height;
        std::vector<std::string> expected;
    } cases[] = {
        // Only a 5:4 mode: the window's size and the standard size stay choosable.
        {RECT{0, 0, 1280, 1024}, kFiveFourModes, 3, 1024, 768, {"1024x768", "1280x1024"}},
        {RECT{0, 0, 1280, 1024}, kFiveFourModes, 3, 900, 700, {"900x700", "1024x768", "1280x1024"}},
        // Listed once beside the display's own modes.
        {RECT{0, 0, 1920, 1080}, kWideModes, 6, 1024, 768, {"1024x768", "1280x720", "1920x1080"}},
        // A size larger than the monitor is not offered.
        {RECT{0, 0, 800, 600}, small, 1, 800, 600, {"800x600"}},
    };
    for (const auto& c : cases) {
        UseMonitors({{"DISPLAY1", c.monitor, 0, 0, c.modes, c.count, 0}});
        Win32GameRenderWindow w;
        w.CreateRenderingWindow(c.width, c.height);
        EXPECT_EQ(w.GetResolutionList(), c.expected) << c.width << "x" << c.height;
        // Fullscreen, the list still holds the window's own size.
        w.ChangeMode(c.width, c.height, true);
        EXPECT_EQ(w.GetResolutionList(), c.expected) << c.width << "x" << c.height << " fullscreen";
        w.ChangeMode(c.width, c.height, false);
        GetVideoSubsystem().DeleteImplementation();
    }
}

TEST_F(WindowTest, AModeTheDisplayRefusesKeepsTheCurrentMode) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 0, 0, kWideModes, 6, kWideDesktop}});
    auto* device = static_cast<Win32VideoDevice*>(GetVideoSystem()->GetDevice(0));
    const unsigned before = device->GetCurrentModeIndex();
    device->AddMode(std::make_unique<Win32VideoMode>(M(1234, 567), 1.0f, &device->GetDeviceName()));
    EXPECT_EQ(device->SetCurrentMode(static_cast<unsigned>(device->GetModes().size() - 1), false), before);
    EXPECT_EQ(device->GetCurrentMode().m_width, 1920);
}

TEST_F(WindowTest, AWindowOnNoKnownAdapterKeepsItsDeviceIndex) {
    const DEVMODEA modes[] = {M(1920, 1080)};
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 0, 0, modes, 1, 0},
                 {"DISPLAY2", RECT{1920, 0, 3840, 1080}, 0, 0, modes, 1, 0}});
    renderer.adapter = -1;
    Win32GameRenderWindow w;
    w.CreateRenderingWindow(1024, 768);
    EXPECT_EQ(w.GetDeviceIndex(), 0);
    renderer.adapter = 1;
    w.OnExitSizeMove();
    EXPECT_EQ(w.GetDeviceIndex(), 1);
    EXPECT_EQ(renderer.moves, 1);
    renderer.adapter = -1;
    w.OnExitSizeMove();
    EXPECT_EQ(w.GetDeviceIndex(), 1);
    EXPECT_EQ(renderer.moves, 1);
    EXPECT_NO_THROW(w.ChangeMode(1024, 768, true));
}

TEST_F(WindowTest, DeveloperModeKeepsTheSavedPositionAndRecordsMoves) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 0, 0, kWideModes, 6, kWideDesktop}});
    Developer.value = true;
    TeskVideoSystemWindowPos.value = IntVector2(100, 50);
    Win32GameRenderWindow w;
    w.CreateRenderingWindow(1024, 768);   // centred without developer mode
    EXPECT_EQ(w.GetClientRectangle().left, 100);
    EXPECT_EQ(w.GetClientRectangle().top, 50);
    w.OnWindowMoved(300, 200);
    EXPECT_EQ(TeskVideoSystemWindowPos.value, IntVector2(300, 200));
    EXPECT_EQ(w.GetClientRectangle().left, 300);
    EXPECT_EQ(w.GetWindowRectangle().left, 300 - kFrameBorder);
    Developer.value = false;
    w.OnWindowMoved(10, 20);
    EXPECT_EQ(TeskVideoSystemWindowPos.value, IntVector2(300, 200));
    TeskVideoSystemWindowPos.value = IntVector2(-1, -1);
}

// A saved developer place stands where the window lies wholly on a
// monitor; one partly or wholly beyond the screen (or on a monitor no longer
// there) comes wholly back onto the monitor it overlaps most, or the one
// nearest to it.
TEST_F(WindowTest, DeveloperModeBringsASavedPlaceOffTheScreenWhollyBackOnIt) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 0, 0, kWideModes, 6, kWideDesktop}});
    Developer.value = true;
    const int frameTop = kFrameBorder + kCaptionHeight;
    const int right = 1920 - 1024 - kFrameBorder;   // the client's left edge with the frame at the screen's right
    const int bottom = 1080 - 768 - kFrameBorder;
    const struct {
        IntVector2 saved;
        POINT expected;   // the client area's top-left
    } cases[] = {
        {{100, 50}, {100, 50}},
        {{right, bottom}, {right, bottom}},
        // Partly beyond the right edge, 100 px of caption still on screen.
        {{1920 - 100 + kFrameBorder, 200}, {right, 200}},
        // Partly below the screen, and partly beyond its left edge.
        {{600, 500}, {600, bottom}},
        {{-300, 200}, {kFrameBorder, 200}},
        // Where a second monitor stood, wholly beyond the right edge.
        {{2000, 100}, {right, 100}},
        // Far below and left of the screen.
        {{-5000, 4000}, {kFrameBorder, bottom}},
        // The caption above the screen's top.
        {{300, frameTop - 1}, {300, frameTop}},
    };
    for (const auto& c : cases) {
        TeskVideoSystemWindowPos.value = c.saved;
        Win32GameRenderWindow w;
        w.CreateRenderingWindow(1024, 768);
        EXPECT_EQ(w.GetClientRectangle().left, c.expected.x) << c.saved.x << "," << c.saved.y;
        EXPECT_EQ(w.GetClientRectangle().top, c.expected.y) << c.saved.x << "," << c.saved.y;
    }
    // On two monitors side by side, a place across both goes wholly onto
    // the one holding most of it.
    GetVideoSubsystem().DeleteImplementation();
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 0, 0, kWideModes, 6, kWideDesktop},
                 {"DISPLAY2", RECT{1920, 0, 3840, 1080}, 0, 0, kWideModes, 6, kWideDesktop}});
    for (const auto& [saved, expectedLeft] : {std::pair{IntVector2(1700, 100), 1920 + kFrameBorder},
                                              std::pair{IntVector2(1000, 100), right}}) {
        TeskVideoSystemWindowPos.value = saved;
        Win32GameRenderWindow w;
        w.CreateRenderingWindow(1024, 768);
        EXPECT_EQ(w.GetClientRectangle().left, expectedLeft) << saved.x;
        EXPECT_EQ(w.GetClientRectangle().top, 100) << saved.x;
    }
    Developer.value = false;
    TeskVideoSystemWindowPos.value = IntVector2(-1, -1);
}

TEST_F(WindowTest, AFailedAssertionPutsTheDesktopModeBack) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 0, 0, kWideModes, 6, kWideDesktop}});
    Win32GameRenderWindow w;
    w.CreateRenderingWindow(1024, 768);
    w.ChangeMode(1024, 768, true);
    DEVMODEA current;
    ASSERT_TRUE(EnumDisplaySettingsA("DISPLAY1", ENUM_CURRENT_SETTINGS, &current));
    EXPECT_EQ(current.dmPelsWidth, 1024u);
    EXPECT_THROW(AssertionFailure(__LINE__, "Test", kAssertAllBuilds, "false", "%s", "deliberate"), TeskException);
    ASSERT_TRUE(EnumDisplaySettingsA("DISPLAY1", ENUM_CURRENT_SETTINGS, &current));
    EXPECT_EQ(current.dmPelsWidth, 1920u);
}

TEST_F(WindowTest, TheFirstRunTakesItsSizeFromThePrimaryMonitorOnce) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 0, 0, kWideModes, 6, kWideDesktop}});
    const bool firstRun = IsTheInitialRunOfTheGame.value;
    IsTheInitialRunOfTheGame.value = true;
    Win32GameRenderWindow::ChooseInitialRunSize();
    EXPECT_EQ(RenderWidth.value, 1280u);
    EXPECT_EQ(RenderHeight.value, 768u);
    EXPECT_FALSE(IsTheInitialRunOfTheGame.value);
    // Later runs keep the stored or configured size.
    RenderWidth.value = 1600;
    RenderHeight.value = 900;
    Win32GameRenderWindow::ChooseInitialRunSize();
    EXPECT_EQ(RenderWidth.value, 1600u);
    EXPECT_EQ(RenderHeight.value, 900u);
    IsTheInitialRunOfTheGame.value = firstRun;
}

TEST_F(WindowTest, AspectRatioIsTheClientAreasShapeOnTheMonitor) {
    // A 520 x 290 mm monitor: its 4:3 mode shows wide pixels.
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 520, 290, kWideModes, 6, kWideDesktop}});
    Win32GameRenderWindow w;
    w.CreateRenderingWindow(1024, 768);
    const float physical = 520.0f / 290.0f;
    // Windowed on the 16:9 desktop the pixels are nearly square: a standard layout.
    EXPECT_NEAR(w.GetAspectRatio(), 1024.0f / 768.0f * (physical / (1920.0f / 1080.0f)), 1e-4f);
    EXPECT_FALSE(w.IsWideLayout());
    // Fullscreen in 1024 x 768 the picture fills the wide monitor.
    w.ChangeMode(1024, 768, true);
    EXPECT_NEAR(w.GetAspectRatio(), physical, 1e-4f);
    EXPECT_TRUE(w.IsWideLayout());
    w.ChangeMode(1024, 768, false);
}

// Console lines logged since the given line number.
std::vector<std::string> LogLinesSince(int first) {
    std::vector<std::string> lines;
    LogSystem& log = LogSystem::Get();
    for (int i = std::max(first, log.GetFirstConsoleLine()); i <= log.GetLastConsoleLine(); ++i)
        lines.push_back(log.GetConsoleLineText(i));
    return lines;
}

TEST_F(WindowTest, WithoutShouldCreateRenderWindowNoWindowIsMadeAndEveryCallIsSafe) {
    UseMonitors({{"DISPLAY1", RECT{0, 0, 1920, 1080}, 0, 0, kWideModes, 6, kWideDesktop}});
    const bool firstRun = IsTheInitialRunOfTheGame.value;
    IsTheInitialRunOfTheGame.value = false;
    ShouldCreateRenderWindow.value = false;
    const int logStart = LogSystem::Get().GetLastConsoleLine() + 1;
    Win32GameRenderWindow w;
    EXPECT_NO_THROW(w.CreateRenderWindow());
    EXPECT_EQ(w.GetWindowHandle(), nullptr);
    for (const std::string& line : LogLinesSince(logStart)) {
        EXPECT_EQ(line.find("Creating a rendering window"), std::string::npos) << line;
        EXPECT_EQ(line.find("Successfully created a rendering window"), std::string::npos) << line;
    }
    EXPECT_NO_THROW(w.ToggleFullscreen());
    EXPECT_NO_THROW(w.ToggleFullscreen());
    EXPECT_NO_THROW(w.OnExitSizeMove());
    EXPECT_NO_THROW(w.BringToFront());
    EXPECT_NO_THROW(w.Hide());
    EXPECT_FALSE(w.IsActive());
    ShouldCreateRenderWindow.value = true;
    IsTheInitialRunOfTheGame.value = firstRun;
}

TEST(WindowPositionVariable, ReadsTruncatedAndWritesItsTextForm) {
    const IntVector2 saved = TeskVideoSystemWindowPos.value;
    TeskVideoSystemWindowPos.SetFromString("( 10.9, -3.7 )");
    EXPECT_EQ(TeskVideoSystemWindowPos.value, IntVector2(10, -3));
    EXPECT_EQ(TeskVideoSystemWindowPos.GetValueString(), "( 10, -3 )");
    EXPECT_EQ(TeskVideoSystemWindowPos.GetDefaultValueString(), "( -1, -1 )");
    TeskVideoSystemWindowPos.value = saved;
}

class TestApplication : public Application {
public:
    bool CanStart() override { return true; }
    int MainLoop() override { return 0; }
    void PaceFrame() override {}
};

TEST(GameWindowProcedure, CloseAsksForShutdownAndFocusFiresEvents) {
    TestApplication app;
    std::vector<std::string> events;
    std::vector<EventConnection> connections;
    for (const char* name : {"OnAppGainFocus", "OnAppLoseFocus", "OnMouseLeave"})
        connections.push_back(
            EventSystem::Get().RegisterHandler(name, [&events, name](const NamedParams&) { events.push_back(name); }));
    EXPECT_EQ(GameWindowProc(nullptr, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(app.IsShutdownRequested());
    GameWindowProc(nullptr, WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(app.HasFocus());
    GameWindowProc(nullptr, WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(app.HasFocus());
    GameWindowProc(nullptr, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"OnAppLoseFocus", "OnAppGainFocus", "OnMouseLeave"}));
    // Keyboard first, then mouse; a handled message goes no further.
    std::vector<std::string> offered;
    GameWindowMessageHook::SetKeyboard([&](UINT m, WPARAM, LPARAM) {
        offered.push_back("keyboard");
        return m == WM_KEYDOWN;
    });
    GameWindowMessageHook::SetMouse([&](UINT, WPARAM, LPARAM) {
        offered.push_back("mouse");
        return false;
    });
    EXPECT_EQ(GameWindowProc(nullptr, WM_KEYDOWN, 65, 0), 0);
    GameWindowProc(nullptr, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(offered, (std::vector<std::string>{"keyboard", "keyboard", "mouse"}));
    GameWindowMessageHook::SetKeyboard({});
    GameWindowMessageHook::SetMouse({});
    for (auto& c : connections) c.disconnect();
}

}  // namespace
}  // namespace tesk
