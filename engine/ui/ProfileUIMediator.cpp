/*
 * Ties the profile list to the profile screens through named events. The constructor binds each
 * handler event to a method of this object, and the dialogs it opens name those events, either
 * directly or as command lines such as "event CreateProfile", so a button press comes back into
 * those methods. The display methods send names out in UIDisplay… events carrying NamedParams.
 * m_pendingName carries the typed name through any restore question to CreateOrRestoreProfile,
 * while m_selectedEntry follows the list box and is what delete and commit act on. The object owns
 * at most one input box and one message box, and its destructor closes both.
 */
#include "engine/ui/ProfileUIMediator.h"

#include <boost/bind/bind.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/StringHelpers.h"
#include "engine/core/UnicodeString.h"
#include "engine/data/LocalizedString.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileNames.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIDialogs.h"
#include "engine/ui/UIListBox.h"

namespace tesk {

namespace {
// Builds the command line a dialog button runs, for example "event DestroyMessageBoxDialog".
std::string EventLine(const char* name) { return std::string("event ") + name; }
}  // namespace

// CreateProfile and RestoreProfile share one method, as do CommitSelectedProfile and
// CancelSelectedProfile, with the bound flag choosing the branch; _1 forwards the event's
// NamedParams.
ProfileUIMediator::ProfileUIMediator(ProfileList* list) : ProfileUIMediatorBase(list) {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  events.RegisterMainThreadHandler("CreateNewProfileDialog",
                                   boost::bind(&ProfileUIMediator::ShowCreateNewProfileDialog, this));
  events.RegisterMainThreadHandler("CreateNewProfileConfirm",
                                   boost::bind(&ProfileUIMediator::OnCreateNewProfileConfirm, this, _1));
  events.RegisterMainThreadHandler("DestroyNewProfileDialog",
                                   boost::bind(&ProfileUIMediator::DestroyNewProfileDialog, this));
  events.RegisterMainThreadHandler("DeleteSelectedProfile", boost::bind(&ProfileUIMediator::AskDeleteSelectedProfile, this));
  events.RegisterMainThreadHandler("DeleteSelectedProfileConfirm",
                                   boost::bind(&ProfileUIMediator::DeleteSelectedProfileConfirmed, this));
  events.RegisterMainThreadHandler("DestroyMessageBoxDialog", boost::bind(&ProfileUIMediator::CloseMessageBox, this));
  events.RegisterMainThreadHandler("CreateProfile", boost::bind(&ProfileUIMediator::CreateOrRestoreProfile, this, true));
  events.RegisterMainThreadHandler("RestoreProfile", boost::bind(&ProfileUIMediator::CreateOrRestoreProfile, this, false));
  events.RegisterMainThreadHandler("CommitSelectedProfile",
                                   boost::bind(&ProfileUIMediator::CommitOrCancelSelectedProfile, this, true));
  events.RegisterMainThreadHandler("CancelSelectedProfile",
                                   boost::bind(&ProfileUIMediator::CommitOrCancelSelectedProfile, this, false));
  events.RegisterMainThreadHandler("OnSelectedProfile", boost::bind(&ProfileUIMediator::OnSelectedProfile, this, _1));
}

ProfileUIMediator::~ProfileUIMediator() {
  DestroyNewProfileDialog();
  CloseMessageBox();
}

bool ProfileUIMediator::HasProfiles() const {
  const ProfileList* list = GetProfileList();
  return list && !list->GetNames().empty();
}

// --- showing ------------------------------------------------------------------------------

void ProfileUIMediator::OnShow() {
  // Without profiles, the creation dialog opens with no cancel command, and the displays below are
  // still refreshed.
  if (HasProfiles()) {
    m_selectedEntry = GetProfileList()->GetSelectedProfileName();
    SetShownProfileName(m_selectedEntry);
  } else {
    ShowCreateNewProfileDialog();
  }
  DisplaySelectedProfile();
  DisplayAvailableProfiles();
  AfterShow();
}

void ProfileUIMediator::DisplaySelectedProfile() {
  NamedParams params;
  // The name as written: a "#" in it is no text key.
  params.Set("Text", Utf8ToUnicode(GetProfileList() ? GetProfileList()->GetSelectedProfileName() : std::string()));
  EventSystem::Get().FireEvent("UIDisplaySelectedProfile", &params);
}

void ProfileUIMediator::DisplayAvailableProfiles() {
  const ProfileList* list = GetProfileList();
  StringPairList pairs;
  if (list) {
    // Each pair holds the stored name and its shown text; the text is assigned as is, not looked
    // up.
    for (const NoCaseString& name : list->GetNames()) {
      LocalizedString shown;
      shown.assign(Utf8ToUnicode(name.str()));
      pairs.emplace_back(name.str(), shown);
    }
  }
  NamedParams params;
  params.Set("StringPairList", pairs);
  EventSystem::Get().FireEvent("UIDisplayAvailableProfiles", &params);
  const std::string selected = list ? list->GetSelectedProfileName() : std::string();
  if (selected.empty()) return;
  NamedParams selection;
  selection.Set("String", selected);
  EventSystem::Get().FireEvent("UISetSelectedProfile", &selection);
}

// --- dialogs ------------------------------------------------------------------------------

void ProfileUIMediator::SetMessageBox(UIMessageBox* box) {
  // Takes ownership of the new box before closing the old one. The old one is destroyed on
  // reassignment, and a null box just closes the current one.
  std::unique_ptr<UIMessageBox> fresh(box);
  if (m_messageBox) m_messageBox->Close();
  m_messageBox = std::move(fresh);
}

void ProfileUIMediator::CloseMessageBox() {
  if (!m_messageBox) return;
  // The member is cleared before Close, so any call back into this method during Close returns
  // early; the box is destroyed at scope end.
  std::unique_ptr<UIMessageBox> box = std::move(m_messageBox);
  box->Close();
}

// Expands a text key such as "#ProfileErrorBlankName" and shows it with a single OK button that
// fires DestroyMessageBoxDialog.
void ProfileUIMediator::ShowError(const std::string& text) { ShowError(ExpandLocalizedText(text)); }

void ProfileUIMediator::ShowError(const UnicodeString& text) {
  SetMessageBox(ShowMessageBox(text, EventLine("DestroyMessageBoxDialog"), "", "OK", ""));
}

// With no recorded failure the generic text is used; otherwise the first "%s" in the key's text is
// replaced by the reason, which is lost if the text has no "%s".
UnicodeString ProfileUIMediator::CreateFailedText() const {
  const ProfileList* list = GetProfileList();
  if (!list || list->GetCreateFailure().empty()) return ExpandLocalizedText("#ProfileCreateFailed");
  UnicodeString text = ExpandLocalizedText("#ProfileCreateFailedBecause");
  const UnicodeString mark = WidenString("%s");
  if (const std::size_t at = text.find(mark); at != UnicodeString::npos)
    text.replace(at, mark.size(), Utf8ToUnicode(list->GetCreateFailure()));
  return text;
}

void ProfileUIMediator::CloseDialog() {
  if (GameUI* ui = GetGameUI()) ui->PopDialogs(1);
}

void ProfileUIMediator::ShowCreateNewProfileDialog() {
  UIInputBoxParams params;
  params.displayText = "#ProfileCreateNew";
  // Retrying starts from the name last typed, which a rejected entry leaves in m_pendingName; any
  // earlier box is closed first.
  params.initialText = m_pendingName;
  params.commitEvent = "CreateNewProfileConfirm";
  // Without a player the dialog cannot be cancelled.
  if (HasProfiles()) params.cancelCommand = EventLine("DestroyNewProfileDialog");
  DestroyNewProfileDialog();
  m_inputBox = std::make_unique<UIInputBox>(params);
}

void ProfileUIMediator::DestroyNewProfileDialog() {
  if (!m_inputBox) return;
  std::unique_ptr<UIInputBox> box = std::move(m_inputBox);
  box->Close();
}

void ProfileUIMediator::OnCreateNewProfileConfirm(const NamedParams& params) {
  std::string typed;
  // The checks run in order: blank, invalid, duplicate. On each error the input box stays open and
  // the raw text is kept; a name that collapses to empty reports blank even if CleanProfileName
  // also rejected it.
  params.Get("TextBoxContents", &typed);
  m_pendingName = typed;
  std::string name, problem;
  const bool acceptable = CleanProfileName(typed, &name, &problem);
  if (CollapseProfileNameSpaces(typed).empty()) {
    ShowError("#ProfileErrorBlankName");
    return;
  }
  if (!acceptable) {
    ShowError("#ProfileErrorInvalidName");
    return;
  }
  if (GetProfileList() && GetProfileList()->Contains(name)) {
    ShowError("#ProfileErrorExistingName");
    return;
  }
  m_pendingName = name;
  DestroyNewProfileDialog();
  // Without a list, the create attempt returns false and the failure path shows the generic error.
  if (!GetProfileList() || !GetProfileList()->HasRestorableProfile(name)) {
    if (CreateOrRestoreProfile(true)) {
      OnProfileCreated();
    } else {
      OnCreateNewProfileDialog();
      ShowError(CreateFailedText());
    }
    return;
  }
  // Enter at once brings the saved player back: nothing is lost by a key
  // pressed too soon.
  SetMessageBox(ShowMessageBoxCancelFirst("#ProfileExistingWantToRestore", EventLine("CreateProfile"),
                                          EventLine("RestoreProfile"), "#ProfileReset", "#ProfileRestore"));
}

bool ProfileUIMediator::CreateOrRestoreProfile(bool create) {
  ProfileList* list = GetProfileList();
  if (!list) return false;
  // On success the list's selection is read back, both displays refresh and the question box
  // closes; on failure nothing changes and false is returned.
  const bool done = create ? list->CreateProfile(m_pendingName) : list->AddProfile(m_pendingName);
  if (!done) return false;
  m_selectedEntry = list->GetSelectedProfileName();
  SetShownProfileName(m_selectedEntry);
  DisplaySelectedProfile();
  DisplayAvailableProfiles();
  CloseMessageBox();
  return true;
}

// The question names the player it would delete ("%s" in the text), and
// Enter at once answers No: nothing is lost by a key pressed too soon.
void ProfileUIMediator::AskDeleteSelectedProfile() {
  // The name inserted is m_selectedEntry, the list box's highlight, which need not be the
  // committed profile.
  UnicodeString text = ExpandLocalizedText("#ProfileDeleteAsk");
  const UnicodeString mark = WidenString("%s");
  if (const std::size_t at = text.find(mark); at != UnicodeString::npos) {
    text.replace(at, mark.size(), Utf8ToUnicode(m_selectedEntry));
  }
  SetMessageBox(ShowMessageBoxCancelFirst(text, EventLine("DeleteSelectedProfileConfirm"),
                                          EventLine("DestroyMessageBoxDialog"), "#Yes", "#No"));
}

void ProfileUIMediator::DeleteSelectedProfileConfirmed() {
  CloseMessageBox();
  // The highlighted name is deleted; if that leaves no profiles, the creation dialog opens with no
  // cancel command.
  if (ProfileList* list = GetProfileList()) list->DeleteProfile(m_selectedEntry, false);
  DisplayAvailableProfiles();
  // The player playing may have been the one deleted.
  DisplaySelectedProfile();
  if (!HasProfiles()) ShowCreateNewProfileDialog();
}

void ProfileUIMediator::OnSelectedProfile(const NamedParams& params) {
  std::string name;
  params.Get("String", &name);
  // Only the highlight is recorded; the list's selection changes on CommitSelectedProfile.
  m_selectedEntry = name;
}

// Commit selects the highlighted name and shows it; both commit and cancel pop one dialog.
void ProfileUIMediator::CommitOrCancelSelectedProfile(bool commit) {
  if (commit) {
    if (ProfileList* list = GetProfileList()) list->SelectProfile(m_selectedEntry);
    DisplaySelectedProfile();
  }
  CloseDialog();
}

}  // namespace tesk
