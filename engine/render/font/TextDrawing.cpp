// The renderer's text drawing: one textured quad per glyph.
#include <cmath>

#include "engine/render/PlatformRenderer.h"
#include "engine/render/font/Font.h"
#include "engine/render/font/FontSystem.h"

namespace tesk {

namespace {
// The font to draw with: the given one, else the running font system's
// current font; null when there is none.
Font* ResolveFont(Font* font) {
    if (font) return font;
    // Readiness is checked first because GetFontSystem may have no running system to return.
    if (!GetFontSubsystem().IsReady()) return nullptr;
    return GetFontSystem()->GetCurrentFont();
}
}  // namespace

void PlatformRenderer::DrawText(const Vector2& position, const UnicodeString& text, Font* font, const Rgba& colour,
                                float height, float rotationDegrees) {
    font = ResolveFont(font);
    if (!font) return;
    // Degrees to radians (pi / 180); d is the unit direction the pen moves along.
    const double r = static_cast<double>(rotationDegrees) * 0.017453292519943295;
    const Vector2 d(static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)));
    Vector2 pen = position;
    for (UnicodeChar c : text) {
        const FontGlyph& glyph = font->GetGlyph(c);
        // The pen moves by a, then by the glyph width, then by c, all scaled by height. A glyph of
        // advance 0.65 drawn at height 20 therefore moves it 13 units. Empty glyphs still move it
        // by their spacing.
        pen = pen + d * (glyph.a * height);
        if (glyph.page) {
            DrawTexturedRect2d(glyph.page, pen, pen + Vector2(glyph.size.x * height, glyph.size.y * height),
                               glyph.texturePosition, glyph.texturePosition + glyph.textureSize, rotationDegrees,
                               Vector2(1, 1), colour);
        }
        pen = pen + d * (glyph.size.x * height);
        pen = pen + d * (glyph.c * height);
    }
}

void PlatformRenderer::DrawTextWithCurrentFont(const Vector2& position, const UnicodeString& text,
                                               const Rgba& colour, float height, float rotationDegrees) {
    DrawText(position, text, nullptr, colour, height, rotationDegrees);
}

void PlatformRenderer::DrawTextInBox(const AABB2d& box, const UnicodeString& original, const Rgba& colour,
                                     float lineHeight, Font* font, int horizontal, int vertical) {
    font = ResolveFont(font);
    if (!font) return;
    const UnicodeString text = Font::PrepareLineBreaks(original);
    if (text.empty()) return;
    Vector2 pen(box.mins.x, box.mins.y);
    const float width = box.maxs.x - box.mins.x;
    // vertical 2 ends the wrapped block at maxs.y and 1 centres it; any other value keeps it at
    // mins.y. horizontal works the same way across the box width.
    if (vertical != 0) {
        const float h = font->GetWrappedTextHeight(text, width, lineHeight);
        if (vertical == 2)
            pen.y = box.maxs.y - h;
        else if (vertical == 1)
            pen.y = (box.mins.y + box.maxs.y) * 0.5f - h * 0.5f;
    }
    int a = 0;
    for (;;) {
        const int b = font->FindLineBreak(a, width, text, lineHeight);
        // The line stops before the break index, so the space or newline it breaks at is neither
        // drawn nor measured.
        const UnicodeString line = text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
        float offset = 0.0f;
        if (horizontal == 2 || horizontal == 1) {
            offset = width - font->GetTextSize(line, lineHeight).x;
            if (horizontal == 1) offset *= 0.5f;
        }
        DrawText(pen + Vector2(offset, 0.0f), line, font, colour, lineHeight, 0.0f);
        const int next = Font::NextLineStart(b, text);
        // Lines stack toward larger y.
        pen.y += lineHeight;
        // NextLineStart answers 0 when no text remains; any start not past a ends the loop too.
        if (next <= a) break;   // 0: no text remains
        a = next;
    }
}

}  // namespace tesk
