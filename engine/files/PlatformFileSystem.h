#pragma once
// PlatformFileSystem: the virtual file system. File trees (folders and data
// packs) are mounted under root aliases; a TeskPath is answered by the trees
// of the empty alias (asked first, for every alias) and then by the trees of
// its own alias, newest mount first, so later mounts override earlier ones.
// Writing, deleting and resolving a place to write use the newest writable
// tree of the path's alias.
//
//   PlatformFileSystem* fs = GetFileSystem();
//   if (fs && fs->DoesFileExist(TeskPath("GameDataPath", "Default.cfg"))) ...
//   for (const TeskPath& p : fs->GetFileList(TeskPath("GameDataPath", "levels"),
//                                            "(?i:.*\\.lvl)", true, kListFiles)) ...
//   std::string native = fs->GetRealPath(TeskPath("ProfileDataPath", "Kim.prf"));
//
// Mounting happens on the main thread during start-up; afterwards the alias
// table does not change, and any thread may open, test and list files.
// The platform class (Win32FileSystem) mounts the aliases and makes the
// folder trees.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/app/Subsystem.h"
#include "engine/files/FileTree.h"
#include "engine/files/PlatformTeskFile.h"
#include "engine/files/TeskPath.h"

namespace tesk {

class PlatformFileSystem : public SubsystemImplementation {
 public:
  PlatformFileSystem();
  ~PlatformFileSystem() override;

  // The most recently made file system that still exists (what TeskFile
  // opens through); null when there is none.
  static PlatformFileSystem* GetActive();

  // --- subsystem steps --------------------------------------------------------
  void Startup() override {}
  void PostStartup() override;  // fires "OnRequestMemoryPack"
  void Preload() override {}
  void Shutdown() override;     // deletes every tree
  void Update() override {}

  // --- platform -----------------------------------------------------------------
  // The game folder (native path).
  virtual std::string FindGamePath() = 0;
  // A new folder tree; writable only when `writable` is exactly 1.
  virtual std::unique_ptr<FileTree> CreateDirectoryTree(const std::string& alias,
                                                        const std::string& root, int writable) = 0;

  // --- mounting -------------------------------------------------------------------
  FileTree* AddDirectoryTree(const std::string& alias, const std::string& root, bool writable);
  // Mounts the pack even when its index could not be read (it then answers
  // nothing).
  FileTree* AddPackFile(const std::string& alias, const TeskPath& packPath);
  // Every file directly in `base` whose name fully matches `pattern`, in
  // path order, so the pack whose name sorts last is asked first.
  void AddPackFiles(const std::string& alias, const TeskPath& base, const std::string& pattern);
  // Mounts a tree made by the caller (tests, tools).
  FileTree* AddTree(const std::string& alias, std::unique_ptr<FileTree> tree);
  const std::vector<FileTree*>* GetTreesForAlias(const TeskPath& path) const;
  void RemoveTreesForAlias(const std::string& alias);
  // Makes every tree of the alias read its folders' listings anew, so that
  // files and folders made since (by anyone) are found and listed.
  void ForgetListings(const std::string& alias);
  FileTree* GetWritableTree(const TeskPath& path) const;

  // --- files -----------------------------------------------------------------------
  // With kOpenWrite a missing folder is made first (under a writable tree).
  std::unique_ptr<PlatformTeskFile> Open(const TeskPath& path, int mode);
  bool DoesFileExist(const TeskPath& path) const;
  bool DoesDirectoryExist(const TeskPath& path) const;
  // Paths below `base` whose last component fully matches `pattern` (a Perl
  // regular expression; "(?i:...)" ignores case). A pattern that does not
  // compile is logged and lists nothing.
  std::set<TeskPath> GetFileList(const TeskPath& base, const std::string& pattern, bool recursive,
                                 int kind) const;
  std::uint64_t GetFileModificationTime(const TeskPath& path) const;
  bool GetRealFileLocation(const TeskPath& path, std::string* fileName, std::uint64_t* offset,
                           std::uint64_t* size) const;
  // The native path of `path` under the newest writable tree of its alias
  // (the file need not exist; existing folders and the file are found
  // ignoring case, as opening finds them); empty when the alias has no
  // writable tree or the name would leave the tree's root.
  std::string GetRealPath(const TeskPath& path) const;
  bool RemoveFile(const TeskPath& path);
  bool MakeDirectory(const TeskPath& folder);
  // Names of the files directly in `folder` that begin with `prefix` (taken
  // literally) and end in "." + `extension`, ascending, no duplicates.
  std::vector<std::string> GetMatchingFileNames(const std::string& prefix,
                                                const std::string& extension,
                                                const TeskPath& folder) const;

 private:
  template <class Fn>
  bool AskTrees(const TeskPath& path, Fn&& ask) const;
  const std::vector<std::unique_ptr<FileTree>>* OwnTrees(const std::string& alias) const;

  std::map<std::string, std::vector<std::unique_ptr<FileTree>>> m_aliases;
  // Pointer views of m_aliases' lists, as GetTreesForAlias hands them out.
  mutable std::map<std::string, std::vector<FileTree*>> m_views;
};

// The running file system (PlatformFileSystem::GetActive): in the program the
// "FileSystem" subsystem's implementation; tests make their own.
PlatformFileSystem* GetFileSystem();

// Native path joining: adds "/" unless `base` is empty or ends in "/", drops
// the component's leading "/".
void AppendPathNative(std::string& base, const std::string& component);
std::string JoinPathNative(const std::string& root, const std::string& relative);

}  // namespace tesk
