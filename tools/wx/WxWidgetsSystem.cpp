// The subsystem "WxWidgets System" and the toolkit's application object.
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TeskException.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "platform/win32/Win32Application.h"
#include "tools/wx/WxHost.h"
#include "tools/wx/internal/WxHostInternal.h"
#include "tools/wx/internal/wxTeskFrame.h"

namespace tesk {

// The application object: it only keeps an event loop that the toolkit
// treats as running, since the game's loop does the running.
class wxTeskApp : public wxApp {
 public:
  bool OnInit() override {
    m_loop = new wxEventLoop;
    wxEventLoopBase::SetActive(m_loop);
    return true;
  }
  int OnExit() override {
    wxEventLoopBase::SetActive(nullptr);
    delete m_loop;
    m_loop = nullptr;
    return wxApp::OnExit();
  }
  wxEventLoopBase* GetLoop() const { return m_loop; }

 private:
  wxEventLoopBase* m_loop = nullptr;
};

}  // namespace tesk

wxIMPLEMENT_APP_NO_MAIN(tesk::wxTeskApp);

namespace tesk {

namespace {

// At most this many toolkit events are handled before a game frame, so a
// flood of them never stalls the game.
constexpr int kMaxEventsPerPump = 200;

class wxWidgetsSystem : public SubsystemImplementation {
 public:
  void Startup() override {
    s_running = this;
    if (Developer.value) Start();
  }
  void Preload() override {}
  void Update() override {
    if (!m_started) return;
    std::vector<wxTeskFrame*> pending;
    pending.swap(m_pending);
    for (wxTeskFrame* frame : pending) frame->LoadLayoutFile();
    RunWxIdle();
  }
  void Shutdown() override {
    SetForeignEventPump(nullptr);
    if (m_started && wxTheApp) {
      // Frames still open are destroyed with the toolkit.
      wxTheApp->OnExit();
    }
    m_initializer.reset();
    m_started = false;
    m_pending.clear();
    if (s_running == this) s_running = nullptr;
  }

  bool Start() {
    if (m_started) return true;
    if (m_failed) return false;
    // The render view draws through the game's own OpenGL windows, which
    // live on X11: the toolkit must use X11 too.
    setenv("GDK_BACKEND", "x11", 0);
    {
      // A failure is reported once, below, in the game's log.
      wxLogNull quiet;
      m_initializer = std::make_unique<wxInitializer>();
    }
    if (!m_initializer->IsOk()) {
      m_initializer.reset();
      m_failed = true;
      LogSystem::Get().Log("The developer tools are off: the window toolkit could not open a display.\n");
      return false;
    }
    m_started = true;
    if (!wxTheApp || !wxTheApp->CallOnInit()) {
      throw TeskException("Error initializing wxWidgets application.", "Exception");
    }
    SetForeignEventPump(&PumpWxEvents);
    return true;
  }

  bool IsStarted() const { return m_started; }
  void AddPending(wxTeskFrame* frame) { m_pending.push_back(frame); }
  void RemovePending(wxTeskFrame* frame) {
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), frame), m_pending.end());
  }

  static inline wxWidgetsSystem* s_running = nullptr;

 private:
  std::unique_ptr<wxInitializer> m_initializer;
  std::vector<wxTeskFrame*> m_pending;
  bool m_started = false;
  bool m_failed = false;
};

Subsystem<wxWidgetsSystem> g_wxWidgetsSubsystem("WxWidgets System", 4);

}  // namespace

bool EnsureWxStarted() {
  wxWidgetsSystem* host = wxWidgetsSystem::s_running;
  return host && host->Start();
}

bool IsWxStarted() {
  wxWidgetsSystem* host = wxWidgetsSystem::s_running;
  return host && host->IsStarted();
}

void PumpStartedToolkit() {
  if (!wxTheApp) return;
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  for (int i = 0; loop && i < kMaxEventsPerPump && loop->Pending(); ++i) loop->Dispatch();
  wxTheApp->ProcessPendingEvents();
}

void IdleStartedToolkit() {
  if (wxTheApp) wxTheApp->ProcessIdle();
}

void PumpWxEvents() {
  if (IsWxStarted()) PumpStartedToolkit();
}

void RunWxIdle() {
  if (IsWxStarted()) IdleStartedToolkit();
}

void TakeTheGameOutOfFullScreenFor(const char* what) {
  GameRenderWindow* game = GetRenderWindow();
  if (!game || !game->IsFullscreen()) return;
  LogSystem::Get().Log("The game leaves full screen to show %s.\n", what);
  game->ToggleFullscreen();
}

void AddPendingFrame(wxTeskFrame* frame) {
  if (wxWidgetsSystem* host = wxWidgetsSystem::s_running) host->AddPending(frame);
}

void RemovePendingFrame(wxTeskFrame* frame) {
  if (wxWidgetsSystem* host = wxWidgetsSystem::s_running) host->RemovePending(frame);
}

}  // namespace tesk
