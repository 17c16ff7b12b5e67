#pragma once
// FloatingGameText: the short-lived text a scene shows over the play field
// (points of a match, bonus notices). It appears at a point, rises toward
// an offset while growing slightly, fades in and out, and then reports
// itself finished so that the scene deletes it. Drawn centred, with a drop
// shadow, in the font "FloatingText", one or more lines (split at "\n").
//
//   FloatingGameText::LoadFont();            // once, at start-up
//   scene.AddObject(std::make_unique<FloatingGameText>(where, u"+300", Rgba(255, 220, 0)));
//
// It holds up a scene that waits for its objects (IsIdle is false) until
// it is gone.

#include <vector>

#include <optional>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "game/playfield/GameObject.h"

namespace tesk {

class Font;

class FloatingGameText : public GameObject {
 public:
  FloatingGameText(const Vector2& position, const UnicodeString& text, const Rgba& colour);

  // Finds the font "FloatingText" (the font system must run).
  static void LoadFont();
  static Font* GetFont();

  void EnqueueDraw(RenderQueue& queue) override;
  void Update(double step) override;
  bool IsFinished() const override { return m_lifetime <= m_elapsed; }
  bool IsIdle() const override { return false; }
  void Draw();

  // The text's state at its current age.
  float GetSize() const;
  // 0..1.
  float GetAlpha() const;
  // Where line i is drawn (centred horizontally there).
  Vector2 GetLinePosition(std::size_t line) const;
  // Keeps every line within the area's sides (the play field the window
  // shows): a line that would stick out is moved in, whole.
  void KeepWithin(const AABB2d& area) { m_area = area; }
  // The left end of line i when it is `width` units wide.
  Vector2 GetLineLeft(std::size_t line, float width) const;
  const std::vector<UnicodeString>& GetLines() const { return m_lines; }
  double GetElapsed() const { return m_elapsed; }

 private:
  Rgba m_colour;
  Vector2 m_shadowOffset;
  float m_startSize;
  float m_endSize;
  std::vector<UnicodeString> m_lines;
  Vector2 m_start;
  Vector2 m_travel;
  double m_elapsed = 0.0;
  double m_lifetime;
  double m_fadeTime;
  std::optional<AABB2d> m_area;
};

// The pieces of the text between separators; runs of separators give no
// empty pieces.
std::vector<UnicodeString> SplitLines(const UnicodeString& text, const UnicodeString& separators);

}  // namespace tesk
