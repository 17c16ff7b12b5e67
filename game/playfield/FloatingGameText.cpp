/*
 * Keeps the text's age, capped at its lifetime, and derives size, alpha and line positions from it
 * whenever they are asked for. Update only advances the age; Draw reads the derived values. The
 * font is one file-wide pointer set by LoadFont, and Draw falls back to the font system's current
 * font while that pointer is null.
 */
#include "game/playfield/FloatingGameText.h"

#include <algorithm>
#include <cmath>

#include "engine/render/PlatformRenderer.h"
#include "game/playfield/ObjectRenderer.h"
#include "engine/render/font/FontSystem.h"
#include "game/playfield/PlayfieldGameVars.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {

namespace {
// Shared by every floating text; null until LoadFont finds the font system and the font.
Font* g_font = nullptr;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

std::vector<UnicodeString> SplitLines(const UnicodeString& text, const UnicodeString& separators) {
  std::vector<UnicodeString> lines;
  // Example: "a\n\nb\n" gives start 0 and end 1, so "a". The next start skips to 3 and the next
  // end is 4, so "b". Then no start remains. Empty text, or text made only of separators, gives no
  // pieces.
  std::size_t start = text.find_first_not_of(separators);
  while (start != UnicodeString::npos) {
    const std::size_t end = text.find_first_of(separators, start);
    lines.push_back(text.substr(start, end == UnicodeString::npos ? UnicodeString::npos : end - start));
    if (end == UnicodeString::npos) break;
    start = text.find_first_not_of(separators, end);
  }
  return lines;
}

FloatingGameText::FloatingGameText(const Vector2& position, const UnicodeString& text, const Rgba& colour)
    : m_colour(colour),
      m_shadowOffset(FloatingGameTextDropShadowOffset.Get()),
      m_startSize(FloatingGameTextScale.Get()),
      m_endSize(m_startSize + 5.0f),
      m_lines(SplitLines(text, UnicodeString(1, u'\n'))),
      m_start(position),
      m_travel(FloatingGameTextRelativeEndPosition.Get()),
      m_lifetime(FloatingGameTextLifetime.Get()),
      m_fadeTime(FloatingGameTextFadeTime.Get()) {}

void FloatingGameText::LoadFont() {
  if (FontSystem* fonts = GetFontSystem()) g_font = fonts->GetFont(FontKey("FloatingText"));
}

Font* FloatingGameText::GetFont() { return g_font; }

// Capping at the lifetime makes IsFinished true and freezes size and rise at their end values.
void FloatingGameText::Update(double step) { m_elapsed = std::min(m_elapsed + step, m_lifetime); }

float FloatingGameText::GetSize() const {
  // A zero lifetime keeps the text at its start size.
  const double f = m_lifetime > 0.0 ? m_elapsed / m_lifetime : 0.0;
  return static_cast<float>(m_startSize * (1.0 - f) + m_endSize * f);
}

float FloatingGameText::GetAlpha() const {
  double alpha = 1.0;
  // Example with lifetime 2 and fade time 0.5: age 0.25 gives alpha 0.5, age 1 gives 1, and age
  // 1.75 gives (2 - 1.75) / 0.5 = 0.5. A fade time longer than half the lifetime lets the fade-in
  // branch win first.
  if (m_fadeTime > 0.0) {
    if (m_elapsed < m_fadeTime) {
      alpha = m_elapsed / m_fadeTime;
    } else if (m_elapsed > m_lifetime - m_fadeTime) {
      alpha = (m_lifetime - m_elapsed) / m_fadeTime;
    }
  }
  return static_cast<float>(std::clamp(alpha, 0.0, 1.0));
}

Vector2 FloatingGameText::GetLinePosition(std::size_t line) const {
  const float size = GetSize();
  const float above = static_cast<float>(m_lines.size() - 1 - line) * size;
  const double f = m_lifetime > 0.0 ? m_elapsed / m_lifetime : 1.0;
  // Sine easing: the rise goes from 0 to 1 of the travel quickly at first, then slows to a stop. A
  // zero lifetime puts the text at full travel.
  const float rise = static_cast<float>(std::sin(f * kPi / 2.0));
  return m_start + Vector2(0.0f, -above) + m_travel * rise;
}

Vector2 FloatingGameText::GetLineLeft(std::size_t line, float width) const {
  Vector2 left = GetLinePosition(line) - Vector2(width / 2.0f, 0.0f);
  if (m_area) {
    // A line wider than the area keeps its left end in it.
    left.x = std::max(m_area->mins.x, std::min(left.x, m_area->maxs.x - width));
  }
  return left;
}

void FloatingGameText::EnqueueDraw(RenderQueue& queue) {
  queue.AddCall(this, &FloatingGameText::Draw, AboveGameplay, 0.0f, "FloatingGameText");
}

void FloatingGameText::Draw() {
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer) return;
  Font* font = g_font;
  FontSystem* fonts = GetFontSystem();
  if (!font && fonts) font = fonts->GetCurrentFont();
  if (!font) return;
  const float size = GetSize();
  const auto alpha = static_cast<std::uint8_t>(GetAlpha() * 255.0f);
  const Rgba shadow(0, 0, 0, alpha);
  const Rgba colour(m_colour.r, m_colour.g, m_colour.b, alpha);
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    const float width = font->GetTextSize(m_lines[i], size).x;
    const Vector2 left = GetLineLeft(i, width);
    // The shadow is drawn first so the text covers it.
    renderer->DrawText(left + m_shadowOffset, m_lines[i], font, shadow, size, 0.0f);
    renderer->DrawText(left, m_lines[i], font, colour, size, 0.0f);
  }
}

}  // namespace tesk
