#pragma once
// ProfileUIMediator: connects the player-profile screens to the player list
// without either knowing the other. The screens send named events (usually
// through widget lines "event <name>"); the mediator changes the list, fires
// the display events the screens' widgets listen to, and opens the
// create-profile input box and the confirmation and error message boxes.
//
//   handled: CreateNewProfileDialog, CreateNewProfileConfirm ("TextBoxContents"),
//            DestroyNewProfileDialog, DeleteSelectedProfile,
//            DeleteSelectedProfileConfirm, DestroyMessageBoxDialog,
//            CreateProfile, RestoreProfile, CommitSelectedProfile,
//            CancelSelectedProfile, OnSelectedProfile ("String")
//   fired:   UIDisplaySelectedProfile ("Text"), UIDisplayAvailableProfiles
//            ("StringPairList"), UISetSelectedProfile ("String")
//
//   profiles->SetMediator(new ProfileUIMediator(profiles->GetProfileList()));
//   profiles->StartProfileUI();   // OnShow: no player yet opens the create dialog
//
// Typed names are cleaned and checked by the player list's rules
// (CleanProfileName); a name they refuse is answered with an error box and
// the create dialog stays open. A name whose file is still there (a player
// who left the list) asks whether to start afresh (the saved file is kept
// aside) or bring the saved player back, the answer Enter gives. The game
// may derive its own mediator.

#include <memory>
#include <string>

#include "engine/core/UnicodeString.h"
#include "engine/platform/profile/ProfileUIMediatorBase.h"

namespace tesk {

class NamedParams;
class UIInputBox;
class UIMessageBox;

class ProfileUIMediator : public ProfileUIMediatorBase {
 public:
  explicit ProfileUIMediator(ProfileList* list);
  ~ProfileUIMediator() override;

  void OnShow() override;
  virtual void AfterShow() {}
  virtual void OnProfileCreated() {}
  virtual void OnCreateNewProfileDialog() { ShowCreateNewProfileDialog(); }
  // Pops one dialog (the profile screen opened as a dialog).
  virtual void CloseDialog();
  virtual void ShowCreateNewProfileDialog();
  virtual void DestroyNewProfileDialog();
  virtual void AskDeleteSelectedProfile();
  virtual void DeleteSelectedProfileConfirmed();

  void OnCreateNewProfileConfirm(const NamedParams& params);
  bool CreateOrRestoreProfile(bool create);
  void CommitOrCancelSelectedProfile(bool commit);
  void OnSelectedProfile(const NamedParams& params);
  void CloseMessageBox();
  void DisplaySelectedProfile();
  void DisplayAvailableProfiles();
  bool HasProfiles() const;

  UIInputBox* GetInputBox() const { return m_inputBox.get(); }
  UIMessageBox* GetMessageBox() const { return m_messageBox.get(); }
  const std::string& GetPendingName() const { return m_pendingName; }
  const std::string& GetSelectedEntry() const { return m_selectedEntry; }

 protected:
  // Shows the new box, then closes and deletes the old one.
  void SetMessageBox(UIMessageBox* box);
  // A message box with one "Ok" button that closes it: a text of keys, or
  // a text shown as given.
  void ShowError(const std::string& text);
  void ShowError(const UnicodeString& text);
  // The text of the box of a new player that could not be made: why, as the
  // list says ("#ProfileCreateFailedBecause"), or "#ProfileCreateFailed"
  // when that is not known.
  UnicodeString CreateFailedText() const;

 private:
  std::unique_ptr<UIInputBox> m_inputBox;
  std::unique_ptr<UIMessageBox> m_messageBox;
  std::string m_pendingName;
  std::string m_selectedEntry;
};

}  // namespace tesk
