#include "tools/wx/internal/ControlPanelFrame.h"

#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "tools/wx/PanelPlacement.h"
#include "tools/wx/internal/EnginePages.h"

namespace tesk {

wxBEGIN_EVENT_TABLE(wxTeskControlPanelFrame, wxTeskFrame)
  EVT_CLOSE(wxTeskControlPanelFrame::OnClose)
  EVT_IDLE(wxTeskControlPanelFrame::OnIdle)
  EVT_SHOW(wxTeskControlPanelFrame::OnShow)
  EVT_ACTIVATE(wxTeskControlPanelFrame::OnActivate)
wxEND_EVENT_TABLE()

namespace {

// A widget's best size is kept once asked; the toolkit's widgets know their
// real sizes only once shown, so a page's needs are asked anew.
void ForgetBestSizes(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) ForgetBestSizes(child);
  window->InvalidateBestSize();
}

}  // namespace

wxTeskControlPanelFrame::wxTeskControlPanelFrame(const wxString& title, const wxPoint& position, const wxSize& size)
    : wxTeskFrame(nullptr, wxID_ANY, title, "ControlPanel", position, size, wxDEFAULT_FRAME_STYLE, true) {
  m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP, "notebook");
  AddPage<wxTeskRenderOptionsPage>("Render Options");
  AddPage<wxTeskTimingsPage>("Timings");
  AddPage<wxTeskToolsPage>("Tools");
  // Made without a size, the panel takes the size its pages ask for.
  if (size == wxDefaultSize) FitPages();
}

void wxTeskControlPanelFrame::AddPageWindow(wxWindow* page, const wxString& tab) {
  m_notebook->AddPage(page, tab, false);
  FitPages();
}

void wxTeskControlPanelFrame::FitPages() {
  // The notebook's own answer leaves out part of its page frame under some
  // themes: the pages' needs plus what the notebook takes around a page.
  wxSize need(0, 0);
  for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
    wxWindow* page = m_notebook->GetPage(i);
    ForgetBestSizes(page);
    need.IncTo(page->GetBestSize());
  }
  m_notebook->InvalidateBestSize();
  wxSize around = m_notebook->CalcSizeFromPage(wxSize(0, 0));
  // Once shown and laid out, what the notebook really takes around its
  // page (the toolkit's widgets know their sizes only once shown, too).
  wxWindow* current = m_notebook->GetCurrentPage();
  if (IsShown() && current && m_laidOut) around.IncTo(m_notebook->GetSize() - current->GetSize());
  // The themes draw a boxed group's frame a little outside what the
  // toolkit reports for it: a few pixels spare so that no border is cut.
  const wxSize best = need + around + wxSize(8, 16);
  SetMinClientSize(best);
  const wxSize now = GetClientSize();
  if (now.x < best.x || now.y < best.y) SetClientSize(wxSize(std::max(now.x, best.x), std::max(now.y, best.y)));
}

void wxTeskControlPanelFrame::OnIdle(wxIdleEvent& event) {
  event.Skip();
  ComeOverAGameThatHidesIt();
  if (m_keepBehindUntil) KeepBehindTheGame();
  if (m_restore != Restore::kNone) ComeOverTheGameOnceItHasTheKeys();
  // The first idle time after the panel is shown and its page laid out:
  // the sizes are the toolkit's real ones now.
  if (m_laidOut || !IsShown()) return;
  wxWindow* current = m_notebook->GetCurrentPage();
  if (!current || current->GetSize().x <= 20 || m_notebook->GetSize().x <= current->GetSize().x) return;
  m_laidOut = true;
  FitPages();
}

std::optional<DisplayArea> wxTeskControlPanelFrame::GameAreaHidingThePanel() const {
  GameRenderWindow* game = GetRenderWindow();
  if (!game || !IsShown() || IsIconized()) return std::nullopt;
  const IntVector2 at = game->ClientToScreen(IntVector2(0, 0));
  const DisplayArea area{at.x, at.y, static_cast<std::int32_t>(game->GetWidth()),
                         static_cast<std::int32_t>(game->GetHeight())};
  const wxRect panel = GetScreenRect();
  if (!GameHidesThePanel(area, DisplayArea{panel.x, panel.y, panel.width, panel.height})) return std::nullopt;
  return area;
}

void wxTeskControlPanelFrame::ComeOverAGameThatHidesIt() {
  const std::optional<DisplayArea> game = GameAreaHidingThePanel();
  if (!game) {
    m_cameOver.reset();
    return;
  }
  if (m_cameOver == game) return;
  m_cameOver = game;
  m_keepBehindUntil.reset();
  RaiseWithoutActivating();
}

void wxTeskControlPanelFrame::ComeForward() {
  if (!IsShown()) return;
  m_keepBehindUntil.reset();
  if (IsIconized()) {
    // A window manager hands a window it restores the keyboard: the game,
    // which has it, takes it back, and the panel then comes over the game.
    GameRenderWindow* game = GetRenderWindow();
    if (game && game->IsActive()) {
      m_giveFocusBackUntil = std::chrono::steady_clock::now() + kGiveFocusBackFor;
      m_restore = Restore::kAwaitingActivation;
      m_restoreUntil = *m_giveFocusBackUntil;
    }
    Iconize(false);
  }
  RaiseWithoutActivating();
}

void wxTeskControlPanelFrame::ComeOverTheGameOnceItHasTheKeys() {
  const bool timeLeft = std::chrono::steady_clock::now() < m_restoreUntil;
  // The window manager's activation of the restored panel is still to
  // come, or the keyboard is still on its way back to the game: the game
  // is raised with it, and the panel goes over it after that.
  if (timeLeft && (m_restore == Restore::kAwaitingActivation || IsActive())) return;
  m_restore = Restore::kNone;
  RaiseWithoutActivating();
}

wxTeskFrame* wxTeskControlPanelFrame::ToolTakingTheKeys() const {
  const std::optional<std::chrono::steady_clock::time_point> mine = LastShown();
  for (wxWindow* window : wxTopLevelWindows) {
    auto* frame = dynamic_cast<wxTeskFrame*>(window);
    if (!frame || frame == this || !frame->IsShown() || !frame->ActivatesWhenRestored()) continue;
    if (frame->IsActive()) return frame;
    const std::optional<std::chrono::steady_clock::time_point> shown = frame->LastShown();
    if (shown && mine && *shown + kGiveFocusBackFor >= *mine) return frame;
  }
  return nullptr;
}

void wxTeskControlPanelFrame::KeepBehindTheGame() {
  GameRenderWindow* game = GetRenderWindow();
  // The developer took the panel, the keyboard went to another program or
  // to a developer window that takes it, or the game would hide the panel
  // all: nothing is raised over what they chose, nor over a lost panel.
  if (!IsShown() || IsActive() || !game || !game->IsActive() || ToolTakingTheKeys() ||
      GameAreaHidingThePanel()) {
    m_keepBehindUntil.reset();
    return;
  }
  game->BringToFront();
  if (m_keepBehindIdles > 0) --m_keepBehindIdles;
  if (m_keepBehindIdles == 0 && std::chrono::steady_clock::now() >= *m_keepBehindUntil) m_keepBehindUntil.reset();
}

void FitControlPanelTo(wxWindow* page) {
  if (auto* frame = dynamic_cast<wxTeskControlPanelFrame*>(wxGetTopLevelParent(page))) frame->FitPages();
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
    m_keepBehindUntil = std::chrono::steady_clock::now() + kKeepBehindFor;
    m_keepBehindIdles = kKeepBehindIdles;
  }
  event.Skip();
}

void wxTeskControlPanelFrame::OnActivate(wxActivateEvent& event) {
  if (event.GetActive() && m_giveFocusBackUntil && std::chrono::steady_clock::now() < *m_giveFocusBackUntil) {
    // The panel appearing does not take the focus from the game, nor from
    // a developer window that opened with it to take the keys.
    m_giveFocusBackUntil.reset();
    const bool restored = m_restore == Restore::kAwaitingActivation;
    if (restored) m_restore = Restore::kAwaitingTheGame;
    wxTeskFrame* tool = restored ? nullptr : ToolTakingTheKeys();
    if (tool) {
      tool->Raise();
    } else if (GameRenderWindow* window = GetRenderWindow()) {
      window->BringToFront();
    }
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
