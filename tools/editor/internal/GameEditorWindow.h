#pragma once
// wxGameEditorWindow: the "Zemti4 Level Editor" frame: a tree of the raw
// data's level folders and levels docked on the left, and a notebook with a
// tab per open level. Double-clicking (or Enter on) a level opens it, or
// selects its tab when it is open; the tab's first field then has the
// keyboard. It is a developer frame (window name "LevelEditor"): made
// hidden, it opens where it was last closed, at its size, at the wx host's
// next update, the level tree taking the keyboard whenever it is shown.
// Closing the frame saves its layout, destroys it and fires
// "GameEditorWindowClosed". Private to the level editor.
#include <wx/aui/aui.h>
#include <wx/aui/auibook.h>
#include <wx/treectrl.h>

#include "tools/wx/internal/wxTeskFrame.h"

#include <boost/signals2/trackable.hpp>
#include <map>
#include <string>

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
  // The page open under that name (the level file's relative path), or null.
  ClassicLevelEditorPage* FindOpenPage(const std::string& name) const;

 private:
  void CreateNotebook();
  void CreateLevelTree();
  void FillLevelTree();
  void OnTreeItemActivated(wxTreeEvent& event);
  void OnPageClose(wxAuiNotebookEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnShown(wxShowEvent& event);
  void OnClose(wxCloseEvent& event);

  wxAuiManager m_manager;
  wxTreeCtrl* m_tree = nullptr;
  wxAuiNotebook* m_notebook = nullptr;
  std::map<wxString, ClassicLevelEditorPage*> m_openPages;
};

}  // namespace tesk
