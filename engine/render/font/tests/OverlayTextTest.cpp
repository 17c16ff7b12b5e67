// The renderer's text read-outs: the pause text, the frame-rate and
// time-scale read-outs and the render statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/app/Application.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/time/PlatformTimeSystem.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/RendererGameVars.h"
#include "engine/render/font/tests/FontTestSupport.h"

namespace tesk {
namespace {

using fonttest::FontFixture;
using fonttest::RunningFontSystem;

class TestApplication : public Application {
public:
    bool CanStart() override { return true; }
    int MainLoop() override { return 0; }
    void PaceFrame() override {}
};

class FixedTimeSystem : public PlatformTimeSystem {
public:
    double GetTime() override { return 0.0; }
};

// Quads of the frame, as "min-max colour" of each glyph.
std::vector<std::string> Glyphs(const RecordingRenderer& r) {
    std::vector<std::string> glyphs;
    for (const std::string& line : r.CallsStartingWith("DrawTexturedRect2d")) {
        const auto first = line.find(' ', line.find(' ') + 1);
        const auto rect = line.substr(first + 1, line.find(' ', first + 1) - first - 1);
        glyphs.push_back(rect + " " + line.substr(line.rfind(' ') + 1));
    }
    return glyphs;
}

class OverlayTextTest : public ::testing::Test, public FontFixture {
protected:
    OverlayTextTest() {
        // Digits, letters and punctuation of the read-outs, 0.5 wide each.
        UniformFont("Engine", u"FPS: 0123456789Timex.Rendrstaq", 0.5f);
        m_fonts = std::make_unique<RunningFontSystem>();
        r.SetWindowSize(IntVector2(800, 600));
        r.SetDefaultRenderContext(r.AddRenderContext(nullptr, false));
        r.ClearCalls();
    }
    ~OverlayTextTest() override {
        ShowFPS.value = false;
        ShowRenderStats.value = false;
        if (m_time.DoesExist()) {
            m_time.ShutdownSubsystem();
            m_time.Destroy();
        }
        r.Shutdown();
    }
    void StartTime(double timescale) {
        m_time.Create();
        m_time.StartupSubsystem();
        m_time.Get()->GetApplicationClock()->SetTimescale(timescale);
    }
    void Frame() {
        r.ClearCalls();
        r.BeginRenderFrame();
        r.EndRenderFrame();
    }

    std::unique_ptr<RunningFontSystem> m_fonts;
    Subsystem<FixedTimeSystem> m_time{"Time System", 0};
    RecordingRenderer r;
};

TEST_F(OverlayTextTest, FrameRateAndTimeScaleReadOuts) {
    // No time system: nothing, even with ShowFPS on.
    ShowFPS.value = true;
    Frame();
    EXPECT_TRUE(Glyphs(r).empty());

    StartTime(1.0);
    ShowFPS.value = false;
    Frame();
    EXPECT_TRUE(Glyphs(r).empty());

    // "FPS: 60" (the smoothed frame starts at 1/60 s), black shadow then white,
    // 16 high at (w - 70, 32).
    ShowFPS.value = true;
    Frame();
    std::vector<std::string> glyphs = Glyphs(r);
    ASSERT_EQ(glyphs.size(), 14u);
    EXPECT_EQ(glyphs[0], "(731,33)-(739,49) (0,0,0,255)");
    EXPECT_EQ(glyphs[7], "(730,32)-(738,48) (255,255,255,255)");
    EXPECT_EQ(glyphs[13], "(778,32)-(786,48) (255,255,255,255)");   // the '0' of 60

    // Slow motion alone shows "Time x 0.50" in orange at (w - 80, 48).
    ShowFPS.value = false;
    m_time.Get()->GetApplicationClock()->SetTimescale(0.5);
    Frame();
    glyphs = Glyphs(r);
    ASSERT_EQ(glyphs.size(), 22u);
    EXPECT_EQ(glyphs[0], "(721,49)-(729,65) (0,0,0,255)");
    EXPECT_EQ(glyphs[11], "(720,48)-(728,64) (255,128,0,255)");
}

TEST_F(OverlayTextTest, PauseTextIsCentredInTheEngineFont) {
    TestApplication app;
    PauseReason reason{u"Paused", false};
    app.AddPauseReason(&reason);
    Frame();
    const std::vector<std::string> glyphs = Glyphs(r);
    app.RemovePauseReason(reason);
    // Every letter of "Paused" but the 'u' has a glyph; 48 units high, centred
    // on the canvas rectangle (empty without a render window).
    ASSERT_EQ(glyphs.size(), 5u);
    for (const std::string& g : glyphs) EXPECT_NE(g.find(",-24)-("), std::string::npos) << g;
}

TEST_F(OverlayTextTest, RenderStatisticsAreTwoLinesOfText) {
    ShowRenderStats.value = true;
    Frame();
    std::size_t top = 0, second = 0;
    for (const std::string& g : Glyphs(r)) {
        top += g.find(",0)-") != std::string::npos;
        second += g.find(",16)-") != std::string::npos;
    }
    EXPECT_GT(top, 10u);
    EXPECT_GT(second, 10u);
}

}  // namespace
}  // namespace tesk
