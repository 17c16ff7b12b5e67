#pragma once
// GameUI: the subsystem "UI System". It owns every screen built from the UI
// definition files ("UIScreenLayout.txt", then the ".txt" and ".uiscreen"
// files of "UIScreens"), keeps the stack of screens shown over the game,
// brings screens in and out with their "In" and "Out" animations through a
// four-state machine (Idle, Popping, Pushing, Transitioning), gives input to
// the current ready screen, draws the visible screens, runs the console lines
// of widget actions ("WidgetExecuteCommand") and offers the console commands
// that push, pop and replace screens ("PushDialog", "PopDialog",
// "GotoScreen", "Event", ...).
//
//   GameUI* ui = GetGameUI();
//   ui->PushDialog("Paused", [] { /* arrived */ });
//   ui->GotoScreen("MainMenu", "", {}, true);
//
// Screens are built on the start-up loading thread; console commands of the
// interface given before that build has finished (the command line runs
// first) wait and run in the first frame after it. Everything else runs on
// the main thread.

#include <boost/signals2/trackable.hpp>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/StateMachine.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/core/math/Vector2.h"
#include "engine/platform/input/InputEvent.h"

namespace tesk {

class Clock;
class GameVarBool;
class NamedParams;
class ParseBuffer;
class TeskPath;
class UIScreen;

class GameUI : public SubsystemImplementation, public boost::signals2::trackable {
 public:
  enum State { kIdle = 0, kPopping = 1, kPushing = 2, kTransitioning = 3, kStateCount = 4 };
  enum Event { kEventTransition = 0, kEventPushing = 1, kEventPopping = 2, kEventIdle = 3, kEventCount = 4 };

  GameUI();
  ~GameUI() override;

  // Subsystem steps.
  void Startup() override;
  void Preload() override;
  void BeginShutdown() override;
  void Shutdown() override;
  void Update() override;

  // --- queries ------------------------------------------------------------------
  UIScreen* FindScreen(const std::string& name) const;
  UIScreen* GetTopActiveScreen() const;
  bool IsTopScreenReady() const;
  UIScreen* GetCurrentReadyScreen() const;
  std::vector<UIScreen*> GetActiveScreens() const;
  bool IsScreenActive(const UIScreen* screen) const;
  const std::vector<UIScreen*>& GetActiveStack() const { return m_activeStack; }
  const std::vector<std::string>& GetSavedStack() const { return m_savedStack; }
  std::size_t GetPushListSize() const { return m_pushList.size(); }
  std::size_t GetGhostCount() const { return m_ghostPool.size(); }
  UIScreen* GetTransitionScreen() const { return m_transitionScreen; }
  int GetState() const { return m_machine.GetCurrentState(); }
  std::size_t GetScreenCount() const { return m_screens.size(); }
  Vector2 GetCursorPosition() const;
  void SetCursorPositionOverride(const Vector2& position);
  // The pointer is the mouse's again (a screen that fixed it is left).
  void ClearCursorPositionOverride() { m_cursorOverride = false; }
  int GetLastInputDevice() const { return m_lastInputDevice; }
  // The window pixel of a canvas position (the position itself without a window).
  Vector2 UIToScreen(const Vector2& position) const;
  Clock* GetUIClock() const { return m_uiClock.get(); }
  bool AreScreensBuilt() const { return m_screensBuilt.load(); }
  const std::string& GetNewWidgetName() const { return m_newWidgetName; }
  void SetNewWidgetName(const std::string& name) { m_newWidgetName = name; }

  // --- the stack ------------------------------------------------------------------
  void PushDialog(const std::string& name, std::function<void()> callback = {});
  void PushDialogScreen(UIScreen* screen, std::function<void()> callback = {});
  void PopDialogs(unsigned count);
  // Takes the screen off at once, from the stack or from the screens
  // waiting to come on: no out-animation, not drawn again, no more input.
  // For a dialog the program closes itself (the screens over it stay). A
  // pop already under way of that screen counts as done.
  void RemoveScreenAtOnce(UIScreen* screen);
  void GotoScreen(const std::string& target, const std::string& transition, std::function<void()> callback,
                  bool popAll);
  void GotoScreenWithTransition(UIScreen* target, UIScreen* transition, std::function<void()> callback,
                                bool popAll);
  void SaveScreenStack();
  void TransitionToSavedScreenStack(UIScreen* transition);
  void ClearScreenStackBelow(const std::string& name);
  void PlayUIAnim(const std::string& screenName, const std::string& animationName);

  // --- frame and input --------------------------------------------------------------
  void Draw();
  bool OnInput(const InputEvent& event);

  // --- the developer's edit mode and debug overlay (GameUIEdit.cpp) ---------------------
  // While the GameVar Developer is set: ScrollLock switches the edit mode, in
  // which the highlighted widget of the ready screen is moved (or, near its
  // lower right corner, resized) by dragging, snapped to a grid; "U"
  // switches the GameVar DebugUI, which shows the stack's state. A drag
  // presses nothing: the left button's release that ends a drag the edit
  // mode began is the edit mode's too, so no button runs its action.
  enum EditOperation { kEditNone = 0, kEditMove = 1, kEditScale = 2 };
  bool IsEditMode() const { return m_editMode; }
  void SetEditMode(bool on);
  int GetEditOperation() const { return m_editOperation; }
  // Stores the operation and shows its mouse cursor ("UIEDIT_Move",
  // "UIEDIT_Scale", none); nothing when unchanged.
  void SetEditOperation(int operation);
  bool HandleEditKeys(const InputEvent& event);
  void UpdateEditDrag();
  int GetGridSize() const { return m_gridSize; }
  bool IsGridSnapOn() const { return m_gridSnap; }
  bool IsLeftButtonHeld() const { return m_leftButtonHeld; }
  // Each coordinate to the nearest multiple of the grid size (halves up).
  static Vector2 SnapToGrid(const Vector2& point, int gridSize);
  // Puts the mouse at a canvas position.
  void SetMousePosition(const Vector2& position);
  void DrawEditOverlay();
  void DrawDebugInfo();

  // --- loading ------------------------------------------------------------------------
  // Rebuilds every screen from the UI definition files and puts the stack
  // back by screen name.
  void BuildScreens();
  // The same over texts given by the caller (name, text), in order; comments
  // are removed as from the files.
  void BuildScreensFromTexts(const std::vector<std::pair<std::string, std::string>>& files);
  void ParseUIFile(const TeskPath& path);
  // Reads the file-scope blocks of an open buffer; errors are reported with
  // the file and line, and the screens read before them stay.
  void ParseUIBuffer(ParseBuffer& buffer);
  void ClearAll();
  // Marks the screens as built (tests that build them by hand).
  void SetScreensBuilt() { m_screensBuilt = true; }
  // Runs the callback once, in the first update after the screens are built,
  // after the interface commands that waited for them (the command line's),
  // so that what it shows comes on top of the screens they show.
  void SetScreensBuiltCallback(std::function<void()> callback) { m_screensBuiltCallback = std::move(callback); }

  // Handler of "WidgetExecuteCommand".
  void WidgetExecuteCommand(const NamedParams& params);

  // The commands' argument splitting: the first and second blank-separated
  // words (either may be empty), whatever their length.
  static std::pair<std::string, std::string> SplitTwoWords(const std::string& arguments);
  // "PopDialog"'s count: leading blanks, an optional sign and the leading
  // digits (0 without digits; saturated), 1 for an empty text.
  static unsigned ParsePopCount(const std::string& arguments);

 private:
  using Machine = StateMachine<GameUI, kStateCount, kEventCount>;

  bool PushNextScreen();
  void CancelTopScreenAnimations(std::size_t count);
  void PopTopScreen();
  void PopScreens();
  void ShowTransitionScreen();
  // Makes `transition` the cover; a different cover that was shown leaves
  // with its out-animation.
  void ReplaceTransitionScreen(UIScreen* transition);
  void FinishTransition();
  void RestoreSavedScreenStack();
  void Popping_Update();
  void Pushing_Update();
  void Transitioning_Update();
  void UpdateScreens();
  void Fire(int event) { m_machine.HandleEvent(event, this); }
  bool IsScreenReady(const UIScreen* screen) const;
  void ParseFileScopeBlock(const std::string& word, ParseBuffer& buffer);
  void FinishBuild(const std::vector<std::string>& stackNames);
  std::vector<std::string> GetStackNames() const;

  void RegisterCommands();
  // Runs the command now when the screens are built, else queues it.
  bool DeferUntilBuilt(const std::string& name, const std::string& arguments);
  void RunDeferredCommands();
  // Prints the "EchoWhenUIAtRest" messages once no screen moves and the top
  // screen takes input.
  void PrintRestNotices();
  void EventCommand(const std::string& arguments);

  std::map<NoCaseString, std::unique_ptr<UIScreen>> m_screens;
  std::vector<UIScreen*> m_activeStack;
  // Kept by screen name, so that a rebuild cannot leave it naming deleted
  // screens: names no longer defined are skipped when it is restored.
  std::vector<std::string> m_savedStack;
  std::list<UIScreen*> m_pushList;
  std::list<UIScreen*> m_ghostPool;
  UIScreen* m_transitionScreen = nullptr;
  int m_popsPending = 0;
  bool m_cursorOverride = false;
  Vector2 m_cursorOverridePosition;
  bool m_restoringSavedStack = false;
  int m_lastInputDevice = -1;
  bool m_stackEverUsed = false;
  std::unique_ptr<Clock> m_uiClock;
  Machine m_machine{kIdle, "GameUI"};
  std::string m_newWidgetName;
  std::atomic<bool> m_screensBuilt{false};
  std::vector<std::pair<std::string, std::string>> m_deferredCommands;
  std::function<void()> m_screensBuiltCallback;
  // "EchoWhenUIAtRest" messages waiting for the stack to come to rest.
  std::vector<std::string> m_restNotices;
  bool m_editMode = false;
  int m_editOperation = kEditNone;
  bool m_gridSnap = true;
  int m_gridSize = 8;
  bool m_leftButtonHeld = false;
  // The left button went down on a widget in the edit mode: its release
  // ends the drag and reaches no screen.
  bool m_editDragging = false;
  Vector2 m_editDragOffset;

  CommandHandle m_selectWidget, m_pushDialog, m_popDialog, m_gotoScreen, m_gotoScreenNoOuts, m_playUIAnim,
      m_newWidgetNameCommand, m_showScreenStack, m_setScreenInAnim, m_setScreenOutAnim, m_event,
      m_saveScreenStack, m_transitionToSaved, m_clearBelow, m_echoWhenAtRest;
};

// "DebugUI": the screen stack's state drawn over the game.
extern GameVarBool DebugUI;

// The running UI System's implementation; without one, the last started
// GameUI that still exists (tests); else null.
GameUI* GetGameUI();

}  // namespace tesk
