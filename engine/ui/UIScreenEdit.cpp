// A screen's part of the developer's edit mode: new widgets from keys, the
// deletion of the highlighted widget, and the screen's DebugUI lines.

#include <algorithm>

#include "engine/platform/input/InputCodes.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIAnimation.h"
#include "engine/ui/UIBasicWidgets.h"
#include "engine/ui/UIListBox.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UITextBox.h"

namespace tesk {

// Only presses count. T, S, B and Delete are always consumed (true), even when they change
// nothing, so they never reach other handlers; every other key returns false.
bool UIScreen::HandleEditKeys(const InputEvent& event) {
  if (event.type != INPUT_EVENT_PRESSED) return false;
  GameUI* ui = GetGameUI();
  switch (event.code) {
    case INPUT_KEY_T:
    case INPUT_KEY_S:
    case INPUT_KEY_B: {
      // Without a pending name from the stack no widget is made, but the key is still consumed.
      if (!ui || ui->GetNewWidgetName().empty()) return true;
      std::unique_ptr<UIWidget> widget;
      if (event.code == INPUT_KEY_T) {
        widget = std::make_unique<UITextBox>();
      } else if (event.code == INPUT_KEY_S) {
        widget = std::make_unique<UISlider>();
      } else {
        widget = std::make_unique<UIButton>();
      }
      AddNewWidget(std::move(widget));
      return true;
    }
    case INPUT_KEY_DELETE:
      if (m_highlightedWidget) DeleteWidget(m_highlightedWidget);
      return true;
    default:
      return false;
  }
}

// Takes the stack's pending name and clears it, so each later T, S or B press needs a fresh name.
// The name is also the widget's text. The widget goes under the cursor minus the screen's current
// offset: cursor (400,300) with offset (0,-100) gives position (400,400). Without a GameUI the
// name is empty and the position is the cursor default minus the offset.
void UIScreen::AddNewWidget(std::unique_ptr<UIWidget> widget) {
  GameUI* ui = GetGameUI();
  const std::string name = ui ? ui->GetNewWidgetName() : std::string();
  if (ui) ui->SetNewWidgetName("");
  widget->SetName(name);
  widget->SetText(name);
  const Vector2 cursor = ui ? ui->GetCursorPosition() : Vector2();
  // Defined and current positions are set alike, so the widget starts where it is defined.
  widget->m_definedPosition = widget->m_currentPosition = cursor - m_currentOffset;
  widget->m_size = Vector2(16, 16);
  AddWidget(std::move(widget));
}

bool UIScreen::DeleteWidget(UIWidget* widget) {
  auto it = std::find_if(m_widgets.begin(), m_widgets.end(),
                         [widget](const std::unique_ptr<UIWidget>& w) { return w.get() == widget; });
  if (it == m_widgets.end()) return false;
  // Ownership moves to a local before erasing, so the widget still exists while the animations and
  // list boxes below drop their references to it. It is deleted when the local goes out of scope
  // at return.
  std::unique_ptr<UIWidget> doomed = std::move(*it);
  m_widgets.erase(it);
  if (m_selectedWidget == widget) m_selectedWidget = nullptr;
  if (m_highlightedWidget == widget) m_highlightedWidget = nullptr;
  if (m_defaultWidget == widget) m_defaultWidget = nullptr;
  for (const auto& animation : m_animations) animation->DropWidgetCommands(widget);
  // Only the remaining list boxes hold links; dynamic_cast yields null for other widget kinds,
  // which are skipped.
  for (const auto& other : m_widgets) {
    if (auto* list = dynamic_cast<UIListBox*>(other.get())) list->UnlinkControl(widget);
  }
  return true;
}

// Lines sit in a fixed column at x 580, 20 units apart from y 280, with the current animation in
// green.
void UIScreen::DrawEditInfo() {
  UITextServices& text = GetUITextServices();
  const Rgba white(255, 255, 255, 255);
  auto line = [&](float y, const std::string& s, const Rgba& colour) {
    text.DrawText(Vector2(580, y), WidenAscii(s), "", colour, 16.0f);
  };
  auto name = [](const UIWidget* w) { return w ? w->GetName() : std::string("(none)"); };
  line(280, "Current Screen Name: " + m_name, white);
  line(300, "ForceMouseCursor: " + (m_forcedMouseCursor.empty() ? std::string("none") : m_forcedMouseCursor), white);
  line(320, "Current anim name: " + (m_currentAnimation ? m_currentAnimation->GetName() : std::string("(none)")),
       Rgba(0, 255, 0, 255));
  line(340, "Highlighted Widget: " + name(m_highlightedWidget), white);
  line(360, "Selected Widget: " + name(m_selectedWidget), white);
  line(380, "Default Widget: " + name(m_defaultWidget), white);
}

// Removes both timed and initial commands aimed at the widget. The timed loop advances through
// erase's returned iterator, and the initial list uses erase-remove.
void UIAnimation::DropWidgetCommands(const UIWidget* widget) {
  for (auto it = m_timedCommands.begin(); it != m_timedCommands.end();) {
    it = (*it)->m_widget == widget ? m_timedCommands.erase(it) : std::next(it);
  }
  m_initCommands.erase(std::remove_if(m_initCommands.begin(), m_initCommands.end(),
                                      [widget](const std::unique_ptr<UIAnimCommand>& c) { return c->m_widget == widget; }),
                       m_initCommands.end());
}

}  // namespace tesk
