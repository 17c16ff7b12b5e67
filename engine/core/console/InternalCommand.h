#pragma once
// Console command records and their registration. A command is a record
// with a name, help text, usage text, a handler taking the argument text and
// an optional argument completer. Subsystems and static objects register
// commands through a handle they own and unregister them through it:
//
//   CommandHandle m_echo;
//   RegisterConsoleCommand(m_echo, "Echo", [this](const std::string& args) { ... },
//                          nullptr, "Print a message to the console", "Echo <message>");
//   ...
//   UnregisterConsoleCommand(m_echo);
//
// Before the command system runs, registrations queue on a global pre-start
// list (the first of a name wins); the command system takes the list over
// when it starts and closes it for good. Afterwards registrations enter the
// command table directly, refusing a name already present.

#include <functional>
#include <string>
#include <vector>

namespace tesk {

using CommandHandler = std::function<void(const std::string& arguments)>;
using ArgumentCompleter = std::function<std::vector<std::string>(const std::string& typed)>;

class InternalCommand {
 public:
  InternalCommand(const std::string& name, CommandHandler handler, ArgumentCompleter completer,
                  const std::string& help, const std::string& usage);

  // Calls the handler with the argument text; without a handler nothing.
  void operator()(const std::string& arguments) const;
  // The completer's list for the typed text; empty without a completer.
  std::vector<std::string> GetCompletions(const std::string& typed) const;

  // Queues a record on the global pre-start list; null when a record of the
  // same name (ignoring case) is queued already. Fails an assertion once the
  // list has been taken over.
  static InternalCommand* RegisterGlobalCommand(const std::string& name, CommandHandler handler,
                                                ArgumentCompleter completer,
                                                const std::string& help, const std::string& usage);
  // Closes the pre-start list and hands its records over (registration
  // order); the caller owns them.
  static std::vector<InternalCommand*> TakeGlobalCommands();
  // For test fixtures that start several command systems in one process:
  // deletes queued records and opens the pre-start list again.
  static void ResetGlobalRegistrationForTesting();

  std::string name;
  std::string help;
  std::string usage;
  CommandHandler handler;
  ArgumentCompleter completer;
};

// Owned by the registering code; holds the registered record, or null when
// the registration was refused or the command has been unregistered.
class CommandHandle {
 public:
  CommandHandle() = default;
  // Unregisters a command still held (see UnregisterConsoleCommand).
  ~CommandHandle();
  CommandHandle(const CommandHandle&) = delete;
  CommandHandle& operator=(const CommandHandle&) = delete;

  InternalCommand* Get() const { return m_command; }
  explicit operator bool() const { return m_command != nullptr; }

 private:
  friend void RegisterConsoleCommand(CommandHandle&, const std::string&, CommandHandler,
                                     ArgumentCompleter, const std::string&, const std::string&);
  friend void UnregisterConsoleCommand(CommandHandle&);
  InternalCommand* m_command = nullptr;
  // Which start of the command system the record belongs to, so a handle
  // left over from a command system that has gone never touches a later one.
  int m_generation = 0;
};

// Registers a command: into the command table when the command system runs,
// else onto the global pre-start list. The handle keeps the record (null if
// the name was taken).
void RegisterConsoleCommand(CommandHandle& handle, const std::string& name,
                            CommandHandler handler, ArgumentCompleter completer,
                            const std::string& help, const std::string& usage);

// Removes the handle's command from the running command system and clears
// the handle; does nothing for an empty handle or when the command system
// is not running.
void UnregisterConsoleCommand(CommandHandle& handle);

// "  name  -  help" in white, when the help text is not empty.
void PrintCommandSummary(const InternalCommand& command);
// The summary line, then "      usage" in white when the usage is not empty.
void PrintCommandHelp(const InternalCommand& command);

}  // namespace tesk
