#pragma once
// UIScreen: one named page of the user interface, read from a "screen" block
// of a UI definition file: its widgets (drawn and navigated in file order),
// named animations, actions of its own and a few display switches. At run
// time it knows which widget the mouse highlights and which one keyboard and
// pad input goes to (the selected widget), moves the selection with Tab and
// the arrow keys, turns clicks and keys into widget and screen actions,
// plays its animations on its clock and draws its widgets.
//
//   screen MainMenu {
//     widget Button Play { mins 380 200 size 150 40 onaction enter "GotoScreen Playing" }
//     defaultWidget Play
//     onaction escape "Quit"
//     animation In { at 0 ms moveScreen from relative 0 -512 to relative 0 0 over 300 ms }
//   }
//
// The screen stack (GameUI) owns the screens, tells a screen whether it is
// the current ready screen and where the cursor is, and gives it input.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/ui/UIListener.h"

namespace tesk {

class Clock;
class ParseBuffer;
class UIAnimation;
class UIWidget;

class UIScreen : public UIListener {
 public:
  // A screen on the given clock (not owned; may be null: the screen then
  // never advances).
  UIScreen(const std::string& name, Clock* clock);
  ~UIScreen() override;

  // Reads the braced body. "UseApplicationClock" switches to the given
  // application clock. Unknown entries and widget kinds are reported and
  // skipped; a body cut off by the end of the text is an error.
  void ParseDefinition(ParseBuffer& buffer, Clock* applicationClock);

  // --- widgets and animations ----------------------------------------------
  UIWidget* FindWidget(const std::string& name) const;
  const std::vector<std::unique_ptr<UIWidget>>& GetWidgets() const { return m_widgets; }
  void AddWidget(std::unique_ptr<UIWidget> widget);
  UIAnimation* FindAnimation(const std::string& name) const;
  const std::vector<std::unique_ptr<UIAnimation>>& GetAnimations() const { return m_animations; }

  bool PlayAnimation(const std::string& name);
  bool PlayOutAnimation() { return PlayAnimation(m_outAnimName); }
  // Fires "ShowScreen<name>" and plays the in-animation.
  bool Show();
  void SetInAnim(const std::string& name);
  void SetOutAnim(const std::string& name);
  const std::string& GetInAnim() const { return m_inAnimName; }
  const std::string& GetOutAnim() const { return m_outAnimName; }
  UIAnimation* GetCurrentAnimation() const { return m_currentAnimation; }
  void ClearCurrentAnimation() { m_currentAnimation = nullptr; }
  double GetAnimationTime() const { return m_animationTime; }
  // No current animation, or its time has reached the hand-off time.
  bool IsReady() const;
  // The current animation exists and its time has passed its length.
  bool IsAnimationFinished() const;

  // --- selection and highlight ----------------------------------------------------
  void SetSelectedWidget(const std::string& name);
  void SelectWidget(UIWidget* widget);
  void HighlightWidget(UIWidget* widget);
  void SelectDefaultWidget();
  void SelectFallbackWidget();
  void SelectInDirection(const Vector2& point, const Vector2& direction);
  void SelectNearestWidget(const Vector2& point);
  UIWidget* GetSelectedWidget() const { return m_selectedWidget; }
  UIWidget* GetHighlightedWidget() const { return m_highlightedWidget; }
  UIWidget* GetDefaultWidget() const { return m_defaultWidget; }
  // The widget selected when the screen is pushed (null: the fallback).
  void SetDefaultWidget(UIWidget* widget) { m_defaultWidget = widget; }
  void UpdateHighlightFromCursor(const Vector2& point);
  // One highlight at a time, that of the device used last: once the pointer
  // moves, the widget under it shows the highlight and takes the selection
  // too (so that Return acts on what the player sees lit), unless the
  // selection is a box being typed into; once a key moves the selection,
  // the selection shows and the pointer's widget does not until the pointer
  // moves again. A screen arrives with the keyboard's selection shown: a
  // pointer resting where its widgets appear does not take it.
  bool PointerLeads() const { return m_pointerLeads; }
  void ArriveWithKeyboardLead();

  void SetPushedCallback(std::function<void()> callback) { m_pushedCallback = std::move(callback); }
  void RunPushedCallback();

  Clock* GetClock() const { return m_clock; }
  void SetClock(Clock* clock) { m_clock = clock; }
  void ResetWidgets();

  // --- the edit mode (UIScreenEdit.cpp) ------------------------------------------------
  // "T", "S" or "B" add a text box, slider or button named by the stack's new
  // widget name at the cursor; "Delete" removes the highlighted widget.
  bool HandleEditKeys(const InputEvent& event);
  void AddNewWidget(std::unique_ptr<UIWidget> widget);
  // Removes and deletes the widget, leaving nothing that points at it: the
  // selection, highlight and default widget, animation commands aimed at it
  // and the list boxes' links. False when it is not this screen's.
  bool DeleteWidget(UIWidget* widget);
  // The screen's part of the DebugUI overlay.
  void DrawEditInfo();

  // --- frame ------------------------------------------------------------------------
  void Update();
  // topAndReady: this is the top screen of the stack and ready; the cursor
  // is in canvas units.
  void UpdateWidgetsAndHover(bool topAndReady, const Vector2& cursor);
  // busy: the stack is moving; currentReady: this is the current ready screen.
  void Draw(bool busy, bool currentReady);
  // shiftDown: the "Shift" input is down on some device.
  bool OnInput(const InputEvent& event, bool shiftDown);

  // Input actions with the selected widget first, then the screen.
  bool RunSelectedOrScreenAction(const std::string& action);
  bool TabForward();
  bool TabBackward();
  bool ArrowUp();
  bool ArrowDown();
  bool ArrowLeft();
  bool ArrowRight();

  // --- display state (read and written by animations and the stack) -------------------
  bool m_visible = true;
  Vector2 m_currentOffset;
  Vector2 m_definedOffset;
  Rgba m_color{255, 255, 255, 255};
  bool m_onlyDrawIfCurrentReadyScreen = false;
  bool m_leftButtonHeld = false;
  std::string m_forcedMouseCursor;

 private:
  bool HandlePressedKey(const InputEvent& event);
  bool HandleNavigationKey(const InputEvent& event, bool shiftDown);
  bool OnClickRelease();
  bool Tab(int direction);
  bool Arrow(const std::string& action, const Vector2& direction, const Vector2& fallbackPoint);
  void ParseEntry(const std::string& word, ParseBuffer& buffer, Clock* applicationClock,
                  std::string& defaultWidgetName);

  std::vector<std::unique_ptr<UIAnimation>> m_animations;
  std::vector<std::unique_ptr<UIWidget>> m_widgets;
  UIWidget* m_selectedWidget = nullptr;
  UIWidget* m_highlightedWidget = nullptr;
  UIWidget* m_defaultWidget = nullptr;
  bool m_pointerLeads = false;
  // The cursor of the last frame's hover update, once there was one.
  bool m_cursorKnown = false;
  Vector2 m_lastCursor;
  UIAnimation* m_currentAnimation = nullptr;
  std::string m_outAnimName = "Out";
  std::string m_inAnimName = "In";
  double m_animationTime = 0.0;
  std::function<void()> m_pushedCallback;
  Clock* m_clock = nullptr;
};

// The visible part of the canvas (the render window's, else 0,0 - 910,512).
AABB2d GetUIVisibleRect();

}  // namespace tesk
