/*
 * Maps TeskPaths onto one operating-system folder through primitives a subclass supplies. Every
 * public call first passes the name through CheckedName. Resolve then finds an existing item by
 * trying the exact spelling, then walking components through cached listings. ResolveForWriting
 * keeps the on-disk spelling of the existing leading components and appends the rest as given.
 * Listings live in m_listings under m_lock; ListingOf fills them lazily and ForgetListed trims
 * them after removals. Each change on disk passes IsWritable and MayWrite first.
 */
#include "engine/files/Win32APIDirectoryTree.h"

#include "engine/core/SafeWrite.h"
#include "engine/core/StringHelpers.h"
#include "engine/core/engineCommon.h"
#include "engine/files/FStreamTeskFile.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk {
namespace {

std::string ParentOf(const std::string& relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

std::string LastComponentOf(const std::string& relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

// An empty folder is the root, so "" with "a" gives "a", not "/a".
std::string JoinRelative(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

Win32APIDirectoryTree::Win32APIDirectoryTree(const std::string& alias, const std::string& root,
                                             bool writable)
    : FileTree(alias, writable), m_root(root) {}

std::optional<std::string> Win32APIDirectoryTree::CheckedName(const TeskPath& path) const {
  const std::string& raw = path.GetRelativePath();
  const std::string cleaned = NormalizePath(raw);
  if (m_root.empty()) return cleaned;  // the whole name is an operating-system path
  // The separator test reads the raw name, before cleaning; a tree with a root refuses names such
  // as "/etc" or "\x".
  if (!raw.empty() && (raw.front() == '/' || raw.front() == '\\')) return std::nullopt;
  std::size_t start = 0;
  // The <= makes the last component, empty or not, get checked too; a component refuses only when
  // it is exactly "..", so "..x" passes.
  while (start <= cleaned.size()) {
    std::size_t slash = cleaned.find('/', start);
    if (slash == std::string::npos) slash = cleaned.size();
    if (cleaned.compare(start, slash - start, "..") == 0 && slash - start == 2) {
      return std::nullopt;
    }
    start = slash + 1;
  }
  return cleaned;
}

std::string Win32APIDirectoryTree::Native(const std::string& relative) const {
  // With an empty root the relative name is a full path, and the leading "/" is put back: "home/a"
  // gives "/home/a".
  if (m_root.empty()) return "/" + relative;
  return JoinPathNative(m_root, relative);
}

Win32APIDirectoryTree::Listing& Win32APIDirectoryTree::ListingOf(const std::string& realFolder) {
  auto it = m_listings.find(realFolder);
  if (it != m_listings.end()) return it->second;
  // The listing is inserted before reading, so a folder that cannot be read stays cached as empty
  // until ClearCache.
  Listing& listing = m_listings[realFolder];
  std::vector<DirectoryEntry> entries;
  if (ReadFolder(Native(realFolder), entries)) {
    for (DirectoryEntry& entry : entries) {
      if (entry.name == "." || entry.name == "..") continue;
      // Keys are lower-cased, so "README" and "Readme" share one; "README" is kept, because
      // uppercase bytes sort first.
      auto [slot, added] = listing.items.try_emplace(ToLower(entry.name), entry);
      // Two names differing only in case: keep the one that sorts first, so
      // the choice does not depend on the listing order.
      if (!added && entry.name < slot->second.name) slot->second = std::move(entry);
    }
  }
  return listing;
}

std::optional<Win32APIDirectoryTree::DirectoryEntry> Win32APIDirectoryTree::FindInFolder(
    const std::string& realFolder, const std::string& component) {
  // The lock covers reading the listing and the lookup; the entry is returned as a copy, so
  // nothing points into the map once the lock is released.
  std::lock_guard<std::mutex> lock(m_lock);
  Listing& listing = ListingOf(realFolder);
  auto it = listing.items.find(ToLower(component));
  if (it == listing.items.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Win32APIDirectoryTree::Resolve(const std::string& relative,
                                                          ItemKind* kind, std::uint64_t* size) {
  // An exactly spelled name is answered here without any listing; the empty name asks about the
  // root itself.
  ItemKind found = GetItemKind(Native(relative), size);
  if (found != ItemKind::kMissing) {
    if (kind) *kind = found;
    return relative;
  }
  std::string current;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string component = relative.substr(start, slash - start);
    // Each found component is replaced by its on-disk spelling: "data/maps/Town.map" against
    // Data/Maps/town.map builds "Data", then "Data/Maps", then "Data/Maps/town.map".
    if (auto entry = FindInFolder(current, component)) {
      current = JoinRelative(current, entry->name);
    } else if (GetItemKind(Native(JoinRelative(current, component))) != ItemKind::kMissing) {
      current = JoinRelative(current, component);  // made after the folder was listed
    } else {
      return std::nullopt;
    }
    start = slash + 1;
  }
  // Asked again for the spelling built, so `kind` and `size` describe the item actually found.
  found = GetItemKind(Native(current), size);
  if (found == ItemKind::kMissing) return std::nullopt;
  if (kind) *kind = found;
  return current;
}

std::optional<std::string> Win32APIDirectoryTree::ResolveForWriting(const std::string& relative) {
  if (auto existing = Resolve(relative)) return existing;
  std::string current;
  std::size_t start = 0;
  // Unlike Resolve, this loop uses <, so an empty name never enters it and answers the empty root
  // name.
  while (start < relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string component = relative.substr(start, slash - start);
    if (auto entry = FindInFolder(current, component)) {
      current = JoinRelative(current, entry->name);
    } else if (GetItemKind(Native(JoinRelative(current, component))) != ItemKind::kMissing) {
      current = JoinRelative(current, component);  // made after the folder was listed
    } else {
      // With only "saves" on disk, "Saves/new/slot1.sav" gives "saves/new/slot1.sav"; the missing
      // folders are not made here.
      return JoinRelative(current, relative.substr(start));  // the rest is new
    }
    start = slash + 1;
  }
  return current;
}

std::optional<std::string> Win32APIDirectoryTree::ResolveExisting(const TeskPath& path) {
  auto name = CheckedName(path);
  if (!name) return std::nullopt;
  auto real = Resolve(*name);
  if (!real) return std::nullopt;
  return Native(*real);
}

bool Win32APIDirectoryTree::DoesFileExist(const TeskPath& path) {
  auto name = CheckedName(path);
  ItemKind kind = ItemKind::kMissing;
  // kOther items count as neither file nor folder, so both existence tests answer false for them.
  return name && Resolve(*name, &kind) && kind == ItemKind::kFile;
}

bool Win32APIDirectoryTree::DoesDirectoryExist(const TeskPath& path) {
  auto name = CheckedName(path);
  ItemKind kind = ItemKind::kMissing;
  return name && Resolve(*name, &kind) && kind == ItemKind::kDirectory;
}

void Win32APIDirectoryTree::GetFileList(const TeskPath& folder, std::set<std::string>* subfolders,
                                        std::set<std::string>* files) {
  auto name = CheckedName(folder);
  if (!name) return;
  auto real = Resolve(*name);
  if (!real || GetItemKind(Native(*real)) != ItemKind::kDirectory) return;
  // Held through the loop, since `listing` refers into the shared map.
  std::lock_guard<std::mutex> lock(m_lock);
  const Listing& listing = ListingOf(*real);
  for (const auto& [key, entry] : listing.items) {
    // Either set may be null to skip that kind. Names are as on disk, one per lower-cased name,
    // and items made after the listing was read are absent.
    std::set<std::string>* target = entry.isDirectory ? subfolders : files;
    if (target) target->insert(entry.name);
  }
}

void Win32APIDirectoryTree::ClearCache() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_listings.clear();
}

std::uint64_t Win32APIDirectoryTree::GetModificationTime(const TeskPath& path) {
  auto native = ResolveExisting(path);
  std::uint64_t time = 0;
  // The time stays 0 when the item cannot be found or the primitive does not set it.
  if (native) GetItemTimeAndSize(*native, &time, nullptr);
  return time;
}

std::unique_ptr<PlatformTeskFile> Win32APIDirectoryTree::Open(const TeskPath& path, int mode) {
  auto name = CheckedName(path);
  if (!name) return nullptr;
  std::optional<std::string> real;
  // Appending and truncating change the file as writing does.
  if (mode & (kOpenWrite | kOpenAppend | kOpenTruncate)) {
    // Refused before any lookup: a tree that is not writable opens nothing for write, append or
    // truncate.
    if (!IsWritable()) return nullptr;
    real = ResolveForWriting(*name);
    if (!real) return nullptr;
    const ItemKind existing = GetItemKind(Native(*real));
    // kMissing passes, and only folders and kOther items are refused, so a new file name reaches
    // the stream.
    if (existing == ItemKind::kDirectory || existing == ItemKind::kOther) return nullptr;
    // The user folder's one gate: a copy of the program without its lock
    // writes nothing there.
    if (!MayWrite(Native(*real))) return nullptr;
    return std::make_unique<FStreamTeskFile>(path, Native(*real), mode);
  }
  ItemKind kind = ItemKind::kMissing;
  std::uint64_t size = 0;
  real = Resolve(*name, &kind, &size);
  // Only regular files open for reading; folders and kOther items answer null.
  if (!real || kind != ItemKind::kFile) return nullptr;
  // The size just read is the size at opening: a file opened for reading
  // alone is not measured again.
  return std::make_unique<FStreamTeskFile>(path, Native(*real), mode, size);
}

bool Win32APIDirectoryTree::GetRealFileLocation(const TeskPath& path, std::string* fileName,
                                                std::uint64_t* offset, std::uint64_t* size) {
  auto native = ResolveExisting(path);
  if (!native) return false;
  if (fileName) *fileName = *native;
  // The item is a whole operating-system file, so its bytes start at offset 0.
  if (offset) *offset = 0;
  if (size) {
    *size = 0;
    GetItemTimeAndSize(*native, nullptr, size);
  }
  return true;
}

void Win32APIDirectoryTree::ForgetListed(const std::string& realRelative) {
  std::lock_guard<std::mutex> lock(m_lock);
  // Drops the item from its parent's index by its lower-cased last component, so "Saves/Old"
  // removes "old" from the listing of "Saves". Any listing kept under the item's own name goes
  // too.
  auto it = m_listings.find(ParentOf(realRelative));
  if (it != m_listings.end()) it->second.items.erase(ToLower(LastComponentOf(realRelative)));
  m_listings.erase(realRelative);
}

std::string Win32APIDirectoryTree::GetWritePath(const TeskPath& path) {
  auto name = CheckedName(path);
  if (!name) return std::string();
  // The empty name is the root itself, returned without resolving.
  if (name->empty()) return m_root;
  auto real = ResolveForWriting(*name);
  return real ? Native(*real) : std::string();
}

bool Win32APIDirectoryTree::RemoveItem(const TeskPath& path, ItemKind kind) {
  if (!IsWritable()) return false;
  auto name = CheckedName(path);
  if (!name) return false;
  auto real = Resolve(*name);
  // Refuses the root (an empty resolved name) and any kind mismatch, so DeleteFile never removes a
  // folder and RemoveDirectory never removes a file.
  if (!real || real->empty() || GetItemKind(Native(*real)) != kind) return false;
  const std::string native = Native(*real);
  if (!MayWrite(native)) return false;
  if (!(kind == ItemKind::kFile ? RemoveNativeFile(native) : RemoveNativeFolder(native))) return false;
  // Run only after success; otherwise a later lookup could still find the removed item in a cached
  // listing.
  ForgetListed(*real);
  return true;
}

bool Win32APIDirectoryTree::DeleteFile(const TeskPath& path) { return RemoveItem(path, ItemKind::kFile); }

bool Win32APIDirectoryTree::RemoveDirectory(const TeskPath& path) {
  return RemoveItem(path, ItemKind::kDirectory);
}

bool Win32APIDirectoryTree::MakeDirectory(const TeskPath& path) {
  if (!IsWritable()) return false;
  auto name = CheckedName(path);
  if (!name || name->empty()) return false;
  // Any existing spelling refuses, so "saves" on disk blocks "Saves".
  if (Resolve(*name)) return false;  // exists (in some spelling)
  auto real = ResolveForWriting(*name);
  if (!real || !MayWrite(Native(*real))) return false;
  // The new folder is not added to the parent's listing; Resolve still finds it through its
  // GetItemKind fallback.
  return MakeNativeFolder(Native(*real));
}

}  // namespace tesk
