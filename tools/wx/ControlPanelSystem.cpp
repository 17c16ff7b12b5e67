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
#include "tools/wx/PanelPlacement.h"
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
    RegisterConsoleCommand(m_showCommand, "ShowControlPanel", [this](const std::string&) { Show(kComeForward); },
                           nullptr, "Show the Tesk Control Panel", "ShowControlPanel");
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
  // start-up and when asked for alike (the player goes on where they typed);
  // asked for while it is shown ("ShowControlPanel"), it comes over the
  // game, which keeps the keyboard.
  enum WhenShown { kLeaveItWhereItIs, kComeForward };
  void Show(WhenShown whenShown = kLeaveItWhereItIs) {
    if (!Developer.value) return;
    if (whenShown == kComeForward) TakeTheGameOutOfFullScreenFor("the control panel");
    if (m_frame) {
      if (!m_frame->IsShown()) {
        m_frame->ShowWithoutActivating();
      } else if (whenShown == kComeForward) {
        m_frame->ComeForward();
      }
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

  // Beside the game window where it covers the least of it (see
  // PlaceBesideTheGame: on its right where there is room); a saved layout,
  // applied when the panel is first shown, wins.
  void PlaceBesideTheGame() {
    GameRenderWindow* window = GetRenderWindow();
    if (!window || !m_frame) return;
    // The window manager's frames around the game window and the panel are
    // not known before they are shown: room for a caption and a border.
    constexpr int kFrameSide = 4;
    constexpr int kFrameCaption = 30;
    const IntVector2 client = window->ClientToScreen(IntVector2(0, 0));
    const DisplayArea game{client.x - kFrameSide, client.y - kFrameCaption,
                           static_cast<std::int32_t>(window->GetWidth()) + 2 * kFrameSide,
                           static_cast<std::int32_t>(window->GetHeight()) + kFrameCaption + kFrameSide};
    const int display = wxDisplay::GetFromPoint(wxPoint(client.x, client.y));
    const wxDisplay screen(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display));
    // The work area where the desktop names one, else the whole display.
    wxRect area = screen.GetClientArea();
    if (area.width <= 0 || area.height <= 0) area = screen.GetGeometry();
    const wxSize inside = m_frame->GetClientSize();
    const PanelPlace at = tesk::PlaceBesideTheGame(game, inside.x + 2 * kFrameSide,
                                                   inside.y + kFrameCaption + kFrameSide,
                                                   DisplayArea{area.x, area.y, area.width, area.height});
    m_frame->Move(at.x, at.y);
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
  if (wxTeskControlPanelSystem* panel = wxTeskControlPanelSystem::s_running) {
    panel->Show(wxTeskControlPanelSystem::kComeForward);
  }
}

}  // namespace tesk
