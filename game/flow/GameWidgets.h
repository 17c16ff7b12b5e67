#pragma once
// The game's own widget kinds for the screen files, registered with the
// screen reader when the program starts, in this order:
//   "PowerupDurationDisplay"  CreateUIPowerupDurationDisplay  (game/powerups)
//   "PuzzleAmmoQueue"         CreateUIPuzzleAmmoQueue         (game/shooter)
//   "GameDrawCallback"        CreateUIWidgetGameDrawCallback
//
// UIWidgetGameDrawCallback lets game code draw inside a screen: each time the
// widget is drawn it fires its event with "Tint" (the widget's draw colour,
// Rgba) and "Position" (its top-left corner on the canvas, Vector2), and the
// event's handler draws there. The widget draws nothing itself. A widget
// without "EventToFireOnDraw" fires an event with an empty name, which no
// handler hears. The event name is not written back when the screen editor
// writes a definition.
//
//   widget GameDrawCallback Spinner { mins 430 300 size 50 50
//                                     EventToFireOnDraw LoadingAnimDraw }

#include <string>

#include "engine/ui/UIWidget.h"

namespace tesk {

class UIWidgetGameDrawCallback : public UIWidget {
 public:
  UIWidgetGameDrawCallback();
  ~UIWidgetGameDrawCallback() override;
  const char* GetTypeName() const override { return "GameDrawCallback"; }
  void ParseAttribute(const std::string& key, ParseBuffer& buffer) override;
  void Draw(UIWidgetState state) override;
  // No background either: the handler does all the drawing.
  bool DrawsFilledBox() const override { return false; }

  const std::string& GetEventToFireOnDraw() const { return m_eventToFireOnDraw; }

 private:
  std::string m_eventToFireOnDraw;
};

UIWidget* CreateUIPowerupDurationDisplay();
UIWidget* CreateUIPuzzleAmmoQueue();
UIWidget* CreateUIWidgetGameDrawCallback();

}  // namespace tesk
