#pragma once
// ClassicLevelEditorPage: one open level in the editor's notebook: the
// buttons Save, Reset and Play, and the level's "Display Name", "Track File"
// and "Map" bound to its level data. Private to the level editor.
//
//   auto* page = new ClassicLevelEditorPage(notebook, wxID_ANY, "levels/classic/vale01.lvl");
//   page->Load(LevelFilePath("classic", "vale01"));
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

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
  // Gives the keyboard to the display name (the fields follow it in tab
  // order, the buttons before it).
  void FocusFirstField();
  // Writes the level data over its file (asking to check a read-only file
  // out first); what happened.
  SaveOutcome Save();
  // Fires "CookAssets" and "ReloadLevels", then plays the saved file with
  // "Load <level> <mode>".
  void Play();

  // The questions and messages of Save; by default message boxes and p4.
  void SetSavePrompts(SavePrompts prompts) { m_prompts = std::move(prompts); }

  const LevelDocument& Document() const { return m_document; }
  wxTextCtrl* DisplayNameControl() const { return m_displayNameText; }
  wxTextCtrl* TrackFileControl() const { return m_trackFileText; }
  wxChoice* MapControl() const { return m_mapChoice; }
  wxButton* SaveButton() const { return m_saveButton; }
  wxButton* ResetButton() const { return m_resetButton; }
  wxButton* PlayButton() const { return m_playButton; }

 private:
  void FillTrackFileChoice();

  LevelDocument m_document;
  SavePrompts m_prompts;
  wxButton* m_saveButton = nullptr;
  wxButton* m_resetButton = nullptr;
  wxButton* m_playButton = nullptr;
  wxTextCtrl* m_displayNameText = nullptr;
  wxTextCtrl* m_trackFileText = nullptr;
  wxChoice* m_mapChoice = nullptr;
  std::unique_ptr<ControlBinding<wxTextCtrl>> m_displayName;
  std::unique_ptr<ControlBinding<wxTextCtrl>> m_trackFile;
  std::unique_ptr<ControlBinding<wxChoice>> m_map;
};

}  // namespace tesk
