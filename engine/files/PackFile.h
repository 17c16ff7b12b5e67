#pragma once
// PackFile: the read-only file tree of one ".npk" data pack. The pack's index
// is read once, when it is mounted, and kept in memory; opening an entry
// copies its bytes into a StringStreamTeskFile (in text mode with CR LF
// read as LF, as from a folder). Lookups ignore the case of
// ASCII letters; directories exist as the parents of the files listed.
//
// Pack layout (all integers u32 little-endian, offsets from the pack's first
// byte): 8 bytes not interpreted, a word that must be 0, the index offset;
// at the index: 9 bytes not interpreted, the entry count, then per entry the
// path length, the path bytes, the data offset and the data size; 7 bytes
// not interpreted follow the entries. PackWriter builds such files.
//
// The index is checked against the pack's real size before anything is
// allocated from it: a count, a path length (at most 4095) or an
// offset + size that does not fit makes the pack damaged; a damaged pack is
// logged and stays mounted with no entries.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/files/FileTree.h"
#include "engine/files/TeskFile.h"

namespace tesk {

struct PackEntry {
  bool isDirectory = false;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

class PackFile : public FileTree {
 public:
  // The longest path an index entry may hold.
  static constexpr std::uint32_t kMaxPathLength = 4095;

  // Opens the pack for binary reading; nothing is read until Load.
  PackFile(const std::string& alias, const TeskPath& packPath);
  ~PackFile() override;

  // Reads the index. Answers false (and keeps no entries) when the pack could
  // not be opened or its index is damaged; the reason is logged.
  bool Load();
  std::size_t GetEntryCount() const { return m_entryCount; }

  // The entry of a relative path, or null.
  const PackEntry* FindEntry(const TeskPath& path) const;

  std::string GetRootPath() const override { return m_realFileName; }
  bool DoesFileExist(const TeskPath& path) override;
  bool DoesDirectoryExist(const TeskPath& path) override;
  void GetFileList(const TeskPath& folder, std::set<std::string>* subfolders,
                   std::set<std::string>* files) override;
  std::unique_ptr<PlatformTeskFile> Open(const TeskPath& path, int mode) override;
  bool ReadFile(const TeskPath& path, std::string& out) override;
  bool GetRealFileLocation(const TeskPath& path, std::string* fileName, std::uint64_t* offset,
                           std::uint64_t* size) override;
  bool DeleteFile(const TeskPath&) override { return false; }
  bool RemoveDirectory(const TeskPath&) override { return false; }
  bool MakeDirectory(const TeskPath&) override { return false; }

 private:
  struct Item {
    std::string name;  // as written in the index (cleaned)
    PackEntry entry;
  };
  // Lower-cased entry name -> item.
  using Directory = std::unordered_map<std::string, Item>;

  bool ReadIndex(std::string& why);
  void AddEntry(const std::string& path, std::uint32_t offset, std::uint32_t size);
  bool ReadEntryBytes(const PackEntry& entry, std::string& out);

  TeskPath m_packPath;
  TeskFileBinary m_packFile;
  std::string m_realFileName;
  // Lower-cased directory name ("" for the top level) -> its entries.
  std::unordered_map<std::string, Directory> m_directories;
  std::size_t m_entryCount = 0;
  std::mutex m_lock;  // one seek-and-read at a time on the shared handle
};

}  // namespace tesk
