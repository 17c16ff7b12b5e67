// Font files, glyph metrics, digit equalisation and the font system.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/DeclinedError.h"
#include "engine/core/TeskException.h"
#include "engine/render/font/Font.h"
#include "engine/render/font/tests/FontTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using fonttest::FontFixture;
using fonttest::RunningFontSystem;

// Sets ZEMTI_MSGBOX_POLICY for its lifetime, then restores the old value, or removes the variable
// when there was none, so one test's answer to the error report does not reach the next.
class ScopedMessageBoxPolicy {
public:
    explicit ScopedMessageBoxPolicy(const char* policy) {
        // The comma expression stores the old value and records that there was one.
        if (const char* old = std::getenv("ZEMTI_MSGBOX_POLICY")) m_old = old, m_had = true;
        setenv("ZEMTI_MSGBOX_POLICY", policy, 1);
    }
    ~ScopedMessageBoxPolicy() {
        if (m_had)
            setenv("ZEMTI_MSGBOX_POLICY", m_old.c_str(), 1);
        else
            unsetenv("ZEMTI_MSGBOX_POLICY");
    }

private:
    std::string m_old;
    bool m_had = false;
};

// Counts lines holding the part, not occurrences: each comparison adds 1 or 0.
std::size_t CountContaining(const std::vector<std::string>& lines, const std::string& part) {
    std::size_t n = 0;
    for (const auto& line : lines) n += line.find(part) != std::string::npos;
    return n;
}

class FontFileTest : public ::testing::Test, public FontFixture {};

TEST_F(FontFileTest, PixelMetricsBecomeFractionsOfThePageAndOfTheLineHeight) {
    FontFile("Test_Common", "Font { FontChar \"A\" { FontPage 0 Position (10, 20) Size (20, 40) ACWidths (2, 4) } }");
    Page("Test_Common0", 256, 256);
    Font font(FontKey("Test"));
    const FontGlyph& g = font.GetGlyph(u'A');
    ASSERT_NE(g.page, nullptr);
    // Derivation: 10/256 and 20/256 for the corner, 20/256 and 40/256 for the extent, width 20/40,
    // spacing 2/40 and 4/40, advance 0.05 + 0.5 + 0.1.
    EXPECT_FLOAT_EQ(g.texturePosition.x, 0.0390625f);
    EXPECT_FLOAT_EQ(g.texturePosition.y, 0.078125f);
    EXPECT_FLOAT_EQ(g.textureSize.x, 0.078125f);
    EXPECT_FLOAT_EQ(g.textureSize.y, 0.15625f);
    EXPECT_FLOAT_EQ(g.size.x, 0.5f);
    EXPECT_FLOAT_EQ(g.size.y, 1.0f);
    EXPECT_FLOAT_EQ(g.a, 0.05f);
    EXPECT_FLOAT_EQ(g.c, 0.1f);
    EXPECT_FLOAT_EQ(g.Advance(), 0.65f);
}

TEST_F(FontFileTest, SignaturePagesLanguageFileAndCharacters) {
    // A UTF-8 signature, properties in any order and case, a page named by
    // its number, a multi-byte character, and the language file replacing a
    // shared glyph.
    FontFile("Engine_Common",
         "\xEF\xBB\xBF" "Font {\n"
         "  FontChar \"a\" { size (10, 10) FONTPAGE 2 position 0,0 }\n"
         "  FontChar \"\xE2\x82\xAC\" { FontPage 0 Size (5 10) }\n"
         "  FontChar \" \" { FontPage 0 Size (0, 10) ACWidths (3, 0) }\n"
         "  FontChar \"\"\" { FontPage 0 Size (2, 10) }\n"
         "}\n");
    FontFile("Engine_English", "Font { FontChar \"a\" { FontPage 0 Size (20, 10) } }");
    Page("Engine_Common0", 64, 64);
    Page("Engine_Common2", 32, 32);
    Page("Engine_English0", 64, 64);
    Font font(FontKey("Engine"));
    // Glyph 'a' in the shared file names page 2, so Engine_Common2 must have been asked for, even
    // though the language file later replaces that glyph.
    EXPECT_NE(std::find(asked.begin(), asked.end(), "GameDataPath:/locale/fonts/Engine_Common2"), asked.end());
    // Four characters: 'a', the euro sign, the space and the double quote; the English 'a'
    // replaces the shared one rather than adding to the count.
    EXPECT_EQ(font.GetGlyphCount(), 4u);
    // 20 / 10 = 2, where the shared glyph would have given 1.
    EXPECT_FLOAT_EQ(font.GetGlyph(u'a').size.x, 2.0f);   // the language file's glyph
    EXPECT_EQ(font.GetGlyph(u'a').page, &pages.at("locale/fonts/Engine_English0"));
    // Size (5 10) without a comma still reads as a pair: 5 / 10.
    EXPECT_FLOAT_EQ(font.GetGlyph(u'\u20AC').size.x, 0.5f);
    // 0 wide, plus 3 / 10 before it.
    EXPECT_FLOAT_EQ(font.GetGlyph(u' ').Advance(), 0.3f);
    EXPECT_TRUE(font.HasGlyph(u'"'));
    // A character the font lacks measures nothing and has no page.
    EXPECT_EQ(font.GetGlyph(u'z').page, nullptr);
    EXPECT_FLOAT_EQ(font.GetGlyph(u'z').Advance(), 0.0f);
}

TEST_F(FontFileTest, SignatureReadsLikeNoSignature) {
    const std::string body = "Font { FontChar \"x\" { FontPage 0 Size (8, 16) ACWidths (1, 1) } }";
    FontFile("Plain_Common", body);
    FontFile("Signed_Common", "\xEF\xBB\xBF" + body);
    Page("Plain_Common0", 16, 16);
    Page("Signed_Common0", 16, 16);
    Font plain(FontKey("Plain")), signed_(FontKey("Signed"));
    EXPECT_FLOAT_EQ(plain.GetGlyph(u'x').Advance(), signed_.GetGlyph(u'x').Advance());
    // 8 / 16 + 1 / 16 + 1 / 16 = 0.625.
    EXPECT_FLOAT_EQ(signed_.GetGlyph(u'x').Advance(), 0.625f);
}

// A font without files draws nothing, and the log names it (once per
// font made); a font with only its language's file is not named.
TEST_F(FontFileTest, MissingFilesGiveAFontWithoutGlyphsThatTheLogNames) {
    FontFile("Local_English", "Font {\n  FontChar \"a\" { FontPage 0 Size (10, 10) }\n}\n");
    Page("Local_English0", 64, 64);
    testing::LogCapture log;
    // Neither file of Nothing exists, while Local has just its English file and so gets one glyph
    // without a warning.
    Font font(FontKey("Nothing"));
    Font local(FontKey("Local"));
    EXPECT_EQ(font.GetGlyphCount(), 0u);
    EXPECT_FLOAT_EQ(font.GetTextSize(u"abc", 10.0f).x, 0.0f);
    EXPECT_EQ(local.GetGlyphCount(), 1u);
    const auto lines = log.Texts();
    EXPECT_EQ(CountContaining(lines, "Font 'Nothing' has no font file"), 1u) << log.All();
    EXPECT_EQ(CountContaining(lines, "Font 'Local'"), 0u) << log.All();
}

// In the range cases, 1 followed by 39 or 40 zeros is 1e39 or 1e40, and -9 followed by 45 nines is
// about -1e46, all past float's largest value near 3.4e38. A height of 1e-41 makes a width of
// 300000 pixels 3e46 line heights. A height of 1e-38 makes a spacing of 3e37 pixels 3e75.
TEST_F(FontFileTest, MalformedFilesThrowNamingFileAndLine) {
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"unknown property", "Font {\n FontChar \"a\" {\n Colour (1, 2)\n }\n}", "Valid FontChar property name"},
        {"cut off in a glyph", "Font { FontChar \"a\" { FontPage 0 Size (1", ""},
        {"cut off after a glyph", "Font { FontChar \"a\" { FontPage 0 }", ""},
        {"no opening brace", "Font FontChar", "{"},
        {"unquoted character", "Font { FontChar a { } }", ""},
        {"bad number", "Font { FontChar \"a\" { FontPage x } }", "integer"},
        {"empty file", "", "Font"},
        // Numbers beyond float range, and a height so small that the width
        // in line heights is: refused, never infinite advances.
        {"position beyond range", "Font { FontChar \"a\" { FontPage 0 Position (1" + std::string(39, '0') +
             ", 0) Size (4, 4) } }", "\"Position\" are beyond the range"},
        {"size beyond range", "Font { FontChar \"a\" { FontPage 0 Size (4, -9" + std::string(45, '9') + ") } }",
         "\"Size\" are beyond the range"},
        {"spacing beyond range", "Font { FontChar \"a\" { ACWidths (0, 1" + std::string(40, '0') + ") } }",
         "\"ACWidths\" are beyond the range"},
        {"height too small", "Font { FontChar \"a\" { FontPage 0 Size (300000, 0." + std::string(40, '0') + "1) } }",
         "too wide for its height"},
        {"spacing too wide", "Font { FontChar \"a\" { FontPage 0 Size (1, 0." + std::string(37, '0') +
             "1) ACWidths (0, 3" + std::string(37, '0') + ") } }", "too wide for its height"},
    };
    // One 64x64 page serves every case that gets as far as loading it.
    Page("Bad_Common0", 64, 64);
    // Each case rewrites the same file and reads it again; an empty expected text matches any
    // message, so those cases check only that the file is named.
    for (const auto& c : cases) {
        FontFile("Bad_Common", c.text);
        try {
            Font font(FontKey("Bad"));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const TeskException& e) {
            EXPECT_NE(e.GetMessage().find("locale/fonts/Bad_Common.fontdef"), std::string::npos)
                << c.name << ": " << e.GetMessage();
            EXPECT_NE(e.GetMessage().find(c.expected), std::string::npos) << c.name << ": " << e.GetMessage();
        }
    }
    // Each refusal cites the line of what it refuses: the property, the
    // number beyond range, the glyph too wide for its height.
    const struct {
        const char* text;
        const char* line;
    } lines[] = {
        {"Font {\n FontChar \"a\" {\n Colour (1, 2)\n }\n}", "line 3 "},
        {"Font {\n FontChar \"a\" {\n FontPage 0\n Position\n (99999999999999999999999999999999999999999, 0)\n}\n}",
         "line 5 "},
        {"Font {\n\n FontChar \"a\" {\n FontPage 0 Size (1, 0.00000000000000000000000000000000000000001)\n}\n}",
         "line 3 "},
    };
    for (const auto& c : lines) {
        FontFile("Bad_Common", c.text);
        try {
            Font font(FontKey("Bad"));
            ADD_FAILURE() << "no error: " << c.text;
        } catch (const TeskException& e) {
            EXPECT_NE(e.GetMessage().find(c.line), std::string::npos) << e.GetMessage();
        }
    }
}

TEST_F(FontFileTest, MissingPageOrZeroHeightGivesEmptyGlyphsAndOneWarningEach) {
    FontFile("Broken_Common",
         "Font {\n"
         "  FontChar \"a\" { FontPage 1 Size (10, 10) }\n"
         "  FontChar \"b\" { FontPage 1 Size (10, 10) }\n"
         "  FontChar \"c\" { FontPage 1 Size (10, 10) }\n"
         "  FontChar \"d\" { FontPage 0 Size (10, 0) ACWidths (3, 3) }\n"
         "  FontChar \"e\" { FontPage 0 Size (10, 10) }\n"
         "  FontChar \"f\" { Size (10, 10) }\n"
         "}\n");
    Page("Broken_Common0", 64, 64);
    Page("Broken_Common1", 0, 0);   // a picture that could not be read
    testing::LogCapture log;
    Font font(FontKey("Broken"));
    // a, b and c sit on the empty page 1, d has height 0 and f names no page; each keeps the
    // default glyph.
    for (char16_t c : std::u16string(u"abcdf")) {
        EXPECT_EQ(font.GetGlyph(c).page, nullptr);
        EXPECT_EQ(font.GetGlyph(c).Advance(), 0.0f);
        EXPECT_TRUE(std::isfinite(font.GetGlyph(c).texturePosition.x));
    }
    // 10 / 10, the control glyph on the good page.
    EXPECT_FLOAT_EQ(font.GetGlyph(u'e').Advance(), 1.0f);
    const auto lines = log.Texts();
    // Three glyphs on page 1 but one warning, since the page is remembered per file.
    EXPECT_EQ(CountContaining(lines, "Broken_Common1"), 1u);
    EXPECT_EQ(CountContaining(lines, "'d' has no height"), 1u);
    EXPECT_EQ(CountContaining(lines, "'f' names no valid page"), 1u);
}

TEST_F(FontFileTest, DigitEqualisationPadsNarrowDigitsOnBothSides) {
    FontFile("Digits_Common",
         "Font {\n"
         "  FontChar \"1\" { FontPage 0 Size (50, 100) }\n"
         "  FontChar \"2\" { FontPage 0 Size (60, 100) }\n"
         "  FontChar \"x\" { FontPage 0 Size (10, 100) }\n"
         "}\n");
    Page("Digits_Common0", 128, 128);
    Font plain(FontKey("Digits"));
    EXPECT_FLOAT_EQ(plain.GetGlyph(u'1').Advance(), 0.5f);
    Font equal(FontKey("Digits", FontKey::kEqualDigitWidths));
    // Padded to the widest digit, '2' at 60 / 100; half of the 0.1 difference goes to each side.
    EXPECT_FLOAT_EQ(equal.GetGlyph(u'1').Advance(), 0.6f);
    EXPECT_FLOAT_EQ(equal.GetGlyph(u'1').a, 0.05f);
    EXPECT_FLOAT_EQ(equal.GetGlyph(u'1').c, 0.05f);
    EXPECT_FLOAT_EQ(equal.GetGlyph(u'2').Advance(), 0.6f);
    EXPECT_FLOAT_EQ(equal.GetGlyph(u'2').a, 0.0f);
    EXPECT_FLOAT_EQ(equal.GetGlyph(u'x').Advance(), 0.1f);   // not a digit
    EXPECT_FALSE(equal.HasGlyph(u'3'));                       // missing digits stay missing
}

// Engine and Other advance 0.5 and 0.25 per glyph, as the sizes of "ab" at height 10 below show:
// 10 and 5.
class FontSystemTest : public ::testing::Test, public FontFixture {
protected:
    FontSystemTest() {
        UniformFont("Engine", u"abc", 0.5f);
        UniformFont("Other", u"abc", 0.25f);
    }
};

TEST_F(FontSystemTest, FontsLoadOnceAndKeysIgnoreCase) {
    RunningFontSystem fonts;
    Font* engine = fonts->GetEngineFont();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(fonts->GetCurrentFont(), engine);
    // Cleared after start-up so only the reads made for Other are counted.
    asked.clear();
    Font* other = fonts->GetFont(FontKey("Other"));
    const std::size_t reads = asked.size();
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(fonts->GetFont(FontKey("OTHER")), other);
    // A key differing only in case finds the loaded font without reading its files again.
    EXPECT_EQ(asked.size(), reads);
    // Flags make another font.
    EXPECT_NE(fonts->GetFont(FontKey("Other", FontKey::kEqualDigitWidths)), other);
    try {
        // The lower-case key matches the loaded Other, so loading it directly is an error; the
        // message quotes the name as given.
        fonts->LoadFont(FontKey("other"));
        FAIL() << "loading a loaded font must fail";
    } catch (const TeskException& e) {
        EXPECT_EQ(e.GetTitle(), "Internal Engine Error - Font System");
        EXPECT_EQ(e.GetMessage(), "FontSystem::LoadFont() was called on an already-loaded font (\"other\")!");
    }
    // Measuring with no font uses the current font.
    EXPECT_FLOAT_EQ(fonts->GetTextSize(u"ab", nullptr, 10.0f).x, 10.0f);
    fonts->SetCurrentFont(other);
    EXPECT_FLOAT_EQ(fonts->GetTextSize(u"ab", nullptr, 10.0f).x, 5.0f);
    // Four glyphs of 0.25 at height 1 make 1.0, within 1.1, so there is one line of height 1.
    EXPECT_FLOAT_EQ(fonts->GetWrappedTextHeight(u"aaaa", 1.1f, nullptr, 1.0f), 1.0f);
}

// A font that failed is reported once: later requests get the current font
// without reading or reporting it again, until the fonts are reloaded.
TEST_F(FontSystemTest, AFontWithASyntaxErrorIsReportedOnceUntilTheFontsAreReloaded) {
    // With the policy yes the report returns and GetFont falls back to the engine font, as no
    // current font is set.
    ScopedMessageBoxPolicy policy("yes");
    testing::LogCapture log;
    {
        RunningFontSystem fonts;
        FontFile("Broken_Common", "Font { FontChar \"a\" { Wrong 1 } }");
        // Five requests but one logged error: the key is remembered as failed before the first
        // report.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(fonts->GetFont(FontKey("Broken")), fonts->GetEngineFont());
        EXPECT_EQ(CountContaining(log.Errors(), "Broken_Common.fontdef"), 1u) << log.All();
        FontFile("Broken_Common", "Font { FontChar \"a\" { FontPage 0 Size (10, 10) } }");
        Page("Broken_Common0", 16, 16);
        asked.clear();
        // Even with the file mended, the failed key, in any case, gives the engine font without
        // asking for a page.
        EXPECT_EQ(fonts->GetFont(FontKey("BROKEN")), fonts->GetEngineFont());
        EXPECT_TRUE(asked.empty()) << "the failed font was read again";
    }
    // Reloaded: the mended file is read.
    RunningFontSystem fonts;
    Font* mended = fonts->GetFont(FontKey("Broken"));
    EXPECT_NE(mended, fonts->GetEngineFont());
    // The mended file's glyph 'a' shows the file was read again rather than remembered as failed.
    EXPECT_TRUE(mended->HasGlyph(u'a'));
}

// Declined: the error goes on to the caller, marked as declined, so that the
// program stops in order where it arrives.
TEST_F(FontSystemTest, AFontErrorDeclinedGoesOnToTheCallerMarkedDeclined) {
    RunningFontSystem fonts;
    // With the policy no, the report throws on past GetFont's catch, so the error reaches the
    // caller.
    ScopedMessageBoxPolicy policy("no");
    FontFile("Cut_Common", "Font { FontChar \"a\" { FontPage 0 Size (10, 1");
    try {
        fonts->GetFont(FontKey("Cut"));
        FAIL() << "a declined font error must reach the caller";
    } catch (const TeskException& e) {
        EXPECT_TRUE(IsHandledErrorDeclined());
        EXPECT_NE(e.GetMessage().find("Cut_Common.fontdef"), std::string::npos) << e.GetMessage();
    }
}

TEST(FontSystemWithoutEngineFont, AskingForItIsFatal) {
    // Never started, so m_engineFont is still null and the assertion throws a TeskException here.
    FontSystem fonts;   // never started
    try {
        fonts.GetEngineFont();
        FAIL() << "no engine font must be fatal";
    } catch (const TeskException& e) {
        EXPECT_NE(e.GetMessage().find("Internal engine error: GetEngineFont() failed; m_engineFont was NULL!"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace tesk
