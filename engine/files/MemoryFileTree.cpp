/*
 * Keeps file contents in memory, keyed by NoCaseString of the relative path, so lookups ignore
 * letter case. Folders exist only through the keys below them: DoesDirectoryExist and GetFileList
 * scan every key for a case-insensitive folder prefix, so an empty folder cannot exist. Open
 * builds a StringStreamTeskFile from the stored bytes and refuses any kOpenWrite open.
 */
#include "engine/files/MemoryFileTree.h"

namespace tesk {

void MemoryFileTree::SetFile(const std::string& relativePath, std::string bytes) {
    m_files[NoCaseString(relativePath)] = std::move(bytes);
}

void MemoryFileTree::RemoveFile(const std::string& relativePath) { m_files.erase(NoCaseString(relativePath)); }

bool MemoryFileTree::DoesFileExist(const TeskPath& path) {
    return m_files.count(NoCaseString(path.GetRelativePath())) != 0;
}

bool MemoryFileTree::DoesDirectoryExist(const TeskPath& path) {
    // The prefix is compared without regard to case, so "Maps" finds "maps/a.txt"; the size check
    // skips a key equal to the bare prefix.
    const std::string prefix = path.GetRelativePath() + "/";
    for (const auto& [name, bytes] : m_files)
        if (name.size() > prefix.size() && CompareNoCase(name.str().substr(0, prefix.size()), prefix) == 0)
            return true;
    return false;
}

void MemoryFileTree::GetFileList(const TeskPath& folder, std::set<std::string>* subfolders,
                                 std::set<std::string>* files) {
    // The root folder matches every key; a deeper key adds only its first folder name, e.g.
    // "a/b/c.txt" listed under "a" adds subfolder "b".
    const std::string prefix = folder.GetRelativePath().empty() ? "" : folder.GetRelativePath() + "/";
    for (const auto& [name, bytes] : m_files) {
        if (name.size() <= prefix.size() || CompareNoCase(name.str().substr(0, prefix.size()), prefix) != 0) continue;
        const std::string rest = name.str().substr(prefix.size());
        const auto slash = rest.find('/');
        if (slash == std::string::npos) {
            if (files) files->insert(rest);
        } else if (subfolders) {
            subfolders->insert(rest.substr(0, slash));
        }
    }
}

std::unique_ptr<PlatformTeskFile> MemoryFileTree::Open(const TeskPath& path, int mode) {
    auto it = m_files.find(NoCaseString(path.GetRelativePath()));
    if (it == m_files.end() || (mode & kOpenWrite)) return nullptr;
    return std::make_unique<StringStreamTeskFile>(path, mode, it->second);
}

bool MemoryFileTree::ReadFile(const TeskPath& path, std::string& out) {
    auto it = m_files.find(NoCaseString(path.GetRelativePath()));
    if (it == m_files.end()) return false;
    out = it->second;
    return true;
}

MemoryFileTree& MemoryFileSystem::AddMemoryTree(const std::string& alias) {
    return *static_cast<MemoryFileTree*>(AddTree(alias, std::make_unique<MemoryFileTree>(alias)));
}

}  // namespace tesk
