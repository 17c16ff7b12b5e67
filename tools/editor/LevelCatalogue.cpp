/*
 * Lists the raw data's level folders and map folders, builds level paths from tree names, and maps
 * a native file path back to a level path. Each listing first drops the file system's cached
 * listings of "RawGameDataPath", so files added on disk since the last listing are seen.
 */
#include "tools/editor/LevelCatalogue.h"

#include <filesystem>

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
  // Both slash kinds are stripped; text made only of slashes yields an empty string.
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
  // Not recursive: only folders directly under "levels" are listed.
  for (const TeskPath& folder : fs->GetFileList(TeskPath(kRawAlias, "levels"), ".*", false, kListFolders)) {
    LevelFolder entry;
    entry.name = ToLower(LastComponent(folder.GetRelativePath()));
    // Unlike the map pattern, this one has no "(?i:...)", so the match is case-sensitive.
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

std::string LevelPageName(const TeskPath& path) { return ToLower(path.GetRelativePath()); }

std::optional<TeskPath> LevelPathOfNativeFile(const std::string& nativePath) {
  PlatformFileSystem* fs = GetFileSystem();
  if (fs == nullptr) return std::nullopt;
  const std::string levels = fs->GetRealPath(TeskPath(kRawAlias, "levels"));
  if (levels.empty()) return std::nullopt;
  namespace stdfs = std::filesystem;
  std::error_code error;
  // Both paths are normalised (".." and the parts that exist resolved) before they are compared; a
  // failure yields nothing.
  const stdfs::path file = stdfs::weakly_canonical(stdfs::path(nativePath), error);
  if (error) return std::nullopt;
  const stdfs::path root = stdfs::weakly_canonical(stdfs::path(levels), error);
  // The file's grandparent must be the levels root, so the file lies exactly one folder deep:
  // <levels>/classic/vale01.lvl passes, while <levels>/vale01.lvl and <levels>/a/b/x.lvl fail.
  if (error || file.parent_path().parent_path() != root) return std::nullopt;
  const std::string name = file.filename().string();
  // The name must be longer than ".lvl" itself, so a file named just ".lvl" is refused.
  if (name.size() <= 4 || ToLower(name.substr(name.size() - 4)) != ".lvl") return std::nullopt;
  return TeskPath(kRawAlias, "levels/" + file.parent_path().filename().string() + "/" + name);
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
    // This runs once per track file, so a folder holding two of them is added twice.
    folders.push_back(folder.GetRelativePath());
  }
  return folders;
}

}  // namespace tesk
