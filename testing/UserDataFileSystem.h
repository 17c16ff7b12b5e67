#pragma once
// A file system whose "UserDataPath" is a temporary folder of its own (made
// with the object, removed with all it holds when the object goes), for
// tests of what the game keeps in the player's user folder. Header only.
//
//   tesk::testing::UserDataFileSystem user;   // the running file system now
//   std::ofstream(user.Folder() / "NotSaved.txt") << "...";

#include <filesystem>
#include <memory>
#include <string>

#include "engine/files/PlainFolderTree.h"
#include "engine/files/PlatformFileSystem.h"
#include "testing/TempFolder.h"

namespace tesk::testing {

class UserDataFileSystem : public PlatformFileSystem {
 public:
  UserDataFileSystem() {
    AddDirectoryTree("UserDataPath", m_folder.Path().string(), true);
    SetReady(true);
  }
  ~UserDataFileSystem() override { Shutdown(); }
  std::string FindGamePath() override { return m_folder.Path().string(); }
  std::unique_ptr<FileTree> CreateDirectoryTree(const std::string& alias, const std::string& root,
                                                int writable) override {
    return std::make_unique<PlainFolderTree>(alias, root, writable == 1);
  }
  const std::filesystem::path& Folder() const { return m_folder.Path(); }

 private:
  TempFolder m_folder;
};

}  // namespace tesk::testing
