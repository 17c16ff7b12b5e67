// The render window's portable part over a window of a chosen size, with the
// recording renderer standing in for the device: canvas tables, conversions,
// the view it hands the renderer, mode events and profile settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/platform/input/InputDevice.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/platform/window/RenderWindowGameVars.h"
#include "engine/render/RecordingRenderer.h"

namespace tesk {
namespace {

// A window of a fixed client size with no device behind it; screen and client coordinates differ
// by a fixed (10, 20), and ChangeMode stores the new mode after the base class has handled it.
class FakeWindow : public GameRenderWindow {
public:
    FakeWindow(unsigned w, unsigned h) : m_w(w), m_h(h) {}
    void Shutdown() override {}
    unsigned GetWidth() const override { return m_w; }
    unsigned GetHeight() const override { return m_h; }
    float GetPixelAspect() const override { return 1.0f; }
    bool IsFullscreen() const override { return m_fullscreen; }
    void ScreenToClient(int x, int y, int& ox, int& oy) const override { ox = x - 10, oy = y - 20; }
    void ClientToScreen(int x, int y, int& ox, int& oy) const override { ox = x + 10, oy = y + 20; }
    void OnWindowMoved(int, int) override {}
    void BringToFront() override {}
    WindowHandle GetWindowHandle() const override { return nullptr; }
    void ChangeMode(unsigned w, unsigned h, bool fullscreen) override {
        // The base call comes first, so anything it reads through GetWidth, GetHeight or
        // IsFullscreen still gives the old mode.
        GameRenderWindow::ChangeMode(w, h, fullscreen);
        m_w = w;
        m_h = h;
        m_fullscreen = fullscreen;
    }
    void CreateRenderWindow() override {}
    void Hide() override {}

    unsigned m_w, m_h;
    bool m_fullscreen = false;
};

// Each case pairs a window and widescreen flag with the viewport in pixels and the visible
// canvas's left and right edges; the canvas is always 512 high. Worked: 1024 x 768 widescreen
// letterboxes to 1024 x 576 (16:9), 96 rows down, showing x 0 to 910; without widescreen it shows
// 512 * 1024 / 768 = 682.67 units centred on 455, that is 113.67 to 796.33. 2560 x 1080 shows
// 1213.6 units around 455, past both edges.
TEST(CanvasMapping, ViewportAndVisibleRectangleFollowTheWindowShape) {
    const struct {
        unsigned w, h;
        bool widescreen;
        IntVector2 offset, size;
        float left, right;
    } cases[] = {
        {1024, 768, false, {0, 0}, {1024, 768}, 113.6667f, 796.3333f},
        {1024, 768, true, {0, 96}, {1024, 576}, 0.0f, 910.0f},
        {1280, 800, true, {0, 0}, {1280, 800}, 45.4f, 864.6f},
        {1280, 800, false, {0, 0}, {1280, 800}, 45.4f, 864.6f},
        {1920, 1080, false, {0, 0}, {1920, 1080}, -0.1111f, 910.1111f},
        {2560, 1080, true, {0, 0}, {2560, 1080}, -151.8148f, 1061.8148f},
    };
    for (const auto& c : cases) {
        FakeWindow w(c.w, c.h);
        w.UpdateWidescreen(c.widescreen);
        IntVector2 offset, size;
        w.GetViewport(offset, size);
        EXPECT_EQ(offset, c.offset) << c.w << "x" << c.h << " " << c.widescreen;
        EXPECT_EQ(size, c.size) << c.w << "x" << c.h << " " << c.widescreen;
        const AABB2d v = w.GetVisibleRect();
        EXPECT_NEAR(v.mins.x, c.left, 1e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR(v.maxs.x, c.right, 1e-3f) << c.w << "x" << c.h;
        EXPECT_EQ(v.mins.y, 0.0f);
        EXPECT_EQ(v.maxs.y, 512.0f);
    }
}

// A 1920 x 1080 window turns widescreen on even when false is asked, 1024 x 768 keeps the flag,
// and a zero-height window takes whichever flag it is given.
TEST(CanvasMapping, WideWindowsForceWidescreenAndAnEmptyOneTakesTheFlag) {
    FakeWindow wide(1920, 1080);
    wide.UpdateWidescreen(false);
    EXPECT_TRUE(wide.IsWidescreen());
    FakeWindow narrow(1024, 768);
    narrow.UpdateWidescreen(false);
    EXPECT_FALSE(narrow.IsWidescreen());
    FakeWindow empty(1024, 0);
    empty.UpdateWidescreen(true);
    EXPECT_TRUE(empty.IsWidescreen());
    empty.UpdateWidescreen(false);
    EXPECT_FALSE(empty.IsWidescreen());
}

class CanvasWithRenderer : public ::testing::Test {
protected:
    // The recording renderer is installed for each test and removed after it, so tests outside
    // this fixture see no renderer.
    void SetUp() override { SetRendererServices(&r); }
    void TearDown() override { SetRendererServices(nullptr); }
    RecordingRenderer r;
};

TEST_F(CanvasWithRenderer, ApplyViewHandsTheRendererClipViewportAndVisibleCanvas) {
    FakeWindow w(1024, 768);
    r.SetWindowSize(w.GetSize());
    w.UpdateWidescreen(true);
    w.ApplyView();
    // Expected order: clip to the whole window, set the letterboxed viewport (96 rows down, 576
    // high), clip to that viewport, then project the visible canvas 0 to 910 by 0 to 512.
    const std::vector<std::string> expected = {
        "SetDepthClipRect (0,0) (1024,768)", "SetViewport (0,96) (1024,576)",
        "SetDepthClipRect (0,96) (1024,576)", "SetOrthoProjection 0 0 910 512"};
    EXPECT_EQ(r.calls(), expected);
}

TEST_F(CanvasWithRenderer, ViewToScreenIsTheInverseOfScreenToView) {
    for (bool widescreen : {false, true}) {
        FakeWindow w(1024, 768);
        r.SetWindowSize(w.GetSize());
        w.UpdateWidescreen(widescreen);
        w.SetViewportSize(w.GetSizeAsVector2());
        IntVector2 offset, size;
        w.GetViewport(offset, size);
        // The viewport's top-left pixel maps to the visible rectangle's top-left corner in both
        // modes.
        EXPECT_EQ(w.ScreenToView(offset), w.GetVisibleRect().mins);
        for (const IntVector2 p : {IntVector2(0, 96), IntVector2(100, 200), IntVector2(1000, 600), IntVector2(511, 383)}) {
            const Vector2 q = w.ScreenToView(p);
            // The 0.001 nudge moves the canvas point just past the pixel's edge, so float error in
            // the round trip still lands on the same pixel.
            EXPECT_EQ(w.ViewToScreen(q + Vector2(0.001f, 0.001f)), p) << p.x << "," << p.y << " ws " << widescreen;
        }
        // A canvas point comes back to the same canvas point within a pixel.
        const Vector2 centre(455, 256);
        // Going canvas to pixel and back can lose up to one pixel's worth, about 0.89 canvas units
        // here, hence the tolerance of 1.
        const Vector2 back = w.ScreenToView(w.ViewToScreen(centre));
        EXPECT_NEAR(back.x, centre.x, 1.0f);
        EXPECT_NEAR(back.y, centre.y, 1.0f);
    }
}

TEST_F(CanvasWithRenderer, ConversionsFollowTheLetterboxAlsoAfterTheFrameOverlays) {
    FakeWindow w(1024, 768);
    r.SetWindowSize(w.GetSize());
    w.UpdateWidescreen(true);   // letterboxed: canvas in rows 96 to 671
    w.SetViewportSize(w.GetSizeAsVector2());
    // The frame's overlays fit the renderer to the whole window; input is
    // handled after that.
    r.UpdateViewAndProjection();
    const struct {
        IntVector2 pixel;
        Vector2 canvas;
    } cases[] = {{{0, 96}, {0, 0}}, {{1024, 672}, {910, 512}}, {{512, 384}, {455, 256}}};
    for (bool withRenderer : {true, false}) {
        // Runs with the renderer installed and without it, so the mapping must not depend on a
        // renderer being present.
        SetRendererServices(withRenderer ? &r : nullptr);
        for (const auto& c : cases) {
            const Vector2 q = w.ScreenToView(c.pixel);
            EXPECT_NEAR(q.x, c.canvas.x, 1e-3f) << c.pixel.x << "," << c.pixel.y << " renderer " << withRenderer;
            EXPECT_NEAR(q.y, c.canvas.y, 1e-3f) << c.pixel.x << "," << c.pixel.y << " renderer " << withRenderer;
            EXPECT_EQ(w.ViewToScreen(c.canvas + Vector2(0.001f, 0.001f)), c.pixel) << c.canvas.x << "," << c.canvas.y;
        }
    }
}

TEST_F(CanvasWithRenderer, ScreenToViewDeltaIsADistanceInCanvasUnits) {
    FakeWindow w(1024, 768);
    r.SetWindowSize(w.GetSize());
    w.SetViewportSize(w.GetSizeAsVector2());
    // Without widescreen the whole 1024 x 768 window measures 682.67 x 512 canvas units, a scale
    // of 512 / 768 on both axes.
    const Vector2 d = w.ScreenToViewDelta(IntVector2(1024, 768));
    EXPECT_NEAR(d.x, 682.6667f, 1e-2f);
    EXPECT_NEAR(d.y, 512.0f, 1e-3f);
}

class WindowEvents : public ::testing::Test {
protected:
    // Logs each mode event as "name width height fullscreen"; a parameter the event lacks keeps -1
    // or false, which shows which event carries the size.
    void SetUp() override {
        for (const char* name : {"GameRenderWindowChangeResolution", "GameRenderWindowChangeFullscreen"})
            m_connections.push_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& p) {
                int w = -1, h = -1;
                bool fs = false;
                p.Get("Width", &w);
                p.Get("Height", &h);
                p.Get("IsFullscreen", &fs);
                log.push_back(std::string(name) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
                              (fs ? "true" : "false"));
            }));
    }
    // The handlers capture this, so they are disconnected before the fixture goes.
    void TearDown() override {
        for (auto& c : m_connections) c.disconnect();
    }
    std::vector<std::string> log;
    std::vector<EventConnection> m_connections;
};

TEST_F(WindowEvents, ToggleFiresTheResolutionThenTheFullscreenEvent) {
    FakeWindow w(1024, 768);
    // Toggling from windowed fires the resolution event with the current size and fullscreen true,
    // then a fullscreen event that carries no size.
    w.ToggleFullscreen();
    EXPECT_EQ(log, (std::vector<std::string>{"GameRenderWindowChangeResolution 1024 768 true",
                                             "GameRenderWindowChangeFullscreen -1 -1 true"}));
    log.clear();
    // ChangeMode fires only the resolution event, and does so even when nothing changes.
    w.ChangeMode(1024, 768, true);   // unchanged values still announce
    EXPECT_EQ(log, std::vector<std::string>{"GameRenderWindowChangeResolution 1024 768 true"});
    EXPECT_EQ(w.GetResolutionText(), "1024x768");
}

// A keyboard with Enter (41) and Alt (109) whose values the test sets.
class KeyboardStandIn : public InputDevice {
public:
    // Only these two channels exist; the test drives Alt's state through SetChannelValue on
    // channel 109.
    KeyboardStandIn() {
        AddChannel(41);
        AddChannel(109);
    }
    void Poll() override {}
    std::vector<InputEvent> GetChangedInputs() override { return {}; }
    void Activate() override {}
    void Deactivate() override {}
};

class InputSystemStandIn : public PlatformInputSystem {
protected:
    void CreateDevices() override { AddDevice(std::make_unique<KeyboardStandIn>()); }
    void PlatformShutdown() override {}
};

// The "Input System" subsystem object of this test program, ready with one keyboard.
class InputSubsystemStandIn : public SubsystemBase<PlatformInputSystem> {
public:
    // Named "Input System"; the test calls DoCreate by hand and pairs it with DeleteImplementation
    // at its end.
    InputSubsystemStandIn() : SubsystemBase<PlatformInputSystem>("Input System", 2, SubsystemLinks{}) {}
    void DoCreate() override { m_implementation = new InputSystemStandIn; }
};

TEST_F(WindowEvents, AltEnterTogglesFullscreenThroughTheInputHandler) {
    InputSubsystemStandIn inputSubsystem;
    inputSubsystem.DoCreate();
    PlatformInputSystem* input = inputSubsystem.Get();
    // The input system is started and marked ready before the window starts and registers its
    // input handler.
    input->Startup();
    input->SetReady(true);
    FakeWindow w(1024, 768);
    w.Startup();   // adds its handler under key 0
    auto& keyboard = static_cast<KeyboardStandIn&>(*input->GetDevices().front());

    const struct {
        int alt, type, code;
        bool handled;
    } cases[] = {
        {0, INPUT_EVENT_PRESSED, 41, false},    // Enter alone
        {1, INPUT_EVENT_RELEASED, 41, false},   // only the press counts
        {1, INPUT_EVENT_PRESSED, 40, false},    // another key with Alt
        {1, INPUT_EVENT_PRESSED, 41, true},
    };
    // Only an Enter press (41) while the Alt channel reads 1 is handled; each handled case toggles
    // the mode and logs both events, the others log nothing.
    for (const auto& c : cases) {
        log.clear();
        keyboard.SetChannelValue(109, c.alt);
        EXPECT_EQ(input->DispatchEvent(InputEvent{c.type, c.code, keyboard.GetDeviceId()}), c.handled)
            << c.alt << " " << c.type << " " << c.code;
        EXPECT_EQ(log.size(), c.handled ? 2u : 0u);
    }
    EXPECT_TRUE(w.IsFullscreen());
    EXPECT_EQ(log, (std::vector<std::string>{"GameRenderWindowChangeResolution 1024 768 true",
                                             "GameRenderWindowChangeFullscreen -1 -1 true"}));
    // A second Alt+Enter toggles back to windowed.
    keyboard.SetChannelValue(109, 1);
    EXPECT_TRUE(input->DispatchEvent(InputEvent{INPUT_EVENT_PRESSED, 41, keyboard.GetDeviceId()}));
    EXPECT_FALSE(w.IsFullscreen());

    // A quick Alt+Enter whose four key messages came within one frame: the
    // channel already says Alt is up when the events are dispatched, in order.
    keyboard.SetChannelValue(109, 0);
    const int id = keyboard.GetDeviceId();
    // The Alt press is not handled but is remembered, so the next Enter press counts as Alt+Enter
    // though the channel already reads 0; once the Alt release is seen, Enter is plain again.
    EXPECT_FALSE(input->DispatchEvent(InputEvent{INPUT_EVENT_PRESSED, 109, id}));
    EXPECT_TRUE(input->DispatchEvent(InputEvent{INPUT_EVENT_PRESSED, 41, id}));
    EXPECT_FALSE(input->DispatchEvent(InputEvent{INPUT_EVENT_RELEASED, 41, id}));
    EXPECT_FALSE(input->DispatchEvent(InputEvent{INPUT_EVENT_RELEASED, 109, id}));
    EXPECT_TRUE(w.IsFullscreen());
    EXPECT_FALSE(input->DispatchEvent(InputEvent{INPUT_EVENT_PRESSED, 41, id})) << "Alt was released";

    // Alt pressed, then the focus went (Alt+Tab): its release never comes,
    // and a later Enter is only an Enter.
    EXPECT_FALSE(input->DispatchEvent(InputEvent{INPUT_EVENT_PRESSED, 109, id}));
    // Losing focus forgets the Alt press whose release never arrived, so the next Enter is not
    // handled and the window stays fullscreen.
    EventSystem::Get().FireEvent("OnAppLoseFocus");
    EXPECT_FALSE(input->DispatchEvent(InputEvent{INPUT_EVENT_PRESSED, 41, id}));
    EXPECT_TRUE(w.IsFullscreen());
    // Shuts down in reverse order: the window, then the input system, then its object.
    w.Shutdown();
    input->Shutdown();
    inputSubsystem.DeleteImplementation();
}

TEST(SafeRegionZoom, EventsKeepTheValueWithinZeroAndOne) {
    FakeWindow w(800, 600);
    w.Startup();
    // Ten events from 0.5 are enough to reach each bound, which then holds; the value is a global
    // game variable, so it is put back at the end.
    SafeRegionZoomParam.value = 0.5f;
    for (int i = 0; i < 10; ++i) EventSystem::Get().FireEvent("IncreaseSafeRegionZoomParam");
    EXPECT_FLOAT_EQ(SafeRegionZoomParam.value, 1.0f);
    for (int i = 0; i < 10; ++i) EventSystem::Get().FireEvent("DecreaseSafeRegionZoomParam");
    EXPECT_FLOAT_EQ(SafeRegionZoomParam.value, 0.0f);
    SafeRegionZoomParam.value = 0.5f;
}

TEST(RenderWindowProfile, SettingsReadOnAnotherThreadWaitForTheMainThread) {
    FakeWindow w(1920, 1080);
    w.Startup();
    RenderWidth.value = 1024;
    RenderHeight.value = 768;
    RenderHeight.m_setFromCommandLine = true;
    RenderWindowProfileSettings s;
    s.width = 1280;
    s.height = 720;
    s.aspectClass = 1;
    s.isWidescreen = false;
    // Settings applied from another thread are only queued; nothing changes until Update runs on
    // the main thread.
    std::thread loader([&] { w.ApplyProfileSettings(s); });
    loader.join();
    EXPECT_EQ(RenderWidth.value, 1024u);   // nothing applied off the main thread
    EXPECT_EQ(w.GetAspectClass(), 0);
    w.Update();
    EXPECT_EQ(RenderWidth.value, 1280u);
    // RenderHeight was set on the command line, so the profile's 720 is ignored and 768 kept.
    EXPECT_EQ(RenderHeight.value, 768u);   // set on the command line: kept
    EXPECT_EQ(w.GetAspectClass(), 1);
    // The profile asked for no widescreen, but the 1920 x 1080 window forces it on.
    EXPECT_TRUE(w.IsWidescreen());         // forced on: the window is wide
    EXPECT_TRUE(w.IsWideLayout());
    RenderHeight.m_setFromCommandLine = false;
    RenderWidth.value = 1024;
    // The written settings take the window's real size, 1920 x 1080, not the game variables.
    const RenderWindowProfileSettings written = w.GetProfileSettings();
    EXPECT_EQ(written.width, 1920u);
    EXPECT_EQ(written.height, 1080u);
    EXPECT_TRUE(written.isWidescreen);

    // Settings applied on the main thread meanwhile win over older ones still waiting.
    s.width = 800;
    // The older 800 stays queued; the 1600 applied on the main thread must still hold after Update
    // runs the queue.
    std::thread older([&] { w.ApplyProfileSettings(s); });
    older.join();
    RenderWindowProfileSettings newer = s;
    newer.width = 1600;
    w.ApplyProfileSettings(newer);
    EXPECT_EQ(RenderWidth.value, 1600u);
    w.Update();
    EXPECT_EQ(RenderWidth.value, 1600u);
    // Restores the global game variable for later tests.
    RenderWidth.value = 1024;
}

}  // namespace
}  // namespace tesk
