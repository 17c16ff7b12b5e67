#pragma once
// Win32DirectoryTree: the folder tree of one operating-system folder, the
// platform half of Win32APIDirectoryTree (listings, item kinds, times,
// creating and removing). A writable tree makes every missing level of its
// root when it is made.

#include "engine/files/Win32APIDirectoryTree.h"

namespace tesk {

class Win32DirectoryTree : public Win32APIDirectoryTree {
 public:
  Win32DirectoryTree(const std::string& alias, const std::string& root, bool writable);

 protected:
  bool ReadFolder(const std::string& nativeFolder, std::vector<DirectoryEntry>& out) override;
  ItemKind GetItemKind(const std::string& nativePath, std::uint64_t* size = nullptr) override;
  bool GetItemTimeAndSize(const std::string& nativePath, std::uint64_t* time,
                          std::uint64_t* size) override;
  bool RemoveNativeFile(const std::string& nativePath) override;
  bool RemoveNativeFolder(const std::string& nativePath) override;
  bool MakeNativeFolder(const std::string& nativePath) override;
};

}  // namespace tesk
