/*
 * Keeps the registry of console variables and writes the saved ones to a script file. Variables
 * join on construction, or through the pending list that Startup takes over. Startup then makes
 * this registry the one Get returns and applies the command-line pairs. Every registry ever built
 * is tracked so that a dying variable can leave all of them. A registry that shuts down or is
 * destroyed hands its variables to the running one, or back to the pending list. Saving builds one
 * line per saved variable, splits comment and include sequences inside quotes, and skips lines
 * that would push the file past kMaxUserScriptSize.
 */
#include "engine/core/console/GameVarManager.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/SafeWrite.h"
#include "engine/core/app/Application.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/GameVar.h"

namespace tesk {

namespace {

// Get answers g_registry only while this flag is set; Startup sets both, and Shutdown or the
// destructor of that same registry clears both.
bool g_registryRunning = false;
GameVarManager* g_registry = nullptr;

// Every registry that exists, running or not. Made once and never freed:
// the static variables that leave it at exit outlive every static object.
std::vector<GameVarManager*>& Made() {
  static auto* made = new std::vector<GameVarManager*>();
  return *made;
}

// Where SaveGameVars writes and the name its log lines show; an empty path turns saving off.
struct SavedFile {
  std::filesystem::path path;
  std::string displayName;
};

SavedFile& SavedVariablesFile() {
  static SavedFile file;
  return file;
}

// Set when the file could not be read whole at start-up; the next save first keeps a copy aside,
// then clears it.
bool g_keepSavedFileBeforeReplacing = false;
// Counts the values SavedVariablesFitWith refused; nothing in this file resets it.
int g_refusedForRoom = 0;

// When set, supplies the command-line pairs in place of the Application's.
std::function<std::vector<std::string>()>& CommandLineSource() {
  static std::function<std::vector<std::string>()> source;
  return source;
}

// Case-insensitive; an empty prefix matches every name.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         CompareNoCase(std::string_view(text).substr(0, prefix.size()), prefix) == 0;
}

// The saved-variables file is run as a script file, whose reader removes
// "//" and "/*" comments and expands "#include" wherever they stand, inside
// quotes or not. Inside a quoted part such a sequence is split into two
// quoted parts that touch ("a/""/b", "#""include"), which a string variable
// joins again when it reads them. False when one stands outside quotes,
// where nothing can keep it.
bool KeepIntactForScriptReader(const std::string& text, std::string& out) {
  static const std::string kInclude = "#include";
  out.clear();
  bool inQuotes = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Taken from the raw text, not from out, so the split is decided on the characters as typed.
    const char previous = i > 0 ? text[i - 1] : '\0';
    if (!inQuotes) {
      if (c == '"') {
        inQuotes = true;
      } else if ((c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) ||
                 text.compare(i, kInclude.size(), kInclude) == 0) {
        return false;
      }
      out += c;
      continue;
    }
    // An escaped quote or backslash is copied with its escape, so the quote does not end the
    // quoted part.
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
      out += c;
      out += text[++i];
      continue;
    }
    if (c == '"') {
      inQuotes = false;
    } else if ((previous == '/' && (c == '/' || c == '*')) ||
               (previous == '#' && text.compare(i, kInclude.size() - 1, kInclude, 1) == 0)) {
      // Example: inside quotes, a//b reaches its second '/' with previous '/', and becomes a/""/b;
      // #include becomes #""include, which GameVarString joins back.
      out += "\"\"";
    }
    out += c;
  }
  return true;
}

}  // namespace

// Joins Made at construction, before any Startup, so ForgetEverywhere reaches it even if it never
// runs.
GameVarManager::GameVarManager() { Made().push_back(this); }

GameVarManager::~GameVarManager() {
  // Only the running registry clears the globals; another one that took over stays in force.
  if (g_registry == this) {
    g_registry = nullptr;
    g_registryRunning = false;
  }
  std::erase(Made(), this);
  HandOnVariables();
}

void GameVarManager::HandOnVariables() {
  // Each variable goes, in order, to the running registry when that is another one, else back to
  // the pending list for a later Startup.
  std::vector<GameVar*> vars = std::move(m_vars);
  m_vars.clear();
  GameVarManager* next = Get();
  for (GameVar* var : vars) {
    if (next && next != this) {
      next->RegisterGameVar(var);
    } else {
      GameVar::AddPending(var);
    }
  }
}

void GameVarManager::ForgetEverywhere(GameVar* var) {
  for (GameVarManager* registry : Made()) registry->UnregisterGameVar(var);
}

bool GameVarManager::IsRunning() { return g_registryRunning; }

GameVarManager* GameVarManager::Get() { return g_registryRunning ? g_registry : nullptr; }

void GameVarManager::Startup() {
  // Pending variables are adopted before this registry becomes Get's answer, so each runs the
  // alias check, and the command line is applied only once they are all registered.
  RegisterConsoleCommand(
      m_listCommand, "GameVarList", [this](const std::string& args) { ListGameVars(args); },
      nullptr, "Lists all game variables", "");
  for (GameVar* var : GameVar::TakePending()) RegisterGameVar(var);
  g_registry = this;
  g_registryRunning = true;
  ApplyCommandLine();
}

// Saves while the variables are still registered, before Shutdown hands them on.
void GameVarManager::BeginShutdown() { SaveForExit(); }

void GameVarManager::SaveForExit() {
  if (m_saveOnShutdown) SaveGameVars();
}

void GameVarManager::Shutdown() {
  UnregisterConsoleCommand(m_listCommand);
  if (g_registry == this) {
    g_registryRunning = false;
    g_registry = nullptr;
  }
  HandOnVariables();
}

void GameVarManager::RegisterGameVar(GameVar* var) {
  if (!var) return;
  // Duplicates are not checked; FindGameVar returns the first variable registered under a name.
  m_vars.push_back(var);
  CommandSystem* commands = CommandSystem::Get();
  if (commands && commands->IsAlias(var->GetName())) {
    commands->RemoveAlias(var->GetName());
    LogSystem::Get().LogColored(
        Rgba::kRed, "ERROR: '%s' is no longer an alias because a GameVar has been registered with the same name.",
        var->GetName().c_str());
  }
}

void GameVarManager::UnregisterGameVar(GameVar* var) {
  if (!var) return;
  auto it = std::find(m_vars.begin(), m_vars.end(), var);
  if (it != m_vars.end()) m_vars.erase(it);
}

// Linear search in registration order; the first match wins.
GameVar* GameVarManager::FindGameVar(const NoCaseString& name) const {
  for (GameVar* var : m_vars) {
    if (var->GetName() == name) return var;
  }
  return nullptr;
}

std::vector<GameVar*> GameVarManager::GetGameVarsWithPrefix(const std::string& prefix) const {
  std::vector<GameVar*> found;
  for (GameVar* var : m_vars) {
    if (StartsWithNoCase(var->GetName().str(), prefix)) found.push_back(var);
  }
  return found;
}

void GameVarManager::ListGameVars(const std::string& arguments) {
  ParseBuffer buffer(arguments, "unnamed", 0);
  // The first token of the arguments is the prefix.
  const std::string prefix = buffer.ReadString();
  const std::vector<GameVar*> vars = GetGameVarsWithPrefix(prefix);
  LogSystem& log = LogSystem::Get();
  for (GameVar* var : vars) log.Log("%s", var->Describe().c_str());
  if (!vars.empty()) log.Log("%s", std::string(80, '=').c_str());
  log.Log("Total Game Variables: %d", static_cast<int>(vars.size()));
}

bool GameVarManager::WriteGameVars(const std::filesystem::path& path) const {
  return WriteGameVarsTo(path, path.string());
}

bool GameVarManager::SavedLine(const GameVar& var, const std::string& value, std::string& line, bool report) {
  // The explicit length of three keeps the NUL in the search set; the literal alone would stop at
  // it.
  if (value.find_first_of(std::string("\n\r\0", 3)) != std::string::npos) {
    // Each line of the file is run as a console line: a line break (or a
    // NUL, which ends the text for the reader) would cut the value and let
    // the rest run as commands of its own.
    if (report)
      LogSystem::Get().LogColored(
          Rgba::kRed, "ERROR: Game variable '%s' was not saved: its value holds a line break or NUL.",
          var.GetName().c_str());
    return false;
  }
  // Name and value are checked as one line, so a comment sequence in either one refuses the line.
  if (!KeepIntactForScriptReader(var.GetName().str() + ' ' + value, line)) {
    if (report)
      LogSystem::Get().LogColored(
          Rgba::kRed,
          "ERROR: Game variable '%s' was not saved: its text holds a comment or #include outside "
          "quotes.",
          var.GetName().c_str());
    return false;
  }
  line += '\n';
  return true;
}

// Sums the lines a save would write, with changedValue standing in for changed's current text, so
// a value can be measured before it is taken; lines refused by SavedLine count as zero.
std::uintmax_t GameVarManager::SavedVariablesSize(const GameVar* changed, const std::string& changedValue) const {
  std::uintmax_t size = 0;
  std::string line;
  for (const GameVar* var : m_vars) {
    if (!var->IsSaved()) continue;
    if (SavedLine(*var, var == changed ? changedValue : var->GetValueString(), line, false)) size += line.size();
  }
  return size;
}

bool GameVarManager::SavedVariablesFitWith(const GameVar& var, const std::string& value) {
  const GameVarManager* registry = Get();
  // With no running registry, or for an unsaved variable, nothing is measured and the value fits.
  if (!registry || !var.IsSaved()) return true;
  if (registry->SavedVariablesSize(&var, value) <= kMaxUserScriptSize) return true;
  ++g_refusedForRoom;
  return false;
}

int GameVarManager::CountValuesRefusedForRoom() { return g_refusedForRoom; }

bool GameVarManager::WriteGameVarsTo(const std::filesystem::path& path,
                                     const std::string& displayName) const {
  std::string text;
  std::string line;
  for (const GameVar* var : m_vars) {
    if (!var->IsSaved()) continue;
    if (!SavedLine(*var, var->GetValueString(), line, true)) continue;
    // A skipped line does not stop the loop; with a limit of 100, text of 90 and a line of 20 is
    // skipped, but a later line of 8 still fits (98).
    if (text.size() + line.size() > kMaxUserScriptSize) {
      // The next start would not read the file at all.
      LogSystem::Get().LogColored(
          Rgba::kRed,
          "ERROR: Game variable '%s' was not saved: with it the saved variables would pass the %ju bytes the "
          "next start reads.",
          var->GetName().c_str(), kMaxUserScriptSize);
      continue;
    }
    text += line;
  }
  std::string why;
  // Written even when text is empty, so a save with no saved variables leaves an empty file.
  if (!WriteFileAtomically(path, text, &why)) {
    LogSystem::Get().LogColored(Rgba::kRed, "ERROR: Could not write the saved game variables to '%s': %s",
                                displayName.c_str(), why.c_str());
    return false;
  }
  return true;
}

bool GameVarManager::SaveGameVars() const {
  const SavedFile& file = SavedVariablesFile();
  // No file set: nothing is written and the save counts as failed.
  if (file.path.empty()) return false;
  const std::string shown = file.displayName.empty() ? file.path.string() : file.displayName;
  if (g_keepSavedFileBeforeReplacing) {
    // What of it could not be read would be lost with it.
    std::string why;
    const std::filesystem::path aside = KeepCopyAside(file.path, &why);
    std::error_code ec;
    // An empty result with no file at the path means there was nothing to keep, so saving goes on;
    // symlink_status counts a dangling link as present.
    if (aside.empty() && std::filesystem::exists(std::filesystem::symlink_status(file.path, ec))) {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "ERROR: %s could not be read whole and could not be kept aside (%s); it is not "
                                  "replaced.",
                                  shown.c_str(), why.c_str());
      return false;
    }
    if (!aside.empty())
      LogSystem::Get().LogColored(Rgba::kRed, "%s could not be read whole at start-up; it is kept as %s.",
                                  shown.c_str(), aside.string().c_str());
    // Cleared only past the checks, so a copy that failed and blocked the save is tried again on
    // the next save.
    g_keepSavedFileBeforeReplacing = false;
  }
  return WriteGameVarsTo(file.path, shown);
}

void GameVarManager::ApplyCommandLine() {
  std::vector<std::string> commands;
  if (const auto& source = CommandLineSource()) {
    commands = source();
  } else if (Application* app = GetApplication()) {
    commands = app->GetCommandLineCommands();
  }
  // Commands come as name/value pairs; a trailing odd name is ignored and names of no variable are
  // skipped, so {"ShowFPS", "1", "Foo"} sets ShowFPS only.
  for (std::size_t i = 0; i + 1 < commands.size(); i += 2) {
    if (GameVar* var = FindGameVar(commands[i])) {
      // Set before parsing, so the flag stays set even when the value is refused.
      var->m_setFromCommandLine = true;
      var->SetFromString(commands[i + 1]);
    }
  }
}

void GameVarManager::SetSavedVariablesFile(const std::filesystem::path& path,
                                           const std::string& displayName) {
  SavedVariablesFile() = SavedFile{path, displayName};
}

const std::filesystem::path& GameVarManager::GetSavedVariablesFile() {
  return SavedVariablesFile().path;
}

// Read once by the next SaveGameVars, which clears it after keeping the copy.
void GameVarManager::SetKeepSavedVariablesFileBeforeReplacing(bool keep) { g_keepSavedFileBeforeReplacing = keep; }

void GameVarManager::SetCommandLineSource(std::function<std::vector<std::string>()> source) {
  CommandLineSource() = std::move(source);
}

}  // namespace tesk
