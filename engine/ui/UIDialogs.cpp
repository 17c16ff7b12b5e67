#include "engine/ui/UIDialogs.h"

#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/LocalizedString.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIBasicWidgets.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UITextBox.h"

namespace tesk {

namespace {
constexpr const char* kMessageBoxScreen = "MessageBox";
constexpr const char* kInputBoxScreen = "InputBox";

UIScreen* FindDialogScreen(const char* name) {
  GameUI* ui = GetGameUI();
  return ui ? ui->FindScreen(name) : nullptr;
}

void PushDialogScreen(const char* name) {
  if (GameUI* ui = GetGameUI()) ui->PushDialog(name, {});
}

// Where a message box's button stands in the screen's data. A lone button
// is moved to the middle of the two buttons' places; the next box with two
// finds it at its own place again. The record is of the widget last seen:
// a screen read again (another widget, or this one at another place) is
// taken as it stands.
struct ButtonPlace {
  const UIWidget* widget = nullptr;
  Vector2 home;    // the place the screen's data gives it
  Vector2 placed;  // where the last box put it
};

Vector2 HomeOf(const UIWidget& button, ButtonPlace& place) {
  if (place.widget != &button || !(button.m_definedPosition == place.placed)) {
    place = {&button, button.m_definedPosition, button.m_definedPosition};
  }
  return place.home;
}

// The box's buttons at their places: both at their own, or a lone one
// centred under the pair's span (a lone "OK" stands in the middle of the
// box, not where it stands beside "Cancel").
void PlaceButtons(UIWidget* ok, UIWidget* cancel) {
  static ButtonPlace okPlace, cancelPlace;
  if (!ok || !cancel) return;
  ok->m_definedPosition = HomeOf(*ok, okPlace);
  cancel->m_definedPosition = HomeOf(*cancel, cancelPlace);
  if (ok->m_hidden != cancel->m_hidden) {
    UIWidget* lone = ok->m_hidden ? cancel : ok;
    const float left = std::min(ok->m_definedPosition.x, cancel->m_definedPosition.x);
    const float right =
        std::max(ok->m_definedPosition.x + ok->m_size.x, cancel->m_definedPosition.x + cancel->m_size.x);
    lone->m_definedPosition.x = (left + right - lone->m_size.x) * 0.5f;
  }
  for (UIWidget* button : {ok, cancel}) button->m_currentPosition = button->m_definedPosition;
  okPlace.placed = ok->m_definedPosition;
  cancelPlace.placed = cancel->m_definedPosition;
}

// Takes the named dialog off at once, wherever it is: a dialog that already
// went (popped by a console line, a key or another screen change) takes no
// other screen with it.
void RemoveDialog(const char* name) {
  if (GameUI* ui = GetGameUI()) ui->RemoveScreenAtOnce(ui->FindScreen(name));
}
}  // namespace

// --- message box -------------------------------------------------------------------

void UIMessageBox::ConfigureButton(UIWidget* button, const std::string& command, const std::string& text) {
  if (!button) return;
  button->ClearOnActions();
  if (text.empty() || command.empty()) {
    button->Hide();
  } else {
    button->Show();
  }
  button->SetText(text);
  if (!command.empty() && !button->m_hidden) button->AddOnAction(UIOnAction{"enter", command});
}

UIMessageBox::UIMessageBox(const UIMessageBoxParams& params) {
  if (UIScreen* screen = FindDialogScreen(kMessageBoxScreen)) {
    if (UIWidget* text = screen->FindWidget("DisplayText")) text->SetWideText(params.text);
    ConfigureButton(screen->FindWidget("Ok"), params.okCommand, params.okText);
    ConfigureButton(screen->FindWidget("Cancel"), params.cancelCommand, params.cancelText);
    // The screen is shared by every box: each one sets where the keys start.
    UIWidget* ok = screen->FindWidget("Ok");
    UIWidget* cancel = screen->FindWidget("Cancel");
    PlaceButtons(ok, cancel);
    if (params.cancelIsDefault && cancel && !cancel->m_hidden) {
      screen->SetDefaultWidget(cancel);
    } else if (ok) {
      screen->SetDefaultWidget(ok);
    }
    // Escape answers as "Cancel" does, or as the only button does; a box
    // without buttons waits for its count-down or its owner.
    if (cancel && !cancel->m_hidden) {
      screen->SetAction("escape", params.cancelCommand);
    } else if (ok && !ok->m_hidden) {
      screen->SetAction("escape", params.okCommand);
    } else {
      screen->SetAction("escape", "");
    }
    if (auto* timer = dynamic_cast<UITimer*>(screen->FindWidget("EventTimer"))) {
      if (params.timeOut > 0.0) {
        timer->Arm(params.timeOut, params.timeOutCommand, params.counterLabel);
        // "Going back in 15 seconds" means 15 seconds, however slowly the
        // game draws.
        timer->SetClock(GetUIRealTimeClock());
        timer->Show();
      } else {
        timer->m_running = false;
        timer->Hide();
      }
    }
  }
  PushDialogScreen(kMessageBoxScreen);
}

void UIMessageBox::Close() {
  // The widgets are looked up again: the screens may have been rebuilt since.
  UIScreen* screen = FindDialogScreen(kMessageBoxScreen);
  if (!screen) return;
  if (auto* timer = dynamic_cast<UITimer*>(screen->FindWidget("EventTimer"))) timer->m_running = false;
  // Gone at once, not fading out: the code that closes it often closes the
  // screen below next, and a box still on the stack would be taken instead.
  RemoveDialog(kMessageBoxScreen);
}

namespace {

// A message box's text and its two buttons.
UIMessageBoxParams MessageBoxParams(const UnicodeString& text, const std::string& okCommand,
                                    const std::string& cancelCommand, const std::string& okText,
                                    const std::string& cancelText) {
  UIMessageBoxParams params;
  params.text = text;
  params.okText = okText;
  params.okCommand = okCommand;
  params.cancelText = cancelText;
  params.cancelCommand = cancelCommand;
  return params;
}

}  // namespace

UIMessageBox* ShowMessageBox(const std::string& text, const std::string& okCommand,
                             const std::string& cancelCommand, const std::string& okText,
                             const std::string& cancelText, const std::string& timeOutCommand,
                             const std::string& counterLabel, double timeOutSeconds) {
  return ShowMessageBox(ExpandLocalizedText(text), okCommand, cancelCommand, okText, cancelText, timeOutCommand,
                        counterLabel, timeOutSeconds);
}

UIMessageBox* ShowMessageBox(const UnicodeString& text, const std::string& okCommand,
                             const std::string& cancelCommand, const std::string& okText,
                             const std::string& cancelText, const std::string& timeOutCommand,
                             const std::string& counterLabel, double timeOutSeconds) {
  UIMessageBoxParams params = MessageBoxParams(text, okCommand, cancelCommand, okText, cancelText);
  params.timeOut = timeOutSeconds;
  params.timeOutCommand = timeOutCommand;
  params.counterLabel = counterLabel;
  return new UIMessageBox(params);
}

UIMessageBox* ShowMessageBoxCancelFirst(const std::string& text, const std::string& okCommand,
                                        const std::string& cancelCommand, const std::string& okText,
                                        const std::string& cancelText) {
  return ShowMessageBoxCancelFirst(ExpandLocalizedText(text), okCommand, cancelCommand, okText, cancelText);
}

UIMessageBox* ShowMessageBoxCancelFirst(const UnicodeString& text, const std::string& okCommand,
                                        const std::string& cancelCommand, const std::string& okText,
                                        const std::string& cancelText) {
  UIMessageBoxParams params = MessageBoxParams(text, okCommand, cancelCommand, okText, cancelText);
  params.cancelIsDefault = true;
  return new UIMessageBox(params);
}

// --- input box -----------------------------------------------------------------------

UIInputBox::UIInputBox(const UIInputBoxParams& params) : m_params(params) {
  if (UIScreen* screen = FindDialogScreen(kInputBoxScreen)) {
    auto* textBox = dynamic_cast<UITextBox*>(screen->FindWidget("InputText"));
    UIWidget* ok = screen->FindWidget("Ok");
    UIWidget* cancel = screen->FindWidget("Cancel");
    if (UIWidget* label = screen->FindWidget("DisplayText")) label->SetText(params.displayText);
    if (ok) {
      ok->ClearOnActions();
      if (!params.commitEvent.empty()) {
        ok->Show();
        if (textBox) textBox->SetCommitEvent(params.commitEvent);
        ok->AddOnAction(UIOnAction{"enter", "event commitText"});
      } else {
        ok->Hide();
      }
    }
    if (cancel) {
      cancel->ClearOnActions();
      if (!params.cancelCommand.empty()) {
        cancel->Show();
        cancel->AddOnAction(UIOnAction{"enter", params.cancelCommand});
      } else {
        cancel->Hide();
      }
    }
  }
  EventSystem::Get().FireEvent("UIClearInputBoxTextBox");
  PushDialogScreen(kInputBoxScreen);
}

void UIInputBox::Close() { RemoveDialog(kInputBoxScreen); }

// --- checks -----------------------------------------------------------------------------

bool CheckDialogScreen(const UIScreen& screen) {
  std::vector<const char*> required;
  if (CompareNoCase(screen.GetName(), kMessageBoxScreen) == 0) {
    required = {"DisplayText", "Ok", "Cancel"};
  } else if (CompareNoCase(screen.GetName(), kInputBoxScreen) == 0) {
    required = {"InputText", "Ok", "Cancel", "DisplayText"};
  }
  bool complete = true;
  for (const char* name : required) {
    if (screen.FindWidget(name)) continue;
    complete = false;
    LogSystem::Get().LogColored(Rgba::kRed, "The dialog screen '%s' has no widget '%s'.\n",
                                screen.GetName().c_str(), name);
  }
  if (CompareNoCase(screen.GetName(), kInputBoxScreen) == 0 && screen.FindWidget("InputText") &&
      !dynamic_cast<UITextBox*>(screen.FindWidget("InputText"))) {
    complete = false;
    LogSystem::Get().LogColored(Rgba::kRed, "The dialog screen '%s': 'InputText' is not a text box.\n",
                                screen.GetName().c_str());
  }
  return complete;
}

}  // namespace tesk
