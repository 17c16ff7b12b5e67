#include "tools/wx/internal/ModalOverTheGame.h"

#include <wx/timer.h>

#include <boost/signals2/connection.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/app/Application.h"
#include "platform/win32/Win32Application.h"
#include "tools/wx/internal/wxTeskFrame.h"

namespace tesk {

namespace {

// The pause the dialog's loop gets after each game frame: in it the
// toolkit draws its windows again (which it does at a lower priority than a
// due timer).
constexpr int kPauseAfterAFrameMs = 10;

// Runs beside the shown dialog: a game frame at each tick, and the question
// raised over the game each time the game window has taken the keyboard.
class GameBesideTheQuestion : public wxTimer {
 public:
  explicit GameBesideTheQuestion(wxDialog& dialog) : m_dialog(dialog) {
    m_gameTookTheKeys = EventSystem::Get().RegisterHandler(
        "OnAppGainFocus", [this](const NamedParams&) { m_raiseTheQuestion = true; });
  }

  void Notify() override {
    if (Application::IsInitialized()) Win32Application::Get().RunGameFrameFromAModalLoop();
    StartOnce(kPauseAfterAFrameMs);
    // (A dialog of the toolkit's own, such as a message box, has its native
    // window only while it is shown.)
    if (m_raiseTheQuestion && m_dialog.GetHandle()) {
      m_raiseTheQuestion = false;
      RaiseWithoutActivating(&m_dialog);
    }
  }

 private:
  wxDialog& m_dialog;
  boost::signals2::scoped_connection m_gameTookTheKeys;
  bool m_raiseTheQuestion = false;
};

}  // namespace

int ShowModalOverTheGame(wxDialog& dialog) {
  GameBesideTheQuestion game(dialog);
  game.StartOnce(kPauseAfterAFrameMs);
  const int answer = dialog.ShowModal();
  game.Stop();
  return answer;
}

}  // namespace tesk
