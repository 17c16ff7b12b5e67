#include "tools/assetcooker/CookerFileSystem.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/files/Win32APIDirectoryTree.h"

namespace tesk::cooker {

namespace {

// A folder tree over std::filesystem. The cooker only reads through it.
class FolderTree : public Win32APIDirectoryTree {
public:
    using Win32APIDirectoryTree::Win32APIDirectoryTree;

protected:
    bool ReadFolder(const std::string& folder, std::vector<DirectoryEntry>& out) override {
        std::error_code ec;
        std::filesystem::directory_iterator it(folder, ec);
        if (ec) return false;
        for (const auto& entry : it) {
            std::error_code kindError;
            out.push_back({entry.path().filename().string(), entry.is_directory(kindError)});
        }
        return true;
    }
    ItemKind GetItemKind(const std::string& path, std::uint64_t* size) override {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (ec || !std::filesystem::exists(status)) return ItemKind::kMissing;
        if (std::filesystem::is_directory(status)) return ItemKind::kDirectory;
        if (!std::filesystem::is_regular_file(status)) return ItemKind::kOther;
        if (size) {
            const auto bytes = std::filesystem::file_size(path, ec);
            *size = ec ? 0 : bytes;
        }
        return ItemKind::kFile;
    }
    bool GetItemTimeAndSize(const std::string& path, std::uint64_t* time, std::uint64_t* size) override {
        std::error_code ec;
        const auto when = std::filesystem::last_write_time(path, ec);
        if (ec) return false;
        if (time) *time = static_cast<std::uint64_t>(when.time_since_epoch().count());
        if (size) {
            const auto bytes = std::filesystem::file_size(path, ec);
            *size = ec ? 0 : bytes;
        }
        return true;
    }
    bool RemoveNativeFile(const std::string&) override { return false; }
    bool RemoveNativeFolder(const std::string&) override { return false; }
    bool MakeNativeFolder(const std::string&) override { return false; }
};

}  // namespace

CookerFileSystem::CookerFileSystem(const std::string& rawFolder) : m_rawFolder(rawFolder) {
    AddDirectoryTree("RawGameDataPath", rawFolder, false);
}

CookerFileSystem::~CookerFileSystem() { Shutdown(); }

std::unique_ptr<FileTree> CookerFileSystem::CreateDirectoryTree(const std::string& alias, const std::string& root,
                                                                int writable) {
    return std::make_unique<FolderTree>(alias, root, writable == 1);
}

}  // namespace tesk::cooker
