// The subsystem "wxTeskControlPanel": the control panel's life.
#include <wx/display.h>
#include <wx/gdicmn.h>

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "tools/wx/ControlPanel.h"
#include "tools/wx/WxHost.h"
#include "tools/wx/internal/ControlPanelFrame.h"

namespace tesk {

namespace {

std::vector<std::pair<std::string, ControlPanelPageMaker>>& PageMakers() {
  static std::vector<std::pair<std::string, ControlPanelPageMaker>> makers;
  return makers;
}

class wxTeskControlPanelSystem : public SubsystemImplementation, public boost::signals2::trackable {
 public:
  wxTeskControlPanelSystem() {
    RegisterConsoleCommand(m_showCommand, "ShowControlPanel", [this](const std::string&) { Show(); }, nullptr,
                           "Show the Tesk Control Panel", "ShowControlPanel");
  }
  ~wxTeskControlPanelSystem() override {
    if (s_running == this) s_running = nullptr;
  }

  void Startup() override {
    s_running = this;
    Show();
  }
  void Preload() override {}
  // The command line runs after start-up: a "-Developer 1" given there opens
  // the panel at the first frame, as if it had been set at start-up.
  void Update() override {
    if (m_firstUpdateDone) return;
    m_firstUpdateDone = true;
    Show();
  }
  void Shutdown() override {
    if (m_frame && IsWxStarted()) m_frame->SaveLayoutFile();
    m_frame = nullptr;
    if (s_running == this) s_running = nullptr;
  }

  // The panel appears beside the game without taking its keyboard, at
  // start-up and when asked for alike (the player goes on where they typed).
  void Show() {
    if (!Developer.value) return;
    if (m_frame) {
      m_frame->ShowWithoutActivating();
      return;
    }
    if (!EnsureWxStarted()) return;
    if (!m_closeConnection.connected()) {
      m_closeConnection = EventSystem::Get().RegisterHandler(
          "CloseControlPanel", boost::bind(&wxTeskControlPanelSystem::HideFrame, this, boost::placeholders::_1));
    }
    wxPoint at = wxDefaultPosition;
    if (GameRenderWindow* window = GetRenderWindow()) {
      const IntVector2 screen =
          window->ClientToScreen(IntVector2(static_cast<int>(window->GetWidth()), -30));
      at = wxPoint(screen.x, screen.y);
    }
    m_frame = new wxTeskControlPanelFrame("Tesk Control Panel", at, wxDefaultSize);
    m_frame->SetActivatesWhenRestored(false);
    for (auto& [tab, make] : PageMakers()) AddMadePage(tab, make);
    PlaceBesideTheGame();
  }

  // Beside the game window on the side of the screen with room for the
  // whole panel (the right first), its top a little above the game's; a
  // saved layout, applied when the panel is first shown, wins.
  void PlaceBesideTheGame() {
    GameRenderWindow* window = GetRenderWindow();
    if (!window || !m_frame) return;
    const IntVector2 topLeft = window->ClientToScreen(IntVector2(0, -30));
    const IntVector2 topRight = window->ClientToScreen(IntVector2(static_cast<int>(window->GetWidth()), -30));
    const int display = wxDisplay::GetFromPoint(wxPoint(topLeft.x, topLeft.y + 30));
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0 : static_cast<unsigned>(display)).GetGeometry();
    const int width = m_frame->GetSize().x;
    // The window manager's frame around the game window, roughly.
    constexpr int kGameFrame = 8;
    int x = topRight.x + kGameFrame;
    if (x + width > screen.GetRight() + 1 && topLeft.x - kGameFrame - width >= screen.GetLeft()) {
      x = topLeft.x - kGameFrame - width;
    }
    m_frame->Move(x, std::max(topRight.y, screen.GetTop()));
  }

  void AddPage(const std::string& tab, const ControlPanelPageMaker& make) {
    if (m_frame) AddMadePage(tab, make);
  }

  static inline wxTeskControlPanelSystem* s_running = nullptr;

 private:
  void AddMadePage(const std::string& tab, const ControlPanelPageMaker& make) {
    if (!make) return;
    if (wxWindow* page = make(m_frame->GetNotebook())) m_frame->AddPageWindow(page, wxString::FromUTF8(tab));
  }

  void HideFrame(const NamedParams&) {
    if (m_frame) m_frame->Show(false);
  }

  CommandHandle m_showCommand;
  boost::signals2::scoped_connection m_closeConnection;
  wxTeskControlPanelFrame* m_frame = nullptr;
  bool m_firstUpdateDone = false;
};

AutoRegisteringSubsystem<wxTeskControlPanelSystem> g_controlPanelSubsystem(
    "wxTeskControlPanel", 4,
    {.dependencies = {"GameRenderWindow", "FileSystem", "WxWidgets System", "SoundSystem2D", "Renderer System",
                      "Time System"}});

}  // namespace

void AddControlPanelPage(const std::string& tab, ControlPanelPageMaker make) {
  PageMakers().emplace_back(tab, make);
  if (wxTeskControlPanelSystem* panel = wxTeskControlPanelSystem::s_running) panel->AddPage(tab, make);
}

void ShowControlPanel() {
  if (wxTeskControlPanelSystem* panel = wxTeskControlPanelSystem::s_running) panel->Show();
}

}  // namespace tesk
