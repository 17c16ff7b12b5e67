#include "tools/wx/internal/ControlPanelFrame.h"

#include "engine/core/EventSystem.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "tools/wx/internal/EnginePages.h"

namespace tesk {

wxBEGIN_EVENT_TABLE(wxTeskControlPanelFrame, wxTeskFrame)
  EVT_CLOSE(wxTeskControlPanelFrame::OnClose)
  EVT_SHOW(wxTeskControlPanelFrame::OnShow)
  EVT_ACTIVATE(wxTeskControlPanelFrame::OnActivate)
wxEND_EVENT_TABLE()

wxTeskControlPanelFrame::wxTeskControlPanelFrame(const wxString& title, const wxPoint& position, const wxSize& size)
    : wxTeskFrame(nullptr, wxID_ANY, title, "ControlPanel", position, size, wxDEFAULT_FRAME_STYLE, true) {
  m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP, "notebook");
  AddPage<wxTeskRenderOptionsPage>("Render Options");
  AddPage<wxTeskTimingsPage>("Timings");
  AddPage<wxTeskToolsPage>("Tools");
  // Made without a size, the panel takes the size its pages ask for.
  if (size == wxDefaultSize) SetClientSize(m_notebook->GetBestSize());
}

void wxTeskControlPanelFrame::OnClose(wxCloseEvent& event) {
  // Not passed on: the frame stays, hidden; its layout is saved when the
  // panel shuts down.
  EventSystem::Get().FireEvent("CloseControlPanel");
  if (event.CanVeto()) event.Veto();
}

void wxTeskControlPanelFrame::OnShow(wxShowEvent& event) {
  // A window manager that activates every new window anyway gets a short
  // moment in which that activation is handed back to the game; after it, a
  // click into the panel activates the panel as usual.
  if (event.IsShown() && !ActivatesWhenRestored()) {
    m_giveFocusBackUntil = std::chrono::steady_clock::now() + kGiveFocusBackFor;
  }
  event.Skip();
}

void wxTeskControlPanelFrame::OnActivate(wxActivateEvent& event) {
  if (event.GetActive() && m_giveFocusBackUntil && std::chrono::steady_clock::now() < *m_giveFocusBackUntil) {
    // The panel appearing does not take the focus from the game.
    m_giveFocusBackUntil.reset();
    if (GameRenderWindow* window = GetRenderWindow()) window->BringToFront();
    return;
  }
  m_giveFocusBackUntil.reset();
  SubsystemBaseParent* cursorSubsystem = SubsystemBaseParent::FindObjectByName("Cursor System");
  PlatformCursorSystem* cursors = GetCursorSystem();
  if (cursorSubsystem && cursorSubsystem->IsReady() && cursors) {
    if (event.GetActive()) {
      m_savedCursorVisible = cursors->IsCursorVisible();
      m_savedCursorName = cursors->GetCurrentCursorName();
      cursors->SetCursor("");
      cursors->SetCursorVisible(true);
      cursors->SetVisibilityLocked(true);
    } else {
      cursors->SetVisibilityLocked(false);
      cursors->SetCursor(m_savedCursorName);
      cursors->SetCursorVisible(m_savedCursorVisible);
    }
  }
  event.Skip();
}

}  // namespace tesk
