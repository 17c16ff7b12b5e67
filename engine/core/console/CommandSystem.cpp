/*
 * Runs console lines. ExecuteCommandString splits a line at semicolons outside quotes,
 * ExecuteParsedCommand splits each command at its first space, and Execute resolves the name as an
 * alias, then a registered command, then a game variable. Aliases, Conditional and scripts recurse
 * through ExecuteNested or ExecuteLinesOfBuffer, which bound the depth with a NestingLevel guard.
 * TopLevelLine and TakeNestedCommand give each top-level line one shared budget of nested
 * commands. Command records are raw pointers in a name-keyed map that this object deletes on
 * shutdown, unregistration or destruction, and file-level flags publish the running instance to
 * Get.
 */
#include "engine/core/console/CommandSystem.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/TeskException.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/console/GameVarManager.h"

namespace tesk {

namespace {

// Startup sets the running flag and the instance pointer together. Shutdown and the destructor
// clear both, but only when this object is the published instance.
bool g_commandsRunning = false;
CommandSystem* g_commandSystem = nullptr;
int g_generation = 0;

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  // False when the text is shorter than the prefix, so substr never has to clip. An empty prefix
  // matches every name.
  return text.size() >= prefix.size() &&
         CompareNoCase(std::string_view(text).substr(0, prefix.size()), prefix) == 0;
}

GameVar* FindVariable(const NoCaseString& name) {
  // Null while no game variable manager exists, so a lookup during start-up or shutdown simply
  // finds nothing.
  GameVarManager* vars = GameVarManager::Get();
  return vars ? vars->FindGameVar(name) : nullptr;
}

// "Crash": an access fault at address zero, for the crash filter to catch.
// Not instrumented, so that a sanitizer build faults the same way instead of
// stopping at the null store itself. The address is read through a volatile
// so the optimiser cannot see it is null (it would turn the store into a trap
// instruction, a different signal).
__attribute__((noinline, no_sanitize("undefined"))) void WriteToAddressZero() {
  volatile std::uintptr_t zero = 0;
  *reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(zero)) = 0;
}

void LogRed(const char* format, const std::string& text) {
  LogSystem::Get().LogColored(Rgba::kRed, format, text.c_str());
}

}  // namespace

CommandSystem::CommandSystem() {
  RegisterConsoleCommand(
      m_help, "Help", [this](const std::string& args) { HelpCommand(args); }, nullptr,
      "Command-line system help / command list", "");
  RegisterConsoleCommand(
      m_crash, "Crash",
      [](const std::string&) { WriteToAddressZero(); },
      nullptr, "Cause a crash", "");
  RegisterConsoleCommand(
      m_throwStd, "ThrowStd",
      [](const std::string&) {
        throw std::runtime_error("Message for std::runtime_error thrown with ThrowStd command");
      },
      nullptr, "Causes a standard library exception (std::runtime_error) to be thrown", "");
  RegisterConsoleCommand(
      m_throwTesk, "ThrowTesk",
      [](const std::string&) {
        throw TeskException("Message for TeskException thrown with ThrowTesk command",
                            "Title for TeskException");
      },
      nullptr, "Causes a Tesk exception to be thrown", "");
  RegisterConsoleCommand(
      m_alias, "Alias", [this](const std::string& args) { AliasCommand(args); }, nullptr,
      "Create an alias for a command string", "");
  RegisterConsoleCommand(
      m_conditional, "Conditional",
      [this](const std::string& args) { ConditionalCommand(args); }, nullptr,
      "Execute different commands depending on a game variable", "");
}

CommandSystem::~CommandSystem() {
  // After Shutdown the map is already empty, so this loop cannot delete a record twice.
  if (g_commandSystem == this) {
    for (auto& entry : m_commands) delete entry.second;
    m_commands.clear();
    g_commandsRunning = false;
    g_commandSystem = nullptr;
  }
}

bool CommandSystem::IsRunning() { return g_commandsRunning; }

// Null whenever the running flag is clear, even if the pointer were still set.
CommandSystem* CommandSystem::Get() { return g_commandsRunning ? g_commandSystem : nullptr; }

int CommandSystem::GetGeneration() { return g_generation; }

void CommandSystem::Startup() {
  for (InternalCommand* command : InternalCommand::TakeGlobalCommands()) {
    // Queued records move into the table. A record whose name, ignoring case, is already present
    // is deleted, so the first one wins.
    if (!m_commands.emplace(NoCaseString(command->name), command).second) delete command;
  }
  ++g_generation;
  g_commandSystem = this;
  g_commandsRunning = true;
}

void CommandSystem::Shutdown() {
  for (auto& entry : m_commands) delete entry.second;
  m_commands.clear();
  if (g_commandSystem == this) {
    g_commandsRunning = false;
    g_commandSystem = nullptr;
  }
}

// --- console lines -----------------------------------------------------------

CommandSystem::TopLevelLine::TopLevelLine(CommandSystem& commands) : m_commands(commands) {
  // Only the outermost guard takes ownership. Inside a nested level or an already running line it
  // does nothing, so the budget resets once per top-level line. For example, Execute called from
  // ExecuteCommandString finds m_lineRunning already set and leaves the count alone.
  if (commands.m_nesting != 0 || commands.m_lineRunning) return;
  m_owner = true;
  commands.m_lineRunning = true;
  commands.m_nestedCommandsLeft = kMaxNestedCommands;
  commands.m_budgetSpent = false;
}

CommandSystem::TopLevelLine::~TopLevelLine() {
  // Only the owner clears the flag, so inner guards ending early cannot reopen the budget.
  if (m_owner) m_commands.m_lineRunning = false;
}

bool CommandSystem::TakeNestedCommand() {
  // Commands at the top level are free; only nested ones draw on the budget.
  if (m_nesting == 0) return true;
  if (m_budgetSpent) return false;
  if (m_nestedCommandsLeft > 0) {
    --m_nestedCommandsLeft;
    return true;
  }
  // The 100001st nested command lands here. It logs once and sets the flag; every later call
  // returns false without logging until a new top-level line resets it.
  m_budgetSpent = true;
  LogSystem::Get().LogColored(Rgba::kRed,
                              "ERROR: Line stopped: it ran more than %d nested commands (aliases, "
                              "scripts, Conditional).\n",
                              kMaxNestedCommands);
  return false;
}

void CommandSystem::ExecuteCommandString(const std::string& line) {
  static const std::string kStops = "\";";
  TopLevelLine topLevel(*this);
  ParseBuffer buffer(line, "unnamed", ParseBuffer::kReportSyntaxErrors);
  // A spent budget stops every level at its next command, not only the one that ran out.
  while (!buffer.IsAtEnd() && !m_budgetSpent) {
    std::string command = buffer.ReadUntilAny(kStops);
    // This loop joins several quoted parts into one command. For example, Alias go "Echo a; Echo
    // b"; go gives the command Alias go "Echo a; Echo b" because the semicolon inside the quotes
    // is not a stop, and then the command go.
    while (buffer.PeekChar() == '"') {
      // The quoted part reaches the command quoted again, with its escapes,
      // so that a command reading it as a quoted string gets the same text.
      command += QuoteConsoleString(buffer.ReadQuotedString(false));
      command += buffer.ReadUntilAny(kStops, true);
    }
    // Consumes the separator so the next read starts after it.
    if (buffer.PeekChar() == ';') buffer.ExpectChar(';');
    if (!TakeNestedCommand()) return;
    ExecuteParsedCommand(command);
    // A nested line stops at once when the nesting limit was hit below it,
    // so that "Alias a \"a;a\"" ends after one error line instead of
    // branching into billions of refused calls.
    if (m_abortingNested && m_nesting > 0) return;
  }
}

void CommandSystem::ExecuteParsedCommand(const std::string& command) {
  // Leading spaces are skipped, and a command made only of spaces runs nothing. Exactly one space
  // is removed after the name, so "Echo  x" gets the argument text " x".
  const std::size_t start = command.find_first_not_of(' ');
  if (start == std::string::npos) return;
  const std::size_t space = command.find(' ', start);
  if (space == std::string::npos) {
    Execute(command.substr(start), "");
  } else {
    Execute(command.substr(start, space - start), command.substr(space + 1));
  }
}

void CommandSystem::Execute(const std::string& name, const std::string& arguments) {
  if (name.empty()) return;
  // Calling Execute directly still starts a budget of its own. Inside a running line this guard is
  // inert.
  TopLevelLine topLevel(*this);
  const NoCaseString key(name);
  auto alias = m_aliases.find(key);
  if (alias != m_aliases.end()) {
    // A copy: the alias may be redefined while it runs.
    const std::string commandString = alias->second;
    // The alias body runs one level deeper, so self-referencing aliases hit the depth limit.
    ExecuteNested(commandString, "Alias '" + name + "'");
    return;
  }
  auto command = m_commands.find(key);
  if (command != m_commands.end()) {
    // A copy: the handler may unregister its own command.
    const CommandHandler handler = command->second->handler;
    // A record created by GetOrCreateCommand may have no handler yet; running it then does
    // nothing.
    if (handler) handler(arguments);
    return;
  }
  if (GameVar* var = FindVariable(key)) {
    ExecuteGameVar(*var, arguments);
    return;
  }
  LogRed("ERROR: Unknown command \"%s\"; type HELP for a list of commands.\n", name);
}

void CommandSystem::ExecuteGameVar(GameVar& var, const std::string& arguments) {
  // With no argument text, the variable is only shown, not changed.
  if (!arguments.empty()) var.SetFromString(arguments);
  LogSystem::Get().Log("%s", var.Describe().c_str());
}

namespace {

// Counts one level of nested execution for as long as it lives; leaving the
// outermost level ends an abort caused by the nesting limit.
class NestingLevel {
 public:
  NestingLevel(int& depth, bool& aborting) : m_depth(depth), m_aborting(aborting) { ++m_depth; }
  ~NestingLevel() {
    // Only leaving the outermost level clears the abort, so every level above a refusal also
    // returns early.
    if (--m_depth == 0) m_aborting = false;
  }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  int& m_depth;
  bool& m_aborting;
};

}  // namespace

bool CommandSystem::ExecuteNested(const std::string& line, const std::string& what) {
  // The check comes before the level is counted. With kMaxNesting 32, depths 1 to 32 run and a
  // 33rd level is refused.
  if (m_nesting >= kMaxNesting) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "ERROR: %s not executed: commands nest more than %d deep.\n",
                                what.c_str(), kMaxNesting);
    // Tells the callers up the chain to stop; ExecuteCommandString returns once it sees this at a
    // nested level.
    m_abortingNested = true;
    return false;
  }
  NestingLevel level(m_nesting, m_abortingNested);
  ExecuteCommandString(line);
  return true;
}

void CommandSystem::ExecuteTriggeredCommandString(const std::string& line, const std::string& what) {
  // From the top level, the first TakeNestedCommand is free because the nesting depth is 0. Inside
  // a running line it counts against that line's budget.
  TopLevelLine topLevel(*this);
  if (!TakeNestedCommand()) return;
  ExecuteNested(line, what);
}

// --- script files ----------------------------------------------------------

void CommandSystem::ExecuteLinesOfBuffer(ParseBuffer& buffer, const std::string& where) {
  // The same depth limit as ExecuteNested, so scripts that include scripts are bounded too.
  if (m_nesting >= kMaxNesting) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "ERROR: Script %s not executed: commands nest more than %d deep.\n",
                                where.c_str(), kMaxNesting);
    m_abortingNested = true;
    return;
  }
  TopLevelLine topLevel(*this);
  NestingLevel level(m_nesting, m_abortingNested);
  while (!m_budgetSpent && buffer.PeekChar() != '\0') {
    // The number is read before ReadLine moves past the line, so error lines name the line that
    // failed.
    const int lineNumber = buffer.GetLineNumber();
    const std::string line = buffer.ReadLine();
    try {
      ExecuteCommandString(line);
    } catch (const TeskException& e) {
      // One bad line is reported and skipped; the rest of the script runs.
      LogSystem::Get().LogColored(Rgba::kRed, "ERROR: %s(%d): line skipped: %s\n", where.c_str(),
                                  lineNumber, e.GetMessage().c_str());
    } catch (const std::exception& e) {
      LogSystem::Get().LogColored(Rgba::kRed, "ERROR: %s(%d): line skipped: %s\n", where.c_str(),
                                  lineNumber, e.what());
    }
    if (m_abortingNested) {
      // The nesting limit was hit below this line: a script run from the
      // top level goes on with its next line, a nested one stops too.
      if (m_nesting > 1) return;
      m_abortingNested = false;
    }
  }
}

// --- aliases -----------------------------------------------------------------

bool CommandSystem::IsAlias(const NoCaseString& name) const { return m_aliases.count(name) != 0; }

void CommandSystem::SetAlias(const NoCaseString& name, const std::string& commandString) {
  // Execute tries aliases first, so an alias with a command's or variable's name would hide it;
  // such aliases are refused instead.
  if (m_commands.count(name)) {
    LogRed("ERROR: '%s' was not registered as a command alias because it is a real command.",
           name.str());
    return;
  }
  if (FindVariable(name)) {
    LogRed("ERROR: '%s' was not registered as a command alias because it is already a game variable.",
           name.str());
    return;
  }
  // An existing alias of the same name is replaced.
  m_aliases[name] = commandString;
}

void CommandSystem::RemoveAlias(const NoCaseString& name) { m_aliases.erase(name); }

// --- lookups -------------------------------------------------------------------

InternalCommand* CommandSystem::FindCommand(const NoCaseString& name) const {
  auto it = m_commands.find(name);
  return it == m_commands.end() ? nullptr : it->second;
}

std::vector<std::string> CommandSystem::GetMatchingCommandNames(const std::string& prefix) const {
  // Plain case-insensitive prefix comparison: the typed text is never used as
  // a pattern, so any character in it matches only itself.
  std::vector<std::string> names;
  for (const auto& entry : m_commands) {
    if (StartsWithNoCase(entry.second->name, prefix)) names.push_back(entry.second->name);
  }
  if (GameVarManager* vars = GameVarManager::Get()) {
    for (GameVar* var : vars->GetGameVarsWithPrefix(prefix)) names.push_back(var->GetName().str());
  }
  return names;
}

std::vector<std::string> CommandSystem::GetArgumentCompletions(const NoCaseString& name,
                                                               const std::string& typed) const {
  const InternalCommand* command = FindCommand(name);
  // An unknown command gives an empty list.
  return command ? command->GetCompletions(typed) : std::vector<std::string>();
}

// --- registration ------------------------------------------------------------

InternalCommand* CommandSystem::AddCommand(const std::string& name, CommandHandler handler,
                                           ArgumentCompleter completer, const std::string& help,
                                           const std::string& usage) {
  const NoCaseString key(name);
  // A duplicate name, ignoring case, is refused with null, so callers must check the result.
  if (m_commands.count(key)) return nullptr;
  auto* command = new InternalCommand(name, std::move(handler), std::move(completer), help, usage);
  m_commands.emplace(key, command);
  return command;
}

bool CommandSystem::UnregisterCommand(InternalCommand* command) {
  // Found by the record itself, never by reading it: a handle may outlive
  // its record.
  for (auto it = m_commands.begin(); it != m_commands.end(); ++it) {
    // Records are matched by pointer only, so a handle whose record was already deleted is never
    // dereferenced.
    if (it->second == command) {
      delete command;
      m_commands.erase(it);
      return true;
    }
  }
  return false;
}

InternalCommand* CommandSystem::GetOrCreateCommand(const NoCaseString& name) {
  if (InternalCommand* existing = FindCommand(name)) return existing;
  auto* command = new InternalCommand(name.str(), nullptr, nullptr, "", "");
  m_commands.emplace(name, command);
  // An alias of the same name would shadow the new command in Execute, so it is dropped.
  if (m_aliases.erase(name)) {
    LogRed("ERROR: '%s' is no longer an alias because a command has been registered with the same name.",
           name.str());
  }
  return command;
}

void CommandSystem::RegisterCommand(const NoCaseString& name, CommandHandler handler,
                                    const std::string& help, const std::string& usage) {
  InternalCommand* command = GetOrCreateCommand(name);
  command->handler = std::move(handler);
  command->help = help;
  command->usage = usage;
}

void CommandSystem::SetArgumentCompleter(const NoCaseString& name, ArgumentCompleter completer) {
  // An unknown name is ignored.
  if (InternalCommand* command = FindCommand(name)) command->completer = std::move(completer);
}

// --- built-in commands -------------------------------------------------------

void CommandSystem::HelpCommand(const std::string& arguments) {
  if (arguments.empty()) {
    LogSystem::Get().Log("Total of %d registered console commands:\n",
                         static_cast<int>(m_commands.size()));
    for (const auto& entry : m_commands) PrintCommandSummary(*entry.second);
    return;
  }
  if (const InternalCommand* command = FindCommand(arguments)) {
    PrintCommandHelp(*command);
  } else {
    LogRed("ERROR: Unknown command \"%s\"; type HELP for a list of commands.\n", arguments);
  }
}

void CommandSystem::AliasCommand(const std::string& arguments) {
  ParseBuffer buffer(arguments, "unnamed", ParseBuffer::kReportSyntaxErrors);
  const std::string name = buffer.ReadString();
  const std::string commandString = buffer.ReadString();
  if (name.empty()) {
    LogSystem::Get().LogColored(
        Rgba::kRed, "ERROR: Invalid Alias command. Syntax is Alias <name> \"<commandString>\"");
    return;
  }
  SetAlias(name, commandString);
}

void CommandSystem::ConditionalCommand(const std::string& arguments) {
  ParseBuffer buffer(arguments, "unnamed", ParseBuffer::kReportSyntaxErrors);
  const std::string name = buffer.ReadString();
  const std::string ifTrue = buffer.ReadString();
  const std::string ifFalse = buffer.ReadString();
  // Only boolean game variables are accepted; any other variable type gets the usage error.
  const GameVarBool* var =
      name.empty() ? nullptr : dynamic_cast<const GameVarBool*>(FindVariable(name));
  if (!var) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "ERROR: Invalid usage. Syntax is Conditional <GameVarBool> "
                                "<CommandStringToExecuteIfTrue> [CommandStringToExecuteIfFalse]");
    return;
  }
  ExecuteNested(var->value ? ifTrue : ifFalse, "Conditional '" + name + "'");
}

}  // namespace tesk
