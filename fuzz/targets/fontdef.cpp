// Fuzz target: ".fontdef" font files and the text layout over the glyphs
// they define. The input is the font's shared file; "=== name" sections are
// further files (its language file "locale/fonts/Fuzz_English.fontdef").
// Pages 0 and 1 are pictures of 256 x 256, page 2 a picture that could not
// be read (0 x 0); the others are missing. Every font read is measured,
// wrapped and laid out, and its metrics must stay finite.

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/render/Texture.h"
#include "engine/render/font/Font.h"
#include "engine/render/font/FontPages.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;

namespace {

class Page : public Texture {
public:
    explicit Page(std::uint16_t side) : Texture(Unregistered{}, TextureParams{}) { SetSize(side, side, side * side * 4); }
    bool IsLoaded() const override { return true; }
    bool CreateHardwareTexture(ImageData*, ImageData*, const TextureParams&) override { return true; }
    void ReleaseHardwareTexture() override {}
};

void CheckFinite(float value, const char* what) {
    if (!std::isfinite(value)) fuzz::Fail("not a finite %s", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScope scope;
    fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
    static Page* pages[3] = {new Page(256), new Page(256), new Page(0)};
    static const bool installed = [] {
        SetFontPageLoader([](const TeskPath& page) -> Texture* {
            const std::string& name = page.GetRelativePath();
            const char last = name.empty() ? 0 : name.back();
            return last >= '0' && last <= '2' ? pages[last - '0'] : nullptr;
        });
        return true;
    }();
    (void)installed;
    env.MountFiles("GameDataPath", fuzz::SplitSections(fuzz::AsText(data, size), "locale/fonts/Fuzz_Common.fontdef"));

    for (std::uint32_t flags : {0u, 1u}) {
        fuzz::Absorb([&] {
            Font font(FontKey("Fuzz", flags));
            const std::u16string text = u"The quick brown fox\\njumps over 0123456789 \u00e9\u20ac lazy dogs.\n ";
            for (char16_t c : text) {
                const FontGlyph& g = font.GetGlyph(c);
                CheckFinite(g.Advance(), "advance");
                if (g.page) {
                    CheckFinite(g.texturePosition.x + g.texturePosition.y, "texture position");
                    CheckFinite(g.textureSize.x + g.textureSize.y, "texture size");
                }
            }
            for (float width : {-1.0f, 0.0f, 0.3f, 2.2f, 100.0f}) {
                CheckFinite(font.GetWrappedTextHeight(text, width, 1.0f), "wrapped height");
                const std::u16string prepared = Font::PrepareLineBreaks(text);
                int a = 0;
                for (std::size_t lines = 0;; ++lines) {
                    if (lines > prepared.size() + 1) fuzz::Fail("line breaking does not end");
                    const int b = font.FindLineBreak(a, width, prepared, 1.0f);
                    if (b < a || b > static_cast<int>(prepared.size())) fuzz::Fail("a line break outside the text");
                    const int next = Font::NextLineStart(b, prepared);
                    if (next == 0) break;
                    if (next <= a) fuzz::Fail("line breaking does not advance");
                    a = next;
                }
            }
        });
    }
    return 0;
}
