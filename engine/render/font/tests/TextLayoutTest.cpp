// Measuring, line breaking and the renderer's text drawing, through the
// recording renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/RecordingRenderer.h"
#include "engine/render/font/Font.h"
#include "engine/render/font/tests/FontTestSupport.h"

namespace tesk {
namespace {

using fonttest::FontFixture;
using fonttest::RunningFontSystem;

// Every character of "abcdefghij \n\\" advances 0.5 line heights.
class LayoutTest : public ::testing::Test, public FontFixture {
protected:
    LayoutTest() {
        UniformFont("Engine", u"abcdefghijn \\", 0.5f);
        font = std::make_unique<tesk::Font>(FontKey("Engine"));
    }
    // The lines a text wraps into, as DrawTextInBox cuts them.
    std::vector<std::u16string> Lines(const std::u16string& raw, float width) {
        const tesk::Font& f = *font;
        const std::u16string text = tesk::Font::PrepareLineBreaks(raw);
        std::vector<std::u16string> lines;
        int a = 0;
        for (int guard = 0; guard < 1000; ++guard) {
            const int b = f.FindLineBreak(a, width, text, 1.0f);
            lines.push_back(text.substr(a, b - a));
            a = tesk::Font::NextLineStart(b, text);
            if (a == 0) return lines;
        }
        ADD_FAILURE() << "line breaking did not end";
        return lines;
    }
    std::unique_ptr<tesk::Font> font;
};

TEST_F(LayoutTest, TextSizeCountsEveryCharacterAndNoBackslashN) {
    EXPECT_FLOAT_EQ(font->GetTextSize(u"ab", 10.0f).x, 10.0f);
    EXPECT_FLOAT_EQ(font->GetTextSize(u"ab", 10.0f).y, 10.0f);
    // Backslash-n is two characters here, a newline one, a missing glyph none.
    EXPECT_FLOAT_EQ(font->GetTextSize(u"a\\nb", 1.0f).x, 2.0f);
    EXPECT_FLOAT_EQ(font->GetTextSize(u"a\nb", 1.0f).x, 1.0f);
    EXPECT_FLOAT_EQ(font->GetTextSize(u"a\u00e9b", 1.0f).x, 1.0f);
}

TEST_F(LayoutTest, WrapsAtSpacesAndInsideLongWords) {
    const struct {
        const char* name;
        std::u16string text;
        float width;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"two words into 2.2", u"ab cd", 2.2f, {u"ab", u"cd"}},
        {"two words into 2.6", u"ab cd", 2.6f, {u"ab cd"}},
        {"exactly full at the end fits", u"ab cd", 2.5f, {u"ab cd"}},
        {"exactly full before the end overflows", u"abcd e", 2.0f, {u"abc", u"d e"}},
        {"one long word", u"abcdefgh", 2.2f, {u"abcd", u"efgh"}},
        {"a character wider than the line", u"abc", 0.3f, {u"a", u"b", u"c"}},
        // The line ends at the last space that still fitted; the spaces
        // after it are dropped.
        {"spaces at a break", u"ab     cd", 2.2f, {u"ab  ", u"cd"}},
        {"leading spaces stay on the first line", u"  ab", 5.0f, {u"  ab"}},
        {"newline", u"ab\ncd", 10.0f, {u"ab", u"cd"}},
        {"backslash-n", u"ab\\ncd", 10.0f, {u"ab", u"cd"}},
        {"empty lines", u"a\n\nb", 10.0f, {u"a", u"", u"b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.text, c.width), c.lines) << c.name;
    EXPECT_EQ(font->FindLineBreak(0, 2.2f, u"ab cd", 1.0f), 2);
    EXPECT_EQ(tesk::Font::NextLineStart(2, u"ab cd"), 3);
    EXPECT_EQ(tesk::Font::NextLineStart(5, u"ab cd"), 0);
}

TEST_F(LayoutTest, NoWidthBreaksOnlyAtNewlinesAndEnds) {
    const float widths[] = {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float w : widths) {
        EXPECT_EQ(Lines(u"ab cd ef", w), (std::vector<std::u16string>{u"ab cd ef"})) << w;
        EXPECT_EQ(Lines(u"ab\\ncd\nef", w), (std::vector<std::u16string>{u"ab", u"cd", u"ef"})) << w;
        EXPECT_FLOAT_EQ(font->GetWrappedTextHeight(u"ab\\ncd", w, 3.0f), 6.0f) << w;
    }
}

TEST_F(LayoutTest, WrappedHeightCountsLines) {
    EXPECT_FLOAT_EQ(font->GetWrappedTextHeight(u"", 2.2f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(font->GetWrappedTextHeight(u"ab cd", 2.2f, 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(font->GetWrappedTextHeight(u"ab cd", 2.6f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(font->GetWrappedTextHeight(u"ab cd", 2.2f * 16.0f, 16.0f), 32.0f);
    EXPECT_FLOAT_EQ(font->GetWrappedTextHeight(u"ab\\ncd", 100.0f, 10.0f), 20.0f);
}

// The glyph quads the recording renderer saw, as "min-max" pairs.
std::vector<std::string> Quads(const RecordingRenderer& r) {
    std::vector<std::string> quads;
    for (const std::string& line : r.CallsStartingWith("DrawTexturedRect2d")) {
        const auto first = line.find(' ', line.find(' ') + 1);
        quads.push_back(line.substr(first + 1, line.find(' ', first + 1) - first - 1));
    }
    return quads;
}

class TextDrawingTest : public LayoutTest {
protected:
    RunningFontSystem fonts;
    RecordingRenderer r;
};

TEST_F(TextDrawingTest, GlyphsFollowThePenAndTheRotation) {
    r.DrawText(Vector2(10, 20), u"ab", nullptr, Rgba::kWhite, 10.0f, 0.0f);
    EXPECT_EQ(Quads(r), (std::vector<std::string>{"(10,20)-(15,30)", "(15,20)-(20,30)"}));
    r.ClearCalls();
    // Turned by 90 degrees the base line runs down the y-down canvas.
    r.DrawText(Vector2(10, 20), u"ab", nullptr, Rgba::kWhite, 10.0f, 90.0f);
    EXPECT_EQ(Quads(r), (std::vector<std::string>{"(10,20)-(15,30)", "(10,25)-(15,35)"}));
    EXPECT_NE(r.calls()[0].find(" 90 "), std::string::npos) << r.calls()[0];
    r.ClearCalls();
    // Characters without glyphs take no room and draw nothing.
    r.DrawTextWithCurrentFont(Vector2(0, 0), u"a\u00e9a", Rgba::kWhite, 10.0f, 0.0f);
    EXPECT_EQ(Quads(r), (std::vector<std::string>{"(0,0)-(5,10)", "(5,0)-(10,10)"}));
}

TEST_F(TextDrawingTest, BoxesWrapAndAlignEachLine) {
    // "ab cd" at line height 10 into a box 22 wide: two lines of 10 units.
    const AABB2d box(100, 100, 122, 200);
    r.DrawTextInBox(box, u"ab cd", Rgba::kWhite, 10.0f, nullptr, 0, 0);
    EXPECT_EQ(Quads(r), (std::vector<std::string>{"(100,100)-(105,110)", "(105,100)-(110,110)",
                                                  "(100,110)-(105,120)", "(105,110)-(110,120)"}));
    r.ClearCalls();
    // Centred horizontally, bottom aligned: the last line's bottom on the box's bottom.
    r.DrawTextInBox(box, u"ab cd", Rgba::kWhite, 10.0f, nullptr, 1, 2);
    EXPECT_EQ(Quads(r), (std::vector<std::string>{"(106,180)-(111,190)", "(111,180)-(116,190)",
                                                  "(106,190)-(111,200)", "(111,190)-(116,200)"}));
    r.ClearCalls();
    // Right aligned, vertically centred; lines of different widths.
    r.DrawTextInBox(AABB2d(0, 0, 20, 40), u"abc\\na", Rgba::kWhite, 10.0f, nullptr, 2, 1);
    EXPECT_EQ(Quads(r), (std::vector<std::string>{"(5,10)-(10,20)", "(10,10)-(15,20)", "(15,10)-(20,20)",
                                                  "(15,20)-(20,30)"}));
}

TEST_F(TextDrawingTest, BackslashNDrawsTwoLinesAndAZeroWidthBoxEnds) {
    r.DrawTextInBox(AABB2d(0, 0, 100, 100), u"ab\\ncd", Rgba::kWhite, 10.0f, nullptr, 0, 0);
    EXPECT_EQ(Quads(r), (std::vector<std::string>{"(0,0)-(5,10)", "(5,0)-(10,10)", "(0,10)-(5,20)",
                                                  "(5,10)-(10,20)"}));
    r.ClearCalls();
    // A box of no width (or turned inside out) does not wrap at all.
    r.DrawTextInBox(AABB2d(50, 0, 50, 100), u"ab cd ef", Rgba::kWhite, 10.0f, nullptr, 0, 0);
    EXPECT_EQ(Quads(r).size(), 8u);   // the spaces have (blank) glyphs too
    r.ClearCalls();
    r.DrawTextInBox(AABB2d(50, 0, 10, 100), u"ab cd\nef", Rgba::kWhite, 10.0f, nullptr, 1, 1);
    EXPECT_EQ(Quads(r).size(), 7u);
    r.ClearCalls();
    r.DrawTextInBox(AABB2d(0, 0, 100, 100), u"", Rgba::kWhite, 10.0f, nullptr, 0, 0);
    EXPECT_TRUE(r.calls().empty());
}

TEST(TextDrawingWithoutFonts, DrawsNothing) {
    RecordingRenderer r;
    r.DrawText(Vector2(0, 0), u"abc", nullptr, Rgba::kWhite, 10.0f, 0.0f);
    r.DrawTextInBox(AABB2d(0, 0, 10, 10), u"abc", Rgba::kWhite, 10.0f, nullptr, 0, 0);
    EXPECT_TRUE(r.calls().empty());
}

}  // namespace
}  // namespace tesk
