// Measuring and line breaking of wide texts in a font.
#include <algorithm>

#include "engine/render/font/Font.h"

namespace tesk {

Vector2 Font::GetTextSize(const UnicodeString& text, float height) const {
    float width = 0.0f;
    for (UnicodeChar c : text) width += GetGlyph(c).Advance() * height;
    return Vector2(width, height);
}

// Sums advances from start until the width reaches maxWidth, remembering the last space or
// newline. Example: glyphs advancing 0.5, height 1, maxWidth 1.1 and "aaaa". The third 'a' brings
// the width to 1.5 and stops with i at 3. No space was seen, so the break is 2 and the line is
// "aa".
int Font::FindLineBreak(int start, float maxWidth, const UnicodeString& text, float height) const {
    const int n = static_cast<int>(text.size());
    start = std::clamp(start, 0, n);
    // No width to wrap into (also a width that is not a number): lines end
    // only at newlines.
    if (!(maxWidth > 0.0f)) {
        const auto newline = text.find(u'\n', static_cast<std::size_t>(start));
        return newline == UnicodeString::npos ? n : static_cast<int>(newline);
    }
    float width = 0.0f;
    int lastBreak = 0;
    int i = start;
    while (i < n) {
        const UnicodeChar c = text[static_cast<std::size_t>(i)];
        if (c == u' ') lastBreak = i;
        if (c == u'\n') {
            lastBreak = i;
            break;
        }
        width += GetGlyph(c).Advance() * height;
        ++i;
        if (!(maxWidth > width)) break;
    }
    // The whole rest fits, so the line runs to the end of the text.
    if (i >= n && maxWidth >= width) return n;
    if (lastBreak > 0) return lastBreak;
    // Breaks before the glyph that overflowed, unless that would leave the line empty; then that
    // single glyph forms the line, so every call moves forward.
    return i > start + 1 ? i - 1 : i;
}

int Font::NextLineStart(int index, const UnicodeString& text) {
    const int n = static_cast<int>(text.size());
    if (index < 0) index = 0;
    if (index < n && text[static_cast<std::size_t>(index)] == u'\n') ++index;
    while (index < n && text[static_cast<std::size_t>(index)] == u' ') ++index;
    // 0 stands for no text left; no following line can begin at 0, since the first line already
    // starts there.
    return index < n ? index : 0;
}

float Font::GetWrappedTextHeight(const UnicodeString& original, float maxWidth, float lineHeight) const {
    if (original.empty()) return 0.0f;
    const UnicodeString text = PrepareLineBreaks(original);
    float height = lineHeight;
    // One line is counted before the loop because a non-empty text always has one; each nonzero
    // next start adds another.
    int k = NextLineStart(FindLineBreak(0, maxWidth, text, lineHeight), text);
    while (k != 0) {
        height += lineHeight;
        const int next = NextLineStart(FindLineBreak(k, maxWidth, text, lineHeight), text);
        if (next != 0 && next <= k) break;   // never happens; a guard against looping for ever
        k = next;
    }
    return height;
}

UnicodeString Font::PrepareLineBreaks(const UnicodeString& text) {
    UnicodeString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            out.push_back(u'\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace tesk
