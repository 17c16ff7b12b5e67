/*
 * A screen owns its widgets and animations, reads them from a screen file, and tracks two raw
 * pointers into its widget list: the highlighted widget under the pointer and the selected widget
 * that has focus. OnInput offers an event in turn to the edit mode, the selected widget, the
 * click, escape and enter actions, and then tab and arrow navigation. Update advances the current
 * animation by the screen clock's last step, and UpdateWidgetsAndHover updates the widgets and
 * moves the highlight with the cursor. Draw chooses each widget's state from the two pointers and
 * from whether the pointer or the keyboard last led.
 */
#include "engine/ui/UIScreen.h"

#include <limits>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIAnimation.h"
#include "engine/ui/UIParseSupport.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UIWidget.h"
#include "engine/ui/UIWidgetTypes.h"

namespace tesk {

namespace {
constexpr const char* kUnit = "UIScreen";
bool Is(const std::string& word, const char* name) { return CompareNoCase(word, name) == 0; }
}  // namespace

// Falls back to the fixed canvas rectangle when there is no window or the window reports an empty
// area.
AABB2d GetUIVisibleRect() {
  if (GameRenderWindow* window = GetRenderWindow()) {
    const AABB2d rect = window->GetVisibleRect();
    if (rect.GetWidth() > 0.0f && rect.GetHeight() > 0.0f) return rect;
  }
  return AABB2d(0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
}

UIScreen::UIScreen(const std::string& name, Clock* clock) : m_clock(clock) { m_name = name; }

UIScreen::~UIScreen() = default;

// --- parsing ----------------------------------------------------------------

void UIScreen::ParseDefinition(ParseBuffer& buffer, Clock* applicationClock) {
  // Checking for the end of the text before every peek makes an unterminated screen block raise an
  // error instead of looping.
  RequireMoreText(buffer, kUnit, "screen '" + m_name + "'");
  buffer.ExpectChar('{');
  std::string defaultWidgetName;
  for (;;) {
    RequireMoreText(buffer, kUnit, "screen '" + m_name + "'");
    if (buffer.PeekChar() == '}') break;
    const std::string word = buffer.ReadString();
    ParseEntry(word, buffer, applicationClock, defaultWidgetName);
  }
  buffer.ExpectChar('}');
  // The default widget is resolved only after the whole block is read, so "defaultWidget" may name
  // a widget declared later; an unknown name leaves it null.
  m_defaultWidget = defaultWidgetName.empty() ? nullptr : FindWidget(defaultWidgetName);
}

void UIScreen::ParseEntry(const std::string& word, ParseBuffer& buffer, Clock* applicationClock,
                          std::string& defaultWidgetName) {
  if (Is(word, "widget")) {
    std::unique_ptr<UIWidget> widget = CreateUIWidget(buffer);
    // CreateUIWidget can yield null, in which case nothing is added.
    if (widget) AddWidget(std::move(widget));
  } else if (Is(word, "defaultWidget")) {
    defaultWidgetName = buffer.ReadString();
  } else if (Is(word, "onaction")) {
    m_actions.push_back(ParseOnAction(buffer));
  } else if (Is(word, "animation")) {
    auto animation = std::make_unique<UIAnimation>();
    animation->Parse(this, buffer);
    m_animations.push_back(std::move(animation));
  } else if (Is(word, "OnlyDrawIfCurrentReadyScreen")) {
    m_onlyDrawIfCurrentReadyScreen = true;
  } else if (Is(word, "UseApplicationClock")) {
    // This replaces the clock passed to the constructor.
    m_clock = applicationClock;
  } else if (Is(word, "ForceMouseCursor")) {
    m_forcedMouseCursor = buffer.ReadString();
  } else {
    ReportUIParse(buffer, "Parse error in UI definition file; unknown keyword \"" + word +
                              "\" in screen definition");
    // After reporting, parsing continues with the next entry.
    SkipUnknownEntry(buffer);
  }
}

void UIScreen::AddWidget(std::unique_ptr<UIWidget> widget) {
  widget->SetScreen(this);
  m_widgets.push_back(std::move(widget));
}

// --- lookups and animations ---------------------------------------------------------

UIWidget* UIScreen::FindWidget(const std::string& name) const {
  for (const auto& widget : m_widgets) {
    if (CompareNoCase(widget->GetName(), name) == 0) return widget.get();
  }
  return nullptr;
}

UIAnimation* UIScreen::FindAnimation(const std::string& name) const {
  for (const auto& animation : m_animations) {
    if (CompareNoCase(animation->GetName(), name) == 0) return animation.get();
  }
  return nullptr;
}

bool UIScreen::PlayAnimation(const std::string& name) {
  // The screen becomes visible even when the animation is not found; the call then answers false.
  m_visible = true;
  UIAnimation* animation = FindAnimation(name);
  if (!animation) return false;
  // Animation time restarts at zero, which IsReady and IsAnimationFinished measure against.
  m_animationTime = 0.0;
  m_currentAnimation = animation;
  animation->Start();
  return true;
}

bool UIScreen::Show() {
  // The "ShowScreen"+name event fires before the in-animation starts.
  EventSystem::Get().FireEvent("ShowScreen" + m_name);
  return PlayAnimation(m_inAnimName);
}

void UIScreen::SetInAnim(const std::string& name) {
  if (FindAnimation(name)) {
    m_inAnimName = name;
    return;
  }
  // A name that is not found clears the stored one and logs the problem in yellow.
  m_inAnimName.clear();
  LogSystem::Get().LogColored(Rgba::kYellow, "Trying to set in anim name for screen %s to %s, anim not found\n",
                              m_name.c_str(), name.c_str());
}

void UIScreen::SetOutAnim(const std::string& name) {
  if (FindAnimation(name)) {
    m_outAnimName = name;
    return;
  }
  m_outAnimName.clear();
  LogSystem::Get().LogColored(Rgba::kYellow, "Trying to set out anim name for screen %s to %s, anim not found\n",
                              m_name.c_str(), name.c_str());
}

bool UIScreen::IsReady() const {
  // Ready once the time reaches the handoff time; for example, with a handoff of 0.3 and a time of
  // 0.25 the screen is not yet ready.
  return !m_currentAnimation || m_currentAnimation->GetHandoffTime() <= m_animationTime;
}

bool UIScreen::IsAnimationFinished() const {
  // Finished only when the time is strictly past the length.
  return !m_currentAnimation || m_animationTime > m_currentAnimation->GetLength();
}

void UIScreen::ResetWidgets() {
  for (const auto& widget : m_widgets) widget->ResetAnimatedState();
}

void UIScreen::RunPushedCallback() {
  if (!m_pushedCallback) return;
  // The callback is moved out and cleared before it is called, so it runs once and may store a new
  // callback without that one being lost.
  std::function<void()> callback = std::move(m_pushedCallback);
  m_pushedCallback = nullptr;
  callback();
}

// --- selection --------------------------------------------------------------------------

void UIScreen::HighlightWidget(UIWidget* widget) {
  if (widget == m_highlightedWidget) return;
  if (m_highlightedWidget) m_highlightedWidget->ExecuteAction("hoverOff");
  if (widget) widget->ExecuteAction("hoverOn");
  m_highlightedWidget = widget;
}

void UIScreen::SelectWidget(UIWidget* widget) {
  // Reselecting the same widget runs nothing, and the old widget loses focus before the new one
  // gains it.
  if (widget == m_selectedWidget) return;
  if (UIWidget* old = m_selectedWidget) {
    old->SetFocus(false);
    old->ExecuteAction("losefocus");
  }
  m_selectedWidget = widget;
  if (widget) {
    widget->SetFocus(true);
    widget->ExecuteAction("gainfocus");
  }
}

void UIScreen::SetSelectedWidget(const std::string& name) {
  UIWidget* widget = FindWidget(name);
  if (widget && widget->IsSelectable()) {
    SelectWidget(widget);
  } else if (widget) {
    LogSystem::Get().LogColored(Rgba::kYellow,
                                "Tried to set widget '%s' as selected on screen '%s' when it's not selectable\n",
                                name.c_str(), m_name.c_str());
  } else {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "ERROR: SetSelectedWidget( \"%s\" ) - no such widget in screen \"%s\".\n",
                                name.c_str(), m_name.c_str());
  }
}

void UIScreen::SelectDefaultWidget() {
  // An empty screen keeps its current selection.
  if (m_widgets.empty()) return;
  if (m_defaultWidget && m_defaultWidget->IsSelectable()) {
    SelectWidget(m_defaultWidget);
  } else {
    SelectFallbackWidget();
  }
}

void UIScreen::SelectFallbackWidget() {
  // Every selectable widget is selected in turn, so the last selectable one ends up selected, with
  // focus actions run for each one passed on the way.
  for (std::size_t k = 0; k < m_widgets.size(); ++k) {
    UIWidget* widget = m_widgets[k].get();
    if (widget->IsSelectable()) SelectWidget(widget);
  }
}

void UIScreen::SelectInDirection(const Vector2& point, const Vector2& direction) {
  UIWidget* best = nullptr;
  float bestScore = 0.0f;
  for (const auto& widget : m_widgets) {
    if (!widget->IsSelectable()) continue;
    const Vector2 v = widget->GetScreenCenter() - point;
    // The dot product divided by the squared distance favours near widgets that lie along the
    // direction. For direction (0.1, 1), a widget 100 below gives 100/10000 = 0.01, while one at
    // (50, 50) gives 55/5000 = 0.011 and wins. Since bestScore starts at zero, widgets behind or
    // beside never win, and the selected widget itself scores 0; the small constant avoids a
    // division by zero.
    const float score = (v.x * direction.x + v.y * direction.y) / (v.x * v.x + v.y * v.y + 0.0001f);
    if (score > bestScore) {
      bestScore = score;
      best = widget.get();
    }
  }
  if (best) SelectWidget(best);
}

void UIScreen::SelectNearestWidget(const Vector2& point) {
  UIWidget* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const auto& widget : m_widgets) {
    if (!widget->IsSelectable()) continue;
    const Vector2 v = widget->GetScreenCenter() - point;
    // Squared distance is enough to compare and find the nearest centre.
    const float distance = v.x * v.x + v.y * v.y;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = widget.get();
    }
  }
  if (best) SelectWidget(best);
}

void UIScreen::UpdateHighlightFromCursor(const Vector2& point) {
  GameUI* ui = GetGameUI();
  const bool editing = ui && ui->IsEditMode();
  // Outside edit mode, a highlighted widget that became unselectable is dropped without running
  // hoverOff.
  if (m_highlightedWidget && !editing && !m_highlightedWidget->IsSelectable()) m_highlightedWidget = nullptr;
  // Draw walks forward, so later widgets are drawn on top, and the reverse walk finds the topmost
  // widget under the point.
  for (auto it = m_widgets.rbegin(); it != m_widgets.rend(); ++it) {
    UIWidget* widget = it->get();
    // In edit mode, any widget can be highlighted.
    if ((editing || widget->IsSelectable()) && widget->IsPointInside(point)) {
      HighlightWidget(widget);
      return;
    }
  }
  HighlightWidget(nullptr);
}

void UIScreen::ArriveWithKeyboardLead() {
  m_pointerLeads = false;
  // Forgetting the cursor makes the next UpdateWidgetsAndHover record it without counting a move,
  // so the pointer does not take back the selection until it truly moves.
  m_cursorKnown = false;
}

// --- navigation ---------------------------------------------------------------------------

bool UIScreen::RunSelectedOrScreenAction(const std::string& action) {
  // The widget's own binding overrides the screen's only when the widget has an entry for the
  // action.
  if (m_selectedWidget && m_selectedWidget->FindAction(action)) {
    return m_selectedWidget->ExecuteAction(action);
  }
  return ExecuteAction(action);
}

bool UIScreen::Tab(int direction) {
  // A bound "tabforward"/"tabbackward" action wins over the built-in cycling.
  if (RunSelectedOrScreenAction(direction > 0 ? "tabforward" : "tabbackward")) return true;
  if (m_widgets.empty()) return false;
  if (!m_selectedWidget) {
    SelectFallbackWidget();
    return true;
  }
  const int n = static_cast<int>(m_widgets.size());
  int index = 0;
  for (int k = 0; k < n; ++k) {
    if (m_widgets[k].get() == m_selectedWidget) index = k;
  }
  // k runs from 1 to n-1, so the selected widget is never revisited, and false means no other
  // widget is selectable.
  for (int k = 1; k < n; ++k) {
    // The double modulo keeps backward steps in range: with n=4, index 0 and direction -1, k=1
    // gives (-1%4+4)%4 = 3.
    UIWidget* widget = m_widgets[((index + direction * k) % n + n) % n].get();
    if (widget->IsSelectable()) {
      SelectWidget(widget);
      return true;
    }
  }
  return false;
}

bool UIScreen::TabForward() { return Tab(1); }
bool UIScreen::TabBackward() { return Tab(-1); }

bool UIScreen::Arrow(const std::string& action, const Vector2& direction, const Vector2& fallbackPoint) {
  if (RunSelectedOrScreenAction(action)) return true;
  if (m_widgets.empty()) return false;
  // The call answers true even when no widget lies in that direction.
  if (m_selectedWidget) {
    SelectInDirection(m_selectedWidget->GetScreenCenter(), direction);
  } else {
    SelectNearestWidget(fallbackPoint);
  }
  return true;
}

bool UIScreen::ArrowUp() {
  const AABB2d rect = GetUIVisibleRect();
  // Each arrow's direction is tilted slightly, and the fallback point is the edge of the visible
  // area the arrow points from, here its top centre.
  return Arrow("uparrow", Vector2(-0.1f, -1.0f), Vector2(rect.GetCenter().x, rect.mins.y));
}

bool UIScreen::ArrowLeft() {
  const AABB2d rect = GetUIVisibleRect();
  return Arrow("leftarrow", Vector2(-1.0f, -0.1f), rect.mins);
}

bool UIScreen::ArrowRight() {
  const AABB2d rect = GetUIVisibleRect();
  return Arrow("rightarrow", Vector2(1.0f, 0.1f), Vector2(rect.maxs.x, rect.mins.y));
}

// Down moves the selection like the other arrows (towards the nearest
// widget below, or from the bottom centre when nothing is selected), so
// that a column of buttons can be walked both ways.
bool UIScreen::ArrowDown() {
  const AABB2d rect = GetUIVisibleRect();
  return Arrow("downarrow", Vector2(0.1f, 1.0f), Vector2(rect.GetCenter().x, rect.maxs.y));
}

// --- input ------------------------------------------------------------------------------------

bool UIScreen::HandlePressedKey(const InputEvent& event) {
  switch (event.code) {
    case INPUT_MOUSE_BUTTON_LEFT:
      // A click goes to a highlighted clickable widget; otherwise the screen's own "leftclick"
      // action is tried.
      if (m_highlightedWidget && m_highlightedWidget->IsClickable()) {
        return m_highlightedWidget->ExecuteAction("leftclick");
      }
      return ExecuteAction("leftclick");
    case INPUT_KEY_ESCAPE:
      return RunSelectedOrScreenAction("escape");
    case INPUT_KEY_RETURN:
    case INPUT_PAD_BUTTON_A:
      return RunSelectedOrScreenAction("enter");
    default:
      return false;
  }
}

bool UIScreen::HandleNavigationKey(const InputEvent& event, bool shiftDown) {
  switch (event.code) {
    case INPUT_KEY_TAB: return shiftDown ? TabBackward() : TabForward();
    case INPUT_KEY_UP:
    case INPUT_PAD_DPAD_UP: return ArrowUp();
    case INPUT_KEY_LEFT:
    case INPUT_PAD_DPAD_LEFT: return ArrowLeft();
    case INPUT_KEY_RIGHT:
    case INPUT_PAD_DPAD_RIGHT: return ArrowRight();
    case INPUT_KEY_DOWN:
    case INPUT_PAD_DPAD_DOWN: return ArrowDown();
    default: return false;
  }
}

bool UIScreen::OnClickRelease() {
  // A release over a clickable highlighted widget runs "enter" and answers true even when the
  // widget has no such binding.
  if (m_highlightedWidget && m_highlightedWidget->IsClickable()) {
    m_highlightedWidget->ExecuteAction("enter");
    return true;
  }
  return false;
}

bool UIScreen::OnInput(const InputEvent& event, bool shiftDown) {
  const bool leftButton = event.code == INPUT_MOUSE_BUTTON_LEFT;
  const bool pressed = event.type == INPUT_EVENT_PRESSED;
  const bool released = event.type == INPUT_EVENT_RELEASED;
  // The held state is tracked before any handler can consume the event, so Draw can show the
  // depressed state.
  if (leftButton && pressed) m_leftButtonHeld = true;
  if (leftButton && released) m_leftButtonHeld = false;

  // Keyboard and pad events are always offered to the selected widget. The left button is offered
  // only when it hits a highlighted widget, which then becomes selected, or when the selected
  // widget wants input.
  bool offer = !leftButton;
  if (m_highlightedWidget && leftButton && (pressed || released)) {
    SelectWidget(m_highlightedWidget);
    m_pointerLeads = true;
    offer = true;
  }
  if (m_selectedWidget && m_selectedWidget->WantsInput()) offer = true;
  // Edit-mode keys take priority over the widgets and the screen.
  if (GameUI* ui = GetGameUI(); ui && ui->IsEditMode() && HandleEditKeys(event)) return true;
  if (offer && m_selectedWidget && m_selectedWidget->OnInput(event)) return true;
  if (pressed && HandlePressedKey(event)) return true;
  if (released && leftButton && OnClickRelease()) return true;
  // Repeat events navigate too, so a held arrow keeps moving, and navigation hands the lead to the
  // keyboard, so Draw then shows the selection instead of the hover.
  if ((pressed || event.type == INPUT_EVENT_REPEAT) && HandleNavigationKey(event, shiftDown)) {
    m_pointerLeads = false;
    return true;
  }
  return false;
}

// --- frame ----------------------------------------------------------------------------------------

void UIScreen::Update() {
  const double step = m_clock ? m_clock->GetLastStep() : 0.0;
  // Without a clock, or with a zero step, style animations and the screen animation stay frozen.
  if (step == 0.0) return;
  for (const auto& widget : m_widgets) widget->UpdateStyleAnimations(step);
  if (UIAnimation* animation = m_currentAnimation) {
    const double previous = m_animationTime;
    m_animationTime += step;
    animation->Run(previous, m_animationTime);
    // A command may have played another animation.
    if (m_currentAnimation == animation && animation->GetLength() < m_animationTime) {
      m_currentAnimation = nullptr;
    }
  }
}

void UIScreen::UpdateWidgetsAndHover(bool topAndReady, const Vector2& cursor) {
  // A selected widget that stopped being selectable is replaced by the default before the widgets
  // update.
  if (m_selectedWidget && !m_selectedWidget->IsSelectable()) SelectDefaultWidget();
  for (std::size_t k = 0; k < m_widgets.size(); ++k) m_widgets[k]->Update();
  // While a widget is dragged in the edit mode, it stays the highlighted one.
  GameUI* ui = GetGameUI();
  const bool dragging = ui && ui->IsEditMode() && ui->IsLeftButtonHeld();
  // A move counts only against a known earlier cursor, so the first frame after
  // ArriveWithKeyboardLead never counts as a move.
  const bool moved = m_cursorKnown && (cursor.x != m_lastCursor.x || cursor.y != m_lastCursor.y);
  m_lastCursor = cursor;
  m_cursorKnown = true;
  // The cursor is recorded even when the screen is not on top or a drag is in progress, so coming
  // back does not count a stale move.
  if (!topAndReady || dragging) return;
  UpdateHighlightFromCursor(cursor);
  if (!moved) return;
  m_pointerLeads = true;
  // A moving pointer over a clickable widget selects it, unless the selected widget takes typing,
  // so hovering does not pull focus out of a text field.
  if (m_highlightedWidget && m_highlightedWidget->IsClickable() &&
      !(m_selectedWidget && m_selectedWidget->TakesTyping())) {
    SelectWidget(m_highlightedWidget);
  }
}

void UIScreen::Draw(bool busy, bool currentReady) {
  // The forced cursor applies only while this is the current ready screen, and only "Hidden" and
  // "System" (in any case) have an effect.
  if (currentReady && !m_forcedMouseCursor.empty()) {
    if (UICursorServices* cursor = GetUICursorServices()) {
      if (Is(m_forcedMouseCursor, "Hidden")) cursor->SetCursorVisible(false);
      if (Is(m_forcedMouseCursor, "System")) cursor->SetCursorVisible(true);
    }
  }
  if (!currentReady && m_onlyDrawIfCurrentReadyScreen) return;
  const bool showStates = !busy && currentReady;
  for (const auto& widget : m_widgets) {
    UIWidgetState state = UIWS_NORMAL;
    if (showStates) {
      // Depressed beats highlighted, which beats selected. Highlighted shows only while the
      // pointer leads, and every widget is drawn normal when the UI is busy or this screen is not
      // the current ready one.
      if (widget.get() == m_highlightedWidget && m_leftButtonHeld) {
        state = UIWS_DEPRESSED;
      } else if (widget.get() == m_highlightedWidget && m_pointerLeads) {
        state = UIWS_HIGHLIGHTED;
      } else if (widget.get() == m_selectedWidget) {
        state = UIWS_SELECTED;
      }
    }
    widget->DrawInState(state);
  }
}

}  // namespace tesk
