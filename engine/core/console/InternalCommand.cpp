/*
 * Implements command records and their two-phase registration. Before a command system runs,
 * RegisterGlobalCommand queues heap-allocated records on a global list that is created on first
 * use. TakeGlobalCommands closes that list and hands the records to its caller, so every queued
 * registration must happen before that call. RegisterConsoleCommand chooses between the running
 * command system and that list, and stamps the handle with a generation. UnregisterConsoleCommand
 * and the handle's destructor use the stamp so that a record from an earlier command system is
 * never passed to a later one.
 */
#include "engine/core/console/InternalCommand.h"

#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/console/CommandSystem.h"

namespace tesk {

namespace {

// The list stays null until the first queued registration, and again after a take-over or reset.
struct GlobalCommands {
  std::vector<InternalCommand*>* list = nullptr;
  bool isRegistrationComplete = false;
};

// A function-local static is built on first call, so static objects that register during static
// initialisation find it ready whatever the initialisation order.
GlobalCommands& Globals() {
  static GlobalCommands globals;
  return globals;
}

}  // namespace

InternalCommand::InternalCommand(const std::string& name_, CommandHandler handler_,
                                 ArgumentCompleter completer_, const std::string& help_,
                                 const std::string& usage_)
    : name(name_),
      help(help_),
      usage(usage_),
      handler(std::move(handler_)),
      completer(std::move(completer_)) {}

void InternalCommand::operator()(const std::string& arguments) const {
  if (handler) handler(arguments);
}

std::vector<std::string> InternalCommand::GetCompletions(const std::string& typed) const {
  if (!completer) return {};
  return completer(typed);
}

InternalCommand* InternalCommand::RegisterGlobalCommand(const std::string& name,
                                                        CommandHandler handler,
                                                        ArgumentCompleter completer,
                                                        const std::string& help,
                                                        const std::string& usage) {
  GlobalCommands& globals = Globals();
  // After the take-over, a queued record would never reach a command system.
  if (globals.isRegistrationComplete) {
    AssertionFailure(129, "InternalCommand", kAssertAllBuilds, "!s_isRegistrationComplete",
                     "Trying to register a global command '%s' after registration is over.",
                     name.c_str());
  }
  if (!globals.list) globals.list = new std::vector<InternalCommand*>();
  for (const InternalCommand* existing : *globals.list) {
    // The duplicate check ignores case, so "echo" after "Echo" returns null and the first record
    // stays.
    if (NoCaseString(existing->name) == NoCaseString(name)) return nullptr;
  }
  auto* command = new InternalCommand(name, std::move(handler), std::move(completer), help, usage);
  globals.list->push_back(command);
  return command;
}

std::vector<InternalCommand*> InternalCommand::TakeGlobalCommands() {
  GlobalCommands& globals = Globals();
  globals.isRegistrationComplete = true;
  std::vector<InternalCommand*> taken;
  if (globals.list) {
    // The returned vector now owns the records; a second call returns an empty vector.
    taken = std::move(*globals.list);
    delete globals.list;
    globals.list = nullptr;
  }
  return taken;
}

void InternalCommand::ResetGlobalRegistrationForTesting() {
  GlobalCommands& globals = Globals();
  if (globals.list) {
    for (InternalCommand* command : *globals.list) delete command;
    delete globals.list;
    globals.list = nullptr;
  }
  globals.isRegistrationComplete = false;
}

void RegisterConsoleCommand(CommandHandle& handle, const std::string& name,
                            CommandHandler handler, ArgumentCompleter completer,
                            const std::string& help, const std::string& usage) {
  if (CommandSystem* commands = CommandSystem::Get()) {
    handle.m_command =
        commands->AddCommand(name, std::move(handler), std::move(completer), help, usage);
    handle.m_generation = CommandSystem::GetGeneration();
  } else {
    handle.m_command = InternalCommand::RegisterGlobalCommand(name, std::move(handler),
                                                              std::move(completer), help, usage);
    // Queued records belong to the next command system to start.
    handle.m_generation = CommandSystem::GetGeneration() + 1;
  }
}

void UnregisterConsoleCommand(CommandHandle& handle) {
  CommandSystem* commands = CommandSystem::Get();
  // With no command system running, the handle keeps its pointer untouched.
  if (!commands || !handle.m_command) return;
  if (handle.m_generation != CommandSystem::GetGeneration()) {
    // Its record went with an earlier command system.
    handle.m_command = nullptr;
    return;
  }
  // The handle is cleared only when the command system reports that it removed the record.
  if (commands->UnregisterCommand(handle.m_command)) handle.m_command = nullptr;
}

CommandHandle::~CommandHandle() { UnregisterConsoleCommand(*this); }

void PrintCommandSummary(const InternalCommand& command) {
  // A command without help text gets no summary line, but PrintCommandHelp still prints its usage
  // line.
  if (command.help.empty()) return;
  LogSystem::Get().LogColored(Rgba::kWhite, "  %s  -  %s\n", command.name.c_str(),
                              command.help.c_str());
}

void PrintCommandHelp(const InternalCommand& command) {
  PrintCommandSummary(command);
  if (!command.usage.empty()) {
    LogSystem::Get().LogColored(Rgba::kWhite, "      %s\n", command.usage.c_str());
  }
}

}  // namespace tesk
