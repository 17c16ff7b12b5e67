#pragma once
// The command system: the subsystem "CommandSystem" that runs console lines.
// A console line holds commands separated by ";" (not inside double quotes;
// quoted parts keep their quotes). Each command is a name up to the first
// space and an argument text (the rest). A name is resolved as an alias,
// then a command, then a console variable: a variable's name alone shows
// it, with a value it sets it.
//
//   if (CommandSystem* commands = CommandSystem::Get())
//     commands->ExecuteCommandString("Alias go \"Echo a; Echo b\"; go");
//
// Aliases, "Conditional" and script files nest at most kMaxNesting deep;
// deeper execution is refused with a red "ERROR: " line, and the nested
// execution that led there stops (the top-level line, or the top-level
// script's next line, goes on). Nesting bounds the depth, not the breadth:
// one line given at the top level (or one script run from there) may run
// at most kMaxNestedCommands nested commands in all; the command past that
// is refused with one red "ERROR: " line and the whole line stops.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/console/InternalCommand.h"

namespace tesk {

class GameVar;
class ParseBuffer;
class TeskPath;

class CommandSystem : public SubsystemImplementation {
 public:
  static constexpr int kMaxNesting = 32;
  // Nested commands one top-level line (or script) may run in all.
  static constexpr int kMaxNestedCommands = 100000;

  // Queues the built-in commands Help, Crash, ThrowStd, ThrowTesk, Alias and
  // Conditional on the pre-start list.
  CommandSystem();
  ~CommandSystem() override;

  // Takes over the pre-start list and sets the running flag.
  void Startup() override;
  // Deletes every command record and clears the running flag; aliases stay.
  void Shutdown() override;
  void Preload() override {}
  void Update() override {}

  // True between start-up and shutdown.
  static bool IsRunning();
  // The running command system, or null.
  static CommandSystem* Get();
  // How many times a command system has started in this process.
  static int GetGeneration();

  void ExecuteCommandString(const std::string& line);
  // Runs a line that a screen, a binding or an effect's event starts (a
  // widget's action, a key's bound line): one nested level, counted against
  // the nesting limit and the command budget of the line that is running,
  // so that an action whose event starts that action again ends with one
  // red line. Outside any line it starts a budget of its own. `what` names
  // it in the error line.
  void ExecuteTriggeredCommandString(const std::string& line, const std::string& what);
  void ExecuteParsedCommand(const std::string& command);
  void Execute(const std::string& name, const std::string& arguments);
  // Sets the variable from a non-empty argument text, then logs Describe().
  void ExecuteGameVar(GameVar& var, const std::string& arguments);

  // Runs a script file (read through the file system, comments removed,
  // includes expanded) line by line. A line that fails is logged in red with
  // the file and line and skipped; a file that cannot be expanded is logged
  // and runs nothing; a missing file runs nothing, silently. False when the
  // file is there but could not be run at all. Defined with the data-file
  // readers (engine/data/ExecuteLines.cpp): callers link them.
  bool ExecuteLines(const TeskPath& path);
  // Runs every line of an already loaded buffer the same way; `where` names
  // it in error lines.
  void ExecuteLinesOfBuffer(ParseBuffer& buffer, const std::string& where);

  bool IsAlias(const NoCaseString& name) const;
  void SetAlias(const NoCaseString& name, const std::string& commandString);
  void RemoveAlias(const NoCaseString& name);

  InternalCommand* FindCommand(const NoCaseString& name) const;
  // Command names beginning with the prefix (ignoring case, table order),
  // then variable names beginning with it (registration order).
  std::vector<std::string> GetMatchingCommandNames(const std::string& prefix) const;
  std::vector<std::string> GetArgumentCompletions(const NoCaseString& name,
                                                  const std::string& typed) const;

  // Registration entry points (see InternalCommand.h for handles).
  // Refuses (null) a name already in the table.
  InternalCommand* AddCommand(const std::string& name, CommandHandler handler,
                              ArgumentCompleter completer, const std::string& help,
                              const std::string& usage);
  // Erases the record's entry and deletes the record; false when not found.
  bool UnregisterCommand(InternalCommand* command);
  // The record of that name, created empty when missing (an alias of that
  // name is removed with a red error line).
  InternalCommand* GetOrCreateCommand(const NoCaseString& name);
  // Creates or overwrites a handle-less command by name.
  void RegisterCommand(const NoCaseString& name, CommandHandler handler, const std::string& help,
                       const std::string& usage);
  void SetArgumentCompleter(const NoCaseString& name, ArgumentCompleter completer);

  const std::map<NoCaseString, InternalCommand*>& GetCommands() const { return m_commands; }
  const std::map<NoCaseString, std::string>& GetAliases() const { return m_aliases; }

 private:
  void HelpCommand(const std::string& arguments);
  void AliasCommand(const std::string& arguments);
  void ConditionalCommand(const std::string& arguments);
  // Runs a nested console line (alias, Conditional); false when refused.
  bool ExecuteNested(const std::string& line, const std::string& what);

  CommandHandle m_help, m_crash, m_throwStd, m_throwTesk, m_alias, m_conditional;
  std::map<NoCaseString, InternalCommand*> m_commands;
  std::map<NoCaseString, std::string> m_aliases;
  // Alive while a line, script or command entered at the top level runs:
  // the outermost one starts a new budget of nested commands.
  class TopLevelLine {
   public:
    explicit TopLevelLine(CommandSystem& commands);
    ~TopLevelLine();
    TopLevelLine(const TopLevelLine&) = delete;
    TopLevelLine& operator=(const TopLevelLine&) = delete;

   private:
    CommandSystem& m_commands;
    bool m_owner = false;
  };
  // Counts one nested command; false (after one red line) once the
  // budget is spent.
  bool TakeNestedCommand();

  int m_nesting = 0;
  int m_nestedCommandsLeft = kMaxNestedCommands;
  // Set when the budget ran out; every level stops until the next
  // top-level line.
  bool m_budgetSpent = false;
  bool m_lineRunning = false;
  // Set when the nesting limit refused a line; every nested level then
  // stops, up to the outermost one.
  bool m_abortingNested = false;
};

}  // namespace tesk
