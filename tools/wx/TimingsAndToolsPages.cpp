/*
 * Builds the control panel's "Timings" and "Tools" pages, both laid out by ArrangeBoxedGrid, which
 * hands back a two-column grid inside a labelled box. The timings page subscribes to
 * "SetDebugTiming" when made and keeps one row per reported name in m_rows. A new name adds a name
 * label and a value label to the grid and refits the panel; a name already listed only gets its
 * value relabelled. The tools page places a check box and a button and binds no handlers to them.
 */
#include <boost/bind/bind.hpp>
#include <wx/button.h>
#include <wx/statbox.h>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/console/EngineGameVars.h"
#include "tools/wx/PanelConversions.h"
#include "tools/wx/internal/ControlPanelFrame.h"
#include "tools/wx/internal/EnginePages.h"

namespace tesk {

namespace {

// outer( inner( box "label"( grid ) ) ), as both pages arrange themselves.
wxGridSizer* ArrangeBoxedGrid(wxPanel* page, const char* label) {
  auto* outer = new wxBoxSizer(wxVERTICAL);
  auto* inner = new wxBoxSizer(wxVERTICAL);
  // Each column as wide as its widest entry, with room between them: a long
  // name never runs into its value.
  auto* grid = new wxFlexGridSizer(2, 4, 16);
  // The grid belongs to the box, the box to inner, inner to outer, and outer to the page once
  // SetSizer runs.
  auto* box = new wxStaticBoxSizer(wxVERTICAL, page, label);
  box->Add(grid, 0, wxEXPAND | wxALL, 4);
  inner->Add(box, 0, wxEXPAND | wxALL, 0);
  outer->Add(inner, 0, wxEXPAND | wxALL, 5);
  page->SetSizer(outer);
  return grid;
}

}  // namespace

wxTeskTimingsPage::wxTeskTimingsPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                     long style)
    : wxPanel(parent, id, position, size, style, "TeskTimings") {
  m_grid = ArrangeBoxedGrid(this, "Timings");
  // Every timer report fired through the event system reaches OnSetDebugTiming from here.
  EventSystem::Get().RegisterHandler(
      "SetDebugTiming", boost::bind(&wxTeskTimingsPage::OnSetDebugTiming, this, boost::placeholders::_1));
}

void wxTeskTimingsPage::OnSetDebugTiming(const NamedParams& params) {
  std::string name;
  params.Get("ActionName", &name);
  double seconds = 0.0;
  params.Get("ExecutionTime", &seconds);
  const wxString text = wxString::FromUTF8(FormatTimingText(seconds));
  // A repeated name keeps its single row: "Frame" reported at 0.0123456 s and then 0.5 s ends as
  // one row reading "500 ms".
  if (auto it = m_rows.find(name); it != m_rows.end()) {
    it->second.second->SetLabel(text);
    return;
  }
  auto* nameLabel =
      new wxStaticText(this, wxID_ANY, wxString::FromUTF8(name), wxDefaultPosition, wxDefaultSize, 0, "staticText");
  auto* valueLabel = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
  m_rows.emplace(name, std::make_pair(nameLabel, valueLabel));
  // The name goes in before the value, so in the two-column grid each pair fills one row.
  m_grid->Add(nameLabel);
  m_grid->Add(valueLabel);
  // The page is laid out first, so the fit measures the new row.
  Layout();
  // A longer name widens the panel rather than running into its value.
  FitControlPanelTo(this);
}

wxStaticText* wxTeskTimingsPage::GetValueLabel(const std::string& name) const {
  auto it = m_rows.find(name);
  return it == m_rows.end() ? nullptr : it->second.second;
}

wxTeskToolsPage::wxTeskToolsPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                 long style)
    : wxPanel(parent, id, position, size, style, "TeskTools") {
  wxGridSizer* grid = ArrangeBoxedGrid(this, "Tools");
  auto* effectEditor = new wxCheckBox(this, 100, "Show Effect Editor", wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, "check");
  // The box starts at the current Developer value; both controls use id 100.
  effectEditor->SetValue(Developer.value);
  auto* reset = new wxButton(this, 100, "Reset to default layout", wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "button");
  grid->Add(effectEditor, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(reset, 0, wxALIGN_CENTER_VERTICAL);
}

}  // namespace tesk
