#pragma once
// MemoryFileTree: a read-only file tree whose files are texts held in memory,
// and MemoryFileSystem, a file system that mounts only what it is given. For
// tests and tools that read data files without a folder on disk.
//
//   MemoryFileSystem fs;
//   MemoryFileTree& data = fs.AddMemoryTree("GameDataPath");
//   data.SetFile("locale/fonts/Engine_Common.fontdef", "Font { }");
//   // TeskFile, ParseFile and GameDataParser now read it through fs.
//
// Names are matched ignoring letter case, as every tree matches them.
#include <map>
#include <memory>
#include <string>

#include "engine/core/NoCaseString.h"
#include "engine/files/FileTree.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk {

class MemoryFileTree : public FileTree {
public:
    explicit MemoryFileTree(std::string alias) : FileTree(std::move(alias), false) {}

    void SetFile(const std::string& relativePath, std::string bytes);
    void RemoveFile(const std::string& relativePath);

    std::string GetRootPath() const override { return "memory"; }
    bool DoesFileExist(const TeskPath& path) override;
    bool DoesDirectoryExist(const TeskPath& path) override;
    void GetFileList(const TeskPath& folder, std::set<std::string>* subfolders,
                     std::set<std::string>* files) override;
    std::unique_ptr<PlatformTeskFile> Open(const TeskPath& path, int mode) override;
    bool ReadFile(const TeskPath& path, std::string& out) override;
    bool GetRealFileLocation(const TeskPath& path, std::string* fileName, std::uint64_t* offset,
                             std::uint64_t* size) override {
        return false;
    }
    bool DeleteFile(const TeskPath& path) override { return false; }
    bool RemoveDirectory(const TeskPath& path) override { return false; }
    bool MakeDirectory(const TeskPath& path) override { return false; }

private:
    std::map<NoCaseString, std::string> m_files;
};

class MemoryFileSystem : public PlatformFileSystem {
public:
    MemoryFileSystem() { SetReady(true); }
    // A new empty tree mounted under the alias.
    MemoryFileTree& AddMemoryTree(const std::string& alias);

    std::string FindGamePath() override { return "memory"; }
    std::unique_ptr<FileTree> CreateDirectoryTree(const std::string& alias, const std::string& root,
                                                  int writable) override {
        return nullptr;
    }
};

}  // namespace tesk
