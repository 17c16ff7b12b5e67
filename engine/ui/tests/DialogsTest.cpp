// The message and input boxes over the sample "MessageBox" and "InputBox"
// screens, and the profile dialogs' mediator over a real player list in a
// temporary folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/StringHelpers.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/ui/ProfileUIMediator.h"
#include "engine/ui/UIBasicWidgets.h"
#include "engine/platform/time/Clock.h"
#include "engine/ui/UIDialogs.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UIListBox.h"
#include "engine/ui/UITextBox.h"
#include "engine/ui/tests/UITestSupport.h"
#include "testing/TempFolder.h"

namespace tesk::uitests {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class AnyPicture : public UIImageLibrary {
 public:
  UIImageSequence* GetImage(const TeskPath&, bool, bool) override { return &m_sequence; }
  UIImageSequence* GetAnimation(const std::string&) override { return &m_sequence; }

 private:
  FakeTexture m_texture{32, 32};
  FakeSequence m_sequence{{&m_texture}, true};
};

// The sample dialog and players' screens, read from the source tree.
class Dialogs : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    SetUIImageLibrary(&pictures);
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    const fs::path data = fs::path(source ? source : ".") / "data";
    ASSERT_TRUE(fs::exists(data / "UIScreens/Dialogs.txt")) << data;
    ParseBuffer styles(Read(data / "UIStyles.txt"), "UIStyles.txt");
    styles.StripComments();
    ParseWidgetStyles(styles);
    ui->BuildScreensFromTexts({{"UIScreens/Dialogs.txt", Read(data / "UIScreens/Dialogs.txt")},
                               {"UIScreens/Profiles.txt", Read(data / "UIScreens/Profiles.txt")},
                               {"UIScreens/NewPlayer.txt", Read(data / "UIScreens/NewPlayer.txt")}});
    ui->SetScreensBuilt();
  }
  // Lets screens arrive or leave (their animations are short).
  void Settle() {
    for (int k = 0; k < 10; ++k) Step(0.1);
  }
  UIWidget* Box(const char* widget) { return Widget("MessageBox", widget); }
  UIWidget* Input(const char* widget) { return Widget("InputBox", widget); }
  std::string Text(UIWidget* widget) { return UnicodeToUtf8(widget->GetText()); }
  static std::string Shown(const std::string& text) { return UnicodeToUtf8(ExpandLocalizedText(text)); }
  const UIOnAction* Enter(UIWidget* widget) { return widget->FindAction("enter"); }
  void Type(const std::string& text) {
    for (char c : text) {
      ui->OnInput(InputEvent{INPUT_EVENT_CHARACTER, static_cast<int>(static_cast<unsigned char>(c)), 0});
    }
  }
  void Press(int code) { ui->OnInput(InputEvent{INPUT_EVENT_PRESSED, code, 0}); }

  AnyPicture pictures;
};

TEST_F(Dialogs, TheSampleDialogScreensHoldEveryWidgetTheBoxesFill) {
  EXPECT_TRUE(CheckDialogScreen(*Screen("MessageBox"))) << log.All();
  EXPECT_TRUE(CheckDialogScreen(*Screen("InputBox"))) << log.All();
  EXPECT_TRUE(dynamic_cast<UITimer*>(Box("EventTimer")));
  Build("screen InputBox { widget Label InputText { } widget Button Ok { } }");
  EXPECT_FALSE(CheckDialogScreen(*Screen("InputBox")));
  EXPECT_TRUE(log.Contains("'InputText' is not a text box")) << log.All();
  EXPECT_TRUE(log.Contains("has no widget 'Cancel'")) << log.All();
}

TEST_F(Dialogs, AMessageBoxButtonShowsOnlyWithBothTextAndCommand) {
  struct Case {
    const char* okText;
    const char* okCommand;
    bool okShown;
  };
  for (const Case& c : {Case{"OK", "Rec ok", true}, Case{"OK", "", false}, Case{"", "Rec ok", false}}) {
    SCOPED_TRACE(std::string(c.okText) + "/" + c.okCommand);
    std::unique_ptr<UIMessageBox> box(ShowMessageBox("#Yes", c.okCommand, "Rec no", c.okText, "#No"));
    EXPECT_EQ(Text(Box("DisplayText")), Shown("#Yes"));
    EXPECT_EQ(Box("Ok")->m_hidden, !c.okShown);
    EXPECT_EQ(Enter(Box("Ok")) != nullptr, c.okShown);
    EXPECT_FALSE(Box("Cancel")->m_hidden);
    EXPECT_EQ(Text(Box("Cancel")), Shown("#No"));
    ASSERT_TRUE(Enter(Box("Cancel")));
    EXPECT_EQ(Enter(Box("Cancel"))->command, "Rec no");
    EXPECT_TRUE(Box("EventTimer")->m_hidden);
    Settle();
    EXPECT_EQ(StackNames(), std::vector<std::string>{"MessageBox"});
    box->Close();
    Settle();
    EXPECT_TRUE(StackNames().empty());
  }
  // The sample's own "PopDialog" of the buttons is replaced, not added to.
  std::unique_ptr<UIMessageBox> box(ShowMessageBox("x", "Rec a", "", "A", ""));
  EXPECT_EQ(Enter(Box("Ok"))->command, "Rec a");
  EXPECT_TRUE(Box("Cancel")->m_hidden);
}

// A lone button stands in the middle of the box, under its text, whichever
// of the two it is; the next box with two finds each at its own place, in
// any order of boxes, also once the box has been on the screen.
TEST_F(Dialogs, ALoneButtonStandsInTheMiddleAndTwoStandAtTheirPlaces) {
  const Vector2 okHome = Box("Ok")->m_definedPosition;
  const Vector2 cancelHome = Box("Cancel")->m_definedPosition;
  UIWidget* text = Box("DisplayText");
  const float middle = text->m_definedPosition.x + text->m_size.x / 2;
  auto centre = [](UIWidget* button) { return button->GetScreenBox().GetCenter().x; };
  struct Case {
    const char* okCommand;
    const char* cancelCommand;
  };
  for (const Case& c : {Case{"Rec ok", ""}, Case{"Rec ok", "Rec no"}, Case{"", "Rec no"}, Case{"Rec ok", ""},
                        Case{"Rec ok", ""}, Case{"", "Rec no"}, Case{"Rec ok", "Rec no"}}) {
    SCOPED_TRACE(std::string(c.okCommand) + "/" + c.cancelCommand);
    std::unique_ptr<UIMessageBox> box(ShowMessageBox("#Yes", c.okCommand, c.cancelCommand, "#OK", "#Cancel"));
    Settle();
    UIWidget* ok = Box("Ok");
    UIWidget* cancel = Box("Cancel");
    if (*c.okCommand && *c.cancelCommand) {
      EXPECT_EQ(ok->m_definedPosition, okHome);
      EXPECT_EQ(cancel->m_definedPosition, cancelHome);
    } else {
      UIWidget* lone = *c.okCommand ? ok : cancel;
      EXPECT_NEAR(centre(lone), middle, 1.0f);
      EXPECT_EQ(lone->m_definedPosition.y, (*c.okCommand ? okHome : cancelHome).y);
    }
    box->Close();
    Settle();
  }
}

TEST_F(Dialogs, AMessageBoxCountsDownAndRunsItsTimeOutOnce) {
  std::unique_ptr<UIMessageBox> box(ShowMessageBox("Wait", "", "", "", "", "Rec late", "Closing in", 3.0));
  EXPECT_TRUE(Box("Ok")->m_hidden);
  EXPECT_TRUE(Box("Cancel")->m_hidden);
  auto* timer = dynamic_cast<UITimer*>(Box("EventTimer"));
  ASSERT_TRUE(timer);
  EXPECT_FALSE(timer->m_hidden);
  Clock clock;
  timer->SetClock(&clock);
  for (int k = 0; k < 29; ++k) {
    clock.Update(0.1);
    timer->Update();
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Text(timer).rfind("Closing in 0", 0), 0u) << Text(timer);
  for (int k = 0; k < 20; ++k) {
    clock.Update(0.1);
    timer->Update();
  }
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:late"});
  // A later box without a count-down hides the timer and stops it.
  std::unique_ptr<UIMessageBox> again(ShowMessageBox("x", "Rec a", "", "A", "", "Rec late", "", 0.0));
  EXPECT_TRUE(timer->m_hidden);
  EXPECT_FALSE(timer->m_running);
}

// At 10 frames a second the application clock, limited to 0.05 s a frame,
// runs at half speed: a box's count-down counts real time instead.
TEST_F(Dialogs, AMessageBoxCountDownCountsRealTimeInASlowGame) {
  Clock realTime;
  Clock application(&realTime);
  application.SetMaxStep(0.05);
  SetUIRealTimeClock(&realTime);
  std::unique_ptr<UIMessageBox> box(ShowMessageBox("Keep?", "", "", "", "", "Rec back", "Going back in", 15.0));
  auto* timer = dynamic_cast<UITimer*>(Box("EventTimer"));
  ASSERT_TRUE(timer);
  for (int frame = 0; frame < 145; ++frame) {
    realTime.Update(0.1);
    timer->Update();
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Text(timer).rfind("Going back in 0", 0), 0u) << Text(timer);
  for (int frame = 0; frame < 6; ++frame) {
    realTime.Update(0.1);
    timer->Update();
  }
  EXPECT_EQ(calls, std::vector<std::string>{"Rec:back"});
  SetUIRealTimeClock(nullptr);
}

TEST_F(Dialogs, ClosingABoxThatIsNoLongerOnTopLeavesTheOtherScreens) {
  std::unique_ptr<UIMessageBox> box(ShowMessageBox("x", "Rec a", "", "A", ""));
  Settle();
  Run("PopDialog");
  ui->PushDialog("Profiles");
  Settle();
  box->Close();
  Settle();
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Profiles"});
}

// Escape answers a box as its "Cancel" does, or as its only button does; a
// box without buttons is not closed by it (only its count-down or its owner
// closes it). Each box sets this afresh on the shared screen.
TEST_F(Dialogs, EscapeAnswersCancelOrTheOnlyButton) {
  struct Case {
    const char* okCommand;
    const char* cancelCommand;
    const char* answer;  // what Escape runs, or "" for nothing
  };
  for (const Case& c : {Case{"Rec yes", "Rec no", "Rec:no"}, Case{"Rec yes", "", "Rec:yes"},
                        Case{"", "Rec no", "Rec:no"}, Case{"", "", ""}, Case{"Rec yes", "Rec no", "Rec:no"}}) {
    SCOPED_TRACE(std::string(c.okCommand) + "/" + c.cancelCommand);
    calls.clear();
    std::unique_ptr<UIMessageBox> box(ShowMessageBox("#Yes", c.okCommand, c.cancelCommand, "#Yes", "#No"));
    Settle();
    ASSERT_EQ(StackNames(), std::vector<std::string>{"MessageBox"});
    Press(INPUT_KEY_ESCAPE);
    Settle();
    EXPECT_EQ(calls, *c.answer ? std::vector<std::string>{c.answer} : std::vector<std::string>{});
    EXPECT_EQ(StackNames(), std::vector<std::string>{"MessageBox"}) << "the owner closes its box";
    box->Close();
    Settle();
  }
}

// A box its owner closes (an answer's handler, the count-down's line) is
// gone at once: not fading over the screen below, which the same handler
// may close next ("PopDialog" then takes that screen, not the box again).
TEST_F(Dialogs, ABoxItsOwnerClosesGoesAtOnce) {
  auto drawn = [&] {
    std::vector<std::string> names;
    for (UIScreen* screen : ui->GetActiveScreens()) names.push_back(screen->GetName());
    return names;
  };
  // The count-down's line closes the box and the screen below it, as a
  // screen left when its question times out does.
  std::unique_ptr<UIMessageBox> box;
  std::vector<std::string> drawnAfterClose;
  EventConnection giveUp = EventSystem::Get().RegisterHandler("GiveUp", [&](const NamedParams&) {
    box->Close();
    drawnAfterClose = drawn();
    Run("PopDialog");
  });
  Clock realTime;
  SetUIRealTimeClock(&realTime);
  ui->PushDialog("Profiles");
  Settle();
  box.reset(ShowMessageBox("Keep?", "Rec yes", "Rec no", "Yes", "No", "event GiveUp", "Going back in", 2.0));
  Settle();
  ASSERT_EQ(StackNames(), (std::vector<std::string>{"Profiles", "MessageBox"}));
  for (int frame = 0; frame < 40 && drawnAfterClose.empty(); ++frame) {
    realTime.Update(0.1);
    Step(0.1);
  }
  EXPECT_EQ(drawnAfterClose, std::vector<std::string>{"Profiles"});
  Settle();
  EXPECT_TRUE(StackNames().empty()) << StackNames().back();
  EXPECT_TRUE(drawn().empty()) << drawn().front();
  SetUIRealTimeClock(nullptr);
  giveUp.disconnect();

  // Closed while it still comes in, or while it waits behind another screen
  // coming in, it never shows.
  Run("PopDialog -1");
  Settle();
  for (bool behindAnother : {false, true}) {
    SCOPED_TRACE(behindAnother ? "waiting" : "coming in");
    if (behindAnother) ui->PushDialog("Profiles");
    box.reset(ShowMessageBox("x", "Rec a", "", "A", ""));
    box->Close();
    EXPECT_EQ(drawn(), behindAnother ? std::vector<std::string>{"Profiles"} : std::vector<std::string>{});
    Settle();
    EXPECT_EQ(StackNames(), behindAnother ? std::vector<std::string>{"Profiles"} : std::vector<std::string>{});
    EXPECT_EQ(drawn(), StackNames());
    if (behindAnother) Run("PopDialog");
    Settle();
  }
}

// Closing takes the box alone: not the screen below when the box is already
// leaving by its own button's "PopDialog", and not the next box of the same
// screen when that was shown before the first was closed.
TEST_F(Dialogs, ClosingABoxTakesNoOtherScreen) {
  ui->PushDialog("Profiles");
  Settle();
  std::unique_ptr<UIMessageBox> box(ShowMessageBox("first", "PopDialog", "", "OK", ""));
  Settle();
  Press(INPUT_KEY_RETURN);
  box->Close();
  Settle();
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Profiles"});

  box.reset(ShowMessageBox("first", "Rec a", "", "A", ""));
  Settle();
  std::unique_ptr<UIMessageBox> next(ShowMessageBox("second", "Rec b", "", "B", ""));
  box->Close();
  Settle();
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Profiles", "MessageBox"}));
  EXPECT_EQ(Text(Box("DisplayText")), "second");
  next->Close();
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Profiles"});
}

TEST_F(Dialogs, AnInputBoxShowsTheButtonsItHasLinesFor) {
  struct Case {
    const char* commit;
    const char* cancel;
  };
  for (const Case& c : {Case{"OnName", "Rec no"}, Case{"OnName", ""}, Case{"", "Rec no"}}) {
    SCOPED_TRACE(std::string(c.commit) + "/" + c.cancel);
    UIInputBox box(UIInputBoxParams{"Kim", c.commit, c.cancel, "#Yes"});
    EXPECT_EQ(Text(Input("DisplayText")), Shown("#Yes"));
    EXPECT_EQ(Input("Ok")->m_hidden, *c.commit == 0);
    EXPECT_EQ(Input("Cancel")->m_hidden, *c.cancel == 0);
    if (*c.commit) EXPECT_EQ(Enter(Input("Ok"))->command, "event commitText");
    if (*c.cancel) EXPECT_EQ(Enter(Input("Cancel"))->command, "Rec no");
    box.Close();
    Settle();
  }
}

TEST_F(Dialogs, TypingIntoTheInputBoxAndEnterFireTheCommitEvent) {
  std::vector<std::string> typed;
  EventConnection connection = EventSystem::Get().RegisterHandler("OnName", [&](const NamedParams& params) {
    std::string text;
    params.Get("TextBoxContents", &text);
    typed.push_back(text);
  });
  auto* field = dynamic_cast<UITextBox*>(Input("InputText"));
  ASSERT_TRUE(field);
  field->SetContents("old");
  UIInputBox box(UIInputBoxParams{"", "OnName", "", "#Yes"});
  EXPECT_EQ(field->GetContents(), "") << "every input box starts empty";
  Settle();
  ASSERT_EQ(Screen("InputBox")->GetSelectedWidget(), field);
  Type("Ann Lee");
  Press(INPUT_KEY_RETURN);
  EXPECT_EQ(typed, std::vector<std::string>{"Ann Lee"});
  EXPECT_EQ(field->GetContents(), "Ann Lee") << "a commit keeps the text";
  connection.disconnect();
}

// --- the mediator ---------------------------------------------------------------------

// Writes the new player's file as the profile system would.
struct FileHost : ProfileListHost {
  bool SaveCurrentProfile() override { return true; }
  bool LoadCurrentProfile() override { return true; }
  bool ApplyDefaultsToAllAndSave() override {
    if (!canSave) return false;
    std::ofstream(list->GetNativeProfilePath(list->GetSelectedProfileName())) << "profile";
    return true;
  }
  std::string WhyNotSaved() const override {
    return canSave ? "" : "cannot write " + (folder / "Bo.prf.tmpAb12Cd").string() + ": No space left on device";
  }
  fs::path folder;
  ProfileList* list = nullptr;
  bool canSave = true;
};

class Mediator : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    host.folder = temp.Path();
    list = std::make_unique<ProfileList>(TeskPath("ProfileDataPath", ""), temp.Path(), &host);
    host.list = list.get();
    mediator = std::make_unique<ProfileUIMediator>(list.get());
    for (const char* name : {"UIDisplaySelectedProfile", "UIDisplayAvailableProfiles", "UISetSelectedProfile"}) {
      connections.push_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& params) {
        std::string text;
        params.Get("Text", &text);
        params.Get("String", &text);
        shown.push_back(std::string(name) + ":" + text);
      }));
    }
  }
  void TearDown() override {
    for (auto& c : connections) c.disconnect();
    mediator.reset();
    list.reset();
    Dialogs::TearDown();
  }
  void Fire(const std::string& line) {
    Run(line);
    Settle();
  }
  void Commit(const std::string& name) {
    NamedParams params;
    params.Set("TextBoxContents", name);
    EventSystem::Get().FireEvent("CreateNewProfileConfirm", &params);
    Settle();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& n : list->GetNames()) names.push_back(n.str());
    return names;
  }
  UIListBox* Players() { return dynamic_cast<UIListBox*>(Widget("Profiles", "Players")); }

  testing::TempFolder temp;
  FileHost host;
  std::unique_ptr<ProfileList> list;
  std::unique_ptr<ProfileUIMediator> mediator;
  std::vector<EventConnection> connections;
  std::vector<std::string> shown;
};

TEST_F(Mediator, WithNoPlayerTheCreateDialogOpensWithoutCancel) {
  mediator->OnShow();
  Settle();
  EXPECT_EQ(StackNames(), std::vector<std::string>{"InputBox"});
  EXPECT_TRUE(Input("Cancel")->m_hidden);
  EXPECT_FALSE(Input("Ok")->m_hidden);
  EXPECT_EQ(shown, std::vector<std::string>({"UIDisplaySelectedProfile:", "UIDisplayAvailableProfiles:"}));

  // The name typed into the sample dialog creates the player.
  Type("  Ann   Lee ");
  Press(INPUT_KEY_RETURN);
  Settle();
  EXPECT_EQ(Names(), std::vector<std::string>{"Ann Lee"});
  EXPECT_EQ(list->GetSelectedProfileName(), "Ann Lee");
  EXPECT_TRUE(fs::exists(temp.Path() / "Ann Lee.prf"));
  EXPECT_EQ(Read(temp.Path() / "Profiles.dat"), "Ann Lee\nAnn Lee\n");
  EXPECT_TRUE(StackNames().empty());
  EXPECT_EQ(mediator->GetInputBox(), nullptr);
  ASSERT_TRUE(Players());
  ASSERT_EQ(Players()->GetEntries().size(), 1u);
  EXPECT_EQ(Players()->GetSelectedString(), "Ann Lee");
  EXPECT_EQ(UnicodeToUtf8(Widget("Profiles", "CurrentName")->GetText()), "Ann Lee");

  // With a player, the create dialog can be cancelled.
  Fire("event CreateNewProfileDialog");
  EXPECT_FALSE(Input("Cancel")->m_hidden);
  Fire("event DestroyNewProfileDialog");
  EXPECT_TRUE(StackNames().empty());
}

// Committing one dialog's text box commits no box of a closed screen: the
// players' "New" dialog does not also send the empty name of the sample
// new-player box (which would make a second, randomly named player), and
// Enter in the new-player box does not commit a closed create dialog.
TEST_F(Mediator, CommittingOneBoxLeavesTheBoxesOfClosedScreensAlone) {
  ASSERT_TRUE(list->CreateProfile("Kim"));
  std::vector<std::string> entered;
  connections.push_back(EventSystem::Get().RegisterHandler("ProfileNameEntered", [&](const NamedParams& params) {
    std::string text = "(none)";
    params.Get("TextBoxContents", &text);
    entered.push_back(text);
  }));
  Fire("event CreateNewProfileDialog");
  Type("Cara");
  Press(INPUT_KEY_RETURN);
  Settle();
  EXPECT_TRUE(entered.empty()) << entered.front();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Kim", "Cara"}));
  EXPECT_EQ(list->GetSelectedProfileName(), "Cara");

  // The create dialog is closed now but keeps its commit event.
  Fire("PushDialog NewPlayer");
  ASSERT_EQ(StackNames(), std::vector<std::string>{"NewPlayer"});
  Type("Dov");
  Press(INPUT_KEY_RETURN);
  Settle();
  EXPECT_EQ(entered, std::vector<std::string>{"Dov"});
  EXPECT_EQ(StackNames(), std::vector<std::string>{"NewPlayer"}) << "no error box of the closed dialog";
  EXPECT_EQ(Names(), (std::vector<std::string>{"Kim", "Cara"}));
}

TEST_F(Mediator, RefusedNamesKeepTheDialogOpenWithTheirErrorText) {
  ASSERT_TRUE(list->CreateProfile("Kim"));
  struct Case {
    const char* typed;
    const char* error;
  };
  for (const Case& c : {Case{"", "#ProfileErrorBlankName"}, Case{"   ", "#ProfileErrorBlankName"},
                        Case{"KIM", "#ProfileErrorExistingName"}, Case{" kim ", "#ProfileErrorExistingName"},
                        Case{"../evil", "#ProfileErrorInvalidName"}, Case{"a/b", "#ProfileErrorInvalidName"},
                        Case{"x..y", "#ProfileErrorInvalidName"}, Case{"NoProfileSelected", "#ProfileErrorInvalidName"},
                        Case{"01234567890123456789012345678901234567890123456789012345678901234",
                             "#ProfileErrorInvalidName"}}) {
    SCOPED_TRACE(c.typed);
    Fire("event CreateNewProfileDialog");
    Commit(c.typed);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"InputBox", "MessageBox"}));
    EXPECT_EQ(UnicodeToUtf8(Box("DisplayText")->GetText()), UnicodeToUtf8(ExpandLocalizedText(c.error)));
    EXPECT_TRUE(Box("Cancel")->m_hidden);
    EXPECT_EQ(mediator->GetPendingName(), c.typed);
    // "OK" closes the error; the dialog is still there for another try.
    Press(INPUT_KEY_RETURN);
    Settle();
    EXPECT_EQ(StackNames(), std::vector<std::string>{"InputBox"});
    Fire("event DestroyNewProfileDialog");
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"Kim"});
  EXPECT_EQ(fs::directory_iterator(temp.Path()) == fs::directory_iterator(), false);
  EXPECT_FALSE(fs::exists(temp.Path().parent_path() / "evil.prf"));
}

// The box says why the new player could not be saved, in the system's own
// words, with the sample's text.
TEST_F(Mediator, AFailedCreationReopensTheDialogAndSaysSo) {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  MemoryFileSystem english;
  english.AddMemoryTree("GameDataPath")
      .SetFile("locale/strings/English.txt", Read(fs::path(source ? source : ".") / "data/locale/strings/English.txt"));
  ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
  ASSERT_TRUE(list->CreateProfile("Kim"));
  host.canSave = false;
  Fire("event CreateNewProfileDialog");
  Commit("Bo");
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"InputBox", "MessageBox"}));
  UnicodeString failed = ExpandLocalizedText("#ProfileCreateFailedBecause");
  ASSERT_NE(failed.find(WidenString("%s")), UnicodeString::npos) << "the sample text has the reason's place";
  failed.replace(failed.find(WidenString("%s")), 2, WidenString("No space left on device"));
  EXPECT_EQ(UnicodeToUtf8(Box("DisplayText")->GetText()), UnicodeToUtf8(failed));
  EXPECT_NE(mediator->GetInputBox(), nullptr);
  EXPECT_EQ(mediator->GetInputBox()->GetParams().initialText, "Bo");
  DeleteLocalizedStringTable();
}

// Enter pressed at once brings the saved player back; starting afresh keeps
// the saved file aside.
TEST_F(Mediator, AStillSavedPlayerCanBeRestoredOrStartedAfresh) {
  ASSERT_TRUE(list->CreateProfile("Kim"));
  ASSERT_TRUE(list->CreateProfile("Bo"));
  std::ofstream(temp.Path() / "Bo.prf", std::ios::trunc) << "saved progress";
  ASSERT_TRUE(list->DeleteProfile("Bo", false));
  for (bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "restore" : "afresh");
    Fire("event CreateNewProfileDialog");
    Commit("bo");
    EXPECT_EQ(StackNames(), std::vector<std::string>{"MessageBox"});
    EXPECT_EQ(Text(Box("Ok")), UnicodeToUtf8(ExpandLocalizedText("#ProfileReset")));
    EXPECT_EQ(Text(Box("Cancel")), UnicodeToUtf8(ExpandLocalizedText("#ProfileRestore")));
    Settle();
    EXPECT_EQ(Screen("MessageBox")->GetSelectedWidget(), Box("Cancel"));
    if (restore) {
      Press(INPUT_KEY_RETURN);
      Settle();
    } else {
      Fire(Enter(Box("Ok"))->command);
    }
    EXPECT_TRUE(StackNames().empty());
    EXPECT_TRUE(list->Contains("Bo"));
    EXPECT_EQ(Read(temp.Path() / "Bo.prf"), restore ? "saved progress" : "profile");
    EXPECT_EQ(fs::exists(temp.Path() / "Bo.prf.bad"), !restore);
    if (!restore) EXPECT_EQ(Read(temp.Path() / "Bo.prf.bad"), "saved progress");
    ASSERT_TRUE(list->DeleteProfile("Bo", false));
  }
}

TEST_F(Mediator, DeletingAsksFirstAndTheLastDeletionOpensTheCreateDialog) {
  ASSERT_TRUE(list->CreateProfile("Kim"));
  ASSERT_TRUE(list->CreateProfile("Bo"));
  mediator->OnShow();
  ui->PushDialog("Profiles");
  Settle();
  EXPECT_EQ(Players()->GetSelectedString(), "Bo");
  EXPECT_EQ(mediator->GetSelectedEntry(), "Bo");
  Fire("event DeleteSelectedProfile");
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Profiles", "MessageBox"}));
  EXPECT_EQ(Text(Box("Ok")), Shown("#Yes"));
  EXPECT_EQ(Text(Box("Cancel")), Shown("#No"));
  Fire(Enter(Box("Cancel"))->command);  // No
  EXPECT_EQ(Names(), (std::vector<std::string>{"Kim", "Bo"}));
  Fire("event DeleteSelectedProfile");
  Fire(Enter(Box("Ok"))->command);  // Yes
  EXPECT_EQ(Names(), std::vector<std::string>{"Kim"});
  EXPECT_TRUE(fs::exists(temp.Path() / "Bo.prf")) << "kept, so that it can be restored";
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Profiles"});
  ASSERT_EQ(Players()->GetEntries().size(), 1u);
  EXPECT_EQ(UnicodeToUtf8(Widget("Profiles", "CurrentName")->GetText()), "Kim") << "the deleted one still plays";

  Fire("event DeleteSelectedProfile");
  Fire(Enter(Box("Ok"))->command);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Profiles", "InputBox"}));
  EXPECT_TRUE(Input("Cancel")->m_hidden);
}

// The keyboard starts in the players' list: Down and Up choose the player
// that Delete and Select act on. The question names that player, and Enter
// pressed at once answers No.
TEST_F(Mediator, TheKeysChooseInTheListAndTheDeleteQuestionNamesThePlayerWithNoFirst) {
  for (const char* name : {"Kim", "Bo", "Ann"}) ASSERT_TRUE(list->CreateProfile(name));
  mediator->OnShow();
  ui->PushDialog("Profiles");
  Settle();
  EXPECT_EQ(Screen("Profiles")->GetSelectedWidget(), Players());
  ASSERT_EQ(Players()->GetEntries().size(), 3u);
  for (int k = 0; k < 3; ++k) Press(INPUT_KEY_UP);
  const std::string first = Players()->GetEntries()[0].first;
  const std::string second = Players()->GetEntries()[1].first;
  EXPECT_EQ(mediator->GetSelectedEntry(), first) << "the mediator follows the keys";
  Press(INPUT_KEY_DOWN);
  EXPECT_EQ(Players()->GetSelectedString(), second);
  EXPECT_EQ(mediator->GetSelectedEntry(), second);
  Press(INPUT_KEY_UP);
  EXPECT_EQ(mediator->GetSelectedEntry(), first);
  Press(INPUT_KEY_DOWN);
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Profiles"}) << "the keys stay in the list";

  Fire("event DeleteSelectedProfile");
  ASSERT_EQ(StackNames(), (std::vector<std::string>{"Profiles", "MessageBox"}));
  const std::string question = Text(Box("DisplayText"));
  if (Shown("#ProfileDeleteAsk").find("%s") != std::string::npos) {
    EXPECT_NE(question.find(second), std::string::npos) << question;
  }
  EXPECT_EQ(Screen("MessageBox")->GetSelectedWidget(), Box("Cancel"));
  Press(INPUT_KEY_RETURN);
  Settle();
  EXPECT_EQ(Names().size(), 3u) << "Enter at once keeps the player";
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Profiles"});

  // Another box of the same screen starts on its "Ok" again.
  std::unique_ptr<UIMessageBox> box(ShowMessageBox("x", "Rec a", "Rec b", "A", "B"));
  Settle();
  EXPECT_EQ(Screen("MessageBox")->GetSelectedWidget(), Box("Ok"));
}

// The new player's box marks the difficulty in force: easy at first, then
// the one last chosen, and only that one. The choice still hands the keys
// back to the name box.
TEST_F(Dialogs, TheNewPlayerBoxMarksTheChosenDifficultyOnly) {
  Run("PushDialog NewPlayer");
  Settle();
  auto marked = [&] {
    std::string shown;
    for (const char* name : {"Easy", "Medium", "Hard"}) {
      UIWidget* mark = Widget("NewPlayer", std::string(name) + "Mark");
      if (!mark) return std::string("no mark for ") + name;
      if (!mark->IsHiddenNow()) shown += name;
    }
    return shown;
  };
  EXPECT_EQ(marked(), "Easy");
  for (const char* choice : {"Medium", "Hard", "Easy", "Hard"}) {
    SCOPED_TRACE(choice);
    std::string chosen;
    EventConnection spy = EventSystem::Get().RegisterHandler(
        "DifficultySelected", [&](const NamedParams& params) { params.Get("Params", &chosen); });
    const UIOnAction* enter = Enter(Widget("NewPlayer", choice));
    ASSERT_TRUE(enter);
    Run(enter->command);
    Step(0.1);
    spy.disconnect();
    EXPECT_EQ(marked(), choice);
    EXPECT_EQ(CompareNoCase(chosen, choice), 0) << chosen;
    EXPECT_EQ(Screen("NewPlayer")->GetSelectedWidget(), Widget("NewPlayer", "Name"));
  }
}

// The sample text of the question has the place of the player's name.
TEST_F(Dialogs, TheSampleDeleteQuestionHasThePlayersName) {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  const std::string strings = Read(fs::path(source ? source : ".") / "data/locale/strings/English.txt");
  const std::size_t at = strings.find("#ProfileDeleteAsk ");
  ASSERT_NE(at, std::string::npos);
  const std::string line = strings.substr(at, strings.find('\n', at) - at);
  EXPECT_NE(line.find("%s"), std::string::npos) << line;
}

// A player's name is shown as written, on the players' screen and in the
// question that would delete them: a text key in it is no key, and its
// letters are read as the name's own (UTF-8).
TEST_F(Mediator, APlayersNameIsShownAsWritten) {
  MemoryFileSystem files;
  files.AddMemoryTree("GameDataPath")
      .SetFile("locale/strings/English.txt", "#ProfileDeleteAsk \"Delete the player %s?\"\n#CreditsText \"The credits\"\n");
  ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
  const std::string name = "#CreditsText Zo\xC3\xAB";
  ASSERT_TRUE(list->CreateProfile(name));
  mediator->OnShow();
  ui->PushDialog("Profiles");
  Settle();
  EXPECT_EQ(Text(Widget("Profiles", "CurrentName")), name);
  ASSERT_TRUE(Players());
  ASSERT_EQ(Players()->GetEntries().size(), 1u);
  EXPECT_EQ(UnicodeToUtf8(Players()->GetEntries()[0].second), name);
  Fire("event DeleteSelectedProfile");
  ASSERT_EQ(StackNames(), (std::vector<std::string>{"Profiles", "MessageBox"}));
  EXPECT_EQ(Text(Box("DisplayText")), "Delete the player " + name + "?");
  DeleteLocalizedStringTable();
}

TEST_F(Mediator, CommittingSelectsThePickedPlayerAndCancellingDoesNot) {
  ASSERT_TRUE(list->CreateProfile("Kim"));
  ASSERT_TRUE(list->CreateProfile("Bo"));
  mediator->OnShow();
  for (bool commit : {false, true}) {
    ui->PushDialog("Profiles");
    Settle();
    NamedParams pick;
    pick.Set("String", std::string("Kim"));
    EventSystem::Get().FireEvent("OnSelectedProfile", &pick);
    Fire(commit ? "event CommitSelectedProfile" : "event CancelSelectedProfile");
    EXPECT_TRUE(StackNames().empty());
    EXPECT_EQ(list->GetSelectedProfileName(), commit ? "Kim" : "Bo");
  }
}

// The players' list with the keyboard: Up and Down move the chosen row
// (without playing as it yet, and not past either end), Enter plays as it.
TEST_F(Mediator, ThePlayersListIsChosenFromWithTheArrowKeysAndEnter) {
  for (const char* name : {"Ann", "Bo", "Cy", "Dee", "Eve", "Fay", "Gus"}) ASSERT_TRUE(list->CreateProfile(name));
  mediator->OnShow();
  ui->PushDialog("Profiles");
  Settle();
  Run("SelectWidget Players");
  ASSERT_EQ(Players()->GetSelectedString(), "Gus");
  Press(INPUT_KEY_UP);
  Press(INPUT_KEY_UP);
  EXPECT_EQ(Players()->GetSelectedString(), "Eve");
  for (int k = 0; k < 10; ++k) Press(INPUT_KEY_UP);
  EXPECT_EQ(Players()->GetSelectedString(), "Ann") << "the first row stops the way up";
  Press(INPUT_KEY_DOWN);
  EXPECT_EQ(Players()->GetSelectedString(), "Bo");
  EXPECT_EQ(list->GetSelectedProfileName(), "Gus");
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Profiles"}) << "the arrows stay in the list";
  Press(INPUT_KEY_RETURN);
  Settle();
  EXPECT_EQ(list->GetSelectedProfileName(), "Bo");
  EXPECT_TRUE(StackNames().empty());
}

TEST_F(Mediator, DestroyingTheMediatorClosesItsDialogs) {
  mediator->OnShow();
  Settle();
  ASSERT_EQ(StackNames(), std::vector<std::string>{"InputBox"});
  mediator.reset();
  Settle();
  EXPECT_TRUE(StackNames().empty());
  Commit("Kim");  // nobody listens any more
  EXPECT_TRUE(list->GetNames().empty());
}

}  // namespace
}  // namespace tesk::uitests
