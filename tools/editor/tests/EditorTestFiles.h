#pragma once
// A file system over real folders for the editor's tests: a temporary game
// folder whose "RawData" (mounted writable as "RawGameDataPath") and "data"
// (as "GameDataPath") the test fills.
//
//   EditorFiles files;
//   files.WriteRaw("levels/classic/a.lvl", "MapPath \"maps/a\"\n");
//   files.Mount();

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/files/PlatformFileSystem.h"
#include "engine/files/Win32APIDirectoryTree.h"
#include "testing/TempFolder.h"

namespace tesk::editortests {

// A folder tree over std::filesystem (the platform's own lives above this layer).
class PlainFolderTree : public Win32APIDirectoryTree {
public:
  using Win32APIDirectoryTree::Win32APIDirectoryTree;

protected:
  bool ReadFolder(const std::string& folder, std::vector<DirectoryEntry>& out) override {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      out.push_back({e.path().filename().string(), e.is_directory()});
      return !ec;
  }
  ItemKind GetItemKind(const std::string& path, std::uint64_t* size = nullptr) override {
      std::error_code ec;
      const auto status = std::filesystem::status(path, ec);
      if (ec || !std::filesystem::exists(status)) return ItemKind::kMissing;
      if (std::filesystem::is_directory(status)) return ItemKind::kDirectory;
      if (!std::filesystem::is_regular_file(status)) return ItemKind::kOther;
      if (size) *size = std::filesystem::file_size(path, ec);
      return ItemKind::kFile;
  }
  bool GetItemTimeAndSize(const std::string& path, std::uint64_t* time, std::uint64_t* size) override {
      std::error_code ec;
      const auto when = std::filesystem::last_write_time(path, ec);
      if (ec) return false;
      if (time) *time = static_cast<std::uint64_t>(when.time_since_epoch().count());
      if (size) *size = std::filesystem::file_size(path, ec);
      return true;
  }
  bool RemoveNativeFile(const std::string& path) override {
      std::error_code ec;
      return std::filesystem::remove(path, ec);
  }
  bool RemoveNativeFolder(const std::string& path) override {
      std::error_code ec;
      return std::filesystem::remove(path, ec);
  }
  bool MakeNativeFolder(const std::string& path) override {
      std::error_code ec;
      return std::filesystem::create_directory(path, ec);
  }
};

class DiskFileSystem : public PlatformFileSystem {
 public:
  DiskFileSystem() { SetReady(true); }
  ~DiskFileSystem() override { Shutdown(); }
  std::string FindGamePath() override { return "."; }
  std::unique_ptr<FileTree> CreateDirectoryTree(const std::string& alias, const std::string& root,
                                                int writable) override {
    return std::make_unique<PlainFolderTree>(alias, root, writable == 1);
  }
};

class EditorFiles {
 public:
  EditorFiles() {
    std::filesystem::create_directories(Raw());
    std::filesystem::create_directories(Data());
  }
  std::filesystem::path Raw() const { return m_folder.Path() / "RawData"; }
  std::filesystem::path Data() const { return m_folder.Path() / "data"; }

  static void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  void WriteRaw(const std::string& relative, const std::string& text) const { Write(Raw() / relative, text); }
  void WriteData(const std::string& relative, const std::string& text) const { Write(Data() / relative, text); }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::string ReadRaw(const std::string& relative) const { return Read(Raw() / relative); }

  // Mounts both folders (after the test has made what it lists).
  void Mount() {
    m_fs = std::make_unique<DiskFileSystem>();
    m_fs->AddDirectoryTree("RawGameDataPath", Raw().string(), true);
    m_fs->AddDirectoryTree("GameDataPath", Data().string(), false);
  }
  PlatformFileSystem& FileSystem() { return *m_fs; }

 private:
  testing::TempFolder m_folder;
  std::unique_ptr<DiskFileSystem> m_fs;
};

}  // namespace tesk::editortests
