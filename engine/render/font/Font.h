#pragma once
// Font: a bitmap font, glyph pictures on one or more page textures plus the
// metrics to lay them out, read from ".fontdef" files under
// "locale/fonts/": <name>_Common.fontdef for the characters every language
// shares, then <name>_<language>.fontdef, whose glyphs replace shared ones.
// Metrics are normalised to a line height of 1, so a text drawn at height h
// is h units high and a glyph advances (A + size.x + C) * h.
//
// A ".fontdef" file:
//
//   Font {
//     FontChar "A" { FontPage 0 Position (10, 20) Size (20, 40) ACWidths (2, 4) }
//     ...
//   }
//
// FontPage p names the page picture <file name><'0' + p> in the same folder;
// Position and Size are the glyph's rectangle in that picture, ACWidths the
// space before and after it, all in pixels. Missing files are skipped; a
// syntax error throws out of the constructor (the font system reports it).
// A glyph whose page picture is missing or whose height is 0 stays empty
// (0 wide, not drawn) and the font logs one warning for it.
//
// Measuring and line breaking are here too; drawing is the renderer's
// (PlatformRenderer::DrawText and DrawTextInBox).
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/Vector2.h"
#include "engine/render/font/FontKey.h"

namespace tesk {

class Texture;

struct FontGlyph {
    Texture* page = nullptr;    // owned by the texture registry; null: nothing to draw
    Vector2 texturePosition;    // top-left corner in the page, fractions of the picture
    Vector2 textureSize;        // extent in the page, fractions
    Vector2 size;               // (pixel width / pixel height, 1)
    float a = 0.0f;             // space before the glyph, line heights
    float c = 0.0f;             // space after the glyph, line heights

    float Advance() const { return a + size.x + c; }
};

class Font {
public:
    explicit Font(const FontKey& key);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontKey& GetKey() const { return m_key; }
    const std::string& GetName() const { return m_key.name.str(); }

    // Reads locale/fonts/<fileName>.fontdef into the glyphs.
    void ParseFontDef(const std::string& fileName);
    // Pads every digit so that all digits advance like the widest one, each
    // centred in its cell.
    void EqualizeDigitWidths();

    // The character's glyph, or an empty one (0 wide, no page).
    const FontGlyph& GetGlyph(UnicodeChar character) const;
    bool HasGlyph(UnicodeChar character) const { return m_glyphs.count(character) != 0; }
    std::size_t GetGlyphCount() const { return m_glyphs.size(); }

    // --- layout ---------------------------------------------------------------
    // (sum of the advances * height, height); every character counts, a
    // newline too.
    Vector2 GetTextSize(const UnicodeString& text, float height) const;
    // Where the line that starts at `start` ends (the index of the space or
    // newline it breaks at, or of the first character of the next line).
    // A width of 0 or less breaks only at newlines. The answer is never
    // before `start`, and NextLineStart of it always moves past `start`.
    int FindLineBreak(int start, float maxWidth, const UnicodeString& text, float height) const;
    // Where the line after a break at `index` begins: one newline and then
    // spaces skipped; 0 when no text remains.
    static int NextLineStart(int index, const UnicodeString& text);
    // Height of the text wrapped into maxWidth, backslash-n read as a line
    // break; 0 for an empty text.
    float GetWrappedTextHeight(const UnicodeString& text, float maxWidth, float lineHeight) const;

    // The text with every backslash followed by 'n' turned into one newline,
    // as data files write line breaks.
    static UnicodeString PrepareLineBreaks(const UnicodeString& text);

private:
    FontKey m_key;
    std::map<UnicodeChar, FontGlyph> m_glyphs;
};

}  // namespace tesk
