#include "engine/data/ConfigFileLoader.h"

#include "engine/core/Log.h"
#include "engine/core/StringHelpers.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/core/math/Rgba.h"
#include "engine/data/UserScript.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk {
namespace {

Subsystem<ConfigFileLoader> g_configFileLoaderSubsystem(
    "GameVar/Command .cfg file loader", 4,
    {.dependencies = {"GameVarManager", "CommandSystem", "FileSystem"},
     .optionalDependencies = {},
     .linked = {}});

thread_local int t_execDepth = 0;
// Set when the depth limit refused an exec: every exec still running below
// the outermost one then stops executing scripts, so a script that runs
// itself several times cannot multiply its runs level after level.
thread_local bool t_execAborting = false;

bool ScriptsHaveRun() { return g_configFileLoaderSubsystem.IsReady(); }

void RunScript(const TeskPath& path) {
  if (CommandSystem* commands = CommandSystem::Get()) commands->ExecuteLines(path);
}

}  // namespace

Subsystem<ConfigFileLoader>& GetConfigFileLoaderSubsystem() { return g_configFileLoaderSubsystem; }

ConfigFileLoader::ConfigFileLoader() { GameVar::SetChangeCallbackGate(&ScriptsHaveRun); }

ConfigFileLoader::~ConfigFileLoader() { UnregisterConsoleCommand(m_execCommand); }

void ConfigFileLoader::Startup() {
  RegisterConsoleCommand(
      m_execCommand, "exec", [this](const std::string& args) { ExecCommand(args); },
      [](const std::string& typed) {
        PlatformFileSystem* fileSystem = GetFileSystem();
        if (!fileSystem) return std::vector<std::string>();
        return fileSystem->GetMatchingFileNames(typed, "cfg", TeskPath("GameDataPath", ""));
      },
      "Loads a specified .cfg file's game variables and executes any commands.",
      "exec <ConfigFileName> where <ConfigFileName> is in the game data path and is *.cfg.");

  RunScript(TeskPath("GameDataPath", "Default.cfg"));
  // The player's own file: bounded, and kept before the next save when it
  // could not be run whole (or a value of it was refused: saved with the
  // others it would take the file past what the next start reads).
  const int refusedBefore = GameVarManager::CountValuesRefusedForRoom();
  const UserScriptRun saved =
      RunUserScript(TeskPath("UserDataPath", "GameVars.txt"), GameVarManager::GetSavedVariablesFile());
  GameVarManager::SetKeepSavedVariablesFileBeforeReplacing(
      saved == UserScriptRun::kNotRun || saved == UserScriptRun::kRunInPart ||
      (saved == UserScriptRun::kRun && GameVarManager::CountValuesRefusedForRoom() != refusedBefore));
  if (GameVarManager* vars = GameVarManager::Get()) vars->ApplyCommandLine();

  if (PlatformFileSystem* fileSystem = GetFileSystem()) {
    const std::string logFile = fileSystem->GetRealPath(TeskPath("Logs", "application.log"));
    if (!logFile.empty()) {
      LogSystem::Get().SetLogFileTarget(logFile, [] {
        PlatformFileSystem* files = GetFileSystem();
        return ScriptsHaveRun() && Developer.value && files && files->IsReady();
      });
    }
  }
}

void ConfigFileLoader::Shutdown() { UnregisterConsoleCommand(m_execCommand); }

void ConfigFileLoader::ExecCommand(const std::string& arguments) {
  if (arguments.empty()) return;
  PlatformFileSystem* fileSystem = GetFileSystem();
  TeskPath path("GameDataPath", NormalizePath(arguments));
  if (fileSystem && !fileSystem->DoesFileExist(path)) {
    path.SetRelativePath(path.GetRelativePath() + ".cfg");
  }
  if (!fileSystem || !fileSystem->DoesFileExist(path)) {
    LogSystem::Get().LogColored(Rgba::kRed, "Could not find config file named '%s'",
                                arguments.c_str());
    return;
  }
  if (t_execAborting) return;
  if (t_execDepth >= kMaxExecDepth) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "ERROR: exec of '%s' refused: scripts nest more than %d deep.",
                                arguments.c_str(), kMaxExecDepth);
    t_execAborting = true;
    return;
  }
  ++t_execDepth;
  struct Leave {
    ~Leave() {
      if (--t_execDepth == 0) t_execAborting = false;
    }
  } leave;
  RunScript(path);
}

}  // namespace tesk
