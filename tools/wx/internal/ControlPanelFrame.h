#pragma once
// The control panel's frame (private: toolkit headers): a notebook of pages
// beside the game window. Closing it asks the panel to hide it
// ("CloseControlPanel"); it is never destroyed before the toolkit ends.
// While it is active the game's cursor is the visible system arrow. Opened
// beside the game (SetActivatesWhenRestored(false)), it leaves the keyboard
// with the game window and stays behind it where the two overlap, until
// it is clicked, unless the game would hide it all there (a game grown
// over it or moved onto it): then it comes over the game, still without
// the keyboard. A developer window that takes the keyboard as it opens with
// the panel (the level editor asked for at start) keeps it: the panel
// neither hands the keyboard to the game nor keeps the game over that
// window.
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
    AddPageWindow(page, tab);
    return page;
  }
  void AddPageWindow(wxWindow* page, const wxString& tab);
  wxNotebook* GetNotebook() const { return m_notebook; }

  // Stacks the shown panel over the game without taking the keyboard
  // ("ShowControlPanel" on a panel already shown, minimized or not); it
  // stays there. A minimized panel is restored, and the keyboard the window
  // manager gives it with that goes back to the game.
  void ComeForward();

  // Makes the frame at least large enough for every page as it is now (a
  // page added later, a page that grew): never smaller than that, and grown
  // to it where it is smaller. Pages call it through FitControlPanelTo.
  void FitPages();

 private:
  void OnClose(wxCloseEvent& event);
  void OnShow(wxShowEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnIdle(wxIdleEvent& event);
  void KeepBehindTheGame();
  // The game window's area while it hides the panel (GameHidesThePanel).
  std::optional<DisplayArea> GameAreaHidingThePanel() const;
  // Each idle time: the panel comes over a game that hides it, once for
  // each place and size of the game (a click into the game afterwards
  // stacks the game over it again, as the developer chose).
  void ComeOverAGameThatHidesIt();
  // Another developer frame that takes the keyboard as it opens and opened
  // with the panel (shortly before it, or after it), or has the keyboard.
  wxTeskFrame* ToolTakingTheKeys() const;
  // After a restore asked for: once the game has the keyboard back, the
  // panel comes over it.
  void ComeOverTheGameOnceItHasTheKeys();

  wxNotebook* m_notebook = nullptr;
  static constexpr std::chrono::seconds kGiveFocusBackFor{3};
  std::optional<std::chrono::steady_clock::time_point> m_giveFocusBackUntil;
  // Restored from minimized by "ShowControlPanel" while the game had the
  // keyboard: the window manager's activation of the panel is awaited (and
  // the keyboard handed back to the game, whatever tool opened lately), then
  // the game's getting it; the panel comes over the game after that, or
  // when the time for it is over.
  enum class Restore { kNone, kAwaitingActivation, kAwaitingTheGame };
  Restore m_restore = Restore::kNone;
  std::chrono::steady_clock::time_point m_restoreUntil;
  // Shown without taking the keyboard, the panel stays behind the game
  // window where the two overlap (the game wholly in sight): a window
  // manager maps it on top some moments after it is shown, so for a while
  // (at least kKeepBehindFor and kKeepBehindIdles idle times) each idle time
  // raises the game window over it, as long as the game has the keyboard.
  static constexpr std::chrono::seconds kKeepBehindFor{3};
  static constexpr int kKeepBehindIdles = 10;
  std::optional<std::chrono::steady_clock::time_point> m_keepBehindUntil;
  int m_keepBehindIdles = 0;
  // The game's area when the panel last came over it because it hid it.
  std::optional<DisplayArea> m_cameOver;
  bool m_savedCursorVisible = true;
  std::string m_savedCursorName;
  // Shown and laid out once: FitPages measures the notebook itself.
  bool m_laidOut = false;

  wxDECLARE_EVENT_TABLE();
};

// Asks the control panel holding `page` (if any) to fit its pages.
void FitControlPanelTo(wxWindow* page);

}  // namespace tesk
