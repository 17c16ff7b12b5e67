/*
 * Serves the game's file interfaces from strings held in memory. Mount makes a MemoryTree under an
 * alias and returns it, so tests can Put or Remove files by relative name. Names are lower-cased
 * on the way in and on every lookup, so case never matters. Folders exist only as prefixes of
 * stored names. Deleting and making or removing folders are refused, and opening for write gives
 * null.
 */
#pragma once
// A file system over files held in memory, for the scene tests and
// benchmarks: one read-only tree whose files are put by name.
//
//   MemoryFileSystem fs;
//   MemoryTree* tree = fs.Mount("GameDataPath");
//   tree->Put("levels/Classic/a.lvl", "MapPath maps/vale");

#include <map>
#include <memory>
#include <string>

#include "engine/core/engineCommon.h"
#include "engine/files/FileTree.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk::scenetests {

// Files by relative name (ignoring case), read-only.
class MemoryTree : public FileTree {
 public:
  explicit MemoryTree(std::string alias) : FileTree(std::move(alias), false) {}

  // Putting a name again replaces its text.
  void Put(const std::string& name, std::string text) { m_files[ToLower(name)] = std::move(text); }
  void Remove(const std::string& name) { m_files.erase(ToLower(name)); }

  std::string GetRootPath() const override { return "memory"; }
  bool DoesFileExist(const TeskPath& path) override {
    return m_files.count(ToLower(path.GetRelativePath())) > 0;
  }
  bool DoesDirectoryExist(const TeskPath& path) override {
    // The trailing slash keeps "maps/va" from matching "maps/vale/x". A folder with no file below
    // it does not exist.
    const std::string prefix = ToLower(path.GetRelativePath()) + "/";
    for (const auto& [name, text] : m_files) {
      if (name.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }
  void GetFileList(const TeskPath& folder, std::set<std::string>* subfolders,
                   std::set<std::string>* files) override {
    // The root lists from an empty prefix. A remaining name with no slash is a file; otherwise its
    // first part is a subfolder, and the set keeps each subfolder once.
    const std::string prefix =
        folder.GetRelativePath().empty() ? "" : ToLower(folder.GetRelativePath()) + "/";
    for (const auto& [name, text] : m_files) {
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string rest = name.substr(prefix.size());
      const auto slash = rest.find('/');
      if (slash == std::string::npos) {
        if (files) files->insert(rest);
      } else if (subfolders) {
        subfolders->insert(rest.substr(0, slash));
      }
    }
  }
  std::unique_ptr<PlatformTeskFile> Open(const TeskPath& path, int mode) override {
    auto it = m_files.find(ToLower(path.GetRelativePath()));
    // A missing name, or any mode with the write flag, gives null.
    if (it == m_files.end() || (mode & kOpenWrite)) return nullptr;
    return std::make_unique<StringStreamTeskFile>(path, mode, it->second);
  }
  bool ReadFile(const TeskPath& path, std::string& out) override {
    auto it = m_files.find(ToLower(path.GetRelativePath()));
    if (it == m_files.end()) return false;
    out = it->second;
    return true;
  }
  // No file here has a location on disk.
  bool GetRealFileLocation(const TeskPath&, std::string*, std::uint64_t*, std::uint64_t*) override {
    return false;
  }
  bool DeleteFile(const TeskPath&) override { return false; }
  bool RemoveDirectory(const TeskPath&) override { return false; }
  bool MakeDirectory(const TeskPath&) override { return false; }

 private:
  std::map<std::string, std::string> m_files;
};

class MemoryFileSystem : public PlatformFileSystem {
 public:
  // Ready at once, since there is nothing to find or load.
  MemoryFileSystem() { SetReady(true); }
  std::string FindGamePath() override { return "memory"; }
  std::unique_ptr<FileTree> CreateDirectoryTree(const std::string&, const std::string&,
                                                int) override {
    return nullptr;
  }
  // The pointer is taken before ownership moves into AddTree.
  MemoryTree* Mount(const std::string& alias) {
    auto made = std::make_unique<MemoryTree>(alias);
    MemoryTree* tree = made.get();
    AddTree(alias, std::move(made));
    return tree;
  }
};

}  // namespace tesk::scenetests
