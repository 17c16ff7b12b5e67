/*
 * Shows the level editor's questions as wx dialogs through ShowModalOverTheGame. When the policy
 * environment variable is set and non-empty, each question goes instead as a warning
 * MessageBoxRequest to PolicyMessageBoxHandler, and its answer is mapped back.
 * AskAboutUnsavedEdits gives a three-way answer. DialogSavePrompts fills a SavePrompts with
 * lambdas that capture `parent` and use it each time they are called, and it leaves
 * isOpenElsewhere unset.
 */
#include "tools/editor/internal/EditorQuestions.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "tools/wx/internal/ModalOverTheGame.h"

namespace tesk {
namespace {

// As the game's message boxes decide: a policy in the environment means
// that nobody is there to click.
bool NobodyToAsk() {
  const char* policy = std::getenv("ZEMTI_MSGBOX_POLICY");
  // An empty value counts as no policy, so the dialogs are shown.
  return policy != nullptr && *policy != '\0';
}

MessageBoxResult AskUnattended(const std::string& text, const char* caption, MessageBoxButtons buttons,
                               std::optional<MessageBoxResult> safe = std::nullopt) {
  MessageBoxRequest request;
  request.text = text;
  request.caption = caption;
  request.buttons = buttons;
  request.icon = MessageBoxIcon::Warning;
  // There is no safe answer unless the caller gives one; what the handler does with it is the
  // handler's own rule.
  request.safeAnswer = safe;
  return PolicyMessageBoxHandler(request);
}

// A message box over `parent` while the game plays on; its answer (wxID_YES, ...).
int MessageOverTheGame(wxWindow* parent, const std::string& text, const char* caption, long style) {
  wxMessageDialog dialog(parent, wxString::FromUTF8(text), caption, style);
  // The answer is the dialog's button id, such as wxID_YES or wxID_OK.
  return ShowModalOverTheGame(dialog);
}

}  // namespace

UnsavedEditsAnswer AskAboutUnsavedEdits(wxWindow* parent, const std::string& name) {
  const std::string text = "\"" + name + "\" has edits that are not saved. Save them before closing?";
  if (NobodyToAsk()) {
    // Yes is Save, No is Discard; the edits are kept unless told otherwise.
    switch (AskUnattended(text, kUnsavedEditsCaption, MessageBoxButtons::YesNoCancel, MessageBoxResult::Yes)) {
      case MessageBoxResult::Yes:
      // An Ok answer counts as Save too; Cancel and any answer not listed give kCancel below.
      case MessageBoxResult::Ok: return UnsavedEditsAnswer::kSave;
      case MessageBoxResult::No: return UnsavedEditsAnswer::kDiscard;
      case MessageBoxResult::Cancel: break;
    }
    return UnsavedEditsAnswer::kCancel;
  }
  wxMessageDialog dialog(parent, wxString::FromUTF8(text), kUnsavedEditsCaption,
                         wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_WARNING);
  // The buttons keep their ids: Save is wxID_YES and Discard is wxID_NO; closing the dialog any
  // other way is Cancel.
  dialog.SetYesNoCancelLabels("Save", "Discard", "Cancel");
  switch (ShowModalOverTheGame(dialog)) {
    case wxID_YES: return UnsavedEditsAnswer::kSave;
    case wxID_NO: return UnsavedEditsAnswer::kDiscard;
    default: return UnsavedEditsAnswer::kCancel;
  }
}

SavePrompts DialogSavePrompts(wxWindow* parent) {
  SavePrompts prompts;
  prompts.askCheckOut = [parent](const std::string& question) {
    // Only a Yes answer leads to a check-out; no safe answer is named here.
    if (NobodyToAsk()) return AskUnattended(question, kCheckOutCaption, MessageBoxButtons::YesNo) == MessageBoxResult::Yes;
    return MessageOverTheGame(parent, question, kCheckOutCaption, wxYES_NO) == wxID_YES;
  };
  prompts.tell = [parent](const std::string& caption, const std::string& message) {
    if (NobodyToAsk()) {
      // The message is only shown or logged; a tell returns nothing.
      AskUnattended(message, caption.c_str(), MessageBoxButtons::Ok);
      return;
    }
    MessageOverTheGame(parent, message, caption.c_str(), wxOK | wxICON_WARNING);
  };
  prompts.askSaveInto = [parent](const std::string& question) {
    if (NobodyToAsk()) {
      // No is named as the safe answer, so the existing file is kept unless the handler answers
      // Yes.
      return AskUnattended(question, kLevelExistsCaption, MessageBoxButtons::YesNo, MessageBoxResult::No) ==
             MessageBoxResult::Yes;
    }
    // No, the default, keeps the file that is there as it is.
    wxMessageDialog dialog(parent, wxString::FromUTF8(question), kLevelExistsCaption,
                           wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    // "Save into it" is the wxID_YES button, the only answer that gives true.
    dialog.SetYesNoLabels("Save into it", "Keep it");
    return ShowModalOverTheGame(dialog) == wxID_YES;
  };
  // Runs p4 itself, attended or not.
  prompts.checkOut = CheckOutWithPerforce;
  prompts.askWhereToSave = [parent](const std::string& message,
                                    const std::string& nativePath) -> std::optional<std::string> {
    if (NobodyToAsk()) {
      // Nobody can choose a file: whatever the answer, nothing is written.
      AskUnattended(message, "Level file gone", MessageBoxButtons::OkCancel);
      return std::nullopt;
    }
    wxMessageDialog told(parent, wxString::FromUTF8(message), "Level file gone", wxOK | wxCANCEL | wxICON_WARNING);
    told.SetOKCancelLabels("Choose...", "Cancel");
    // If either step is cancelled there is no place; only a path chosen in the file dialog comes
    // back.
    if (ShowModalOverTheGame(told) != wxID_OK) return std::nullopt;
    const std::filesystem::path where(nativePath);
    // The dialog starts where the old file was: "/game/levels/classic/vale01.lvl" opens in
    // "/game/levels/classic" with "vale01.lvl" as the name.
    wxFileDialog chooser(parent, "Save the level as", wxString::FromUTF8(where.parent_path().string()),
                         wxString::FromUTF8(where.filename().string()), "Level files (*.lvl)|*.lvl",
                         wxFD_SAVE);
    if (ShowModalOverTheGame(chooser) != wxID_OK) return std::nullopt;
    // The chosen path comes back in UTF-8, the same encoding the message and old path are read as.
    return chooser.GetPath().ToStdString(wxConvUTF8);
  };
  return prompts;
}

}  // namespace tesk
