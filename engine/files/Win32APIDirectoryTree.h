#pragma once
// Win32APIDirectoryTree: the portable half of a folder tree (the FileTree of
// one operating-system folder). It resolves relative names ignoring the case
// of ASCII letters, one component at a time, through an index of each
// folder's listing (lower-cased name -> name on disk), read from the
// operating system once per folder and kept until ClearCache. Names spelled
// as on disk are found without any listing.
//
// A tree with a root refuses every relative name that would leave the root
// (a ".." component, or a name starting with a separator). A tree with an
// empty root (the "AbsolutePath" alias) takes the relative name as a full
// operating-system path.
//
// Listings keep what was read: files and folders made later through the tree
// (or by anyone else) are not listed until ClearCache; deletions through the
// tree are reflected at once. The index is locked, so any thread may use the
// tree.
//
// The platform class supplies the operating-system primitives.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/files/FileTree.h"

namespace tesk {

class Win32APIDirectoryTree : public FileTree {
 public:
  struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
  };
  // kOther: an item that is neither a regular file nor a folder (a pipe, a
  // socket, a device); the tree neither reads nor writes it.
  enum class ItemKind { kMissing, kFile, kDirectory, kOther };

  Win32APIDirectoryTree(const std::string& alias, const std::string& root, bool writable);

  std::string GetRootPath() const override { return m_root; }
  bool DoesFileExist(const TeskPath& path) override;
  bool DoesDirectoryExist(const TeskPath& path) override;
  void GetFileList(const TeskPath& folder, std::set<std::string>* subfolders,
                   std::set<std::string>* files) override;
  void ClearCache() override;
  std::uint64_t GetModificationTime(const TeskPath& path) override;
  std::unique_ptr<PlatformTeskFile> Open(const TeskPath& path, int mode) override;
  bool GetRealFileLocation(const TeskPath& path, std::string* fileName, std::uint64_t* offset,
                           std::uint64_t* size) override;
  // Existing components as on disk (found ignoring case), the rest as
  // given; empty for a name that would leave the root.
  std::string GetWritePath(const TeskPath& path) override;
  bool DeleteFile(const TeskPath& path) override;
  bool RemoveDirectory(const TeskPath& path) override;
  bool MakeDirectory(const TeskPath& path) override;

  // The native path of an existing item (found ignoring case), or nothing.
  std::optional<std::string> ResolveExisting(const TeskPath& path);

 protected:
  // --- operating-system primitives (native paths, "/" separators) ---------------
  // The items of a folder, without "." and "..". False when it cannot be read.
  virtual bool ReadFolder(const std::string& nativeFolder, std::vector<DirectoryEntry>& out) = 0;
  // What the item is; for a file, `size` (when given) receives its length.
  virtual ItemKind GetItemKind(const std::string& nativePath, std::uint64_t* size = nullptr) = 0;
  // Last-write time as 100-nanosecond units since 1601, and size in bytes.
  virtual bool GetItemTimeAndSize(const std::string& nativePath, std::uint64_t* time,
                                  std::uint64_t* size) = 0;
  virtual bool RemoveNativeFile(const std::string& nativePath) = 0;
  virtual bool RemoveNativeFolder(const std::string& nativePath) = 0;
  virtual bool MakeNativeFolder(const std::string& nativePath) = 0;

 private:
  struct Listing {
    // lower-cased name -> entry as on disk
    std::unordered_map<std::string, DirectoryEntry> items;
  };

  // The cleaned relative name, or nothing when it would leave the root.
  std::optional<std::string> CheckedName(const TeskPath& path) const;
  std::string Native(const std::string& relative) const;
  // The relative name as on disk, found ignoring case; nothing when missing.
  // `kind` (when given) receives what the name is.
  std::optional<std::string> Resolve(const std::string& relative, ItemKind* kind = nullptr,
                                     std::uint64_t* size = nullptr);
  // Where an item of that name goes: the leading components that exist, as
  // on disk (found ignoring case), then the rest as given.
  std::optional<std::string> ResolveForWriting(const std::string& relative);
  // Looks up one component in a folder's listing (read when not cached).
  std::optional<DirectoryEntry> FindInFolder(const std::string& realFolder,
                                             const std::string& component);
  Listing& ListingOf(const std::string& realFolder);  // m_lock held
  void ForgetListed(const std::string& realRelative);
  // Removes an existing item of that kind (file or folder) and forgets it.
  bool RemoveItem(const TeskPath& path, ItemKind kind);

  std::string m_root;
  std::mutex m_lock;
  std::unordered_map<std::string, Listing> m_listings;  // by folder as on disk
};

}  // namespace tesk
