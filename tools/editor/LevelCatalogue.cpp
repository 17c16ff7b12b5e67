#include "tools/editor/LevelCatalogue.h"

#include "engine/core/engineCommon.h"
#include "engine/files/PlatformFileSystem.h"
#include "game/scenes/LevelData.h"

namespace tesk {
namespace {

constexpr const char* kRawAlias = "RawGameDataPath";

std::string LastComponent(const std::string& relative) {
  const auto slash = relative.find_last_of('/');
  return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

std::string WithoutLeadingSlashes(const std::string& text) {
  const auto first = text.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

std::vector<LevelFolder> ListLevelTree() {
  std::vector<LevelFolder> tree;
  PlatformFileSystem* fs = GetFileSystem();
  if (fs == nullptr) return tree;
  // Levels and folders added while the game runs are listed too.
  fs->ForgetListings(kRawAlias);
  for (const TeskPath& folder : fs->GetFileList(TeskPath(kRawAlias, "levels"), ".*", false, kListFolders)) {
    LevelFolder entry;
    entry.name = ToLower(LastComponent(folder.GetRelativePath()));
    for (const TeskPath& file : fs->GetFileList(folder, ".*\\.lvl", false, kListFiles)) {
      entry.levels.push_back(ToLower(WithoutExtension(LastComponent(file.GetRelativePath()))));
    }
    tree.push_back(std::move(entry));
  }
  return tree;
}

TeskPath LevelFilePath(const std::string& folder, const std::string& level) {
  return TeskPath(kRawAlias, "levels")
      .Join(WithoutLeadingSlashes(folder))
      .Join(WithoutLeadingSlashes(level + ".lvl"));
}

std::vector<std::string> ListMapFolders() {
  std::vector<std::string> folders;
  PlatformFileSystem* fs = GetFileSystem();
  if (fs == nullptr) return folders;
  fs->ForgetListings(kRawAlias);
  for (const TeskPath& file : fs->GetFileList(TeskPath(kRawAlias, ""), "(?i:.*\\.trk)", true, kListFiles)) {
    const TeskPath folder = file.GetDirectoryPath();
    // The picture a map's level loads first (see Map::LoadPictures).
    if (fs->GetFileList(folder, "(?i:back_01\\.(dds|jpg|png|tga))", false, kListFiles).empty()) continue;
    folders.push_back(folder.GetRelativePath());
  }
  return folders;
}

}  // namespace tesk
