/*
 * Builds the page for one level: a row of three buttons, a two-column grid of labelled fields and
 * a note that starts hidden, with one ControlBinding per field carrying edits into the page's
 * LevelDocument. Load reads the file into the document, and ShowDocument then rebinds each control
 * to the document's current fields, writes the note, turns Save on only when data was read and
 * refreshes the tab. Save passes the document the prompts, plus the window's open-elsewhere check.
 * Once the file is written, it renames the page if its file changed and shows the document again.
 */
#include "tools/editor/internal/ClassicLevelEditorPage.h"

#include <wx/aui/auibook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/console/CommandSystem.h"
#include "tools/editor/LevelCatalogue.h"
#include "tools/editor/internal/EditorQuestions.h"

namespace tesk {
namespace {

// Adds one row to a two-column grid: the label, then the control, each centred vertically with a
// 2-pixel border; the grid's column count is what pairs them.
void AddLabelled(wxFlexGridSizer* grid, wxWindow* parent, const char* label, wxWindow* control) {
  grid->Add(new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
            wxALL | wxALIGN_CENTER_VERTICAL, 2);
  grid->Add(control, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
}

}  // namespace

ClassicLevelEditorPage::ClassicLevelEditorPage(wxWindow* parent, wxWindowID id, const wxString& name,
                                               const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, name), m_prompts(DialogSavePrompts(this)) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* buttons = new wxFlexGridSizer(3, 10, 10);
  m_saveButton = new wxButton(this, wxID_ANY, "Save", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  m_resetButton = new wxButton(this, wxID_ANY, "Reset", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  m_playButton = new wxButton(this, wxID_ANY, "Play", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  for (wxButton* b : {m_saveButton, m_resetButton, m_playButton}) buttons->Add(b, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);

  auto* fields = new wxFlexGridSizer(2, 10, 10);
  m_displayNameText = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(300, -1), 0, wxDefaultValidator, "text");
  m_trackFileText = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(300, -1), 0, wxDefaultValidator, "text");
  m_mapChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "choice");
  // The choice is filled before any binding exists, so Attach can select the level's value among
  // these folders; a value not listed leaves no selection.
  FillTrackFileChoice();
  AddLabelled(fields, this, "Display Name", m_displayNameText);
  AddLabelled(fields, this, "Track File", m_trackFileText);
  AddLabelled(fields, this, "Map", m_mapChoice);

  m_note = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "note");
  m_note->Hide();

  sizer->Add(buttons, 0, wxALL, 5);
  sizer->Add(fields, 0, wxALL, 5);
  sizer->Add(m_note, 0, wxALL, 7);
  SetSizer(sizer);

  // The bindings stay detached until ShowDocument attaches them, so before the first Load typing
  // reaches no field.
  m_displayName = std::make_unique<ControlBinding<wxTextCtrl>>(m_displayNameText);
  m_trackFile = std::make_unique<ControlBinding<wxTextCtrl>>(m_trackFileText);
  m_map = std::make_unique<ControlBinding<wxChoice>>(m_mapChoice);

  m_saveButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Save(); });
  // Reset reads the document's current path again and drops edits not saved; after a save under
  // another name, that path is the new file.
  m_resetButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Load(m_document.GetPath()); });
  m_playButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Play(); });
}

ClassicLevelEditorPage::~ClassicLevelEditorPage() {
  // The bindings go before the controls they listen to.
  m_displayName.reset();
  m_trackFile.reset();
  m_map.reset();
}

void ClassicLevelEditorPage::FillTrackFileChoice() {
  for (const std::string& folder : ListMapFolders()) m_mapChoice->Append(wxString::FromUTF8(folder));
}

void ClassicLevelEditorPage::Load(const TeskPath& path) {
  m_document.Load(path);
  ShowDocument();
}

void ClassicLevelEditorPage::ShowDocument() {
  std::string note;
  // Joins lines with a newline between them: say("a") then say("b") leaves "a\nb", with none
  // before the first.
  auto say = [&note](const std::string& line) { note += (note.empty() ? "" : "\n") + line; };
  if (!m_document.HasData()) {
    say("Nothing to edit: \"" + m_document.GetPath().GetRelativePath() + "\" could not be read: " +
        m_document.WhyNoData());
    say("Reset reads it again.");
  }
  // Every change the developer makes marks the tab.
  auto field = [&](LevelFieldId id) {
    // A field whose setIn names an included file gets a line in the note; whether it has a setter
    // is the document's choice, and one without stays without, which the binding shows disabled.
    LevelField bound = m_document.Field(id);
    if (!bound.setIn.empty()) {
      say(std::string(LevelDocument::FieldLabel(id)) + " is set in \"" + bound.setIn +
          "\", which this level includes: edit it there.");
    }
    if (bound.set) {
      // The document's setter is moved into the wrapper and runs first, so IsModified already
      // counts the change when UpdateTab reads it.
      bound.set = [this, set = std::move(bound.set)](const std::string& text) {
        set(text);
        UpdateTab();
      };
    }
    return bound;
  };
  const std::pair<ControlBinding<wxTextCtrl>*, LevelFieldId> texts[] = {
      {m_displayName.get(), LevelFieldId::kDisplayName}, {m_trackFile.get(), LevelFieldId::kTrackFile}};
  for (const auto& [binding, id] : texts) {
    binding->SetField(field(id));
    // Detach before Attach removes the handler an earlier ShowDocument bound; without it each Load
    // or save would bind one more, and every keystroke would call the setter once per handler.
    binding->Detach();
    binding->Attach();
  }
  m_map->SetField(field(LevelFieldId::kMap));
  m_map->Detach();
  m_map->Attach();
  m_saveButton->Enable(m_document.HasData());
  m_note->SetLabel(wxString::FromUTF8(note));
  m_note->Wrap(600);
  // Layout after Show lets the sizer give the note room, or take it back when the note is empty.
  m_note->Show(!note.empty());
  Layout();
  UpdateTab();
}

// A page named "levels/classic/vale01.lvl" with edits shows "levels/classic/vale01.lvl *".
wxString ClassicLevelEditorPage::TabText() const { return IsModified() ? GetName() + " *" : GetName(); }

void ClassicLevelEditorPage::UpdateTab() {
  auto* notebook = dynamic_cast<wxAuiNotebook*>(GetParent());
  if (notebook == nullptr) return;
  const int index = notebook->GetPageIndex(this);
  // The tab is set only when this page is found in the notebook and its text differs.
  if (index != wxNOT_FOUND && notebook->GetPageText(index) != TabText()) notebook->SetPageText(index, TabText());
}

void ClassicLevelEditorPage::FocusFirstField() {
  // A field an included file sets takes no keys: the next one does.
  if (m_displayNameText->IsEnabled()) {
    m_displayNameText->SetFocus();
  } else if (m_trackFileText->IsEnabled()) {
    m_trackFileText->SetFocus();
  }
}

SaveOutcome ClassicLevelEditorPage::Save() {
  // The copy lets the window's check replace isOpenElsewhere for this save without changing
  // m_prompts; with no check set, m_prompts' own stays.
  SavePrompts prompts = m_prompts;
  if (m_openElsewhere) prompts.isOpenElsewhere = m_openElsewhere;
  const SaveOutcome outcome = m_document.Save(prompts);
  if (outcome == SaveOutcome::kWritten) {
    // The document read the file again (under a new name, when the old one
    // was gone): the fields show what it holds.
    const wxString oldName = GetName();
    const wxString newName = wxString::FromUTF8(LevelPageName(m_document.GetPath()));
    if (newName != oldName) {
      SetName(newName);
      // The handler gets the old name so the window can move the page to its new key.
      if (m_renamed) m_renamed(oldName);
    }
    ShowDocument();
  }
  return outcome;
}

void ClassicLevelEditorPage::Play() {
  // Both events fire before the Load command runs; Play does not save first.
  EventSystem::Get().FireEvent("CookAssets", nullptr);
  EventSystem::Get().FireEvent("ReloadLevels", nullptr);
  // The level plays in the mode its folder names, from the file as saved.
  const std::string arguments = m_document.GetLevelName() + " " + m_document.GetModeName();
  // With no command system the level is not played, and the arguments are logged in red instead.
  if (CommandSystem* commands = CommandSystem::Get()) {
    commands->Execute("Load", arguments);
  } else {
    LogSystem::Get().LogColored(Rgba::kRed, "Cannot play %s: no command system.\n", arguments.c_str());
  }
}

}  // namespace tesk
