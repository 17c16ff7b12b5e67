#include "engine/files/FileTree.h"

#include <deque>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/math/Rgba.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk {

std::string FileTree::GetWritePath(const TeskPath& path) {
  return JoinPathNative(GetRootPath(), path.GetRelativePath());
}

void FileTree::FindFiles(std::set<TeskPath>& out, const TeskPath& base, const NameFilter& filter,
                         bool recursive, int kind) {
  // Folders still to list, with their depth below the base. Links can make
  // a folder its own descendant, so the descent stops at a fixed depth.
  constexpr int kMaxDepth = 64;
  // Links that lead back up the tree more than once per folder would make
  // the descent grow without bound even within that depth: past this many
  // folders it stops.
  constexpr std::size_t kMaxFolders = 10000;
  std::size_t listed = 0;
  // Breadth first, so a descent cut short has listed the nearest folders.
  std::deque<std::pair<std::string, int>> pending{{base.GetRelativePath(), 0}};
  while (!pending.empty()) {
    if (++listed > kMaxFolders) {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "Listing below '%s' stopped after %zu folders; links may loop "
                                  "there.",
                                  base.ToString().c_str(), kMaxFolders);
      break;
    }
    const std::string folder = std::move(pending.front().first);
    const int depth = pending.front().second;
    pending.pop_front();
    std::set<std::string> subfolders;
    std::set<std::string> files;
    GetFileList(TeskPath(m_name, folder), &subfolders, &files);
    auto take = [&](const std::string& name) {
      if (name == "Thumbs.db" || !filter(name)) return;
      out.insert(TeskPath(m_name, folder.empty() ? name : folder + "/" + name));
    };
    if (kind == kListFiles || kind == kListBoth) {
      for (const std::string& name : files) take(name);
    }
    if (kind == kListFolders || kind == kListBoth) {
      for (const std::string& name : subfolders) take(name);
    }
    if (recursive && depth < kMaxDepth) {
      for (const std::string& name : subfolders) {
        pending.emplace_back(folder.empty() ? name : folder + "/" + name, depth + 1);
      }
    }
  }
}

bool FileTree::MakeDirectories(const TeskPath& folder) {
  if (!m_writable) return false;
  const std::string& relative = folder.GetRelativePath();
  bool result = false;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    result = MakeDirectory(TeskPath(folder.GetRootAlias(), relative.substr(0, slash)));
    start = slash + 1;
  }
  return result;
}

}  // namespace tesk
