#pragma once
// MemoryFileTree: a read-only file tree whose files are held in memory, for
// fuzz targets that read several files through the file system (includes,
// scripts, string files, packs) without touching the disk. Names are found
// ignoring the case of ASCII letters, as on every tree; folders exist as the
// parents of the files added.
//
//   auto tree = std::make_unique<MemoryFileTree>("GameDataPath");
//   tree->AddFile("scripts/a.cfg", "Echo hi\n");
//   fileSystem.AddTree("GameDataPath", std::move(tree));

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/files/FileTree.h"

namespace tesk::fuzz {

class MemoryFileTree : public FileTree {
 public:
  explicit MemoryFileTree(const std::string& alias) : FileTree(alias, false) {}

  // Adds (or replaces) a file; the path is relative, "/"-separated.
  void AddFile(const std::string& path, std::string bytes);

  std::string GetRootPath() const override { return "memory:"; }
  bool DoesFileExist(const TeskPath& path) override;
  bool DoesDirectoryExist(const TeskPath& path) override;
  void GetFileList(const TeskPath& folder, std::set<std::string>* subfolders,
                   std::set<std::string>* files) override;
  std::unique_ptr<PlatformTeskFile> Open(const TeskPath& path, int mode) override;
  bool ReadFile(const TeskPath& path, std::string& out) override;
  bool GetRealFileLocation(const TeskPath& path, std::string* fileName, std::uint64_t* offset,
                           std::uint64_t* size) override;
  std::string GetWritePath(const TeskPath&) override { return {}; }
  bool DeleteFile(const TeskPath&) override { return false; }
  bool RemoveDirectory(const TeskPath&) override { return false; }
  bool MakeDirectory(const TeskPath&) override { return false; }

 private:
  struct File {
    std::string name;  // as added
    std::string bytes;
  };
  const File* Find(const TeskPath& path) const;

  std::map<std::string, File> m_files;     // lower-cased path -> file
  std::set<std::string> m_folders;         // lower-cased folder paths ("" is the top)
};

}  // namespace tesk::fuzz
