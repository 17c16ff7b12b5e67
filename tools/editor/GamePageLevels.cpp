/*
 * Lists every level file under "GameDataPath" with a short display text, and turns a chosen one
 * into "Load" arguments only when its kept path has the form that command reads.
 */
#include "tools/editor/GamePageLevels.h"

#include "engine/core/NoCaseString.h"
#include "engine/files/PlatformFileSystem.h"
#include "game/scenes/LevelData.h"

namespace tesk {

std::vector<GamePageLevel> ListGamePageLevels() {
  std::vector<GamePageLevel> levels;
  PlatformFileSystem* fs = GetFileSystem();
  if (fs == nullptr) return levels;
  for (const TeskPath& file : fs->GetFileList(TeskPath("GameDataPath", ""), "(?i:.*\\.lvl)", true, kListFiles)) {
    const std::string& relative = file.GetRelativePath();
    const auto fileSlash = relative.find_last_of('/');
    // Worked example: "levels/classic/Level01.lvl" gives name "Level01.lvl", folderPath
    // "levels/classic" and folder "classic", so the text is "classic/Level01.lvl". A file directly
    // under the root gives "/a.lvl".
    const std::string name = fileSlash == std::string::npos ? relative : relative.substr(fileSlash + 1);
    const std::string folderPath = fileSlash == std::string::npos ? std::string() : relative.substr(0, fileSlash);
    const auto folderSlash = folderPath.find_last_of('/');
    const std::string folder = folderSlash == std::string::npos ? folderPath : folderPath.substr(folderSlash + 1);
    levels.push_back({folder + "/" + name, file});
  }
  return levels;
}

std::optional<std::string> MakeLoadArguments(const GamePageLevel& level, const std::string& difficulty,
                                             std::string* why) {
  // levels/<mode>/<file>.lvl: three parts, the first "levels".
  const std::string& relative = level.path.GetRelativePath();
  const auto first = relative.find('/');
  const auto last = relative.find_last_of('/');
  // Exactly two slashes, a first part of "levels" in any case, and no space, since the result is
  // joined with spaces. For "levels/classic/Level01.lvl", first is 6 and last is 14, and the next
  // slash after 7 is at 14, so it passes; "levels/a/b/c.lvl" fails.
  const bool playable = level.path.GetRootAlias() == "GameDataPath" && first != std::string::npos &&
                        last != first && relative.find('/', first + 1) == last &&
                        CompareNoCase(relative.substr(0, first), "levels") == 0 &&
                        relative.find(' ') == std::string::npos;
  if (!playable) {
    if (why) *why = level.path.ToString() + " is not a level the Load command can play (levels/<mode>/<level>.lvl)";
    return std::nullopt;
  }
  // The mode is the text between the two slashes, for example "classic".
  const std::string mode = relative.substr(first + 1, last - first - 1);
  const std::string name = WithoutExtension(relative.substr(last + 1));
  return name + " " + mode + " " + difficulty;
}

}  // namespace tesk
