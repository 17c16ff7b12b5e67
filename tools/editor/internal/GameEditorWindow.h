#pragma once
// wxGameEditorWindow: the "Zemti4 Level Editor" frame: a tree of the raw
// data's level folders and levels docked on the left, and a notebook with a
// tab per open level. Double-clicking (or Enter on) a level opens it, or
// selects its tab when it is open; the tab's first field then has the
// keyboard. It is a developer frame (window name "LevelEditor"): made
// hidden, it opens where it was last closed, at its size, at the wx host's
// next update, the level tree taking the keyboard whenever it is shown.
// The level tree's pane ("Levels") cannot be closed: without it no level
// opens. A tab, the frame or the game closing with unsaved edits in a page
// asks first (Save / Discard / Cancel, see EditorQuestions.h); Cancel, or a
// save that did not happen, keeps it open. Closing the frame saves its
// layout, destroys it and fires "GameEditorWindowClosed". Private to the
// level editor.
#include <wx/aui/aui.h>
#include <wx/aui/auibook.h>
#include <wx/treectrl.h>

#include "tools/wx/internal/wxTeskFrame.h"

#include <boost/signals2/trackable.hpp>
#include <functional>
#include <map>
#include <string>

#include "tools/editor/internal/EditorQuestions.h"

namespace tesk {

class ClassicLevelEditorPage;

inline constexpr const char* kGameEditorWindowName = "LevelEditor";

class wxGameEditorWindow : public wxTeskFrame, public boost::signals2::trackable {
 public:
  wxGameEditorWindow(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size);
  ~wxGameEditorWindow() override;

  // Opens levels/<folder>/<level>.lvl of the raw data in a tab, or selects
  // the tab that has it.
  void OpenLevel(const std::string& level, const std::string& folder);

  // Gives the level tree the keyboard, its first folder selected when
  // nothing is, so that the arrow keys and Enter open a level at once.
  void FocusLevelTree();

  wxTreeCtrl* GetLevelTree() const { return m_tree; }
  wxAuiNotebook* GetNotebook() const { return m_notebook; }
  // The page open under that name (the level file's relative path in lower
  // case, see LevelPageName), or null.
  ClassicLevelEditorPage* FindOpenPage(const std::string& name) const;
  wxAuiPaneInfo& LevelTreePane() { return m_manager.GetPane(m_tree); }

  // Before the game closes: asks about every page with unsaved edits, in
  // tab order, the editor brought to the front first; false when the
  // developer cancelled or a save did not happen (the game then goes on).
  bool SettleUnsavedEdits();
  // As the game ends with no one asked (the system ends it): every page's
  // unsaved edits go to a copy beside its level file, nothing shown.
  void KeepUnsavedEditsBeside();
  // The question asked for each page with unsaved edits (tests answer it).
  void SetUnsavedEditsQuestion(std::function<UnsavedEditsAnswer(wxWindow*, const std::string&)> ask) {
    m_askUnsaved = std::move(ask);
  }

 private:
  void CreateNotebook();
  void CreateLevelTree();
  void FillLevelTree();
  void OnTreeItemActivated(wxTreeEvent& event);
  void OnPageClose(wxAuiNotebookEvent& event);
  void OnPaneClose(wxAuiManagerEvent& event);
  // Asks about the page's unsaved edits (its tab selected); true when it
  // may close: saved, discarded, or nothing to ask.
  bool SettlePage(ClassicLevelEditorPage* page);
  void OnPageRenamed(ClassicLevelEditorPage* page, const wxString& oldName);
  void OnActivate(wxActivateEvent& event);
  void OnShown(wxShowEvent& event);
  void OnClose(wxCloseEvent& event);

  wxAuiManager m_manager;
  wxTreeCtrl* m_tree = nullptr;
  wxAuiNotebook* m_notebook = nullptr;
  std::map<wxString, ClassicLevelEditorPage*> m_openPages;
  std::function<UnsavedEditsAnswer(wxWindow*, const std::string&)> m_askUnsaved = AskAboutUnsavedEdits;
};

}  // namespace tesk
