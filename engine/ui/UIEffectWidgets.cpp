/*
 * Widgets that take their behaviour from their definition attributes and from named events. The
 * effect emitter binds up to three events to start, stop or kill its effect. Each frame it moves
 * its EffectEmitter to the widget's screen corner and advances it by the application clock's last
 * step. The scrolling widget keeps a 0–1 scroll position, which an event sets or an auto-scroll
 * moves over time. An auto-scroll stores start and end times chosen so that the current position
 * maps to the current time. Update turns that time into a fraction, and the text is drawn clipped
 * to the widget's box.
 */
#include "engine/ui/UIEffectWidgets.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"

namespace tesk {

namespace {
// Attribute keys and their names are compared without regard to case.
bool Is(const std::string& key, const char* name) { return CompareNoCase(key, name) == 0; }

// The number at the start of a text ("12.5 s" is 12.5); 0 when there is
// none, or when it is not finite.
double NumberIn(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // strtod skips leading blanks, so " 20" gives 20. "inf" and "nan" parse but fail the finiteness
  // test and give 0.
  return end != begin && std::isfinite(value) ? value : 0.0;
}
}  // namespace

// --- effect emitter --------------------------------------------------------------

UIEffectEmitter::UIEffectEmitter() : m_emitter(std::make_unique<EffectEmitter>()) {}
UIEffectEmitter::~UIEffectEmitter() = default;

void UIEffectEmitter::ParseAttribute(const std::string& key, ParseBuffer& buffer) {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  if (Is(key, "EffectName")) {
    m_effectName = buffer.ReadString();
  } else if (Is(key, "EffectRateMultiplier")) {
    m_emitter->SetRateMultiplier(buffer.ReadNumber());
  } else if (Is(key, "StartOn")) {
    // "StartOn" reads no value and plays the effect named so far, so it only works when
    // "EffectName" comes before it in the definition.
    if (!m_effectName.empty()) m_emitter->PlayEffect(m_effectName);
  } else if (Is(key, "EventToStartEffectsOn")) {
    // The event name is read from the definition, and the handler is bound to this widget.
    events.RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UIEffectEmitter::StartEffects, this, _1));
  } else if (Is(key, "EventToStopEffectsOn")) {
    events.RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UIEffectEmitter::StopEffects, this, _1));
  } else if (Is(key, "EventToKillEffectsOn")) {
    events.RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UIEffectEmitter::KillEffects, this, _1));
  } else {
    UIWidget::ParseAttribute(key, buffer);
  }
}

void UIEffectEmitter::Update() {
  // The effect follows the widget's screen corner every frame, so moving the widget moves its
  // particles.
  m_emitter->SetPosition(GetScreenMins());
  const Clock* clock = GetUIApplicationClock();
  // With no application clock the step is 0 and the effects do not advance.
  m_emitter->Update(clock ? clock->GetLastStep() : 0.0);
}

void UIEffectEmitter::Draw(UIWidgetState) { m_emitter->Draw(); }

void UIEffectEmitter::StartEffects(const NamedParams&) {
  GameUI* ui = GetGameUI();
  // A start event is ignored while the widget's screen is not active, or when no effect is named.
  if (!ui || !ui->IsScreenActive(m_screen) || m_effectName.empty()) return;
  m_emitter->PlayEffect(m_effectName);
}

void UIEffectEmitter::StopEffects(const NamedParams&) { m_emitter->StopEffects(); }
void UIEffectEmitter::KillEffects(const NamedParams&) { m_emitter->KillAllEffects(); }

// --- scrolling widget ----------------------------------------------------------------

UIScrollingWidget::UIScrollingWidget() { m_textVAlign = 0; }

void UIScrollingWidget::ParseAttribute(const std::string& key, ParseBuffer& buffer) {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  if (Is(key, "eventToScrollOn")) {
    m_scrollEvent = buffer.ReadString();
    // The name is kept because Update fires this same event to drive an auto-scroll through
    // OnScroll.
    events.RegisterMainThreadHandler(m_scrollEvent, boost::bind(&UIScrollingWidget::OnScroll, this, _1));
  } else if (Is(key, "eventToStartAutoScrollOn")) {
    events.RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UIScrollingWidget::StartAutoScroll, this, _1));
  } else if (Is(key, "eventToStopAutoScrollOn")) {
    events.RegisterMainThreadHandler(buffer.ReadString(), boost::bind(&UIScrollingWidget::StopAutoScroll, this, _1));
  } else {
    UIWidget::ParseAttribute(key, buffer);
    // Any vertical alignment a base attribute sets is undone: GetTextTop places the text itself.
    m_textVAlign = 0;
  }
}

double UIScrollingWidget::Now() const {
  // The screen's clock is used first, then the application clock; with neither the time is 0.
  const Clock* clock = m_screen ? m_screen->GetClock() : nullptr;
  if (!clock) clock = GetUIApplicationClock();
  return clock ? clock->GetTotalTime() : 0.0;
}

void UIScrollingWidget::OnScroll(const NamedParams& params) {
  if (m_disabled) return;
  std::string text;
  double value = params.Get("Params", &text) == NamedParams::kFound ? NumberIn(text) : 0.0;
  float exact = 0.0f;
  // A finite float "Value" overrides the number parsed from "Params".
  if (params.Get("Value", &exact) == NamedParams::kFound && std::isfinite(exact)) value = exact;
  m_scrollPosition = static_cast<float>(value);
  // An event without "IsAutoScrolling" true, fired by anything other than Update, ends a running
  // auto-scroll. Update's own events carry true, so they keep it going.
  if (m_isAutoScrolling) {
    bool flag = false;
    params.Get("IsAutoScrolling", &flag);
    m_isAutoScrolling = flag;
  }
}

void UIScrollingWidget::StartAutoScroll(const NamedParams& params) {
  if (m_disabled) return;
  std::string text;
  params.Get("Params", &text);
  // A length of 0 (or none) finishes at the next update.
  const double duration = std::max(0.0, NumberIn(text));
  // The start is set back so that the scroll resumes from where it stands. For example, position
  // 0.25, length 20 and time 100 give start 95 and end 115, and f is 0.25 at time 100.
  m_autoScrollStart = Now() - m_scrollPosition * duration;
  m_autoScrollEnd = m_autoScrollStart + duration;
  m_isAutoScrolling = true;
}

void UIScrollingWidget::Update() {
  if (m_disabled) m_isAutoScrolling = false;
  if (!m_isAutoScrolling) return;
  const double length = m_autoScrollEnd - m_autoScrollStart;
  // A zero length gives f = 1, so the scroll ends on this update.
  const double f = length > 0.0 ? (Now() - m_autoScrollStart) / length : 1.0;
  // With a scroll event the position arrives through OnScroll, and any other listener hears it
  // too. Without one it is set here, clamped to 0–1.
  if (!m_scrollEvent.empty()) {
    NamedParams params;
    params.Set("Value", static_cast<float>(f));
    params.Set("IsAutoScrolling", true);
    EventSystem::Get().FireEvent(m_scrollEvent, &params);
  } else {
    m_scrollPosition = static_cast<float>(std::clamp(f, 0.0, 1.0));
  }
  // Reaching the end stops the scroll, so "AutoScrollExit" runs once.
  if (f >= 1.0) {
    m_isAutoScrolling = false;
    ExecuteAction("AutoScrollExit");
  }
}

float UIScrollingWidget::GetWholeTextHeight() const {
  UITextServices& text = GetUITextServices();
  const float height = GetFontHeight() * m_textScale;
  // Wrapped text is measured at the box's width.
  if (m_wordWrap) return text.GetWrappedTextHeight(m_text, m_size.x, GetFont(), height);
  return text.GetTextSize(m_text, GetFont(), height).y;
}

float UIScrollingWidget::GetTextTop() const {
  const float top = GetScreenMins().y + GetTextOffset().y;
  // For example, top 80, text height 500 and box height 340 give bottom −80, and position 0.5
  // draws the top at 0. A text no taller than the box gives top ≤ bottom and never moves.
  const float bottom = top - GetWholeTextHeight() + m_size.y;
  if (top > bottom) return top * (1.0f - m_scrollPosition) + bottom * m_scrollPosition;
  return top;
}

void UIScrollingWidget::Draw(UIWidgetState state) {
  if (m_text.empty()) return;
  PlatformRenderer* renderer = GetUIRenderer();
  GameRenderWindow* window = GetRenderWindow();
  bool clipped = false;
  // Clipping needs both the renderer and the window. The projection is narrowed to the box's
  // screen rectangle and restored after the text is drawn.
  if (renderer && window) {
    const AABB2d box = GetScreenBox();
    const IntVector2 a = window->ViewToScreen(box.mins);
    const IntVector2 b = window->ViewToScreen(box.maxs);
    renderer->SetProjectionForWindow(a, IntVector2(b.x - a.x, b.y - a.y));
    clipped = true;
  }
  DrawText(m_text, Vector2(GetScreenMins().x, GetTextTop()), state, 0.0f);
  if (clipped) renderer->UpdateProjection();
}

}  // namespace tesk
