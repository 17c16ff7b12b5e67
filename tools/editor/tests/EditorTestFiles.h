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

#include "engine/files/PlainFolderTree.h"
#include "engine/files/PlatformFileSystem.h"
#include "testing/TempFolder.h"

namespace tesk::editortests {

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
