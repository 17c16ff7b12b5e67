/*
 * Adds the game's three widget kinds to the screen reader during static initialization, each with
 * a factory that returns a new widget. A GameDrawCallback widget reads its event name from the
 * screen file. On every draw it fires that event carrying its draw colour and canvas position, so
 * a handler such as TheGame's LoadingAnimDraw does the drawing.
 */
#include "game/flow/GameWidgets.h"

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/ui/UIWidgetTypes.h"
#include "game/powerups/UIPowerupDurationDisplay.h"
#include "game/shooter/ShooterHudWidgets.h"

namespace tesk {

namespace {

// Runs once when this file's statics initialize; the flag itself is never read.
[[maybe_unused]] const bool g_gameWidgetsRegistered = [] {
  RegisterUIWidgetType("PowerupDurationDisplay", CreateUIPowerupDurationDisplay);
  RegisterUIWidgetType("PuzzleAmmoQueue", CreateUIPuzzleAmmoQueue);
  RegisterUIWidgetType("GameDrawCallback", CreateUIWidgetGameDrawCallback);
  return true;
}();

}  // namespace

UIWidget* CreateUIPowerupDurationDisplay() { return new UIPowerupDurationDisplay; }
UIWidget* CreateUIPuzzleAmmoQueue() { return new UIPuzzleAmmoQueue; }
UIWidget* CreateUIWidgetGameDrawCallback() { return new UIWidgetGameDrawCallback; }

UIWidgetGameDrawCallback::UIWidgetGameDrawCallback() = default;
UIWidgetGameDrawCallback::~UIWidgetGameDrawCallback() = default;

void UIWidgetGameDrawCallback::ParseAttribute(const std::string& key, ParseBuffer& buffer) {
  // The key matches in any case; every other key goes to the base widget.
  if (CompareNoCase(key, "EventToFireOnDraw") == 0) {
    m_eventToFireOnDraw = buffer.ReadString();
  } else {
    UIWidget::ParseAttribute(key, buffer);
  }
}

// Fires even when the name is empty; the widget state is ignored.
void UIWidgetGameDrawCallback::Draw(UIWidgetState) {
  NamedParams params;
  params.Set("Tint", GetDrawColor());
  params.Set("Position", GetScreenMins());
  EventSystem::Get().FireEvent(m_eventToFireOnDraw, &params);
}

}  // namespace tesk
