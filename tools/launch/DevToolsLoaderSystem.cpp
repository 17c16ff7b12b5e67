// The subsystem "Developer Tools Loader": loads the developer tools' module
// (DevToolsModule.h) at the first request of a tool, then carries the request
// out through the module's own subsystems:
//   - developer mode on at the first frame (set at start-up or on the command
//     line): the control panel appears;
//   - "ShowControlPanel" in developer mode: the panel appears (outside it the
//     command does nothing, as the panel's own);
//   - the event "ShowGameEditor" (console or command line, any mode): the
//     level editor opens.
// A program that links the tools in (the in-process tests) has their
// subsystems already: there the loader does nothing.
#include <boost/bind/bind.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/app/SubsystemManager.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/core/console/InternalCommand.h"
#include "tools/launch/DevToolsModule.h"

namespace tesk {
namespace {

// The module's control panel subsystem: present in the program before any
// load only when the tools are linked in.
constexpr const char* kControlPanelSubsystem = "wxTeskControlPanel";

class DevToolsLoaderSystem : public SubsystemImplementation {
 public:
  // The command and handler stand in for the module's until it is loaded;
  // they exist from the start so that the console completes their names.
  DevToolsLoaderSystem() : m_toolsLinkedIn(SubsystemBaseParent::FindObjectByName(kControlPanelSubsystem)) {
    if (m_toolsLinkedIn) return;
    RegisterShowCommand();
    // Loading starts subsystems: on the main thread, whoever fires.
    m_editorRequest = EventSystem::Get().RegisterMainThreadHandler(
        "ShowGameEditor", [this](const NamedParams& params) { OnShowGameEditor(params); });
  }

  void Startup() override {}
  void Preload() override {}
  void Update() override {
    if (m_firstUpdateDone) return;
    m_firstUpdateDone = true;
    if (!m_toolsLinkedIn && Developer.value) Load();
  }
  void Shutdown() override {}

 private:
  void RegisterShowCommand() {
    RegisterConsoleCommand(m_showCommand, "ShowControlPanel",
                           [this](const std::string& arguments) { OnShowControlPanel(arguments); }, nullptr,
                           "Show the Tesk Control Panel", "ShowControlPanel");
  }

  // The module's subsystems bring their own command and handler, which
  // these make way for; a failed load keeps them.
  bool Load() {
    DevToolsModule& module = DevToolsModule::Get();
    if (module.IsLoaded()) return true;
    UnregisterConsoleCommand(m_showCommand);
    if (module.Load(GetSubsystemManager())) {
      m_editorRequest.disconnect();
      return true;
    }
    if (!m_showCommand) RegisterShowCommand();
    return false;
  }

  void OnShowControlPanel(const std::string& arguments) {
    if (!Developer.value) return;
    if (!Load()) return;
    if (CommandSystem* commands = CommandSystem::Get()) commands->Execute("ShowControlPanel", arguments);
  }

  // The editor's handler, connected during this delivery, is called from the
  // next one on: the event is fired again for it.
  void OnShowGameEditor(const NamedParams& params) {
    if (!Load()) return;
    NamedParams again = params;
    EventSystem::Get().FireEvent("ShowGameEditor", &again);
  }

  const bool m_toolsLinkedIn;
  CommandHandle m_showCommand;
  boost::signals2::scoped_connection m_editorRequest;
  bool m_firstUpdateDone = false;
};

AutoRegisteringSubsystem<DevToolsLoaderSystem> g_devToolsLoaderSubsystem(
    "Developer Tools Loader", 4, {.dependencies = {"CommandSystem"}});

}  // namespace
}  // namespace tesk
