/*
 * Mounts the raw folder read-only under the alias the picture loader reads, and builds every
 * mounted tree as a plain operating-system folder tree.
 */
#include "tools/assetcooker/CookerFileSystem.h"

#include "engine/files/PlainFolderTree.h"

namespace tesk::cooker {

CookerFileSystem::CookerFileSystem(const std::string& rawFolder) : m_rawFolder(rawFolder) {
    AddDirectoryTree("RawGameDataPath", rawFolder, false);
}

CookerFileSystem::~CookerFileSystem() { Shutdown(); }

std::unique_ptr<FileTree> CookerFileSystem::CreateDirectoryTree(const std::string& alias, const std::string& root,
                                                                int writable) {
    // Only a writable value of exactly 1 gives a writable tree.
    return std::make_unique<PlainFolderTree>(alias, root, writable == 1);
}

}  // namespace tesk::cooker
