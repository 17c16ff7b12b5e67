#pragma once
// PlainFolderTree: the folder tree of one operating-system folder through
// std::filesystem, for the programs and tests that run without the platform
// layer (whose Win32DirectoryTree the game mounts): the asset cooker, and the
// tests of modules below the platform. Their file system makes one per
// mounted folder.
//
//   std::unique_ptr<FileTree> CreateDirectoryTree(const std::string& alias, const std::string& root,
//                                                 int writable) override {
//     return std::make_unique<PlainFolderTree>(alias, root, writable == 1);
//   }
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/Win32APIDirectoryTree.h"

namespace tesk {

class PlainFolderTree : public Win32APIDirectoryTree {
public:
    using Win32APIDirectoryTree::Win32APIDirectoryTree;

protected:
    bool ReadFolder(const std::string& folder, std::vector<DirectoryEntry>& out) override;
    ItemKind GetItemKind(const std::string& path, std::uint64_t* size = nullptr) override;
    bool GetItemTimeAndSize(const std::string& path, std::uint64_t* time, std::uint64_t* size) override;
    bool RemoveNativeFile(const std::string& path) override;
    bool RemoveNativeFolder(const std::string& path) override;
    bool MakeNativeFolder(const std::string& path) override;
};

}  // namespace tesk
