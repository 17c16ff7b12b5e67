/*
 * Mounts one data pack as a read-only file tree. Load has ReadIndex check the header and index
 * against the pack's size and, through AddEntry, fill a table that maps lower-cased directory
 * names to their lower-cased entry names and items. FindEntry splits a relative path at its last
 * "/" and probes that table for every existence test, open and read. Entry reads share the one
 * pack handle and seek under m_lock. Until Load succeeds, the table is empty and nothing is found.
 */
#include "engine/files/PackFile.h"

#include <istream>

#include "engine/core/Log.h"
#include "engine/core/StringHelpers.h"
#include "engine/core/engineCommon.h"
#include "engine/core/math/Rgba.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/commonFileIOHelpers.h"

namespace tesk {
namespace {

// "a/b/c.txt" gives directory "a/b" (normalized) and name "c.txt". A path with no "/" gives the
// empty directory, which is the top level.
void SplitDirectory(const std::string& path, std::string& directory, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory.clear();
    name = path;
  } else {
    directory = NormalizePath(path.substr(0, slash));
    name = path.substr(slash + 1);
  }
}

// How deep GetRealFileLocation follows packs stored inside packs; a pack
// that (through others) holds itself would otherwise ask itself forever.
constexpr int kMaxPackNesting = 16;
thread_local int t_locationDepth = 0;

}  // namespace

PackFile::PackFile(const std::string& alias, const TeskPath& packPath)
    : FileTree(alias, false), m_packPath(packPath), m_packFile(packPath, kOpenRead) {}

PackFile::~PackFile() { m_packFile.Close(); }

bool PackFile::Load() {
  m_directories.clear();
  m_entryCount = 0;
  if (PlatformFileSystem* fileSystem = GetFileSystem()) {
    fileSystem->GetRealFileLocation(m_packPath, &m_realFileName, nullptr, nullptr);
  }
  std::string why;
  if (!m_packFile.IsOpen()) {
    why = "the file could not be opened";
  } else if (ReadIndex(why)) {
    return true;
  }
  // ReadIndex may have added entries before it met the damage, so they are dropped again and a
  // damaged pack is left with none.
  m_directories.clear();
  m_entryCount = 0;
  LogSystem::Get().LogColored(Rgba::kRed, "Data pack '%s' is unusable (%s); it is ignored.",
                              m_packPath.ToString().c_str(), why.c_str());
  return false;
}

bool PackFile::ReadIndex(std::string& why) {
  std::lock_guard<std::mutex> lock(m_lock);
  const std::uint64_t packSize = m_packFile.GetSize();
  std::istream& in = m_packFile.GetStream();
  // Flags left by an earlier read at end of file would make this seek and the reads below fail.
  in.clear();
  in.seekg(0);
  char skipped[9];
  std::uint32_t headerWord = 0;
  std::uint32_t indexOffset = 0;
  if (!in.read(skipped, 8) || !ReadU32(in, headerWord) || !ReadU32(in, indexOffset)) {
    why = "the header is cut short";
    return false;
  }
  if (headerWord != 0) {
    why = "the header word is not 0";
    return false;
  }
  // The index needs 13 bytes: 9 skipped and 4 for the count. The sum is done in 64 bits so a large
  // offset cannot wrap. A 63-byte pack with its index at 26 passes, because 26 + 13 = 39.
  if (static_cast<std::uint64_t>(indexOffset) + 13 > packSize) {
    FormatToString(why, "the index offset %u lies beyond the end", indexOffset);
    return false;
  }
  in.seekg(indexOffset);
  std::uint32_t count = 0;
  if (!in.read(skipped, 9) || !ReadU32(in, count)) {
    why = "the index is cut short";
    return false;
  }
  // position is where the reader stands in the pack, so each bound below uses only the bytes still
  // left. With 63 bytes and position 39, (63 - 39) / 12 allows 2 entries, so a count of 3 is
  // refused before any entry is read.
  std::uint64_t position = static_cast<std::uint64_t>(indexOffset) + 13;
  // Every entry takes at least 12 bytes.
  if (count > (packSize - position) / 12) {
    FormatToString(why, "the entry count %u does not fit the pack", count);
    return false;
  }
  std::string path;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t length = 0;
    if (!ReadU32(in, length)) {
      FormatToString(why, "entry %u is cut short", i);
      return false;
    }
    position += 4;
    // Checked before path.resize, so a damaged length never allocates more than 4095 bytes or more
    // than the pack has left.
    if (length > kMaxPathLength || length > packSize - position) {
      FormatToString(why, "entry %u has a path length of %u", i, length);
      return false;
    }
    path.resize(length);
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    if (!in.read(path.data(), length) || !ReadU32(in, offset) || !ReadU32(in, size)) {
      FormatToString(why, "entry %u is cut short", i);
      return false;
    }
    position += length + 8;
    // The sum is 64-bit because in 32 bits offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and
    // pass.
    if (static_cast<std::uint64_t>(offset) + size > packSize) {
      FormatToString(why, "entry '%s' lies beyond the end of the pack", path.c_str());
      return false;
    }
    AddEntry(NormalizePath(path), offset, size);
  }
  return true;
}

void PackFile::AddEntry(const std::string& path, std::uint32_t offset, std::uint32_t size) {
  if (path.empty()) return;
  std::string directory;
  std::string name;
  SplitDirectory(path, directory, name);

  // Make every parent directory known, each listed in its own parent.
  std::string current = directory;
  // Walks up from the file's directory. For "Fonts/Ui/Main.fontdef" it makes "fonts/ui" and
  // "fonts", lists "Ui" under "fonts" and "Fonts" under the top level. try_emplace keeps the first
  // spelling seen and never turns a file item into a directory.
  while (!current.empty()) {
    m_directories.try_emplace(ToLower(current));
    std::string parent;
    std::string component;
    SplitDirectory(current, parent, component);
    Directory& parentDirectory = m_directories[ToLower(parent)];
    parentDirectory.try_emplace(ToLower(component), Item{component, PackEntry{true, 0, 0}});
    current = parent;
  }
  Directory& home = m_directories[ToLower(directory)];
  // A later entry whose name matches ignoring case replaces the earlier one, but m_entryCount
  // still counts each accepted index entry.
  home[ToLower(name)] = Item{name, PackEntry{false, offset, size}};
  ++m_entryCount;
}

const PackEntry* PackFile::FindEntry(const TeskPath& path) const {
  std::string directory;
  std::string name;
  SplitDirectory(path.GetRelativePath(), directory, name);
  auto dir = m_directories.find(ToLower(directory));
  if (dir == m_directories.end()) return nullptr;
  auto item = dir->second.find(ToLower(name));
  return item == dir->second.end() ? nullptr : &item->second.entry;
}

bool PackFile::DoesFileExist(const TeskPath& path) {
  const PackEntry* entry = FindEntry(path);
  return entry && !entry->isDirectory;
}

bool PackFile::DoesDirectoryExist(const TeskPath& path) {
  const PackEntry* entry = FindEntry(path);
  return entry && entry->isDirectory;
}

void PackFile::GetFileList(const TeskPath& folder, std::set<std::string>* subfolders,
                           std::set<std::string>* files) {
  auto dir = m_directories.find(ToLower(folder.GetRelativePath()));
  if (dir == m_directories.end()) return;
  for (const auto& [key, item] : dir->second) {
    std::set<std::string>* target = item.entry.isDirectory ? subfolders : files;
    if (target) target->insert(NormalizePath(item.name));
  }
}

bool PackFile::ReadEntryBytes(const PackEntry& entry, std::string& out) {
  std::lock_guard<std::mutex> lock(m_lock);
  // entry.size was bounded by the pack's size in ReadIndex, so this allocation is too. A zero-size
  // entry reads nothing and gives an empty string.
  std::string bytes(entry.size, '\0');
  if (entry.size > 0) {
    std::istream& in = m_packFile.GetStream();
    in.clear();
    in.seekg(entry.offset);
    if (m_packFile.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
  }
  out = std::move(bytes);
  return true;
}

std::unique_ptr<PlatformTeskFile> PackFile::Open(const TeskPath& path, int mode) {
  const PackEntry* entry = FindEntry(path);
  if (!entry || entry->isDirectory || !m_packFile.IsOpen()) return nullptr;
  std::string bytes;
  if (!ReadEntryBytes(*entry, bytes)) return nullptr;
  // Text mode reads a pack entry as it reads a loose file: CR LF as LF.
  if (!(mode & kOpenBinary)) CollapseCrLf(bytes);
  return std::make_unique<StringStreamTeskFile>(path, mode, std::move(bytes));
}

bool PackFile::ReadFile(const TeskPath& path, std::string& out) {
  const PackEntry* entry = FindEntry(path);
  if (!entry || entry->isDirectory || !m_packFile.IsOpen()) return false;
  // Unlike Open, nothing is collapsed: the bytes come back exactly as stored.
  return ReadEntryBytes(*entry, out);
}

bool PackFile::GetRealFileLocation(const TeskPath& path, std::string* fileName,
                                   std::uint64_t* offset, std::uint64_t* size) {
  const PackEntry* entry = FindEntry(path);
  // Once 16 nested calls run on this thread, a pack that leads back to itself answers false
  // instead of recursing.
  if (!entry || entry->isDirectory || t_locationDepth >= kMaxPackNesting) return false;
  ++t_locationDepth;
  // Leave undoes the increment on every return below.
  struct Leave {
    ~Leave() { --t_locationDepth; }
  } leave;
  std::string outerName;
  std::uint64_t base = 0;
  if (PlatformFileSystem* fileSystem = GetFileSystem()) {
    // Asks where the pack itself lives. When it sits inside another pack, that call adds the outer
    // pack's base, so an entry at 200 in a pack stored at 1000 reports 1200. Without a file system
    // the name stays empty, the base stays 0, and true is still returned.
    fileSystem->GetRealFileLocation(m_packPath, &outerName, &base, nullptr);
  }
  if (fileName) *fileName = outerName;
  if (offset) *offset = base + entry->offset;
  if (size) *size = entry->size;
  return true;
}

}  // namespace tesk
