// Wrapped, aligned text drawn offscreen on OpenGL and read back: glyph
// pixels lie where the layout put them and nowhere outside the box.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "compat/d3d8/tests/GlTestSupport.h"
#include "engine/render/font/tests/FontTestSupport.h"
#include "platform/dx8/DX8Device.h"
#include "platform/dx8/DX8RawTexture.h"
#include "platform/dx8/DX8Renderer.h"

namespace tesk {
namespace {

class TextPixelTest : public ::testing::Test, public fonttest::FontFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::StartOffscreenVideo()) << SDL_GetError();
        m_window = gltest::CreatePlainWindow("TextPixelTest", 0, 0, kW, kH);
        ASSERT_NE(m_window, nullptr);
        r = std::make_unique<DX8Renderer>();
        r->CreateInterface();
        ASSERT_FALSE(r->GetDevices().empty());
        r->SetDefaultRenderContext(r->AddRenderContext(m_window, false));
        if (!r->GetD3DDevice()->HasGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
        // One page, opaque white: every glyph is a solid block one line high.
        m_page = std::make_unique<DX8RawTexture>(*r, 16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 255));
        SetFontPageLoader([this](const TeskPath&) -> Texture* { return m_page.get(); });
        // Letters advance half a line; the space is an empty glyph of the same advance.
        std::string def = "Font {\n FontChar \" \" { FontPage 0 Size (0, 16) ACWidths (8, 0) }\n";
        for (char c = 'a'; c <= 'z'; ++c)
            def += std::string(" FontChar \"") + c + "\" { FontPage 0 Position (0, 0) Size (8, 16) }\n";
        FontFile("Engine_Common", def + "}\n");
        m_fonts = std::make_unique<fonttest::RunningFontSystem>();
        r->BeginRenderFrame();
        r->UpdateViewport();
        r->SetWindowOrthoProjection(false);
        r->Clear(Rgba(0, 0, 0, 255));
        r->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    }
    void TearDown() override {
        m_fonts.reset();
        m_page.reset();
        if (r) r->Shutdown();
        r.reset();
        if (m_window) DestroyWindow(m_window);
    }
    bool Lit(int x, int y) const { return gltest::RgbAt(m_pixels, kW, x, y) != 0; }

    static constexpr int kW = 160, kH = 120;
    HWND m_window = nullptr;
    std::unique_ptr<DX8Renderer> r;
    std::unique_ptr<DX8RawTexture> m_page;
    std::unique_ptr<fonttest::RunningFontSystem> m_fonts;
    std::vector<std::uint8_t> m_pixels;
};

TEST_F(TextPixelTest, WrappedCentredTextLitsItsGlyphsOnlyInsideTheBox) {
    // A box 56 wide holds 7 letters at line height 16: "abc" on the first
    // line (centred: 16 pixels in), "defg hi" filling the second.
    const AABB2d box(20, 20, 76, 100);
    r->DrawTextInBox(box, u"abc defg hi", Rgba::kWhite, 16.0f, nullptr, 1, 0);
    ASSERT_TRUE(r->GetD3DDevice()->ReadRenderTarget(0, 0, kW, kH, m_pixels));

    struct Cell {
        int x, y;
        bool glyph;
    };
    std::vector<Cell> cells;
    for (int k = 0; k < 3; ++k) cells.push_back({36 + 8 * k, 20, true});               // a b c
    for (int k = 0; k < 7; ++k) cells.push_back({20 + 8 * k, 36, k != 4});             // d e f g _ h i
    for (const Cell& c : cells)
        for (int y = c.y + 1; y < c.y + 15; ++y)
            for (int x = c.x + 1; x < c.x + 7; ++x)
                ASSERT_EQ(Lit(x, y), c.glyph) << "cell at " << c.x << "," << c.y << " pixel " << x << "," << y;
    // Nothing beyond the box, and nothing below the two lines.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool insideBox = x >= 20 && x < 76 && y >= 20 && y < 52;
            if (!insideBox) ASSERT_FALSE(Lit(x, y)) << "lit outside the text at " << x << "," << y;
        }
    // The first line's margins stay dark.
    EXPECT_FALSE(Lit(25, 28));
    EXPECT_FALSE(Lit(70, 28));
}

TEST_F(TextPixelTest, BottomRightAlignedLinesEndOnTheBoxEdges) {
    r->DrawTextInBox(AABB2d(10, 10, 90, 110), u"ab\\ncde", Rgba(255, 0, 0, 255), 16.0f, nullptr, 2, 2);
    ASSERT_TRUE(r->GetD3DDevice()->ReadRenderTarget(0, 0, kW, kH, m_pixels));
    // "cde" ends at the bottom-right corner; "ab" sits right-aligned above it.
    EXPECT_EQ(gltest::RgbAt(m_pixels, kW, 88, 108), 0xFF0000u);
    EXPECT_EQ(gltest::RgbAt(m_pixels, kW, 67, 96), 0xFF0000u);
    EXPECT_FALSE(Lit(65, 100));   // left of "cde"
    EXPECT_EQ(gltest::RgbAt(m_pixels, kW, 88, 80), 0xFF0000u);
    EXPECT_FALSE(Lit(72, 85));    // left of "ab"
    EXPECT_FALSE(Lit(88, 70));    // above the text
    EXPECT_FALSE(Lit(91, 100));   // right of the box
}

}  // namespace
}  // namespace tesk
