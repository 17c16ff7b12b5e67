#pragma once
// Win32FileSystem: the file system of this platform. At start-up it finds the
// game folder (the executable's folder when it holds the data folder or the
// data pack, else the current folder) and mounts, in this order (later
// mounts answer first):
//   "AbsolutePath"     full operating-system paths (writable)
//   "GamePath"         the game folder (read-only)
//   "RawGameDataPath"  "RawData" beside the game folder, when it exists (writable)
//   "GameDataPath"     the data folder, the game folder's ".npk" packs, the
//                      language folder "Locales/English" and the language
//                      packs "<data>/Locales/English*.npk" (read-only)
//   "UserDataPath"     $XDG_DATA_HOME (else ~/.local/share)/<company>/<application>
//   "ProfileDataPath"  its "Profiles" folder;  "Logs": its "Logs" folder
// The user data folders are created at start-up. "FileSystemStartupComplete"
// is fired once the game folder is mounted, before any game data is.
// The console command "UserData" opens the user data folder.
//
// The subsystem object is "FileSystem" (GetFileSystemSubsystem()); code
// reaches the running file system through GetFileSystem().

#include <string>

#include "engine/core/app/Subsystem.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk {

class Win32FileSystem : public PlatformFileSystem {
 public:
  Win32FileSystem();
  ~Win32FileSystem() override;

  void Startup() override;
  void Shutdown() override;
  std::string FindGamePath() override;
  std::unique_ptr<FileTree> CreateDirectoryTree(const std::string& alias, const std::string& root,
                                                int writable) override;

  // Finds the game folder and mounts "GamePath" and "RawGameDataPath" unless
  // they are mounted on that folder already; answers the game folder.
  std::string MountGamePath();
  void MountGameData();
  void SetUpUserDataPaths();
  // The native folder under which per-user data lives.
  std::string GetCommonAppDataFolder() const;
  // The native user data folder (empty before start-up).
  const std::string& GetUserDataFolder() const { return m_userDataFolder; }
  void UserDataCommand(const std::string& arguments);

 protected:
  // What the platform reports; tests stand in other values.
  virtual std::string GetExecutableFolder() const;
  virtual std::string GetCurrentFolder() const;
  virtual std::string GetCompanyName() const;
  virtual std::string GetApplicationName() const;

 private:
  std::string m_gamePath;
  std::string m_userDataFolder;
  CommandHandle m_userDataCommand;
};

class FileSystem : public SubsystemBase<PlatformFileSystem> {
 public:
  using SubsystemBase<PlatformFileSystem>::SubsystemBase;
  void DoCreate() override;
};

FileSystem& GetFileSystemSubsystem();

// The native user data folder of a program of that company and name, as the
// file system mounts it ("UserDataPath"); known before the file system
// starts (the single-instance lock takes it).
std::string UserDataFolderFor(const std::string& company, const std::string& application);

}  // namespace tesk
