#pragma once
// The console-variable registry: the subsystem "GameVarManager" that knows
// every console variable by name. It takes over the variables built before
// it started (and hands them on when it ends: a registry started later, as
// in tests, knows them again), finds variables for the console and the scripts, lists them
// ("GameVarList"), applies values given on the command line and writes the
// saved variables ("GameVars.txt") when the program shuts down.
//
//   if (GameVarManager* vars = GameVarManager::Get())
//     if (GameVar* v = vars->FindGameVar("RenderWidth")) v->SetFromString("800");
//
// Wiring done by other parts (process-wide, settable before start-up):
//   GameVarManager::SetSavedVariablesFile(userDataFolder / "GameVars.txt",
//                                         "UserDataPath:/GameVars.txt");
//   GameVarManager::SetCommandLineSource([] { return application->GetCommandLine(); });

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/core/console/UserScriptLimit.h"

namespace tesk {

class GameVar;

class GameVarManager : public SubsystemImplementation {
 public:
  GameVarManager();
  ~GameVarManager() override;

  // Registers "GameVarList", takes over the pending variables, sets the
  // running flag and applies the command line.
  void Startup() override;
  // Writes the saved variables when the save-on-shutdown flag is set.
  void BeginShutdown() override;
  // Saves the variables when the shutdown is to save them (SetSaveOnShutdown).
  void SaveForExit() override;
  // Unregisters "GameVarList", clears the running flag, and hands the
  // variables on: to the registry running then, else back to the pending
  // list for the next one to start (the variables outlive a registry).
  void Shutdown() override;
  void Preload() override {}
  void Update() override {}

  // True between start-up and shutdown of the registry.
  static bool IsRunning();
  // The running registry, or null.
  static GameVarManager* Get();

  // Appends a variable (no duplicate check). Removes an alias of the same
  // name from a running command system, with a red error line.
  void RegisterGameVar(GameVar* var);
  // Removes the first entry equal to the pointer.
  void UnregisterGameVar(GameVar* var);
  // Removes the variable from every registry that exists (a variable that
  // goes away).
  static void ForgetEverywhere(GameVar* var);
  // The first variable of that name (ignoring case), or null.
  GameVar* FindGameVar(const NoCaseString& name) const;
  // Variables whose names begin with the prefix (ignoring case), in
  // registration order; an empty prefix gives all of them.
  std::vector<GameVar*> GetGameVarsWithPrefix(const std::string& prefix) const;
  const std::vector<GameVar*>& GetGameVars() const { return m_vars; }

  // Handler of "GameVarList": lists the variables whose names begin with
  // the first word (or quoted string) of the argument text.
  void ListGameVars(const std::string& arguments);

  // Writes every saved variable, one "name value" line each, in
  // registration order, replacing the file atomically. The file is run as a
  // script later, so "//", "/*" and "#include" inside a quoted value are
  // written as two quoted parts that touch ("a/""/b"), which string
  // variables join again. A value whose text form holds a line break or NUL
  // (or such a sequence outside quotes) is left out with a red error line:
  // it could not be read back as written. On failure the old file stays, a
  // red error line is logged and false is returned.
  bool WriteGameVars(const std::filesystem::path& path) const;
  // Whether the saved variables, with `var` holding the value whose text
  // form is `value`, keep within kMaxUserScriptSize (the next start reads
  // no longer file): a string variable refuses a value that would take
  // them past it. True while no registry runs and for variables not saved.
  // WriteGameVars also leaves out, with a red line, a variable whose line
  // would take the file past it.
  static bool SavedVariablesFitWith(const GameVar& var, const std::string& value);
  // How many values SavedVariablesFitWith has refused in this process (the
  // loader of "GameVars.txt" keeps a file that had one before it is
  // replaced).
  static int CountValuesRefusedForRoom();
  // WriteGameVars on the saved-variables file, whatever the save flag.
  bool SaveGameVars() const;
  // Sets variables named by the command-line commands (silently).
  void ApplyCommandLine();

  void SetSaveOnShutdown(bool save) { m_saveOnShutdown = save; }
  bool GetSaveOnShutdown() const { return m_saveOnShutdown; }

  // Where SaveGameVars and the shutdown write ("GameVars.txt" in the user
  // data folder); displayName is how log lines name it. Empty: not written.
  static void SetSavedVariablesFile(const std::filesystem::path& path,
                                    const std::string& displayName);
  static const std::filesystem::path& GetSavedVariablesFile();
  // The saved-variables file as it stands could not be run whole at
  // start-up: before it is first replaced, it is copied aside
  // ("GameVars.txt.bad", or ".bad2", ... past earlier copies); when the copy
  // fails, the file is not replaced.
  static void SetKeepSavedVariablesFileBeforeReplacing(bool keep);
  // The application's command-line commands as (name, arguments, name,
  // arguments, ...), read by ApplyCommandLine.
  static void SetCommandLineSource(std::function<std::vector<std::string>()> source);

 private:
  bool WriteGameVarsTo(const std::filesystem::path& path, const std::string& displayName) const;
  // The line ("name value\n") the variable is saved as with that value
  // text; false (told in red with `report`) when it could not be read back
  // as written.
  static bool SavedLine(const GameVar& var, const std::string& value, std::string& line, bool report);
  // The size of the saved variables' file, `changed` taken to hold
  // `changedValue`.
  std::uintmax_t SavedVariablesSize(const GameVar* changed, const std::string& changedValue) const;
  // Shutdown's hand-over of the variables (the destructor's too).
  void HandOnVariables();

  std::vector<GameVar*> m_vars;
  bool m_saveOnShutdown = false;
  CommandHandle m_listCommand;
};

}  // namespace tesk
