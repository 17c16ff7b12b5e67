/*
 * The age, capped at the lifetime, sets a linear blend from the start colour toward the same
 * colour with alpha 0. Update recomputes the colour, and Draw centres the text on the point by its
 * measured size in the current font.
 */
#include "game/playfield/GameObjectSurvivalText.h"

#include <algorithm>
#include <cstdint>

#include "engine/render/PlatformRenderer.h"
#include "engine/render/font/FontSystem.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/render/RenderQueue.h"

namespace tesk {

GameObjectSurvivalText::GameObjectSurvivalText(const UnicodeString& text, const Vector2& centre,
                                               const Rgba& startColour, double lifetime, float fontHeight)
    : m_text(text),
      m_centre(centre),
      m_lifetime(lifetime),
      m_fontHeight(fontHeight),
      m_start(startColour),
      m_end(startColour.r, startColour.g, startColour.b, 0),
      m_colour(startColour) {}

void GameObjectSurvivalText::Update(double step) {
  m_age = std::min(m_age + step, m_lifetime);
  // A zero lifetime gives f = 1, so the text is fully transparent after the first update.
  const double f = m_lifetime > 0.0 ? m_age / m_lifetime : 1.0;
  auto blend = [f](std::uint8_t a, std::uint8_t b) {
    // Adding 0.5 rounds to the nearest value. Example: a = 255, b = 0, f = 0.5 gives 127.5 + 0.5,
    // which truncates to 128.
    return static_cast<std::uint8_t>(static_cast<double>(a) + (static_cast<double>(b) - a) * f + 0.5);
  };
  m_colour = Rgba(blend(m_start.r, m_end.r), blend(m_start.g, m_end.g), blend(m_start.b, m_end.b),
                  blend(m_start.a, m_end.a));
}

void GameObjectSurvivalText::EnqueueDraw(RenderQueue& queue) {
  queue.AddCall(this, &GameObjectSurvivalText::Draw, AboveEverything, 0.0f, "");
}

void GameObjectSurvivalText::Draw() {
  PlatformRenderer* renderer = GetObjectRenderer();
  FontSystem* fonts = GetFontSystem();
  Font* font = fonts ? fonts->GetCurrentFont() : nullptr;
  if (!renderer || !font) return;
  const Vector2 size = font->GetTextSize(m_text, m_fontHeight);
  // Subtracting half the measured size turns the centre into the text's drawing corner.
  renderer->DrawText(m_centre - size * 0.5f, m_text, font, m_colour, m_fontHeight, 0.0f);
}

}  // namespace tesk
