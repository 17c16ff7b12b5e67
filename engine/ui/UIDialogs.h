#pragma once
// The two ready-made dialogs. Each fills the widgets of a fixed screen of the
// UI definition files and pushes that screen as a dialog:
//
// - UIMessageBox, screen "MessageBox" (widgets "DisplayText", "Ok",
//   "Cancel", optionally the timer "EventTimer"): a text, up to two buttons
//   running console lines (a button without text or command is hidden) and
//   an optional count-down that runs a console line when it expires; Escape
//   answers as "Cancel" does, or as the only button does, which stands in
//   the middle of the two buttons' places;
// - UIInputBox, screen "InputBox" (text box "InputText", buttons "Ok" and
//   "Cancel", label "DisplayText"): a prompt and a text box; "Ok" runs
//   "event commitText", which makes the text box fire the commit event with
//   the typed text as "TextBoxContents".
//
//   std::unique_ptr<UIMessageBox> box(ShowMessageBox("#ProfileDeleteAsk",
//       "event DeleteSelectedProfileConfirm", "event DestroyMessageBoxDialog", "#Yes", "#No"));
//   ...
//   box->Close();     // takes the box off the screen stack at once
//   box.reset();
//
// Only one message box and one input box can be shown with their own texts
// at a time: a second box fills the same widgets. A box its owner closes goes
// at once, without its out-animation, so that the owner may close the screen
// below it next ("PopDialog" takes that screen, not the box still fading).

#include <string>

#include "engine/core/UnicodeString.h"

namespace tesk {

class UIButton;
class UIScreen;
class UITextBox;
class UITimer;
class UIWidget;

struct UIMessageBoxParams {
  // Shown exactly as given: its keys were expanded by the caller, and what
  // was put into it (a player's name, a line of a file) is shown as
  // written, never taken for a key.
  UnicodeString text;
  std::string okText;
  std::string okCommand;
  std::string cancelText;
  std::string cancelCommand;
  double timeOut = 0.0;  // seconds; 0: no count-down
  std::string timeOutCommand;
  std::string counterLabel;
  // The button the keyboard starts on: "Ok" unless a question's safe answer
  // is "Cancel" (a player who presses Enter at once keeps what was asked
  // about).
  bool cancelIsDefault = false;
};

class UIMessageBox {
 public:
  explicit UIMessageBox(const UIMessageBoxParams& params);
  UIMessageBox(const UIMessageBox&) = delete;
  UIMessageBox& operator=(const UIMessageBox&) = delete;

  // Stops the count-down and takes the box off at once, wherever it stands
  // (a box already popped by a console line or a key takes no other screen
  // with it).
  void Close();

  // Clears the button's actions, hides it unless both text and command are
  // given, sets its text and gives it the command as its "enter" action.
  static void ConfigureButton(UIWidget* button, const std::string& command, const std::string& text);
};

struct UIInputBoxParams {
  std::string initialText;  // kept for the caller; not shown
  std::string commitEvent;
  std::string cancelCommand;
  std::string displayText;
};

class UIInputBox {
 public:
  explicit UIInputBox(const UIInputBoxParams& params);
  UIInputBox(const UIInputBox&) = delete;
  UIInputBox& operator=(const UIInputBox&) = delete;

  const UIInputBoxParams& GetParams() const { return m_params; }
  // Takes the box off at once, as the message box's Close does.
  void Close();

 private:
  UIInputBoxParams m_params;
};

// A new message box (the caller owns it), already shown. The text's "#"
// keys are expanded; a text built with values in it (a player's name, a
// line of a file) is given expanded already, as a UnicodeString, and shown
// as given:
//   ShowMessageBox(ExpandLocalizedText("#ProfileCurrent") + Utf8ToUnicode(name), "PopDialog", "", "#OK", "");
UIMessageBox* ShowMessageBox(const std::string& text, const std::string& okCommand,
                             const std::string& cancelCommand, const std::string& okText,
                             const std::string& cancelText, const std::string& timeOutCommand = "",
                             const std::string& counterLabel = "", double timeOutSeconds = 0.0);
UIMessageBox* ShowMessageBox(const UnicodeString& text, const std::string& okCommand,
                             const std::string& cancelCommand, const std::string& okText,
                             const std::string& cancelText, const std::string& timeOutCommand = "",
                             const std::string& counterLabel = "", double timeOutSeconds = 0.0);
// The same, for a question whose "Cancel" answer is the one Enter gives.
UIMessageBox* ShowMessageBoxCancelFirst(const std::string& text, const std::string& okCommand,
                                        const std::string& cancelCommand, const std::string& okText,
                                        const std::string& cancelText);
UIMessageBox* ShowMessageBoxCancelFirst(const UnicodeString& text, const std::string& okCommand,
                                        const std::string& cancelCommand, const std::string& okText,
                                        const std::string& cancelText);

// Checks that a dialog screen holds the widgets the dialogs fill; logs the
// missing ones in red. Answers true when none is missing.
bool CheckDialogScreen(const UIScreen& screen);

}  // namespace tesk
