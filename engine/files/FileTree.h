#pragma once
// FileTree: one source of files mounted in the file system under an alias:
// an operating-system folder (the folder trees) or a data pack (PackFile).
// Trees receive whole TeskPaths and use only the relative name; the alias has
// already chosen the tree. Only writable trees create, delete or resolve a
// place to write. Every tree resolves names ignoring the case of ASCII
// letters.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/files/PlatformTeskFile.h"
#include "engine/files/TeskPath.h"

namespace tesk {

// What FileTree::FindFiles and PlatformFileSystem::GetFileList gather.
enum FileListKind : int { kListFiles = 0, kListFolders = 1, kListBoth = 2 };

class FileTree {
 public:
  using NameFilter = std::function<bool(const std::string& name)>;

  FileTree(std::string name, bool writable) : m_name(std::move(name)), m_writable(writable) {}
  virtual ~FileTree() = default;
  FileTree(const FileTree&) = delete;
  FileTree& operator=(const FileTree&) = delete;

  // The alias the tree was made for; the paths it reports carry it.
  const std::string& GetName() const { return m_name; }
  bool IsWritable() const { return m_writable; }

  // The operating-system folder (or pack file) the tree stands for.
  virtual std::string GetRootPath() const = 0;
  virtual bool DoesFileExist(const TeskPath& path) = 0;
  virtual bool DoesDirectoryExist(const TeskPath& path) = 0;
  // Names (one level, relative to the folder) of its subfolders and files;
  // either output may be null.
  virtual void GetFileList(const TeskPath& folder, std::set<std::string>* subfolders,
                           std::set<std::string>* files) = 0;
  virtual void ClearCache() {}
  // Last-write time (100-nanosecond units since 1601); 0 when none is kept.
  virtual std::uint64_t GetModificationTime(const TeskPath& path) { return 0; }
  // A new file owned by the caller, or null.
  virtual std::unique_ptr<PlatformTeskFile> Open(const TeskPath& path, int mode) = 0;
  // Reads a whole file into `out`; false when the tree cannot (missing file,
  // a folder, or a tree that does not offer this).
  virtual bool ReadFile(const TeskPath& path, std::string& out) { return false; }
  // Where the bytes of a file lie on disk; each output may be null.
  virtual bool GetRealFileLocation(const TeskPath& path, std::string* fileName,
                                   std::uint64_t* offset, std::uint64_t* size) = 0;
  // The native name under which `path` is written in this tree (the file
  // need not exist); empty when the tree cannot place that name.
  virtual std::string GetWritePath(const TeskPath& path);
  virtual bool DeleteFile(const TeskPath& path) = 0;
  virtual bool RemoveDirectory(const TeskPath& path) = 0;
  virtual bool MakeDirectory(const TeskPath& path) = 0;

  // Adds to `out` every name below `base` whose last component `filter`
  // accepts, as a path of this tree's alias; kind chooses files, folders or
  // both; recursive descends into every subfolder. "Thumbs.db" is never
  // listed.
  void FindFiles(std::set<TeskPath>& out, const TeskPath& base, const NameFilter& filter,
                 bool recursive, int kind);
  // Makes every level of the folder path; false at once on a read-only tree.
  bool MakeDirectories(const TeskPath& folder);

 private:
  std::string m_name;
  bool m_writable;
};

}  // namespace tesk
