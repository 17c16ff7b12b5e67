// The level editor's window, pages and bindings, and the control panel's
// "Zemti4" page, with the toolkit started in this process on an X server of
// the test's own.
#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/scenes/LevelData.h"
#include "testing/PrivateDisplay.h"
#include "testing/ScopedEnv.h"
#include "tools/editor/GameEditor.h"
#include "tools/editor/internal/ClassicLevelEditorPage.h"
#include "tools/editor/internal/EditorQuestions.h"
#include "tools/editor/internal/GameEditorWindow.h"
#include "tools/editor/internal/Zemti4ControlPanelPage.h"
#include "tools/editor/tests/EditorTestFiles.h"
#include "tools/wx/WxHost.h"

namespace tesk::editortests {
namespace {

// One toolkit for the whole program, on a private X server.
class ToolkitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    m_display = std::make_unique<testing::PrivateDisplay>();
    if (!m_display->Use()) return;
    setenv("GDK_BACKEND", "x11", 1);
    // The host's application object comes with the host's start-up code.
    if (IsWxStarted()) return;
    m_init = std::make_unique<wxInitializer>();
    s_ready = m_init->IsOk() && wxTheApp && wxTheApp->CallOnInit();
  }
  void TearDown() override {
    if (s_ready && wxTheApp) wxTheApp->OnExit();
    s_ready = false;
    m_init.reset();
    m_display.reset();
  }
  static inline bool s_ready = false;

 private:
  std::unique_ptr<testing::PrivateDisplay> m_display;
  std::unique_ptr<wxInitializer> m_init;
};

[[maybe_unused]] ::testing::Environment* const g_toolkit =
    ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

constexpr const char* kVale =
    "MapPath \"maps/vale\"\nTrackFile \"path.trk\"\nLevelDisplayName \"Ember Vale\"\nLevelMusic { \"m1\" }\n";

using testing::ScopedEnv;

// Records the events a test listens for, in order.
class EventSpy : public boost::signals2::trackable {
 public:
  explicit EventSpy(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      EventSystem::Get().RegisterHandler(name, boost::bind(&EventSpy::On, this, boost::placeholders::_1));
    }
  }
  std::vector<std::string> fired;

 private:
  void On(const NamedParams& params) {
    std::string name;
    params.Get("EventName", &name);
    fired.push_back(name);
  }
};

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolkitEnvironment::s_ready) GTEST_SKIP() << "no X server for the toolkit";
    files.WriteRaw("levels/Classic/Vale01.lvl", kVale);
    files.WriteRaw("levels/Classic/Vale02.lvl", kVale);
    files.WriteRaw("levels/Classic/LOUD.LVL", kVale);
    files.WriteRaw("levels/Puzzle/Tomb.lvl", kVale);
    std::filesystem::create_directories(files.Raw() / "levels/Empty");
    for (const char* map : {"maps/vale", "maps/dune"}) {
      files.WriteRaw(std::string(map) + "/path.trk", "");
      files.WriteRaw(std::string(map) + "/BACK_01.png", "");
    }
    files.WriteRaw("ui/puzzle_queue.trk", "");  // no map
    files.Mount();
    window = new wxGameEditorWindow(nullptr, wxID_ANY, kGameEditorTitle, wxDefaultPosition, wxSize(1024, 768));
  }
  void TearDown() override {
    if (window) window->Destroy();
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
  }
  // The tree's items: each folder's text, then its levels' texts.
  std::vector<std::vector<std::string>> TreeTexts() const {
    std::vector<std::vector<std::string>> out;
    wxTreeCtrl* tree = window->GetLevelTree();
    wxTreeItemIdValue cookie, inner;
    for (wxTreeItemId f = tree->GetFirstChild(tree->GetRootItem(), cookie); f.IsOk();
         f = tree->GetNextChild(tree->GetRootItem(), cookie)) {
      std::vector<std::string> row{tree->GetItemText(f).ToStdString()};
      for (wxTreeItemId l = tree->GetFirstChild(f, inner); l.IsOk(); l = tree->GetNextChild(f, inner)) {
        row.push_back(tree->GetItemText(l).ToStdString());
      }
      out.push_back(row);
    }
    return out;
  }
  wxTreeItemId FindItem(const std::string& folder, const std::string& level = "") const {
    wxTreeCtrl* tree = window->GetLevelTree();
    wxTreeItemIdValue cookie, inner;
    for (wxTreeItemId f = tree->GetFirstChild(tree->GetRootItem(), cookie); f.IsOk();
         f = tree->GetNextChild(tree->GetRootItem(), cookie)) {
      if (tree->GetItemText(f) != folder) continue;
      if (level.empty()) return f;
      for (wxTreeItemId l = tree->GetFirstChild(f, inner); l.IsOk(); l = tree->GetNextChild(f, inner)) {
        if (tree->GetItemText(l) == level) return l;
      }
    }
    return {};
  }
  void Activate(const wxTreeItemId& item) {
    wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, window->GetLevelTree(), item);
    window->GetLevelTree()->GetEventHandler()->ProcessEvent(event);
  }
  static void Click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }

  // Types into a text control as the keyboard does (one change event).
  static void Type(wxTextCtrl* control, const std::string& text) { control->SetValue(wxString::FromUTF8(text)); }
  // Chooses an item of a choice as the mouse does.
  static void Choose(wxChoice* choice, const std::string& item) {
    ASSERT_TRUE(choice->SetStringSelection(wxString::FromUTF8(item))) << item;
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetEventObject(choice);
    chosen.SetString(wxString::FromUTF8(item));
    chosen.SetInt(choice->GetSelection());
    choice->GetEventHandler()->ProcessEvent(chosen);
  }
  // Closes the tab at `index` as its close button does: the notebook asks
  // its handlers, then deletes the page unless one refused. Whether it closed.
  bool CloseTab(int index) {
    wxAuiNotebook* notebook = window->GetNotebook();
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, notebook->GetId());
    close.SetSelection(index);
    close.SetEventObject(notebook);
    notebook->GetEventHandler()->ProcessEvent(close);
    if (!close.IsAllowed()) return false;
    notebook->DeletePage(index);
    return true;
  }
  wxString TabText(ClassicLevelEditorPage* page) const {
    return window->GetNotebook()->GetPageText(window->GetNotebook()->GetPageIndex(page));
  }

  // Nobody clicks in these tests: a question the test does not answer
  // itself is answered as unattended runs answer it.
  ScopedEnv policy{"ZEMTI_MSGBOX_POLICY", "safe"};
  EditorFiles files;
  wxGameEditorWindow* window = nullptr;
};

TEST_F(EditorWindow, TheTreeListsTheRawLevelsInLowerCaseAndActivatingALevelOpensItOnce) {
  EXPECT_EQ(window->GetSize(), wxSize(1024, 768));
  EXPECT_EQ(TreeTexts(), (std::vector<std::vector<std::string>>{{"classic", "vale01", "vale02"}, {"empty"},
                                                                 {"puzzle", "tomb"}}));
  Activate(FindItem("classic", "vale02"));
  Activate(FindItem("classic", "vale01"));
  ASSERT_EQ(window->GetNotebook()->GetPageCount(), 2u);
  ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale01.lvl");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(window->GetNotebook()->GetPageText(1), "levels/classic/vale01.lvl");
  EXPECT_EQ(page->DisplayNameControl()->GetValue(), "Ember Vale");
  EXPECT_EQ(page->TrackFileControl()->GetValue(), "path.trk");
  EXPECT_EQ(page->MapControl()->GetStringSelection(), "maps/vale");

  // Open already: its tab is selected and the file is not read again.
  files.WriteRaw("levels/Classic/Vale01.lvl", "LevelDisplayName \"Changed on disk\"\n");
  window->GetNotebook()->SetSelection(0);
  Activate(FindItem("classic", "vale01"));
  EXPECT_EQ(window->GetNotebook()->GetPageCount(), 2u);
  EXPECT_EQ(window->GetNotebook()->GetSelection(), 1);
  EXPECT_EQ(page->DisplayNameControl()->GetValue(), "Ember Vale");

  // Folders only fold: neither a folder with levels nor an empty one opens anything.
  Activate(FindItem("classic"));
  Activate(FindItem("empty"));
  EXPECT_EQ(window->GetNotebook()->GetPageCount(), 2u);
}

TEST_F(EditorWindow, TheTreeTakesTheKeyboardWithTheFirstFolderSelectedUnlessSomethingIs) {
  // The tree's keys act only on a selected item: without one, arrows and
  // Enter would do nothing.
  window->FocusLevelTree();
  wxTreeCtrl* tree = window->GetLevelTree();
  ASSERT_TRUE(tree->GetSelection().IsOk());
  EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "classic");

  tree->SelectItem(FindItem("puzzle", "tomb"));
  window->FocusLevelTree();
  EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "tomb");
}

TEST_F(EditorWindow, ClosingATabAndOpeningTheLevelAgainReadsTheFileAgain) {
  window->OpenLevel("vale01", "classic");
  files.WriteRaw("levels/Classic/Vale01.lvl", "LevelDisplayName \"Changed on disk\"\n");
  wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, window->GetNotebook()->GetId());
  close.SetSelection(0);
  close.SetEventObject(window->GetNotebook());
  window->GetNotebook()->GetEventHandler()->ProcessEvent(close);
  window->GetNotebook()->DeletePage(0);
  EXPECT_EQ(window->FindOpenPage("levels/classic/vale01.lvl"), nullptr);
  window->OpenLevel("vale01", "classic");
  ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale01.lvl");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->DisplayNameControl()->GetValue(), "Changed on disk");
}

TEST_F(EditorWindow, ControlsEditTheLevelInMemoryResetRestoresAndSaveWrites) {
  window->OpenLevel("vale01", "classic");
  ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale01.lvl");
  ASSERT_NE(page, nullptr);
  page->DisplayNameControl()->SetValue("Ember Vale II");  // as typing does
  page->MapControl()->SetStringSelection("maps/dune");
  wxCommandEvent chosen(wxEVT_CHOICE, page->MapControl()->GetId());
  chosen.SetEventObject(page->MapControl());
  chosen.SetString("maps/dune");
  page->MapControl()->GetEventHandler()->ProcessEvent(chosen);
  EXPECT_EQ(page->Document().GetData()->GetDisplayName(), "Ember Vale II");
  EXPECT_EQ(page->Document().GetData()->GetMapPath().GetRootAlias(), "GameDataPath");
  EXPECT_EQ(page->Document().GetData()->GetMapPath().GetRelativePath(), "maps/dune");
  EXPECT_EQ(files.ReadRaw("levels/Classic/Vale01.lvl"), kVale);

  Click(page->ResetButton());
  EXPECT_EQ(page->DisplayNameControl()->GetValue(), "Ember Vale");
  EXPECT_EQ(page->Document().GetData()->GetDisplayName(), "Ember Vale");

  // After Reset the controls are bound to the new level data.
  page->DisplayNameControl()->SetValue("Saved Vale");
  page->SetSavePrompts({[](const std::string&) {
                          ADD_FAILURE() << "a writable level needs no question";
                          return false;
                        },
                        {}, {}});
  Click(page->SaveButton());
  const std::string saved = files.ReadRaw("levels/Classic/Vale01.lvl");
  EXPECT_NE(saved.find("LevelDisplayName \"Saved Vale\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("LevelMusic"), std::string::npos) << saved;
}

TEST_F(EditorWindow, SaveOfAReadOnlyLevelAnsweredNoWritesNothing) {
  std::filesystem::permissions(files.Raw() / "levels/Classic/Vale01.lvl", std::filesystem::perms::owner_read);
  window->OpenLevel("vale01", "classic");
  ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale01.lvl");
  ASSERT_NE(page, nullptr);
  page->DisplayNameControl()->SetValue("Not saved");
  int asked = 0;
  page->SetSavePrompts({[&](const std::string&) {
                          ++asked;
                          return false;
                        },
                        {}, [](const std::string&) {
                          ADD_FAILURE() << "No must not check out";
                          return false;
                        }});
  EXPECT_EQ(page->Save(), SaveOutcome::kDeclined);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(files.ReadRaw("levels/Classic/Vale01.lvl"), kVale);
}

TEST_F(EditorWindow, PlayCooksAnnouncesAndClosingTheWindowSaysSo) {
  EventSpy spy({"CookAssets", "ReloadLevels", "GameEditorWindowClosed"});
  window->OpenLevel("tomb", "puzzle");
  ClassicLevelEditorPage* page = window->FindOpenPage("levels/puzzle/tomb.lvl");
  ASSERT_NE(page, nullptr);
  Click(page->PlayButton());
  EXPECT_EQ(spy.fired, (std::vector<std::string>{"CookAssets", "ReloadLevels"}));
  EXPECT_EQ(page->Document().GetLevelName(), "tomb");
  EXPECT_EQ(page->Document().GetModeName(), "puzzle");
  window->Close(true);
  window = nullptr;
  EXPECT_EQ(spy.fired.back(), "GameEditorWindowClosed");
}

// A typed edit is never dropped without a question: the tab is marked, and
// closing the tab, the editor or the game asks first. Save writes and
// closes, Discard closes, Cancel keeps the page with its edits and mark.
TEST_F(EditorWindow, ClosingTheTabTheEditorOrTheGameOverUnsavedEditsAsksFirst) {
  enum class Close { kTab, kEditor, kGame };
  const char* const closeNames[] = {"the tab", "the editor", "the game"};
  const char* const answerNames[] = {"Save", "Discard", "Cancel"};
  for (Close close : {Close::kTab, Close::kEditor, Close::kGame}) {
    for (UnsavedEditsAnswer answer :
         {UnsavedEditsAnswer::kSave, UnsavedEditsAnswer::kDiscard, UnsavedEditsAnswer::kCancel}) {
      SCOPED_TRACE(std::string(closeNames[static_cast<int>(close)]) + ", " +
                   answerNames[static_cast<int>(answer)]);
      files.WriteRaw("levels/Classic/Vale01.lvl", kVale);
      if (window == nullptr) {
        window = new wxGameEditorWindow(nullptr, wxID_ANY, kGameEditorTitle, wxDefaultPosition, wxSize(1024, 768));
      }
      std::vector<std::string> asked;
      window->SetUnsavedEditsQuestion([&](wxWindow*, const std::string& name) {
        asked.push_back(name);
        return answer;
      });
      window->OpenLevel("vale02", "classic");  // unedited: never asked about
      window->OpenLevel("vale01", "classic");
      ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale01.lvl");
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(TabText(page), "levels/classic/vale01.lvl");
      Type(page->DisplayNameControl(), "Typed Vale");
      EXPECT_EQ(TabText(page), "levels/classic/vale01.lvl *");

      bool closed = false;
      switch (close) {
        case Close::kTab: closed = CloseTab(window->GetNotebook()->GetPageIndex(page)); break;
        case Close::kEditor: closed = window->Close(false); break;
        case Close::kGame: closed = window->SettleUnsavedEdits(); break;
      }
      EXPECT_EQ(asked, std::vector<std::string>{"levels/classic/vale01.lvl"});
      EXPECT_EQ(closed, answer != UnsavedEditsAnswer::kCancel);
      const std::string file = files.ReadRaw("levels/Classic/Vale01.lvl");
      if (answer == UnsavedEditsAnswer::kSave) {
        EXPECT_NE(file.find("LevelDisplayName \"Typed Vale\""), std::string::npos) << file;
      } else {
        EXPECT_EQ(file, kVale);
      }
      if (answer == UnsavedEditsAnswer::kCancel) {
        ASSERT_EQ(window->FindOpenPage("levels/classic/vale01.lvl"), page);
        EXPECT_EQ(page->DisplayNameControl()->GetValue(), "Typed Vale");
        EXPECT_EQ(TabText(page), "levels/classic/vale01.lvl *");
      } else if (close == Close::kTab) {
        EXPECT_EQ(window->FindOpenPage("levels/classic/vale01.lvl"), nullptr);
      }
      // Each case starts with a fresh window.
      window->Destroy();
      window = nullptr;
      wxTheApp->ProcessPendingEvents();
    }
  }
}

// Nobody to click (tests, unattended runs): the question is logged and
// answered as the game's message boxes are, the edits kept by default.
TEST_F(EditorWindow, UnattendedTheUnsavedEditsAreSavedUnlessThePolicySaysNo) {
  const std::pair<const char*, bool> cases[] = {{"safe", true}, {"yes", true}, {"no", false}};
  for (const auto& [answer, saved] : cases) {
    SCOPED_TRACE(answer);
    ScopedEnv unattended("ZEMTI_MSGBOX_POLICY", answer);
    files.WriteRaw("levels/Classic/Vale01.lvl", kVale);
    window->OpenLevel("vale01", "classic");
    ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale01.lvl");
    ASSERT_NE(page, nullptr);
    Type(page->DisplayNameControl(), "Typed Vale");
    ASSERT_TRUE(CloseTab(window->GetNotebook()->GetPageIndex(page)));
    EXPECT_EQ(files.ReadRaw("levels/Classic/Vale01.lvl").find("\"Typed Vale\"") != std::string::npos, saved);
  }
  // The questions of a save: no check-out, and nowhere to save a level
  // whose file is gone, since nobody can choose a file.
  const SavePrompts prompts = DialogSavePrompts(window);
  EXPECT_FALSE(prompts.askCheckOut("\"x.lvl\" is not checked out. Would you like to check it out?"));
  EXPECT_EQ(prompts.askWhereToSave("gone", "/nowhere/x.lvl"), std::nullopt);
}

// A save whose file changed outside: the tab then shows what the file
// holds, and a value chosen again (even the one read first) is written.
TEST_F(EditorWindow, AfterASaveTheTabShowsTheFileAndEveryChoiceIsWritten) {
  window->OpenLevel("vale02", "classic");
  ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale02.lvl");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->MapControl()->GetStringSelection(), "maps/vale");
  files.WriteRaw("levels/Classic/Vale02.lvl",
                 "MapPath \"/maps/dune\"\nTrackFile \"path.trk\"\nLevelDisplayName \"Ember Vale\"\n");
  Type(page->DisplayNameControl(), "Merged Vale");
  ASSERT_EQ(page->Save(), SaveOutcome::kWritten);
  EXPECT_EQ(files.ReadRaw("levels/Classic/Vale02.lvl"),
            "MapPath \"/maps/dune\"\nTrackFile \"path.trk\"\nLevelDisplayName \"Merged Vale\"\n");
  EXPECT_EQ(page->MapControl()->GetStringSelection(), "maps/dune");
  EXPECT_EQ(page->DisplayNameControl()->GetValue(), "Merged Vale");
  EXPECT_EQ(TabText(page), "levels/classic/vale02.lvl");

  // The controls are bound to the level read after the save.
  Choose(page->MapControl(), "maps/vale");
  EXPECT_EQ(TabText(page), "levels/classic/vale02.lvl *");
  ASSERT_EQ(page->Save(), SaveOutcome::kWritten);
  EXPECT_EQ(files.ReadRaw("levels/Classic/Vale02.lvl"),
            "MapPath \"maps/vale\"\nTrackFile \"path.trk\"\nLevelDisplayName \"Merged Vale\"\n");
  EXPECT_EQ(page->MapControl()->GetStringSelection(), "maps/vale");
}

// A level renamed outside while its tab is open: Save asks where to save,
// and the tab follows the file it saved to.
TEST_F(EditorWindow, ALevelSavedUnderANewNameRenamesItsTab) {
  window->OpenLevel("vale02", "classic");
  ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale02.lvl");
  ASSERT_NE(page, nullptr);
  std::filesystem::rename(files.Raw() / "levels/Classic/Vale02.lvl", files.Raw() / "levels/Classic/Vale07.lvl");
  Type(page->DisplayNameControl(), "Renamed Vale");
  SavePrompts prompts;
  std::vector<std::string> told;
  prompts.askWhereToSave = [&](const std::string& message, const std::string&) -> std::optional<std::string> {
    told.push_back(message);
    return (files.Raw() / "levels/Classic/Vale07.lvl").string();
  };
  prompts.askSaveInto = [](const std::string&) { return true; };
  page->SetSavePrompts(prompts);
  ASSERT_EQ(page->Save(), SaveOutcome::kWritten);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("\"levels/classic/vale02.lvl\" is gone"), std::string::npos) << told[0];
  EXPECT_FALSE(std::filesystem::exists(files.Raw() / "levels/Classic/Vale02.lvl"));
  EXPECT_NE(files.ReadRaw("levels/Classic/Vale07.lvl").find("\"Renamed Vale\""), std::string::npos);
  // One case, as the tree shows it: opening the level from the tree selects
  // this tab.
  EXPECT_EQ(TabText(page), "levels/classic/vale07.lvl");
  EXPECT_EQ(window->FindOpenPage("levels/classic/vale07.lvl"), page);
  EXPECT_EQ(window->FindOpenPage("levels/classic/vale02.lvl"), nullptr);
  window->OpenLevel("vale07", "classic");
  EXPECT_EQ(window->GetNotebook()->GetPageCount(), 1u);
}

// A level whose file is gone, saved where the developer chooses: a level
// open in another tab is refused (asked again), an existing one is asked
// about and kept by the default answer; no file ends up in two tabs, and
// the other tab keeps its own unsaved edits.
TEST_F(EditorWindow, AGoneLevelIsNeverSavedIntoALevelOpenInAnotherTabNorIntoOneKept) {
  window->OpenLevel("vale02", "classic");
  ClassicLevelEditorPage* other = window->FindOpenPage("levels/classic/vale02.lvl");
  ASSERT_NE(other, nullptr);
  Type(other->DisplayNameControl(), "Vale02's own edit");
  window->OpenLevel("vale01", "classic");
  ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale01.lvl");
  ASSERT_NE(page, nullptr);
  std::filesystem::remove(files.Raw() / "levels/Classic/Vale01.lvl");
  files.WriteRaw("levels/Classic/Vale03.lvl", kVale);
  Type(page->DisplayNameControl(), "Lair");
  std::vector<std::string> asked, askedInto;
  const std::vector<std::string> places = {"levels/Classic/Vale02.lvl", "levels/Classic/Vale03.lvl"};
  SavePrompts prompts;
  prompts.askWhereToSave = [&](const std::string& message, const std::string&) -> std::optional<std::string> {
    asked.push_back(message);
    if (asked.size() > places.size()) return std::nullopt;
    return (files.Raw() / places[asked.size() - 1]).string();
  };
  prompts.askSaveInto = [&](const std::string& question) {
    askedInto.push_back(question);
    return false;  // the default: keep it
  };
  page->SetSavePrompts(prompts);
  EXPECT_EQ(page->Save(), SaveOutcome::kNoPlace);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_NE(asked[1].find("\"levels/Classic/Vale02.lvl\" is open in another tab"), std::string::npos) << asked[1];
  EXPECT_NE(asked[2].find("\"levels/Classic/Vale03.lvl\" was kept as it is"), std::string::npos) << asked[2];
  ASSERT_EQ(askedInto.size(), 1u) << "only the existing level that is not open is asked about";
  EXPECT_NE(askedInto[0].find("\"levels/Classic/Vale03.lvl\" already exists"), std::string::npos);
  EXPECT_EQ(files.ReadRaw("levels/Classic/Vale02.lvl"), kVale);
  EXPECT_EQ(files.ReadRaw("levels/Classic/Vale03.lvl"), kVale);
  EXPECT_EQ(window->GetNotebook()->GetPageCount(), 2u);
  EXPECT_EQ(TabText(page), "levels/classic/vale01.lvl *");
  EXPECT_EQ(TabText(other), "levels/classic/vale02.lvl *");
  EXPECT_EQ(other->DisplayNameControl()->GetValue(), "Vale02's own edit");
}

// A save refused for a value that would not read back says why, under a
// caption that says so; the file stays and the tab keeps its edit.
TEST_F(EditorWindow, AValueThatWouldNotReadBackIsRefusedWithTheReason) {
  window->OpenLevel("vale01", "classic");
  ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale01.lvl");
  ASSERT_NE(page, nullptr);
  Type(page->DisplayNameControl(), "Lair // Not Comment");
  std::vector<std::pair<std::string, std::string>> told;
  SavePrompts prompts;
  prompts.tell = [&](const std::string& caption, const std::string& m) { told.emplace_back(caption, m); };
  page->SetSavePrompts(prompts);
  Click(page->SaveButton());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, "Level not saved");
  EXPECT_NE(told[0].second.find("The Display Name \"Lair // Not Comment\" cannot be saved: \"//\" starts a comment"),
            std::string::npos)
      << told[0].second;
  EXPECT_EQ(files.ReadRaw("levels/Classic/Vale01.lvl"), kVale);
  EXPECT_EQ(TabText(page), "levels/classic/vale01.lvl *");
  EXPECT_EQ(page->DisplayNameControl()->GetValue(), "Lair // Not Comment");
}

// A level the editor could not read (gone while listed, a folder that is
// no mode): its tab says why and takes no typing; Save is off, and nothing
// marks the tab. Reset reads the level once it is there.
TEST_F(EditorWindow, ATabForALevelThatCouldNotBeReadSaysWhyAndTakesNoTyping) {
  struct Case {
    const char* folder;
    const char* level;
    const char* why;
  };
  files.WriteRaw("levels/Empty/lost.lvl", kVale);
  const Case cases[] = {
      {"classic", "vale02", "does not exist"},
      {"empty", "lost", "\"empty\" is no game mode"},
  };
  std::filesystem::remove(files.Raw() / "levels/Classic/Vale02.lvl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    window->OpenLevel(c.level, c.folder);
    ClassicLevelEditorPage* page =
        window->FindOpenPage(std::string("levels/") + c.folder + "/" + c.level + ".lvl");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->NoteControl()->IsShown());
    const std::string note = page->NoteControl()->GetLabel().ToStdString(wxConvUTF8);
    EXPECT_NE(note.find("Nothing to edit"), std::string::npos) << note;
    EXPECT_NE(note.find(c.why), std::string::npos) << note;
    EXPECT_FALSE(page->DisplayNameControl()->IsEnabled());
    EXPECT_FALSE(page->TrackFileControl()->IsEnabled());
    EXPECT_FALSE(page->MapControl()->IsEnabled());
    EXPECT_FALSE(page->SaveButton()->IsEnabled());
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(TabText(page), std::string("levels/") + c.folder + "/" + c.level + ".lvl");
  }
  files.WriteRaw("levels/Classic/Vale02.lvl", kVale);
  ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale02.lvl");
  Click(page->ResetButton());
  EXPECT_FALSE(page->NoteControl()->IsShown());
  EXPECT_TRUE(page->DisplayNameControl()->IsEnabled());
  EXPECT_TRUE(page->MapControl()->IsEnabled());
  EXPECT_TRUE(page->SaveButton()->IsEnabled());
  EXPECT_EQ(page->DisplayNameControl()->GetValue(), "Ember Vale");
}

// A field a file the level includes sets is shown, takes no typing, and the
// note says which file to edit; the other fields are edited as ever.
TEST_F(EditorWindow, AFieldSetInAnIncludedFileIsShownReadOnlyNamingThatFile) {
  files.WriteRaw("levels/Classic/Vale01.lvl", "MapPath \"maps/vale\"\n#include \"Names.inc\"\n");
  files.WriteRaw("levels/Classic/Names.inc", "LevelDisplayName \"Shared\"\n");
  window->OpenLevel("vale01", "classic");
  ClassicLevelEditorPage* page = window->FindOpenPage("levels/classic/vale01.lvl");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->DisplayNameControl()->GetValue(), "Shared");
  EXPECT_FALSE(page->DisplayNameControl()->IsEnabled());
  EXPECT_TRUE(page->TrackFileControl()->IsEnabled());
  EXPECT_TRUE(page->SaveButton()->IsEnabled());
  const std::string note = page->NoteControl()->GetLabel().ToStdString(wxConvUTF8);
  EXPECT_EQ(note, "Display Name is set in \"levels/classic/Names.inc\", which this level includes: edit it there.");
  EXPECT_TRUE(page->NoteControl()->IsShown());
}

// The tree is the only way to open a level: its pane cannot be closed, by
// a button or otherwise (a floating pane's window).
TEST_F(EditorWindow, TheLevelsPaneCannotBeClosed) {
  wxAuiPaneInfo& pane = window->LevelTreePane();
  ASSERT_TRUE(pane.IsOk());
  EXPECT_FALSE(pane.HasCloseButton());
  wxAuiManager* manager = wxAuiManager::GetManager(window);
  ASSERT_NE(manager, nullptr);
  wxAuiManagerEvent click(wxEVT_AUI_PANE_BUTTON);
  click.SetManager(manager);
  click.SetPane(&pane);
  click.SetButton(wxAUI_BUTTON_CLOSE);
  manager->ProcessEvent(click);
  EXPECT_TRUE(window->LevelTreePane().IsShown());
}

class GamePage : public EditorWindow {};

TEST_F(GamePage, OffersEveryLevelAndLoadsTheChosenFileAtTheChosenDifficulty) {
  files.WriteData("levels/classic/Level01.lvl", kVale);
  files.WriteData("levels/classic/Level02.lvl", kVale);
  files.WriteData("old/classic/Level01.lvl", kVale);
  files.Mount();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "page");
  auto* page = new wxZemti4ControlPanelPage(frame);
  EXPECT_EQ(page->GetName(), "Zemti4");
  ASSERT_EQ(page->LevelChoice()->GetCount(), 3u);
  EXPECT_EQ(page->LevelChoice()->GetString(0), "classic/Level01.lvl");
  EXPECT_EQ(page->DifficultyChoice()->GetStringSelection(), "easy");
  page->LevelChoice()->SetSelection(0);
  page->DifficultyChoice()->SetStringSelection("hard");
  EXPECT_EQ(page->LoadLine(), "Load Level01 classic hard");
  page->LevelChoice()->SetSelection(2);  // old/classic/Level01.lvl: not what Load would play
  EXPECT_EQ(page->LevelChoice()->GetStringSelection(), "classic/Level01.lvl");
  EXPECT_EQ(page->LoadLine(), "");
  frame->Destroy();
}

}  // namespace
}  // namespace tesk::editortests
