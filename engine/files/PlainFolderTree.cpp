/*
 * Answers the folder questions of Win32APIDirectoryTree through std::filesystem. Most calls pass
 * an error_code, so failures show up as false, kMissing or a zero size instead of exceptions.
 */
#include "engine/files/PlainFolderTree.h"

#include <filesystem>
#include <system_error>

namespace tesk {

namespace {

// 0 for a file whose size cannot be read (gone since its kind was asked).
std::uint64_t SizeOf(const std::string& path) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    return ec ? 0 : bytes;
}

}  // namespace

bool PlainFolderTree::ReadFolder(const std::string& folder, std::vector<DirectoryEntry>& out) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return false;
    for (const auto& entry : it) {
        std::error_code kindError;
        // An entry whose kind cannot be read is listed as not a directory.
        out.push_back({entry.path().filename().string(), entry.is_directory(kindError)});
    }
    return true;
}

Win32APIDirectoryTree::ItemKind PlainFolderTree::GetItemKind(const std::string& path, std::uint64_t* size) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // status follows symbolic links. Anything that is neither a folder nor a regular file, such as
    // a device, is kOther and gets no size.
    if (ec || !std::filesystem::exists(status)) return ItemKind::kMissing;
    if (std::filesystem::is_directory(status)) return ItemKind::kDirectory;
    if (!std::filesystem::is_regular_file(status)) return ItemKind::kOther;
    if (size) *size = SizeOf(path);
    return ItemKind::kFile;
}

bool PlainFolderTree::GetItemTimeAndSize(const std::string& path, std::uint64_t* time, std::uint64_t* size) {
    std::error_code ec;
    const auto when = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    // This is the raw tick count of the file clock, so its unit and epoch are those of the
    // standard library in use.
    if (time) *time = static_cast<std::uint64_t>(when.time_since_epoch().count());
    if (size) *size = SizeOf(path);
    return true;
}

bool PlainFolderTree::RemoveNativeFile(const std::string& path) {
    std::error_code ec;
    // Also false when nothing was there to remove.
    return std::filesystem::remove(path, ec);
}

bool PlainFolderTree::RemoveNativeFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::remove(path, ec);
}

bool PlainFolderTree::MakeNativeFolder(const std::string& path) {
    std::error_code ec;
    // Also false when the folder already exists.
    return std::filesystem::create_directory(path, ec);
}

}  // namespace tesk
