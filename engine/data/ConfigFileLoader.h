#pragma once
// ConfigFileLoader: runs the configuration scripts at start-up, first
// "Default.cfg" from the game data, then the user's saved variables
// "GameVars.txt" from the user data folder, then applies the command line's
// variable values again, so the command line beats both files and the saved
// variables beat the defaults. "GameVars.txt" is the player's own file
// (RunUserScript, UserScript.h): one too long goes aside unread, and one
// not run whole is kept aside before it is next saved over. Scripts are console lines (comments removed,
// "#include" expanded). The console command "exec <name>" runs another
// script from the game data, by name with or without ".cfg"; scripts may
// exec each other at most kMaxExecDepth deep; past that the exec is refused
// and the execs still running below the outermost one run no more scripts.
//
// Until its start-up has returned, console variables' change callbacks do
// not run, and the log file is not opened; afterwards the log file
// "Logs/application.log" opens with the first message once `Developer` is
// set.
//
// Subsystem object: "GameVar/Command .cfg file loader" (priority 4; needs
// "GameVarManager", "CommandSystem" and "FileSystem").

#include <string>

#include "engine/core/app/Subsystem.h"
#include "engine/core/console/InternalCommand.h"

namespace tesk {

class ConfigFileLoader : public SubsystemImplementation {
 public:
  static constexpr int kMaxExecDepth = 32;

  ConfigFileLoader();
  ~ConfigFileLoader() override;

  void Startup() override;
  void Preload() override {}
  void Shutdown() override;
  void Update() override {}

  // The "exec" command: runs the named script from the game data.
  void ExecCommand(const std::string& arguments);

 private:
  CommandHandle m_execCommand;
};

Subsystem<ConfigFileLoader>& GetConfigFileLoaderSubsystem();

}  // namespace tesk
