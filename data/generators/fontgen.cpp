// fontgen: renders the game's bitmap fonts from the DejaVu faces with
// FreeType into ".fontdef" files and page pictures.
//
//   fontgen <DejaVu folder> <output folder>
//
// Every font of the table below becomes <Name>_Common.fontdef and its pages
// <Name>_Common0.png, <Name>_Common1.png, ... in the output folder: glyphs
// are white, their coverage in the alpha channel, so text takes the colour
// it is drawn with. Each glyph cell is one line high (ascender to
// descender), so every glyph's normalised height is 1; the bearing before
// the glyph and the rest of its advance become its A and C widths. Cells
// are kept apart by a transparent margin, so the mip-mapped pages do not
// bleed into their neighbours.
//
// The pictures are written through the game's own PNG codec (the
// painter's Output); the output depends only on the faces and this table.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/generators/painter/Painter.h"

namespace {

struct FontRecipe {
    const char* name;      // the font's name in the game
    const char* face;      // DejaVu file
    int pixelHeight;       // nominal size given to FreeType
    int pageWidth, pageHeight;
    float lineSpacing = 1.0f;   // the cell's height over the face's (room above and below)
};

// "Engine": the engine's read-outs; "FloatingText": points floating over the
// playfield; "Zemti3": the game's own font (two pages); the menu and HUD
// fonts that the screens' styles name.
const FontRecipe kFonts[] = {
    // The read-outs fit their places in the corner: the glyphs take three
    // quarters of the line height.
    {"Engine", "DejaVuSansMono.ttf", 24, 512, 512, 1.33f},
    {"FloatingText", "DejaVuSans-Bold.ttf", 32, 512, 512},
    {"Zemti3", "DejaVuSans.ttf", 32, 512, 256},
    {"MenuTitle", "DejaVuSerif-Bold.ttf", 40, 1024, 512},
    {"MenuText", "DejaVuSans-Bold.ttf", 28, 512, 512},
    {"HudText", "DejaVuSansMono-Bold.ttf", 24, 512, 512},
};

constexpr int kMargin = 2;

std::vector<char32_t> Characters() {
    std::vector<char32_t> cs;
    for (char32_t c = 32; c < 127; ++c) cs.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) cs.push_back(c);
    for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x20AC}) cs.push_back(c);
    return cs;
}

std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

struct Page {
    int width, height;
    std::vector<std::uint8_t> rgba;
    Page(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {
        // White everywhere, so filtering at glyph edges blends towards white.
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    }
};

bool MakeFont(FT_Library library, const std::string& faceFolder, const std::string& outFolder, const FontRecipe& recipe) {
    FT_Face face = nullptr;
    const std::string facePath = faceFolder + "/" + recipe.face;
    if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "fontgen: cannot read %s\n", facePath.c_str());
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(recipe.pixelHeight));
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    const int faceHeight = ascender + descender;
    const int lineHeight = static_cast<int>(std::lround(faceHeight * recipe.lineSpacing));
    const int padding = (lineHeight - faceHeight) / 2;   // above the ascender

    const std::string base = std::string(recipe.name) + "_Common";
    std::vector<Page> pages;
    pages.emplace_back(recipe.pageWidth, recipe.pageHeight);
    int penX = kMargin, penY = kMargin;
    std::ostringstream def;
    def << "Font\n{\n";

    for (char32_t c : Characters()) {
        if (FT_Get_Char_Index(face, c) == 0) continue;   // the face lacks it
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bitmap = g->bitmap;
        const int w = static_cast<int>(bitmap.width);
        const int advance = static_cast<int>((g->advance.x + 32) >> 6);
        const int left = w > 0 ? g->bitmap_left : 0;
        if (penX + w + kMargin > recipe.pageWidth) {
            penX = kMargin;
            penY += lineHeight + 2 * kMargin;
        }
        if (penY + lineHeight + kMargin > recipe.pageHeight) {
            pages.emplace_back(recipe.pageWidth, recipe.pageHeight);
            penX = kMargin;
            penY = kMargin;
        }
        Page& page = pages.back();
        const int top = padding + ascender - g->bitmap_top;   // first bitmap row inside the cell
        for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
            const int py = penY + top + y;
            if (py < penY || py >= penY + lineHeight) continue;   // taller than the line: clipped
            for (int x = 0; x < w; ++x) {
                const std::uint8_t cover = bitmap.buffer[y * bitmap.pitch + x];
                page.rgba[(static_cast<std::size_t>(py) * page.width + penX + x) * 4 + 3] = cover;
            }
        }
        std::string shown = Utf8(c);
        def << "  FontChar \"" << shown << "\" { FontPage " << pages.size() - 1 << " Position (" << penX << ", "
            << penY << ") Size (" << w << ", " << lineHeight << ") ACWidths (" << left << ", "
            << advance - left - w << ") }\n";
        penX += w + 2 * kMargin;
    }
    def << "}\n";
    FT_Done_Face(face);

    painter::Output out(outFolder);
    try {
        for (std::size_t p = 0; p < pages.size(); ++p) {
            painter::Canvas canvas(pages[p].width, pages[p].height);
            for (int y = 0; y < pages[p].height; ++y)
                for (int x = 0; x < pages[p].width; ++x) {
                    const std::uint8_t* px = &pages[p].rgba[(static_cast<std::size_t>(y) * pages[p].width + x) * 4];
                    canvas.At(x, y) = painter::Colour::Bytes(px[0], px[1], px[2], px[3]);
                }
            out.Png(base + static_cast<char>('0' + p), canvas);
        }
        const std::string text = def.str();
        out.Bytes(base + ".fontdef", std::vector<std::uint8_t>(text.begin(), text.end()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return false;
    }
    std::printf("fontgen: %s, %zu page(s)\n", recipe.name, pages.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <DejaVu folder> <output folder>\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[2], ec);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "fontgen: FreeType did not start\n");
        return 1;
    }
    bool ok = true;
    for (const FontRecipe& recipe : kFonts) ok = MakeFont(library, argv[1], argv[2], recipe) && ok;
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
