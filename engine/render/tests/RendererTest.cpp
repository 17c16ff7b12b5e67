// The renderer's portable half, through the recording renderer: blend and
// alignment names, viewport clamping and canvas conversions, view helpers,
// contexts and the frame overlays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/TeskException.h"
#include "engine/core/app/Application.h"
#include "engine/render/PresentNotices.h"
#include "engine/render/RecordingRenderer.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// Each name fills a source and destination factor pair, matched without regard to case. An unknown
// name throws a TeskException whose text names both the function and the mode.
TEST(BlendNames, NamesIgnoreCaseAndUnknownNamesFail) {
    const struct {
        const char* name;
        BlendFactor source, destination;
    } cases[] = {
        {"Normal", BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA}, {"NORMAL", BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA},
        {"normal", BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA}, {"add", BLEND_SRC_ALPHA, BLEND_ONE},
        {"Multiply", BLEND_ZERO, BLEND_SRC_COLOR},
    };
    for (const auto& c : cases) {
        // Both outputs start at BLEND_ONE. For "add" the expected destination is also BLEND_ONE,
        // so only its source check would catch a name that wrote nothing.
        BlendFactor s = BLEND_ONE, d = BLEND_ONE;
        GetBlendFactorsByName(c.name, s, d);
        EXPECT_EQ(s, c.source) << c.name;
        EXPECT_EQ(d, c.destination) << c.name;
    }
    BlendFactor s = BLEND_ONE, d = BLEND_ONE;
    // FAIL is reached only if the call returns instead of throwing.
    try {
        GetBlendFactorsByName("Screen", s, d);
        FAIL() << "an unknown blend mode must fail";
    } catch (const TeskException& e) {
        EXPECT_NE(std::string(e.what()).find("GetBlendFactorsByName : Unknown blend mode Screen"), std::string::npos);
    }
    // The failed lookup left the source output at its starting value, so nothing was written
    // before the throw.
    EXPECT_EQ(s, BLEND_ONE);
}

// Horizontal 0, 1 and 2 read as left, centre and right; vertical 0, 1 and 2 read as top, centre
// and bottom; -1 marks an axis the text does not name. "left" gives (0, -1), and "Center" alone
// sets both axes to 1. In "center left", left wins horizontally while vertical stays 1.
TEST(AlignmentKeywords, ReadAndWrite) {
    const struct {
        const char* text;
        int horizontal, vertical;
    } cases[] = {
        {"Center", 1, 1}, {"left", 0, -1}, {"bottom right", 2, 2}, {"hcenter top", 1, 0},
        {"nothing here", -1, -1}, {"top left", 0, 0}, {"vcenter hcenter", 1, 1}, {"center left", 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetHorizontalAlignmentByName(c.text), c.horizontal) << c.text;
        EXPECT_EQ(GetVerticalAlignmentByName(c.text), c.vertical) << c.text;
    }
    // Formatting writes the vertical word before the horizontal one and leaves out an axis at -1.
    // It writes "None" when both axes are -1.
    EXPECT_EQ(FormatAlignment(-1, -1), "None");
    EXPECT_EQ(FormatAlignment(0, 0), "top left");
    EXPECT_EQ(FormatAlignment(1, 1), "vcenter hcenter");
    EXPECT_EQ(FormatAlignment(2, -1), "right");
    EXPECT_EQ(FormatAlignment(-1, 2), "bottom");
    // What is written reads back as the same values.
    for (int h = -1; h <= 2; ++h)
        for (int v = -1; v <= 2; ++v) {
            // Both axes at -1 format as "None", which this round trip leaves out; the other 15
            // pairs must read back unchanged.
            if (h == -1 && v == -1) continue;
            const std::string text = FormatAlignment(h, v);
            EXPECT_EQ(GetHorizontalAlignmentByName(text), h) << text;
            EXPECT_EQ(GetVerticalAlignmentByName(text), v) << text;
        }
}

class ViewportTest : public ::testing::Test {
protected:
    // Every viewport test starts from a 1024 x 768 window, the bounds that clamping and fractions
    // are measured against.
    void SetUp() override { r.SetWindowSize(IntVector2(1024, 768)); }
    RecordingRenderer r;
};

// Worked case: x from -100 with width 1224 ends at 1124, so 100 pixels are cut on each side and
// the viewport clamps to 0..1024. The visible fraction keeps that cut as 100/1224 (about 0.0817)
// at each end. Mapping the full 0..1224 area through it gives 100..1124, the range the ortho
// projection then uses.
TEST_F(ViewportTest, DesiredViewportBeyondTheWindowIsClampedAndRemembersTheCut) {
    r.SetViewportForWindow(IntVector2(-100, 0), IntVector2(1224, 768));
    EXPECT_EQ(r.calls().back(), "SetViewport (0,0) (1024,768)");
    const AABB2d f = r.GetVisibleFraction();
    EXPECT_FLOAT_EQ(f.mins.x, 100.0f / 1224.0f);
    EXPECT_FLOAT_EQ(f.mins.y, 0.0f);
    EXPECT_FLOAT_EQ(f.maxs.x, 1.0f - 100.0f / 1224.0f);
    EXPECT_FLOAT_EQ(f.maxs.y, 1.0f);
    const AABB2d mapped = r.MapAreaToVisible(AABB2d(0, 0, 1224, 768));
    EXPECT_NEAR(mapped.mins.x, 100.0f, 1e-3f);
    EXPECT_NEAR(mapped.maxs.x, 1124.0f, 1e-3f);
    // The ortho view shows exactly the part inside the clamped viewport.
    r.SetOrthoViewForRect(AABB2d(0, 0, 1224, 768));
    EXPECT_EQ(r.calls().back(), "SetOrthoProjection 100 0 1124 768");
}

// Worked case: x -10 with width 2000 clamps to 0..1024. y 700 with height 200 would end at 900, so
// it is cut at 768, leaving a height of 68.
TEST_F(ViewportTest, ClipRectangleIsCutAtTheWindowEdges) {
    r.SetClipRectForWindow(IntVector2(-10, 700), IntVector2(2000, 200));
    EXPECT_EQ(r.calls().back(), "SetDepthClipRect (0,700) (1024,68)");
    // The viewport and fractions are untouched.
    EXPECT_EQ(r.GetViewportSize(), IntVector2(1024, 768));
    EXPECT_EQ(r.GetVisibleFraction(), AABB2d(0, 0, 1, 1));
}

// A 1024 x 576 viewport starting at y 96 leaves 96-pixel bands above and below it in the 768-high
// window. The visible area is about 682.67 by 512 units, so one window pixel is about 0.667 units.
TEST_F(ViewportTest, WindowAndCanvasConversionsRoundTrip) {
    const AABB2d visible(113.6667f, 0.0f, 796.3333f, 512.0f);
    r.SetViewportForWindow(IntVector2(0, 96), IntVector2(1024, 576));
    EXPECT_EQ(r.WindowToVirtualScreen(IntVector2(0, 96), visible), visible.mins);
    EXPECT_EQ(r.VirtualScreenToWindow(visible.mins, visible), IntVector2(0, 96));
    for (const IntVector2 p : {IntVector2(0, 96), IntVector2(512, 300), IntVector2(1023, 671), IntVector2(17, 401)}) {
        const Vector2 q = r.WindowToVirtualScreen(p, visible);
        // Truncation of the way back lands on the pixel or its left/top neighbour.
        const IntVector2 back = r.VirtualScreenToWindow(q + Vector2(0.01f, 0.01f), visible);
        EXPECT_EQ(back, p) << p.x << "," << p.y;
    }
}

TEST_F(ViewportTest, RotationAboutAPointAndPushTranslatePopGoThroughTheViewSlots) {
    // Rotation about a point is recorded as three view calls in this order: move to the point,
    // turn about the z axis, move back. The angle, about pi/2, is recorded to three decimals.
    r.RotateViewAboutPoint(1.5707964f, Vector2(10, 10));
    const std::vector<std::string> expected = {"TranslateView (10,10,0)", "RotateView 1.571 (0,0,1)",
                                               "TranslateView (-10,-10,0)"};
    EXPECT_EQ(r.calls(), expected);
    r.ClearCalls();
    // The 2D scale gets 1 as its z factor and 0 as its z pivot, and is recorded as a single call.
    r.ScaleViewAbout2d(Vector2(2, 3), Vector2(5, 6));
    EXPECT_EQ(r.calls().back(), "ScaleViewAbout (2,3,1) (5,6,0)");
}

TEST_F(ViewportTest, WindowOrthoProjectionCanPutYUp) {
    // UpdateViewport runs first so the projections below are measured on the whole 1024 x 768
    // window.
    r.UpdateViewport();
    r.SetWindowOrthoProjection(false);
    EXPECT_EQ(r.calls().back(), "SetOrthoProjection 0 0 1024 768");
    // With the flag set, top and bottom swap to 768 then 0, so y grows upward.
    r.SetWindowOrthoProjection(true);
    EXPECT_EQ(r.calls().back(), "SetOrthoProjection 0 768 1024 0");
}

// ---------------------------------------------------------------- contexts and frame

class TestApplication : public Application {
public:
    // The application never runs a loop or paces frames; the tests use only its pause reasons.
    bool CanStart() override { return true; }
    int MainLoop() override { return 0; }
    void PaceFrame() override {}
};

class FrameTest : public ::testing::Test {
protected:
    // The handlers record each pause and unpause event by name, in firing order, into events.
    void SetUp() override {
        r.SetWindowSize(IntVector2(800, 600));
        m_pause = EventSystem::Get().RegisterHandler("OnPauseGame", [this](const NamedParams&) { events.push_back("pause"); });
        m_unpause =
            EventSystem::Get().RegisterHandler("OnUnpauseGame", [this](const NamedParams&) { events.push_back("unpause"); });
    }
    // The handlers capture this fixture, so they are disconnected before it ends. Overlays are set
    // through PlatformRenderer's static SetOverlay, so each slot up to Count is emptied to keep
    // one test's lambdas from running in the next.
    void TearDown() override {
        m_pause.disconnect();
        m_unpause.disconnect();
        for (int i = 0; i < static_cast<int>(PlatformRenderer::Overlay::Count); ++i) PlatformRenderer::SetOverlay(static_cast<PlatformRenderer::Overlay>(i), {});
    }
    RecordingRenderer r;
    std::vector<std::string> events;
    EventConnection m_pause, m_unpause;
};

// Making a context the default records two clears to opaque black and two frame ends. Re-selecting
// the current context records nothing, null falls back to the default with one MakeCurrent, and
// Shutdown empties both the context list and the default.
TEST_F(FrameTest, DefaultContextStartsWithTwoBlackFramesAndNullSelectsItAgain) {
    RenderContext* main = r.AddRenderContext(nullptr, false);
    RenderContext* other = r.AddRenderContext(nullptr, false);
    r.ClearCalls();
    r.SetDefaultRenderContext(main);
    EXPECT_EQ(r.CallsStartingWith("Clear"), (std::vector<std::string>{"Clear (0,0,0,255)", "Clear (0,0,0,255)"}));
    EXPECT_EQ(r.CallsStartingWith("EndFrame").size(), 2u);
    r.SetCurrentRenderContext(other);
    r.ClearCalls();
    r.SetCurrentRenderContext(other);   // already current: no MakeCurrent
    EXPECT_TRUE(r.calls().empty());
    r.SetCurrentRenderContext(nullptr);
    EXPECT_EQ(r.GetCurrentRenderContext(), main);
    EXPECT_EQ(r.calls(), std::vector<std::string>{"MakeCurrent"});
    r.Shutdown();
    EXPECT_TRUE(r.GetRenderContexts().empty());
    EXPECT_EQ(r.GetDefaultRenderContext(), nullptr);
}

TEST_F(FrameTest, OverlaysRunInOrderOnlyForTheDefaultContext) {
    std::vector<std::string> order;
    PlatformRenderer::SetOverlay(PlatformRenderer::Overlay::DevConsole, [&](PlatformRenderer&) { order.push_back("console"); });
    PlatformRenderer::SetOverlay(PlatformRenderer::Overlay::EffectStats, [&](PlatformRenderer&) { order.push_back("effects"); });
    RenderContext* main = r.AddRenderContext(nullptr, false);
    RenderContext* tools = r.AddRenderContext(nullptr, false);
    r.SetDefaultRenderContext(main);
    // Making the default context runs frames of its own, which may already have called the
    // overlays, so the list is emptied before the measured frame.
    order.clear();
    r.BeginRenderFrame();
    r.EndRenderFrame();
    // Both overlays run once in the default context's frame, the console's before the effect
    // statistics.
    EXPECT_EQ(order, (std::vector<std::string>{"console", "effects"}));
    order.clear();
    // With another context current, the same frame calls neither overlay.
    r.SetCurrentRenderContext(tools);
    r.BeginRenderFrame();
    r.EndRenderFrame();
    EXPECT_TRUE(order.empty());
}

// Each frame drawn while a pause reason is held draws one rectangle and fires OnPauseGame. Once
// the reason is removed, the following frames fire OnUnpauseGame a single time and no further
// pause events.
TEST_F(FrameTest, PauseScreenFiresOnEveryPausedFrameAndUnpauseOnce) {
    TestApplication app;
    RenderContext* main = r.AddRenderContext(nullptr, false);
    r.SetDefaultRenderContext(main);
    // The reason is added by address and removed before it goes out of scope.
    PauseReason reason{u"Paused", false};
    app.AddPauseReason(&reason);
    for (int i = 0; i < 3; ++i) {
        r.BeginRenderFrame();
        r.EndRenderFrame();
    }
    EXPECT_TRUE(r.IsPaused());
    EXPECT_EQ(r.CallsStartingWith("DrawAABB2d").size(), 3u);
    app.RemovePauseReason(reason);
    for (int i = 0; i < 3; ++i) {
        r.BeginRenderFrame();
        r.EndRenderFrame();
    }
    EXPECT_FALSE(r.IsPaused());
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "pause", "pause", "unpause"}));
}

// "EchoAfterPresent": a message comes once the game window's frame has been
// presented, never before, never for another window's frame, and only once.
TEST_F(FrameTest, PresentNoticesComeAfterTheWindowsFrameIsPresented) {
    RenderContext* main = r.AddRenderContext(nullptr, false);
    RenderContext* tools = r.AddRenderContext(nullptr, false);
    r.SetDefaultRenderContext(main);
    tesk::testing::LogCapture log;
    // Counts the captured log lines that equal the message exactly, so each appearance of the
    // notice adds one.
    auto shown = [&] {
        const std::vector<std::string> texts = log.Texts();
        return std::count(texts.begin(), texts.end(), "FrameShown");
    };
    // Queued before any frame, the notice must wait through another context's frame and through
    // the default context's BeginRenderFrame. It must appear at that context's EndRenderFrame and
    // not come again in the next frame.
    QueuePresentNotice("FrameShown");
    r.SetCurrentRenderContext(tools);
    r.BeginRenderFrame();
    r.EndRenderFrame();
    EXPECT_EQ(shown(), 0) << "another window's frame";
    r.SetCurrentRenderContext(main);
    r.BeginRenderFrame();
    EXPECT_EQ(shown(), 0) << "the frame is still being drawn";
    r.EndRenderFrame();
    EXPECT_EQ(shown(), 1);
    r.BeginRenderFrame();
    r.EndRenderFrame();
    EXPECT_EQ(shown(), 1) << "each message once";
}

// A context whose additional swap chain could not be made: no surfaces.
class SurfacelessContext : public RenderContext {
public:
    bool HasSurfaces() const override { return false; }
    void MakeCurrent() override {}
    bool BeginFrame() override { return true; }
    bool EndFrame() override { return true; }
};

class SurfacelessRenderer : public RecordingRenderer {
public:
    // Every context added through this renderer is a surfaceless one.
    RenderContext* CreateRenderContext(WindowHandle, bool) override { return new SurfacelessContext; }
};

// With the only default context surfaceless, a held pause reason draws no rectangle, the renderer
// does not count as paused, and no pause event fires.
TEST_F(FrameTest, AContextWithoutSurfacesShowsNoPauseScreenAndFiresNoEvent) {
    TestApplication app;
    // This renderer is separate from the fixture's r, so it is shut down here at the end.
    SurfacelessRenderer s;
    s.SetWindowSize(IntVector2(800, 600));
    s.SetDefaultRenderContext(s.AddRenderContext(nullptr, false));
    PauseReason reason{u"Paused", false};
    app.AddPauseReason(&reason);
    s.ClearCalls();
    s.BeginRenderFrame();
    s.EndRenderFrame();
    EXPECT_TRUE(s.CallsStartingWith("DrawAABB2d").empty());
    EXPECT_FALSE(s.IsPaused());
    EXPECT_TRUE(events.empty());
    app.RemovePauseReason(reason);
    s.Shutdown();
}

TEST_F(FrameTest, StatisticsCountOnlyWhileEnabledAndFormatTwoLines) {
    // Triangles counted while statistics are off leave every total at zero. The report is two
    // lines, each ending in a newline.
    r.CountTriangles(2);
    EXPECT_EQ(r.FormatRenderStats(),
              "Render stats: 0 unique textures rendered on 0 triangles and 0 misc prims\n"
              "Texture stats: 0 bytes in unique textures, 0 bytes in texture changes\n");
}

}  // namespace
}  // namespace tesk
