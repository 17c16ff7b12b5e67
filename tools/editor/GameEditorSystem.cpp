// The subsystem "Zemti4 Level Editor": the level editor window, opened by
// the event "ShowGameEditor" (the console's "Event ShowGameEditor"), and the
// game's "Zemti4" page of the control panel. Closing the game asks about
// the window's unsaved edits (a quit check); ending it with no one asked
// keeps them in copies beside their levels.
#include <wx/window.h>

#include <boost/bind/bind.hpp>
#include <boost/signals2/trackable.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/app/Application.h"
#include "engine/core/app/Subsystem.h"
#include "tools/editor/GameEditor.h"
#include "tools/editor/internal/GameEditorWindow.h"
#include "tools/editor/internal/Zemti4ControlPanelPage.h"
#include "tools/wx/ControlPanel.h"
#include "tools/wx/WxHost.h"

namespace tesk {
namespace {

class GameEditorSystem : public SubsystemImplementation, public boost::signals2::trackable {
 public:
  ~GameEditorSystem() override {
    RemoveQuitCheck();
    DestroyWindow();
  }

  void Startup() override {
    s_running = this;
    EventSystem& events = EventSystem::Get();
    events.RegisterHandler("ShowGameEditor", boost::bind(&GameEditorSystem::OnShow, this, boost::placeholders::_1));
    events.RegisterHandler("GameEditorWindowClosed",
                           boost::bind(&GameEditorSystem::OnWindowClosed, this, boost::placeholders::_1));
    AddControlPanelPage("Zemti4", [](wxWindow* notebook) -> wxWindow* {
      return new wxZemti4ControlPanelPage(notebook);
    });
    if (Application* application = GetApplication()) {
      m_quitCheck = application->AddQuitCheck([this] { return m_window == nullptr || m_window->SettleUnsavedEdits(); });
    }
  }
  void Preload() override {}
  void Update() override {}
  void Shutdown() override {
    RemoveQuitCheck();
    // Nobody was asked about unsaved edits (the system ends the game): they
    // are kept beside their levels.
    const Application* application = GetApplication();
    if (m_window != nullptr && application && application->IsEndingWithNothingAsked())
      m_window->KeepUnsavedEditsBeside();
    DestroyWindow();
    if (s_running == this) s_running = nullptr;
  }

  void ShowEditor() {
    if (!EnsureWxStarted()) return;
    TakeTheGameOutOfFullScreenFor("the level editor");
    if (m_window == nullptr) {
      // Made hidden: the wx host gives it its saved place at its next update
      // and shows it then, in front, the tree taking the keys.
      m_window = new wxGameEditorWindow(nullptr, wxID_ANY, kGameEditorTitle, wxDefaultPosition, wxSize(1024, 768));
      return;
    }
    m_window->Show(true);
    m_window->Raise();
    m_window->FocusLevelTree();
  }

  static inline GameEditorSystem* s_running = nullptr;

 private:
  void OnShow(const NamedParams&) { ShowEditor(); }
  void OnWindowClosed(const NamedParams&) { m_window = nullptr; }
  void RemoveQuitCheck() {
    if (m_quitCheck == 0) return;
    if (Application* application = GetApplication()) application->RemoveQuitCheck(m_quitCheck);
    m_quitCheck = 0;
  }
  // The window still open when the game ends keeps its place for the next
  // start, as one closed does.
  void DestroyWindow() {
    if (m_window != nullptr && IsWxStarted()) {
      m_window->SaveLayoutFile();
      m_window->Destroy();
    }
    m_window = nullptr;
  }

  wxGameEditorWindow* m_window = nullptr;
  int m_quitCheck = 0;
};

AutoRegisteringSubsystem<GameEditorSystem> g_gameEditorSubsystem(
    "Zemti4 Level Editor", 4, {.dependencies = {"WxWidgets System", "wxTeskControlPanel"}});

}  // namespace

void ShowGameEditor() {
  if (GameEditorSystem* editor = GameEditorSystem::s_running) editor->ShowEditor();
}

}  // namespace tesk
