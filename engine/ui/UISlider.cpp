/*
 * Implements the slider, whose only state of record is the integer step m_step in 0..m_numSteps;
 * fraction and value are derived from it. Drags, arrow keys and SetFraction all pass through
 * StepOf and SetStep, which clamp and fire the change event only when the step really changes.
 * OnSetValue writes the step directly without firing. m_firingChange stops it reacting while the
 * slider fires its own change. Update continues a drag begun by a press inside the widget and
 * keeps the thumb size from the style, which GetThumbRect and Draw use.
 */
#include "engine/ui/UISlider.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/WidgetStyle.h"

namespace tesk {

namespace {
bool Is(const std::string& key, const char* name) { return CompareNoCase(key, name) == 0; }

// Without a GameUI the cursor is placed far off the canvas, so press-inside and thumb hit tests
// fail.
Vector2 CursorPosition() {
  GameUI* ui = GetGameUI();
  return ui ? ui->GetCursorPosition() : Vector2(-1.0e6f, -1.0e6f);
}
}  // namespace

bool UISlider::IsSelectable() const { return !IsHiddenNow() && !m_disabled; }

// For example, step 32768 of 65535 gives about 0.5. Zero or negative step counts give 0.
float UISlider::GetFraction() const {
  return m_numSteps > 0 ? static_cast<float>(m_step) / static_cast<float>(m_numSteps) : 0.0f;
}

// For example, range 0..100 with step 6553 of 65535 gives about 10. Zero steps or an empty range
// give the minimum.
float UISlider::GetValue() const {
  if (m_numSteps <= 0) return m_rangeMin;
  return static_cast<float>(m_step) * (m_rangeMax - m_rangeMin) / static_cast<float>(m_numSteps) + m_rangeMin;
}

// The upper bound is max(m_numSteps, 0), so a negative step count still gives an ordered clamp
// range. An unchanged step returns early, so dragging over one spot fires nothing.
void UISlider::SetStep(long long step) {
  step = std::clamp<long long>(step, 0, std::max(m_numSteps, 0));
  if (step == m_step) return;
  m_step = static_cast<int>(step);
  if (m_eventOnChange.empty()) return;
  NamedParams params;
  params.Set("Value", GetValue());
  // The flag makes OnSetValue ignore set-value events arriving while handlers run. It is cleared
  // before rethrowing, so an exception never leaves it set.
  m_firingChange = true;
  try {
    EventSystem::Get().FireEvent(m_eventOnChange, &params);
  } catch (...) {
    m_firingChange = false;
    throw;
  }
  m_firingChange = false;
}

// A fraction that is not a number counts as 0.
static long long StepOf(double fraction, int steps) {
  // Truncates toward zero: fraction 0.5 with 65535 steps gives 32767.5, then 32767. Infinity maps
  // to an end; NaN fails raw > 0 and gives 0. Clamping to -1..steps+1 keeps the cast in range, and
  // SetStep then clamps to 0..steps.
  const double raw = fraction * steps;
  if (!std::isfinite(raw)) return raw > 0 ? steps : 0;
  return static_cast<long long>(std::clamp(raw, -1.0, static_cast<double>(steps) + 1.0));
}

void UISlider::SetFraction(float fraction) { SetStep(StepOf(fraction, m_numSteps)); }

void UISlider::OnSetValue(const NamedParams& params) {
  if (m_firingChange) return;
  float value = 0.0f;
  if (params.Get("Value", &value) != NamedParams::kFound) return;
  const float range = m_rangeMax - m_rangeMin;
  long long step = 0;
  if (range != 0.0f) {
    // Rounds to nearest, unlike SetFraction: value 50 in 0..100 with 65535 steps gives 32767.5 +
    // 0.5, so 32768. An empty range gives step 0. The step is written directly, so no change event
    // fires.
    const double raw = (static_cast<double>(value) - m_rangeMin) * m_numSteps / range + 0.5;
    step = std::isfinite(raw) ? static_cast<long long>(std::clamp(raw, -1.0, m_numSteps + 1.0)) : 0;
  }
  m_step = static_cast<int>(std::clamp<long long>(step, 0, std::max(m_numSteps, 0)));
}

// Type 1 maps the thumb's centre to the cursor over the track shortened by the thumb. For example,
// origin 300, width 200 and thumb 20: cursor 310 gives 0 and cursor 490 gives 1. Type 0 maps the
// whole length. A zero divisor yields infinity or NaN, which StepOf turns into an end or 0.
void UISlider::DragToCursor() {
  const Vector2 cursor = CursorPosition();
  const Vector2 mins = GetScreenMins();
  const bool vertical = m_orientation == 1;
  const float c = vertical ? cursor.y : cursor.x;
  const float origin = vertical ? mins.y : mins.x;
  const float length = vertical ? m_size.y : m_size.x;
  double fraction;
  if (m_sliderType == 1) {
    fraction = (c - m_thumbSize * 0.5 - origin) / (length - m_thumbSize);
  } else {
    fraction = (c - origin) / length;
  }
  SetStep(StepOf(fraction, m_numSteps));
}

void UISlider::StepBy(float delta) {
  // One key press moves a tenth of the track: from step 0, 0.1 × 65535 = 6553.5 truncates to 6553.
  const double fraction = GetFraction() + delta;
  SetStep(StepOf(fraction, m_numSteps));
}

bool UISlider::OnInput(const InputEvent& event) {
  // Typed characters are left to others. A left press inside the widget jumps the thumb to the
  // cursor and starts a drag. A release ends a drag only if one is running. Other left-button
  // events return false without reaching the base class.
  if (event.type == INPUT_EVENT_CHARACTER) return false;
  if (event.code == INPUT_MOUSE_BUTTON_LEFT) {
    if (event.type == INPUT_EVENT_PRESSED && IsPointInside(CursorPosition())) {
      DragToCursor();
      m_dragging = true;
      return true;
    }
    if (event.type == INPUT_EVENT_RELEASED && m_dragging) {
      m_dragging = false;
      return true;
    }
    return false;
  }
  if (event.type == INPUT_EVENT_PRESSED) {
    // Vertically, Up lowers the step and Down raises it, as the thumb's y grows with the fraction.
    // Horizontally, Left lowers and Right raises it. Other keys go to the base class.
    const int down = m_orientation == 1 ? INPUT_KEY_UP : INPUT_KEY_LEFT;
    const int up = m_orientation == 1 ? INPUT_KEY_DOWN : INPUT_KEY_RIGHT;
    if (event.code == down) {
      StepBy(-0.1f);
      return true;
    }
    if (event.code == up) {
      StepBy(0.1f);
      return true;
    }
  }
  return UIWidget::OnInput(event);
}

void UISlider::Update() {
  PlatformInputSystem* input = GetUIInputSystem();
  // A drag follows the cursor only when an input system reports the mouse channel, the mouse moved
  // this frame and the widget has focus.
  if (input && input->GetChannel(INPUT_MOUSE_X, -1)) {
    const std::pair<int, int> change = input->GetInputDeltaPair(INPUT_MOUSE_X, INPUT_MOUSE_Y);
    const bool moved = change.first != 0 || change.second != 0;
    if (moved && m_dragging && HasFocus()) DragToCursor();
  }
  // The thumb's size is kept up to date with or without a mouse.
  if (m_style && m_style->HasPiece(SP_THUMB)) {
    if (Texture* thumb = m_style->GetPieceTexture(SP_THUMB)) {
      // The thumb's length along the track; DragToCursor subtracts it for type 1.
      m_thumbSize = static_cast<int>(m_orientation == 1 ? thumb->GetHeight() : thumb->GetWidth());
    }
  }
}

void UISlider::ParseAttribute(const std::string& key, ParseBuffer& buffer) {
  using boost::placeholders::_1;
  if (Is(key, "eventOnChange")) {
    m_eventOnChange = buffer.ReadString();
  } else if (Is(key, "setValueEvent")) {
    m_setValueEvent = buffer.ReadString();
    // Binds this slider's OnSetValue to the named event each time the key is parsed.
    EventSystem::Get().RegisterMainThreadHandler(m_setValueEvent, boost::bind(&UISlider::OnSetValue, this, _1));
  } else if (Is(key, "range")) {
    m_rangeMin = buffer.ReadFloat();
    m_rangeMax = buffer.ReadFloat();
  } else if (Is(key, "orientation")) {
    m_orientation = Is(buffer.ReadString(), "vertical") ? 1 : 0;
  } else if (Is(key, "sliderType")) {
    // Any word but "accurate" gives type 1.
    m_sliderType = Is(buffer.ReadString(), "accurate") ? 0 : 1;
  } else {
    UIWidget::ParseAttribute(key, buffer);
  }
}

// The event names and the range follow the base widget's attributes, indented by the same number
// of tabs.
void UISlider::WriteDefinition(std::ostream& out, int indent) const {
  UIWidget::WriteDefinition(out, indent);
  const std::string tabs(static_cast<std::size_t>(std::max(indent, 0)), '\t');
  out << tabs << "eventOnChange \"" << m_eventOnChange << "\"\n";
  out << tabs << "setValueEvent \"" << m_setValueEvent << "\"\n";
  out << tabs << "range " << m_rangeMin << " " << m_rangeMax << "\n";
}

AABB2d UISlider::GetThumbRect() const {
  Vector2 half;
  if (m_style) {
    if (Texture* thumb = m_style->GetPieceTexture(SP_THUMB)) {
      half = Vector2(thumb->GetWidth() * 0.5f, thumb->GetHeight() * 0.5f);
    }
  }
  Vector2 track = m_size;
  const bool vertical = m_orientation == 1;
  if (m_sliderType == 1) {
    if (vertical) {
      track.y -= half.y * 2.0f;
    } else {
      track.x -= half.x * 2.0f;
    }
  }
  const float fraction = GetFraction();
  const Vector2 mins = GetScreenMins();
  Vector2 centre;
  if (vertical) {
    centre.y = mins.y + fraction * track.y + (m_sliderType == 1 ? half.y : 0.0f);
    centre.x = mins.x + track.x * 0.5f;
  } else {
    centre.x = mins.x + fraction * track.x + (m_sliderType == 1 ? half.x : 0.0f);
    centre.y = mins.y + track.y * 0.5f;
  }
  return AABB2d(centre - half, centre + half);
}

void UISlider::Draw(UIWidgetState state) {
  const AABB2d thumb = GetThumbRect();
  // The highlight shows only while the cursor is over the thumb, not the whole track.
  if (state == UIWS_HIGHLIGHTED && !thumb.Contains(CursorPosition())) state = UIWS_NORMAL;
  if (!m_style) return;
  m_style->SetState(state);
  PlatformRenderer* renderer = GetUIRenderer();
  // The style's state is set even when nothing is drawn.
  if (!renderer || m_disabled) return;
  const Vector2 mins = GetScreenMins();
  const float fraction = GetFraction();
  if (Texture* filled = m_style->GetPieceTexture(SP_FILLED_AREA)) {
    const Vector2 centre = thumb.GetCenter();
    // Spans from the widget's left edge to the thumb's centre x at full height, showing the
    // texture's left fraction (u 0..fraction).
    renderer->DrawTexturedRect2d(filled, mins, Vector2(centre.x, mins.y + m_size.y), Vector2(0, 0),
                                 Vector2(fraction, 1), 0.0f, Vector2(1, 1), GetDrawColor());
  }
  if (Texture* picture = m_style->GetPieceTexture(SP_THUMB)) {
    renderer->DrawTexturedRect2d(picture, thumb.mins, thumb.maxs, Vector2(0, 0), Vector2(1, 1), 0.0f,
                                 Vector2(1, 1), GetDrawColor());
  }
}

}  // namespace tesk
