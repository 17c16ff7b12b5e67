/*
 * Holds files in memory, keyed by their path with ASCII letters lower-cased, plus the set of every
 * folder above each file. Each lookup lower-cases the relative path of the TeskPath it is given.
 * Open hands out a stream over a copy of the bytes and refuses any write mode; writing, deleting
 * and making folders always fail.
 */
#include "fuzz/support/MemoryFileTree.h"

#include "engine/core/NoCaseString.h"

namespace tesk::fuzz {
namespace {

// Only 'A' to 'Z' are folded; all other bytes stay as they are.
std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Example: "a/b/c" gives "a/b"; "c" gives "", the top.
std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void MemoryFileTree::AddFile(const std::string& path, std::string bytes) {
  const std::string key = Lower(path);
  // A second add under another case replaces the first, name included.
  m_files[key] = File{path, std::move(bytes)};
  // Example: "Scripts/x/a.cfg" adds "scripts/x", "scripts" and "", then stops after the empty top.
  for (std::string folder = Parent(key);; folder = Parent(folder)) {
    m_folders.insert(folder);
    if (folder.empty()) break;
  }
}

const MemoryFileTree::File* MemoryFileTree::Find(const TeskPath& path) const {
  auto it = m_files.find(Lower(path.GetRelativePath()));
  return it == m_files.end() ? nullptr : &it->second;
}

bool MemoryFileTree::DoesFileExist(const TeskPath& path) { return Find(path) != nullptr; }

bool MemoryFileTree::DoesDirectoryExist(const TeskPath& path) {
  return m_folders.count(Lower(path.GetRelativePath())) != 0;
}

void MemoryFileTree::GetFileList(const TeskPath& folder, std::set<std::string>* subfolders,
                                 std::set<std::string>* files) {
  const std::string base = Lower(folder.GetRelativePath());
  if (files) {
    for (const auto& [key, file] : m_files) {
      // File names keep the case they were added with; folder names come out lower-cased.
      if (Parent(key) == base) files->insert(LastComponent(file.name));
    }
  }
  if (subfolders) {
    for (const std::string& key : m_folders) {
      // The top "" is skipped, because Parent("") is "" and it would list itself.
      if (!key.empty() && Parent(key) == base) subfolders->insert(LastComponent(key));
    }
  }
}

std::unique_ptr<PlatformTeskFile> MemoryFileTree::Open(const TeskPath& path, int mode) {
  const File* file = Find(path);
  // Any write, append or truncate flag gives null, even for a file that exists.
  if (!file || (mode & (kOpenWrite | kOpenAppend | kOpenTruncate))) return nullptr;
  // A copy, so converting line ends never changes the stored bytes seen by later opens.
  std::string bytes = file->bytes;
  if (!(mode & kOpenBinary) && bytes.find('\r') != std::string::npos) {
    // Text mode reads CR LF as LF, as from a folder.
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // Only a CR directly before an LF is dropped: "a\r\nb\rc" reads as "a\nb\rc".
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      text += bytes[i];
    }
    bytes.swap(text);
  }
  return std::make_unique<StringStreamTeskFile>(path, mode, std::move(bytes));
}

bool MemoryFileTree::ReadFile(const TeskPath& path, std::string& out) {
  const File* file = Find(path);
  if (!file) return false;
  out = file->bytes;
  return true;
}

bool MemoryFileTree::GetRealFileLocation(const TeskPath& path, std::string* fileName,
                                         std::uint64_t* offset, std::uint64_t* size) {
  const File* file = Find(path);
  if (!file) return false;
  if (fileName) *fileName = "memory:" + file->name;
  if (offset) *offset = 0;
  if (size) *size = file->bytes.size();
  return true;
}

}  // namespace tesk::fuzz
