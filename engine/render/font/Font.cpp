/*
 * Builds a font's glyph table: the constructor parses the shared file and then the language file
 * into one map keyed by character, so the language file's glyph wins where both define one. Each
 * glyph's page picture comes through LoadFontPage, and its pixel metrics become page fractions and
 * line-height units. A glyph with no usable page or height is kept empty after a warning. Digit
 * padding runs last, on the finished table, and syntax or range errors throw out of the
 * constructor.
 */
#include "engine/render/font/Font.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/LocalizedString.h"
#include "engine/data/ParseFile.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskPath.h"
#include "engine/render/Texture.h"
#include "engine/render/font/FontPages.h"

namespace tesk {

namespace {

// Returned by reference for absent characters, so it needs static lifetime.
const FontGlyph kEmptyGlyph{};

const char* const kFontFolder = "locale/fonts/";

// Highest page number whose name character ('0' + page) is still printable.
constexpr int kMaxPage = '~' - '0';

void Warn(const char* format, const std::string& a, const std::string& b) {
    LogSystem::Get().LogColored(Rgba::kYellow, format, a.c_str(), b.c_str());
}

// A glyph's pixel pair; a number beyond float range is refused where it
// stands, as a malformed number is.
Vector2 ReadPixels(ParseBuffer& file, const char* property) {
    const int at = file.GetPosition();
    const Vector2 value = file.ReadVector2();
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) {
        file.SetPosition(at);
        file.ThrowSyntaxError(std::string("The numbers of \"") + property +
                              "\" are beyond the range of numbers a font can hold.");
    }
    return value;
}

}  // namespace

Font::Font(const FontKey& key) : m_key(key) {
    ParseFontDef(m_key.name.str() + "_Common");
    ParseFontDef(m_key.name.str() + "_" + GetLanguageName());
    // Missing files are no error, but a font asked for by a name that has
    // none draws nothing: the log says so.
    if (m_glyphs.empty()) {
        Warn("WARNING: Font '%s' has no font file (%s_Common or the language's); its texts are not drawn.",
             m_key.name.str(), m_key.name.str());
    }
    if (m_key.flags & FontKey::kEqualDigitWidths) EqualizeDigitWidths();
}

void Font::ParseFontDef(const std::string& fileName) {
    const TeskPath path("GameDataPath", kFontFolder + fileName + ".fontdef");
    PlatformFileSystem* fileSystem = GetFileSystem();
    // No file system, no file, or an unreadable file adds nothing and raises nothing.
    if (!fileSystem || !fileSystem->DoesFileExist(path)) return;
    ParseFile file(path, ParseBuffer::kReportSyntaxErrors, 0);
    if (!file.IsValid()) return;

    // Pages already warned about, so a missing picture is reported once.
    std::set<int> warnedPages;

    // EF BB BF, a UTF-8 signature, decodes as one character and is consumed here, so signed files
    // parse like unsigned ones.
    if (file.PeekChar() == '\xEF') file.ReadUtf8Char();
    file.ExpectWord("Font");
    file.ExpectChar('{');
    while (file.PeekChar() != '}') {
        const int blockStart = file.GetPosition();
        file.ExpectWord("FontChar");
        file.ExpectChar('"');
        const UnicodeChar character = file.ReadUtf8Char();
        file.ExpectChar('"');
        file.ExpectChar('{');

        // -1 stays when FontPage is absent and falls into the invalid-page warning; a repeated
        // property overwrites the earlier value.
        int page = -1;
        Vector2 position, pixelSize, acWidths;
        while (file.PeekChar() != '}') {
            const std::string word = file.ReadToken();
            if (CompareNoCase(word, "FontPage") == 0) {
                page = file.ReadInt();
            } else if (CompareNoCase(word, "Position") == 0) {
                position = ReadPixels(file, "Position");
            } else if (CompareNoCase(word, "Size") == 0) {
                pixelSize = ReadPixels(file, "Size");
            } else if (CompareNoCase(word, "ACWidths") == 0) {
                acWidths = ReadPixels(file, "ACWidths");
            } else {
                // Not a property: fails with the line it stands on.
                file.SetPosition(file.GetPosition() - static_cast<int>(word.size()));
                // Rewound to the word's start so that the failing ExpectWord cites that word's
                // line.
                file.ExpectWord("Valid FontChar property name");
            }
        }
        file.ExpectChar('}');

        const std::string shown = UnicodeToUtf8(UnicodeString(1, character));
        FontGlyph glyph;
        Texture* texture = nullptr;
        if (page < 0 || page > kMaxPage) {
            Warn("WARNING: Font file '%s': character '%s' names no valid page; it is left empty.",
                 path.ToString(), shown);
        } else {
            // Named after the file being parsed: page 2 of Engine_Common is
            // locale/fonts/Engine_Common2, so a language file's glyphs use that file's own pages.
            const TeskPath pagePath("GameDataPath", kFontFolder + fileName + static_cast<char>('0' + page));
            texture = LoadFontPage(pagePath);
            const bool hasPicture = texture && texture->GetWidth() > 0 && texture->GetHeight() > 0;
            if (!hasPicture) {
                // True only for a page new to this file, so many glyphs on one missing page log a
                // single warning.
                if (warnedPages.insert(page).second)
                    Warn("WARNING: Font page '%s' has no picture; the glyphs of font file '%s' on it are left empty.",
                         pagePath.ToString(), path.ToString());
                texture = nullptr;
            }
        }
        const float h = pixelSize.y;
        // Only glyphs that still have a page are checked, so no glyph is warned about twice; NaN
        // fails here just as 0 or less does.
        if (texture && !(std::isfinite(h) && h > 0.0f)) {
            Warn("WARNING: Font file '%s': character '%s' has no height; it is left empty.", path.ToString(), shown);
            texture = nullptr;
        }
        if (texture) {
            const float pageW = static_cast<float>(texture->GetWidth());
            const float pageH = static_cast<float>(texture->GetHeight());
            glyph.page = texture;
            // Example: on a 256x256 page, Position (10, 20), Size (20, 40) and ACWidths (2, 4)
            // give position (0.0390625, 0.078125), extent (0.078125, 0.15625), width 0.5, a 0.05
            // and c 0.1.
            glyph.texturePosition = Vector2(position.x / pageW, position.y / pageH);
            glyph.textureSize = Vector2(pixelSize.x / pageW, pixelSize.y / pageH);
            glyph.size = Vector2(pixelSize.x / h, 1.0f);
            glyph.a = acWidths.x / h;
            glyph.c = acWidths.y / h;
            // A tiny height can still blow a width up beyond float range.
            if (!std::isfinite(glyph.size.x) || !std::isfinite(glyph.a) || !std::isfinite(glyph.c) ||
                !std::isfinite(glyph.Advance())) {
                // Rewound to the FontChar word so the error cites the glyph's first line.
                file.SetPosition(blockStart);
                file.ThrowSyntaxError("Character '" + shown +
                                      "' is too wide for its height (its width or spacing, divided by "
                                      "its height, is beyond the range of numbers).");
            }
        }
        // Empty glyphs are stored as well, so HasGlyph is true for them and they replace a shared
        // glyph of the same character.
        m_glyphs[character] = glyph;
    }
    file.ExpectChar('}');
}

void Font::EqualizeDigitWidths() {
    float widest = 0.0f;
    for (UnicodeChar d = u'0'; d <= u'9'; ++d) {
        auto it = m_glyphs.find(d);
        if (it != m_glyphs.end()) widest = std::max(widest, it->second.Advance());
    }
    for (UnicodeChar d = u'0'; d <= u'9'; ++d) {
        auto it = m_glyphs.find(d);
        if (it == m_glyphs.end()) continue;
        // With '1' at 0.5 and '2' at 0.6, '1' gets 0.05 on each side; digits missing from the
        // table are skipped, never added.
        const float pad = (widest - it->second.Advance()) * 0.5f;
        it->second.a += pad;
        it->second.c += pad;
    }
}

const FontGlyph& Font::GetGlyph(UnicodeChar character) const {
    auto it = m_glyphs.find(character);
    return it == m_glyphs.end() ? kEmptyGlyph : it->second;
}

}  // namespace tesk
