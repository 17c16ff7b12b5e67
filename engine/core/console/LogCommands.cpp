/*
 * Registers "Echo" and "Clear" through handles held by a static object, so both are queued at
 * static initialisation.
 */
#include "engine/core/console/LogCommands.h"

#include "engine/core/Log.h"

namespace tesk {

void RegisterLogCommands(CommandHandle& echo, CommandHandle& clear) {
  RegisterConsoleCommand(
      echo, "Echo",
      [](const std::string& arguments) { LogSystem::Get().Log("%s\n", arguments.c_str()); },
      nullptr, "Print a message to the console", "Echo <message>");
  RegisterConsoleCommand(
      clear, "Clear", [](const std::string&) { LogSystem::Get().ClearConsole(); }, nullptr,
      "Clear the console buffer", "");
}

namespace {

struct LogCommands {
  LogCommands() { RegisterLogCommands(echo, clear); }
  CommandHandle echo;
  CommandHandle clear;
};

// Its constructor runs during static initialisation; its handles unregister when it is destroyed.
LogCommands g_logCommands;

}  // namespace

}  // namespace tesk
