#pragma once
// wxGameEditorWindow: the "Zemti4 Level Editor" frame: a tree of the raw
// data's level folders and levels docked on the left, and a notebook with a
// tab per open level. Double-clicking (or Enter on) a level opens it, or
// selects its tab when it is open; the tab's first field then has the
// keyboard. Closing the frame destroys it and fires
// "GameEditorWindowClosed". Private to the level editor.
#include <wx/aui/aui.h>
#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include <boost/signals2/trackable.hpp>
#include <map>
#include <string>

namespace tesk {

class ClassicLevelEditorPage;

class wxGameEditorWindow : public wxFrame, public boost::signals2::trackable {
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
  void OnClose(wxCloseEvent& event);

  wxAuiManager m_manager;
  wxTreeCtrl* m_tree = nullptr;
  wxAuiNotebook* m_notebook = nullptr;
  std::map<wxString, ClassicLevelEditorPage*> m_openPages;
};

}  // namespace tesk
