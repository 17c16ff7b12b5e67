#pragma once
// ClassicLevelEditorPage: one open level in the editor's notebook: the
// buttons Save, Reset and Play, and the level's "Display Name", "Track File"
// and "Map" bound to its level data. Its tab shows the level file's path in
// lower case (as the level tree names it), followed by " *" while the page
// has edits that are not saved. A note under the fields says why a field
// takes no typing (a file the level includes sets it) or why the page is
// empty (the level could not be read: then no field takes typing and Save
// is off until Reset reads it). Private to the level editor.
//
//   auto* page = new ClassicLevelEditorPage(notebook, wxID_ANY, "levels/classic/vale01.lvl");
//   notebook->AddPage(page, page->GetName(), true);
//   page->Load(LevelFilePath("classic", "vale01"));
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

#include "tools/editor/LevelDocument.h"
#include "tools/editor/LevelSaver.h"
#include "tools/editor/internal/ControlBinding.h"

namespace tesk {

class ClassicLevelEditorPage : public wxPanel {
 public:
  ClassicLevelEditorPage(wxWindow* parent, wxWindowID id, const wxString& name,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxTAB_TRAVERSAL);
  ~ClassicLevelEditorPage() override;

  // Reads the level (dropping unsaved edits) and shows its fields.
  void Load(const TeskPath& path);
  // Gives the keyboard to the display name, or to the track file when the
  // display name takes no typing (the fields follow it in tab order, the
  // buttons before it).
  void FocusFirstField();
  // Writes the level data over its file (asking to check a read-only file
  // out first, or where to save when the file is gone); what happened. Once
  // written the fields show what the file holds, and a level saved under
  // another name renames the page and its tab.
  SaveOutcome Save();
  // Whether the page has edits that are not saved.
  bool IsModified() const { return m_document.IsModified(); }
  // The tab's text: the page's name, " *" after it while modified.
  wxString TabText() const;
  // Called after a save gave the page another name (its old name given).
  void SetRenamedHandler(std::function<void(const wxString& oldName)> handler) { m_renamed = std::move(handler); }
  // Answers whether a level file is open in another page: a save never
  // takes such a file as its new place.
  void SetOpenElsewhereCheck(std::function<bool(const TeskPath&)> check) { m_openElsewhere = std::move(check); }
  // Fires "CookAssets" and "ReloadLevels", then plays the saved file with
  // "Load <level> <mode>".
  void Play();

  // The questions and messages of Save; by default dialogs and p4.
  void SetSavePrompts(SavePrompts prompts) { m_prompts = std::move(prompts); }

  const LevelDocument& Document() const { return m_document; }
  wxTextCtrl* DisplayNameControl() const { return m_displayNameText; }
  wxTextCtrl* TrackFileControl() const { return m_trackFileText; }
  wxChoice* MapControl() const { return m_mapChoice; }
  // The note under the fields ("" and hidden when there is nothing to say).
  wxStaticText* NoteControl() const { return m_note; }
  wxButton* SaveButton() const { return m_saveButton; }
  wxButton* ResetButton() const { return m_resetButton; }
  wxButton* PlayButton() const { return m_playButton; }

 private:
  void FillTrackFileChoice();
  // Binds the controls to the document's level data and shows its values.
  void ShowDocument();
  // Puts TabText on the page's tab.
  void UpdateTab();

  LevelDocument m_document;
  SavePrompts m_prompts;
  std::function<void(const wxString&)> m_renamed;
  std::function<bool(const TeskPath&)> m_openElsewhere;
  wxButton* m_saveButton = nullptr;
  wxButton* m_resetButton = nullptr;
  wxButton* m_playButton = nullptr;
  wxTextCtrl* m_displayNameText = nullptr;
  wxTextCtrl* m_trackFileText = nullptr;
  wxChoice* m_mapChoice = nullptr;
  wxStaticText* m_note = nullptr;
  std::unique_ptr<ControlBinding<wxTextCtrl>> m_displayName;
  std::unique_ptr<ControlBinding<wxTextCtrl>> m_trackFile;
  std::unique_ptr<ControlBinding<wxChoice>> m_map;
};

}  // namespace tesk
