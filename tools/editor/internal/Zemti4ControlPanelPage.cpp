/*
 * Builds a page with a level choice, a difficulty choice and a Play button, then turns the chosen
 * pair into a console "Load" line. The level choice is filled from m_levels in order, so a
 * selection index is also an index into m_levels.
 */
#include "tools/editor/internal/Zemti4ControlPanelPage.h"

#include <wx/sizer.h>

#include "engine/core/Log.h"
#include "engine/core/console/CommandSystem.h"

namespace tesk {

wxZemti4ControlPanelPage::wxZemti4ControlPanelPage(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                   const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "Zemti4"), m_levels(ListGamePageLevels()) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Zemti4");
  auto* grid = new wxFlexGridSizer(3, 10, 10);
  auto* play = new wxButton(this, wxID_ANY, "Play", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  m_levelChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "choice");
  for (const GamePageLevel& level : m_levels) m_levelChoice->Append(wxString::FromUTF8(level.text));
  // With no levels nothing is selected, so LoadLine gets wxNOT_FOUND and Play does nothing.
  if (!m_levels.empty()) m_levelChoice->SetSelection(0);
  m_difficultyChoice =
      new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "choice");
  for (const char* difficulty : kGamePageDifficulties) m_difficultyChoice->Append(difficulty);
  m_difficultyChoice->SetSelection(0);
  play->Bind(wxEVT_BUTTON, &wxZemti4ControlPanelPage::OnLoad, this);
  grid->Add(m_levelChoice);
  grid->Add(m_difficultyChoice);
  grid->Add(play);
  box->Add(grid);
  sizer->Add(box, 0, wxEXPAND | wxALL, 5);
  SetSizer(sizer);
}

std::string wxZemti4ControlPanelPage::LoadLine() const {
  const int level = m_levelChoice->GetSelection();
  // Guards against no selection and against the choice holding more items than m_levels.
  if (level == wxNOT_FOUND || static_cast<std::size_t>(level) >= m_levels.size()) return {};
  std::string why;
  const auto arguments =
      MakeLoadArguments(m_levels[level], m_difficultyChoice->GetStringSelection().ToStdString(wxConvUTF8), &why);
  // On refusal the reason goes to the log in red and the empty line tells OnLoad to run nothing.
  if (!arguments) {
    LogSystem::Get().LogColored(Rgba::kRed, "%s\n", why.c_str());
    return {};
  }
  // For example, classic/Level01.lvl at "hard" gives "Load Level01 classic hard".
  return "Load " + *arguments;
}

void wxZemti4ControlPanelPage::OnLoad(wxCommandEvent&) {
  const std::string line = LoadLine();
  if (line.empty()) return;
  // Without a command system Play silently does nothing.
  if (CommandSystem* commands = CommandSystem::Get()) commands->ExecuteCommandString(line);
}

}  // namespace tesk
