#pragma once
// GameObjectSurvivalText: a large text centred on a point that fades out
// over its lifetime (its colour keeps red, green and blue while the alpha
// falls to 0); the survival mode's last-seconds countdown.
//
//   scene.AddObject(std::make_unique<GameObjectSurvivalText>(u"3", centre, Rgba(255, 200, 0), 0.75, 96.0f));

#include "engine/core/UnicodeString.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "game/playfield/GameObject.h"

namespace tesk {

class GameObjectSurvivalText : public GameObject {
 public:
  GameObjectSurvivalText(const UnicodeString& text, const Vector2& centre, const Rgba& startColour, double lifetime,
                         float fontHeight);

  void Update(double step) override;
  void EnqueueDraw(RenderQueue& queue) override;
  bool IsFinished() const override { return m_lifetime <= m_age; }
  void Draw();
  const Rgba& GetColour() const { return m_colour; }

 private:
  UnicodeString m_text;
  Vector2 m_centre;
  double m_age = 0.0;
  double m_lifetime;
  float m_fontHeight;
  Rgba m_start;
  Rgba m_end;
  Rgba m_colour;
};

}  // namespace tesk
