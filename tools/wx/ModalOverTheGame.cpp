#include "tools/wx/internal/ModalOverTheGame.h"

#include <wx/timer.h>

#include <boost/signals2/connection.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/app/Application.h"
#include "platform/win32/Win32Application.h"
#include "tools/wx/internal/WxHostInternal.h"
#include "tools/wx/internal/wxTeskFrame.h"

namespace tesk {

namespace {

// The pause the dialog's loop gets after each game frame: in it the
// toolkit draws its windows again (which it does at a lower priority than a
// due timer).
constexpr int kPauseAfterAFrameMs = 10;

// Whether the game ends with no one to be asked (the system ended it, or it
// stops after an error): a question is then answered as nobody's click
// would, the answer that keeps everything.
bool NobodyIsAsked() {
  const Application* application = GetApplication();
  return application != nullptr && application->IsEndingWithNothingAsked();
}

// Closes the shown `dialog` as its Cancel (or Escape) does. A dialog of the
// toolkit's own (a message box) runs a native loop of its own, which only
// its native response ends.
void CloseAsCancelled(wxDialog& dialog) {
  if (dialog.IsModal()) {
    dialog.EndModal(wxID_CANCEL);
    return;
  }
#ifdef __WXGTK__
  using TypeOf = unsigned long (*)();
  using IsA = int (*)(void*, unsigned long);
  using Respond = void (*)(void*, int);
  static auto dialogType = reinterpret_cast<TypeOf>(ToolkitFunction("gtk_dialog_get_type"));
  static auto isA = reinterpret_cast<IsA>(ToolkitFunction("g_type_check_instance_is_a"));
  static auto respond = reinterpret_cast<Respond>(ToolkitFunction("gtk_dialog_response"));
  constexpr int kResponseCancel = -6;  // GTK_RESPONSE_CANCEL
  void* native = dialog.GetHandle();
  if (native != nullptr && dialogType && isA && respond && isA(native, dialogType())) respond(native, kResponseCancel);
#endif
}

// Runs beside the shown dialog: a game frame at each tick, and the question
// raised over the game each time the game window has taken the keyboard.
// Once the game ends with no one asked (a signal taken in such a frame),
// the question is closed as cancelled, so that the game can end in order.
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
    if (!m_closed && NobodyIsAsked() && (m_dialog.IsModal() || m_dialog.GetHandle())) {
      m_closed = true;
      CloseAsCancelled(m_dialog);
      return;
    }
    if (m_raiseTheQuestion && m_dialog.GetHandle()) {
      m_raiseTheQuestion = false;
      RaiseWithoutActivating(&m_dialog);
    }
  }

 private:
  wxDialog& m_dialog;
  boost::signals2::scoped_connection m_gameTookTheKeys;
  bool m_raiseTheQuestion = false;
  bool m_closed = false;
};

}  // namespace

int ShowModalOverTheGame(wxDialog& dialog) {
  // Asked once the game ends with no one to answer: not shown.
  if (NobodyIsAsked()) return wxID_CANCEL;
  GameBesideTheQuestion game(dialog);
  game.StartOnce(kPauseAfterAFrameMs);
  const int answer = dialog.ShowModal();
  game.Stop();
  return answer;
}

}  // namespace tesk
