/*
 * Keeps the mounted trees per alias: m_aliases owns them in mount order, and m_views mirrors them
 * as raw pointers for GetTreesForAlias. Reads go through AskTrees, which walks the empty alias's
 * trees and then the path's own alias's trees, newest to oldest, until one answers. Writes,
 * deletes and GetRealPath go only to the newest writable tree of the path's own alias. The most
 * recently constructed file system is published in g_active for GetFileSystem.
 */
#include "engine/files/PlatformFileSystem.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <atomic>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/math/Rgba.h"
#include "engine/files/PackFile.h"

namespace tesk {
namespace {

std::atomic<PlatformFileSystem*> g_active{nullptr};

// "a/b/c.txt" gives "a/b"; a name with no "/" gives "", the alias's top level.
std::string FolderOf(const std::string& relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// Escapes every character that has a meaning in a Perl regular expression.
std::string EscapeRegex(const std::string& text) {
  static const std::string special = "\\^$.|?*+()[]{}";
  std::string out;
  for (char c : text) {
    // For example "Save(1" becomes "Save\(1".
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

void AppendPathNative(std::string& base, const std::string& component) {
  // ("C:/game", "/data/x") gives "C:/game/data/x". An empty base gets no "/", so ("", "/x") gives
  // "x".
  if (!base.empty() && base.back() != '/') base += '/';
  std::size_t start = 0;
  while (start < component.size() && component[start] == '/') ++start;
  base.append(component, start, std::string::npos);
}

std::string JoinPathNative(const std::string& root, const std::string& relative) {
  std::string joined = root;
  // An empty relative path returns the root unchanged, with no "/" added.
  if (!relative.empty()) AppendPathNative(joined, relative);
  return joined;
}

PlatformFileSystem::PlatformFileSystem() { g_active.store(this); }

PlatformFileSystem::~PlatformFileSystem() {
  PlatformFileSystem* self = this;
  // Clears the active pointer only if it still points here, so destroying an older file system
  // leaves a newer one active.
  g_active.compare_exchange_strong(self, nullptr);
}

PlatformFileSystem* PlatformFileSystem::GetActive() { return g_active.load(); }

PlatformFileSystem* GetFileSystem() { return PlatformFileSystem::GetActive(); }

void PlatformFileSystem::PostStartup() { EventSystem::Get().FireEvent("OnRequestMemoryPack"); }

void PlatformFileSystem::Shutdown() {
  while (!m_aliases.empty()) m_aliases.erase(m_aliases.begin());
  m_views.clear();
}

FileTree* PlatformFileSystem::AddTree(const std::string& alias, std::unique_ptr<FileTree> tree) {
  FileTree* raw = tree.get();
  // Both maps are kept in step: the same index in m_aliases and m_views names the same tree.
  m_aliases[alias].push_back(std::move(tree));
  m_views[alias].push_back(raw);
  return raw;
}

FileTree* PlatformFileSystem::AddDirectoryTree(const std::string& alias, const std::string& root,
                                               bool writable) {
  return AddTree(alias, CreateDirectoryTree(alias, root, writable ? 1 : 0));
}

FileTree* PlatformFileSystem::AddPackFile(const std::string& alias, const TeskPath& packPath) {
  auto pack = std::make_unique<PackFile>(alias, packPath);
  // A failed Load is ignored here: the pack is mounted anyway and finds nothing.
  pack->Load();
  return AddTree(alias, std::move(pack));
}

void PlatformFileSystem::AddPackFiles(const std::string& alias, const TeskPath& base,
                                      const std::string& pattern) {
  for (const TeskPath& path : GetFileList(base, pattern, false, kListFiles)) {
    AddPackFile(alias, path);
  }
}

const std::vector<FileTree*>* PlatformFileSystem::GetTreesForAlias(const TeskPath& path) const {
  auto it = m_views.find(path.GetRootAlias());
  return it == m_views.end() ? nullptr : &it->second;
}

const std::vector<std::unique_ptr<FileTree>>* PlatformFileSystem::OwnTrees(
    const std::string& alias) const {
  auto it = m_aliases.find(alias);
  return it == m_aliases.end() ? nullptr : &it->second;
}

void PlatformFileSystem::RemoveTreesForAlias(const std::string& alias) {
  auto it = m_aliases.find(alias);
  if (it == m_aliases.end()) return;
  // The alias stays in both maps with empty lists, so afterwards OwnTrees returns an empty list
  // rather than null.
  it->second.clear();
  m_views[alias].clear();
}

void PlatformFileSystem::ForgetListings(const std::string& alias) {
  if (const auto* trees = OwnTrees(alias)) {
    for (const auto& tree : *trees) tree->ClearCache();
  }
}

FileTree* PlatformFileSystem::GetWritableTree(const TeskPath& path) const {
  const auto* trees = OwnTrees(path.GetRootAlias());
  if (!trees) return nullptr;
  for (auto it = trees->rbegin(); it != trees->rend(); ++it) {
    if ((*it)->IsWritable()) return it->get();
  }
  return nullptr;
}

template <class Fn>
bool PlatformFileSystem::AskTrees(const TeskPath& path, Fn&& ask) const {
  // The empty alias's trees answer for every alias. They are skipped here when the path's own
  // alias is empty, because the second loop already asks them.
  if (const auto* anyAlias = OwnTrees(std::string()); anyAlias && !path.GetRootAlias().empty()) {
    for (auto it = anyAlias->rbegin(); it != anyAlias->rend(); ++it) {
      if (ask(**it)) return true;
    }
  }
  if (const auto* own = OwnTrees(path.GetRootAlias())) {
    for (auto it = own->rbegin(); it != own->rend(); ++it) {
      if (ask(**it)) return true;
    }
  }
  return false;
}

std::unique_ptr<PlatformTeskFile> PlatformFileSystem::Open(const TeskPath& path, int mode) {
  if (mode & kOpenWrite) {
    // The folder is made only when no tree has it. MakeDirectory then needs a writable tree and
    // logs when there is none.
    const TeskPath folder(path.GetRootAlias(), FolderOf(path.GetRelativePath()));
    if (!DoesDirectoryExist(folder)) MakeDirectory(folder);
  }
  std::unique_ptr<PlatformTeskFile> file;
  // The first tree that returns a file ends the search; null means no tree could open it.
  AskTrees(path, [&](FileTree& tree) {
    file = tree.Open(path, mode);
    return file != nullptr;
  });
  return file;
}

bool PlatformFileSystem::DoesFileExist(const TeskPath& path) const {
  return AskTrees(path, [&](FileTree& tree) { return tree.DoesFileExist(path); });
}

bool PlatformFileSystem::DoesDirectoryExist(const TeskPath& path) const {
  return AskTrees(path, [&](FileTree& tree) { return tree.DoesDirectoryExist(path); });
}

std::set<TeskPath> PlatformFileSystem::GetFileList(const TeskPath& base, const std::string& pattern,
                                                   bool recursive, int kind) const {
  std::set<TeskPath> result;
  boost::regex expression;
  try {
    expression.assign(pattern, boost::regex::perl);
  } catch (const std::exception& error) {
    LogSystem::Get().LogColored(Rgba::kRed, "Bad file name pattern '%s': %s", pattern.c_str(),
                                error.what());
    return result;
  }
  const FileTree::NameFilter filter = [&](const std::string& name) {
    try {
      return boost::regex_match(name, expression);
    } catch (const std::exception&) {
      return false;
    }
  };
  // Returning false keeps the search going, so every tree of both aliases adds its matches and the
  // set merges duplicate paths.
  AskTrees(base, [&](FileTree& tree) {
    tree.FindFiles(result, base, filter, recursive, kind);
    return false;
  });
  // Only an alias that was never mounted is logged; one emptied by RemoveTreesForAlias lists
  // nothing without a message.
  if (!OwnTrees(base.GetRootAlias())) {
    LogSystem::Get().LogColored(Rgba::kRed, "Could not GetFileList on empty base path");
  }
  return result;
}

std::uint64_t PlatformFileSystem::GetFileModificationTime(const TeskPath& path) const {
  const auto* trees = OwnTrees(path.GetRootAlias());
  if (!trees) return 0;
  for (auto it = trees->rbegin(); it != trees->rend(); ++it) {
    // The newest tree that has the file answers; the result is 0 when none has it.
    if ((*it)->DoesFileExist(path)) return (*it)->GetModificationTime(path);
  }
  return 0;
}

bool PlatformFileSystem::GetRealFileLocation(const TeskPath& path, std::string* fileName,
                                             std::uint64_t* offset, std::uint64_t* size) const {
  const auto* trees = OwnTrees(path.GetRootAlias());
  if (!trees) return false;
  for (auto it = trees->rbegin(); it != trees->rend(); ++it) {
    // Only the newest tree holding the file is asked, and its answer stands even when it is false.
    if ((*it)->DoesFileExist(path)) return (*it)->GetRealFileLocation(path, fileName, offset, size);
  }
  return false;
}

std::string PlatformFileSystem::GetRealPath(const TeskPath& path) const {
  FileTree* tree = GetWritableTree(path);
  if (!tree) return std::string();
  return tree->GetWritePath(path);
}

bool PlatformFileSystem::RemoveFile(const TeskPath& path) {
  FileTree* tree = GetWritableTree(path);
  if (!tree) {
    LogSystem::Get().LogColored(
        Rgba::kRed, "While trying to remove file '%s', could not find writable file tree.",
        path.ToString().c_str());
    return false;
  }
  return tree->DeleteFile(path);
}

bool PlatformFileSystem::MakeDirectory(const TeskPath& folder) {
  FileTree* tree = GetWritableTree(folder);
  if (!tree) {
    LogSystem::Get().LogColored(
        Rgba::kRed, "While trying to make directory '%s', could not find writable file tree.",
        folder.ToString().c_str());
    return false;
  }
  return tree->MakeDirectories(folder);
}

std::vector<std::string> PlatformFileSystem::GetMatchingFileNames(const std::string& prefix,
                                                                  const std::string& extension,
                                                                  const TeskPath& folder) const {
  std::vector<std::string> names;
  const auto* trees = OwnTrees(folder.GetRootAlias());
  // Only the folder's own alias is searched, not the empty alias's trees.
  if (!trees) return names;
  // The typed prefix is text, not a pattern: "(" or "[" in it must not make
  // the expression invalid or change what matches.
  const boost::regex prefixExpression(EscapeRegex(prefix) + ".*");
  // For prefix "Save(1" and extension "sav", "Save(1b.sav" matches both expressions and
  // "Save1.sav" does not.
  const boost::regex extensionExpression(".*\\." + EscapeRegex(extension));
  std::set<std::string> kept;
  for (auto it = trees->rbegin(); it != trees->rend(); ++it) {
    std::set<std::string> files;
    (*it)->GetFileList(folder, nullptr, &files);
    for (const std::string& name : files) {
      if (boost::regex_match(name, prefixExpression) &&
          boost::regex_match(name, extensionExpression)) {
        // The set drops a name found in several trees and keeps the result ascending.
        kept.insert(name);
      }
    }
  }
  names.assign(kept.begin(), kept.end());
  return names;
}

}  // namespace tesk
