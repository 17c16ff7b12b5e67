/*
 * File helpers that work on one tree, built on GetFileList and MakeDirectory. GetWritePath joins
 * the tree's root with a path's relative part. FindFiles walks folders depth-first with an
 * explicit stack and collects the names that pass the filter. MakeDirectories creates each prefix
 * of a folder path in turn.
 */
#include "engine/platform/files/FileTree.h"

#include <vector>

#include "engine/platform/files/PlatformFileSystem.h"

namespace tesk {

std::string FileTree::GetWritePath(const TeskPath& path) {
  return JoinPathNative(GetRootPath(), path.GetRelativePath());
}

void FileTree::FindFiles(std::set<TeskPath>& out, const TeskPath& base, const NameFilter& filter,
                         bool recursive, int kind) {
  // Folders still to list, with their depth below the base. Links can make
  // a folder its own descendant, so the descent stops at a fixed depth.
  constexpr int kMaxDepth = 64;
  // Each entry is a relative folder and its depth; the base sits at depth 0.
  std::vector<std::pair<std::string, int>> pending{{base.GetRelativePath(), 0}};
  while (!pending.empty()) {
    const auto [folder, depth] = std::move(pending.back());
    pending.pop_back();
    std::set<std::string> subfolders;
    std::set<std::string> files;
    GetFileList(TeskPath(m_name, folder), &subfolders, &files);
    auto take = [&](const std::string& name) {
      // Thumbs.db is dropped whatever the filter says.
      if (name == "Thumbs.db" || !filter(name)) return;
      // At the tree's root, folder is empty, so no leading slash is added.
      out.insert(TeskPath(m_name, folder.empty() ? name : folder + "/" + name));
    };
    if (kind == kListFiles || kind == kListBoth) {
      for (const std::string& name : files) take(name);
    }
    if (kind == kListFolders || kind == kListBoth) {
      for (const std::string& name : subfolders) take(name);
    }
    // Folders at depth 64 are still listed but not entered.
    if (recursive && depth < kMaxDepth) {
      // Pushed in reverse so that the stack pops them in ascending name order.
      for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
        pending.emplace_back(folder.empty() ? *it : folder + "/" + *it, depth + 1);
      }
    }
  }
}

bool FileTree::MakeDirectories(const TeskPath& folder) {
  // A read-only tree returns false without trying.
  if (!m_writable) return false;
  const std::string& relative = folder.GetRelativePath();
  bool result = false;
  std::size_t start = 0;
  // "a/b/c" makes "a", then "a/b", then "a/b/c"; only the last call's result is returned.
  while (start <= relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    result = MakeDirectory(TeskPath(folder.GetRootAlias(), relative.substr(0, slash)));
    start = slash + 1;
  }
  return result;
}

}  // namespace tesk
