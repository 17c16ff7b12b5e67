// The fonts the build renders into the sample data read back as fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/render/font/Font.h"
#include "engine/render/font/tests/FontTestSupport.h"

namespace tesk {
namespace {

// Skips rather than fails when the build-output variable is unset or the generated font folder is
// missing, so the test runs only where the sample data was built.
TEST(SampleFonts, EveryGeneratedFontReadsWithFiniteMetrics) {
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    if (!binary) GTEST_SKIP() << "ZEMTI_BINARY_DIR is not set";
    const std::filesystem::path folder = std::filesystem::path(binary) / "bin/data/locale/fonts";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "the sample data is not built";
    fonttest::FontFixture fixture;
    // Copies every file of the folder into the memory tree under locale/fonts with its own name;
    // each .png also becomes a 512 x 512 fake page keyed by its stem, the key the fixture's page
    // loader looks up.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        fixture.data.SetFile("locale/fonts/" + entry.path().filename().string(), bytes.str());
        if (entry.path().extension() == ".png") fixture.Page(entry.path().stem().string(), 512, 512);
    }
    for (const char* name : {"Engine", "FloatingText", "Zemti3", "MenuTitle", "MenuText", "HudText"}) {
        // Clears the loader's request log so the page count at the end covers only this font.
        fixture.asked.clear();
        // The font is opened with kEqualDigitWidths, which is why '1' and '8' are expected to
        // advance equally below.
        Font font(FontKey(name, FontKey::kEqualDigitWidths));
        EXPECT_GT(font.GetGlyphCount(), 190u) << name;
        for (char16_t c : std::u16string(u"AZaz09 .,!?\u00e9\u20ac")) {
            const FontGlyph& g = font.GetGlyph(c);
            EXPECT_TRUE(font.HasGlyph(c)) << name << " " << static_cast<int>(c);
            EXPECT_TRUE(std::isfinite(g.Advance()) && g.Advance() > 0.0f) << name << " " << static_cast<int>(c);
            // Glyph sizes are in line heights, so each checked glyph must be exactly one line
            // tall.
            EXPECT_FLOAT_EQ(g.size.y, 1.0f) << name;
        }
        EXPECT_FLOAT_EQ(font.GetGlyph(u'1').Advance(), font.GetGlyph(u'8').Advance()) << name;
        // Repeated requests for one page collapse in the set; only Zemti3 is expected to use two
        // distinct pages.
        const std::set<std::string> pages(fixture.asked.begin(), fixture.asked.end());
        EXPECT_EQ(pages.size(), std::string(name) == "Zemti3" ? 2u : 1u) << name;
    }
}

}  // namespace
}  // namespace tesk
