#pragma once
// The control panel's frame (private: toolkit headers): a notebook of pages
// beside the game window. Closing it asks the panel to hide it
// ("CloseControlPanel"); it is never destroyed before the toolkit ends.
// While it is active the game's cursor is the visible system arrow. Opened
// beside the game (SetActivatesWhenRestored(false)), it leaves the keyboard
// with the game window.
#include <wx/notebook.h>

#include <chrono>
#include <optional>
#include <string>

#include "tools/wx/internal/wxTeskFrame.h"

namespace tesk {

class wxTeskControlPanelFrame : public wxTeskFrame {
 public:
  wxTeskControlPanelFrame(const wxString& title, const wxPoint& position, const wxSize& size);

  template <class Page>
  Page* AddPage(const wxString& tab) {
    Page* page = new Page(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_notebook->AddPage(page, tab, false);
    return page;
  }
  void AddPageWindow(wxWindow* page, const wxString& tab) { m_notebook->AddPage(page, tab, false); }
  wxNotebook* GetNotebook() const { return m_notebook; }

 private:
  void OnClose(wxCloseEvent& event);
  void OnShow(wxShowEvent& event);
  void OnActivate(wxActivateEvent& event);

  wxNotebook* m_notebook = nullptr;
  static constexpr std::chrono::seconds kGiveFocusBackFor{3};
  std::optional<std::chrono::steady_clock::time_point> m_giveFocusBackUntil;
  bool m_savedCursorVisible = true;
  std::string m_savedCursorName;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace tesk
