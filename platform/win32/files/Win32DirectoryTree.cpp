/*
 * Carries out the native operations of Win32APIDirectoryTree with POSIX calls: listing a folder,
 * telling files from folders and other items, reading a modification time and size, and removing
 * or making single items. Each method works on one native path that the base class has already
 * built. Only regular files and folders count as items the tree serves.
 */
#include "platform/win32/files/Win32DirectoryTree.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace tesk {
namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kEpochDifference = 11644473600ULL;

}  // namespace

Win32DirectoryTree::Win32DirectoryTree(const std::string& alias, const std::string& root,
                                       bool writable)
    : Win32APIDirectoryTree(alias, root, writable) {
  // Creation errors are ignored here; the tree object is built either way.
  if (writable && !root.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(root, ignored);
  }
}

bool Win32DirectoryTree::ReadFolder(const std::string& nativeFolder,
                                    std::vector<DirectoryEntry>& out) {
  DIR* dir = opendir(nativeFolder.c_str());
  if (!dir) return false;
  while (dirent* item = readdir(dir)) {
    DirectoryEntry entry;
    entry.name = item->d_name;
    if (entry.name == "." || entry.name == "..") continue;
    if (item->d_type == DT_DIR) {
      entry.isDirectory = true;
    } else if (item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) {
      struct stat info {};
      const std::string full = nativeFolder.empty() || nativeFolder.back() == '/'
                                   ? nativeFolder + entry.name
                                   : nativeFolder + "/" + entry.name;
      if (stat(full.c_str(), &info) != 0) continue;  // a dangling link
      entry.isDirectory = S_ISDIR(info.st_mode);
      if (!entry.isDirectory && !S_ISREG(info.st_mode)) continue;
    } else if (item->d_type != DT_REG) {
      continue;  // pipes, sockets, devices: not files the tree serves
    }
    out.push_back(std::move(entry));
  }
  closedir(dir);
  // An empty or fully filtered folder still answers true; false means only that the folder could
  // not be opened.
  return true;
}

Win32APIDirectoryTree::ItemKind Win32DirectoryTree::GetItemKind(const std::string& nativePath,
                                                                std::uint64_t* size) {
  struct stat info {};
  if (stat(nativePath.c_str(), &info) != 0) return ItemKind::kMissing;
  if (S_ISDIR(info.st_mode)) return ItemKind::kDirectory;
  // Pipes, sockets and devices are no files to read: opening a pipe nobody
  // writes to would wait forever, a device could read without end.
  if (!S_ISREG(info.st_mode)) return ItemKind::kOther;
  if (size) *size = static_cast<std::uint64_t>(info.st_size);
  return ItemKind::kFile;
}

bool Win32DirectoryTree::GetItemTimeAndSize(const std::string& nativePath, std::uint64_t* time,
                                            std::uint64_t* size) {
  struct stat info {};
  if (stat(nativePath.c_str(), &info) != 0) return false;
  // Converts the time to 100-nanosecond ticks since 1601: a modification time of 0 s and 250 ns
  // after the Unix epoch gives 11644473600 × 10000000 + 2 ticks, and the leftover 50 ns are
  // dropped.
  if (time) {
    *time = (static_cast<std::uint64_t>(info.st_mtim.tv_sec) + kEpochDifference) * 10000000ULL +
            static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 100;
  }
  if (size) *size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool Win32DirectoryTree::RemoveNativeFile(const std::string& nativePath) {
  return unlink(nativePath.c_str()) == 0;
}

bool Win32DirectoryTree::RemoveNativeFolder(const std::string& nativePath) {
  // rmdir removes only an empty folder.
  return rmdir(nativePath.c_str()) == 0;
}

bool Win32DirectoryTree::MakeNativeFolder(const std::string& nativePath) {
  // Fails when the item already exists or its parent is missing; the 0777 mode is narrowed by the
  // process umask.
  return mkdir(nativePath.c_str(), 0777) == 0;
}

}  // namespace tesk
