/*
 * Finds the game folder, mounts the game, data, pack, language and per-user trees under their
 * aliases, and creates the per-user folders at start-up. Startup mounts the whole-disk tree first,
 * then runs MountGameData, then SetUpUserDataPaths. The game folder, once found, is cached in
 * m_gamePath, which MountGamePath clears to look again. Trees are built through
 * CreateDirectoryTree, and short-lived read-only probe trees test whether folders exist and spell
 * paths as they are on disk.
 */
#include "platform/win32/files/Win32FileSystem.h"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/StringHelpers.h"
#include "engine/core/app/Application.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/core/engineCommon.h"
#include "engine/core/math/Rgba.h"
#include "platform/win32/files/Win32DirectoryTree.h"

namespace tesk {

GameVarString GameDataDir(
    "GameDataDir", "data", false,
    "Directory relative to the application executable where the game should get its data from.");

namespace {

const char* const kLanguage = "English";

// "/a/b" gives "/a", "/a" gives "/", and a name with no slash gives an empty string, which callers
// read as having no parent.
std::string ParentFolder(const std::string& folder) {
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return folder.substr(0, slash);
}

// The native path of `relative` below `root`: the parts that exist as they
// are spelled on disk (found ignoring case, as every lookup is), the rest as
// given.
std::string NativeBelow(const std::string& root, const std::string& relative) {
  Win32DirectoryTree probe("", root, false);
  return probe.GetWritePath(TeskPath("", relative));
}

}  // namespace

FileSystem g_fileSystemSubsystem("FileSystem", 4);

FileSystem& GetFileSystemSubsystem() { return g_fileSystemSubsystem; }

void FileSystem::DoCreate() { m_implementation = new Win32FileSystem; }

Win32FileSystem::Win32FileSystem() {
  RegisterConsoleCommand(
      m_userDataCommand, "UserData", [this](const std::string& args) { UserDataCommand(args); },
      nullptr, "Open explorer to the user data path.", "");
}

Win32FileSystem::~Win32FileSystem() { UnregisterConsoleCommand(m_userDataCommand); }

std::unique_ptr<FileTree> Win32FileSystem::CreateDirectoryTree(const std::string& alias,
                                                               const std::string& root,
                                                               int writable) {
  // Only the value 1 makes a writable tree; 2, for example, gives a read-only one.
  return std::make_unique<Win32DirectoryTree>(alias, root, writable == 1);
}

void Win32FileSystem::Startup() {
  AddDirectoryTree("AbsolutePath", "", true);
  MountGameData();
  SetUpUserDataPaths();
}

void Win32FileSystem::Shutdown() {
  LogSystem::Get().ClearLogFileTarget();
  PlatformFileSystem::Shutdown();
}

std::string Win32FileSystem::GetExecutableFolder() const {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length; a
  // failure (-1) or an empty result gives an empty folder.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return std::string();
  std::string exe(buffer, static_cast<std::size_t>(length));
  return ParentFolder(exe);
}

std::string Win32FileSystem::GetCurrentFolder() const {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof(buffer))) return ".";
  return buffer;
}

std::string Win32FileSystem::GetCompanyName() const {
  if (Application* application = GetApplication()) return application->GetCompany();
  return "Hollowmere";
}

std::string Win32FileSystem::GetApplicationName() const {
  if (Application* application = GetApplication()) return application->GetName();
  return "_Undefined_";
}

std::string Win32FileSystem::FindGamePath() {
  if (!m_gamePath.empty()) return m_gamePath;
  const std::string dataFolder = NormalizePath(GameDataDir.value);
  const std::string executableFolder = GetExecutableFolder();
  Win32DirectoryTree probe("", executableFolder, false);
  // With GameDataDir "data", the executable's folder wins when it holds a "data" folder or a
  // "data.npk" file; an empty setting or an unknown executable folder falls back to the current
  // folder.
  if (!executableFolder.empty() && !dataFolder.empty() &&
      (probe.DoesDirectoryExist(TeskPath("", dataFolder)) ||
       probe.DoesFileExist(TeskPath("", dataFolder + ".npk")))) {
    m_gamePath = executableFolder;
  } else {
    m_gamePath = GetCurrentFolder();
  }
  return m_gamePath;
}

std::string Win32FileSystem::MountGamePath() {
  m_gamePath.clear();
  const std::string gamePath = FindGamePath();
  const TeskPath gameRoot("GamePath", "");
  // When GamePath is already mounted on the same folder (letter case ignored), nothing is
  // remounted.
  if (const auto* trees = GetTreesForAlias(gameRoot); trees && !trees->empty() &&
                                                      strcasecmp(trees->front()->GetRootPath().c_str(),
                                                                 gamePath.c_str()) == 0) {
    return gamePath;
  }
  RemoveTreesForAlias("GamePath");
  // RawGameDataPath hangs off the game folder's parent, so it is dropped and remade together with
  // GamePath.
  RemoveTreesForAlias("RawGameDataPath");
  AddDirectoryTree("GamePath", gamePath, false);
  const std::string parent = ParentFolder(gamePath);
  if (!parent.empty()) {
    Win32DirectoryTree probe("", parent, false);
    if (probe.DoesDirectoryExist(TeskPath("", "RawData"))) {
      // For a game folder "/opt/g/bin" this mounts "/opt/g/RawData" as writable.
      AddDirectoryTree("RawGameDataPath", NativeBelow(parent, "RawData"), true);
    }
  }
  return gamePath;
}

void Win32FileSystem::MountGameData() {
  const std::string dataFolder = NormalizePath(GameDataDir.value);
  // The game folder is mounted before the ready flag and the start-up event, so listeners already
  // see GamePath. It is looked up again afterwards and remounted only if the answer changed; that
  // lookup reads GameDataDir anew, while dataFolder keeps the value read before the event.
  MountGamePath();
  SetReady(true);
  EventSystem::Get().FireEvent("FileSystemStartupComplete");
  const std::string gamePath = MountGamePath();

  if (!dataFolder.empty() && DoesDirectoryExist(TeskPath("GamePath", dataFolder))) {
    AddDirectoryTree("GameDataPath", NativeBelow(gamePath, dataFolder), false);
  }
  // Later mounts answer first, so locale packs take precedence over the locale folder, which takes
  // precedence over game-folder packs, which take precedence over the loose data folder.
  AddPackFiles("GameDataPath", TeskPath("GamePath", ""), ".*\\.npk");
  if (DoesDirectoryExist(TeskPath("GamePath", "Locales"))) {
    AddDirectoryTree("GameDataPath", NativeBelow(gamePath, std::string("Locales/") + kLanguage),
                     false);
  }
  const std::string localesFolder = dataFolder.empty() ? "Locales" : dataFolder + "/Locales";
  // With GameDataDir "data" this mounts packs such as "data/Locales/English_voice.npk"; with an
  // empty setting it looks in "Locales".
  AddPackFiles("GameDataPath", TeskPath("GamePath", localesFolder),
               std::string(kLanguage) + ".*\\.npk");
}

namespace {

std::string CommonAppDataFolder() {
  // XDG_DATA_HOME counts only as an absolute path; a relative or empty value falls through to
  // HOME, and without HOME the current folder "." is used.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && home[0]) {
    return JoinPathNative(home, ".local/share");
  }
  return ".";
}

}  // namespace

std::string Win32FileSystem::GetCommonAppDataFolder() const { return CommonAppDataFolder(); }

std::string UserDataFolderFor(const std::string& company, const std::string& application) {
  std::string folder = CommonAppDataFolder();
  for (const std::string& part : {company, application}) {
    // Empty parts are skipped: company "" and application "Game" give "<share>/Game".
    if (!part.empty()) AppendPathNative(folder, part);
  }
  return folder;
}

void Win32FileSystem::SetUpUserDataPaths() {
  std::string folder = GetCommonAppDataFolder();
  // The folder is built the same way as in UserDataFolderFor, but from the overridable name
  // getters.
  for (const std::string& part : {GetCompanyName(), GetApplicationName()}) {
    if (!part.empty()) AppendPathNative(folder, part);
  }
  m_userDataFolder = folder;
  AddDirectoryTree("UserDataPath", folder, true);
  AddDirectoryTree("ProfileDataPath", JoinPathNative(folder, "Profiles"), true);
  AddDirectoryTree("Logs", JoinPathNative(folder, "Logs"), true);
  // Written where reading finds it (an existing file in any letter case).
  GameVarManager::SetSavedVariablesFile(GetRealPath(TeskPath("UserDataPath", "GameVars.txt")),
                                        "UserDataPath:/GameVars.txt");
}

void Win32FileSystem::UserDataCommand(const std::string&) {
  const std::string root = GetRealPath(TeskPath("UserDataPath", ""));
  // The argument text is ignored; an unresolved path and a failed explorer launch both log the
  // same error.
  if (root.empty() || !ExploreFolder(Utf8ToUnicode(root))) {
    LogSystem::Get().LogColored(Rgba::kRed, "Error opening the user data path.");
  }
}

}  // namespace tesk
