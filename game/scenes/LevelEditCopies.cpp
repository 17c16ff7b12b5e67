/*
 * Keeps unsaved level edits in numbered copies beside the level file and finds such copies again
 * later. Saving hands MakeUnderFreeName the candidate names from LevelEditCopyPath and a
 * create-only write. The scan lists the raw data's levels folder for names of that shape and turns
 * each plain file into a notice.
 */
#include "game/scenes/LevelEditCopies.h"

#include "engine/core/SafeWrite.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskPath.h"

namespace tesk {

namespace {

constexpr const char* kSuffix = ".unsaved";

}  // namespace

std::filesystem::path LevelEditCopyPath(const std::filesystem::path& levelFile, int n) {
  std::filesystem::path copy = levelFile;
  // For a.lvl, n of 1 gives "a.lvl.unsaved" and n of 3 gives "a.lvl.unsaved3". The += extends the
  // file name itself rather than adding a path element.
  copy += n == 1 ? std::string(kSuffix) : kSuffix + std::to_string(n);
  return copy;
}

bool KeepLevelEditBeside(const std::filesystem::path& levelFile, std::string_view text,
                         std::filesystem::path* copy, std::string* why) {
  // Never over anything: a name taken meanwhile (another copy kept at the
  // same moment) passes to the next.
  const std::filesystem::path kept = MakeUnderFreeName(
      [&levelFile](int n) { return LevelEditCopyPath(levelFile, n); },
      [text](const std::filesystem::path& candidate, std::string* failed) {
        return WriteNewFileAtomically(candidate, text, {}, failed);
      },
      why, "every name of a copy beside it is taken");
  if (kept.empty()) return false;
  if (copy) *copy = kept;
  return true;
}

std::vector<PlayerNotice> KeptLevelEditNotices() {
  std::vector<PlayerNotice> notices;
  PlatformFileSystem* fs = GetFileSystem();
  const TeskPath levels("RawGameDataPath", "levels");
  if (fs == nullptr || !fs->DoesDirectoryExist(levels)) return notices;
  fs->ForgetListings(levels.GetRootAlias());
  // Only ".lvl" is matched in any case; ".unsaved" must be lower case and may be followed by
  // digits.
  for (const TeskPath& copy : fs->GetFileList(levels, "(?i:.*\\.lvl)\\.unsaved[0-9]*", true, kListFiles)) {
    // Only what a copy made here can be: a plain file.
    const std::string native = fs->GetRealPath(copy);
    std::error_code ec;
    // symlink_status does not follow links, so a link named like a copy is passed over. An error
    // also leaves a status that is not a regular file, and that copy is skipped.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(native, ec))) continue;
    std::string level = copy.GetRelativePath();
    // The pattern puts ".unsaved" last apart from its digits, so rfind finds it;
    // "x/a.lvl.unsaved2" becomes "x/a.lvl".
    level.erase(level.rfind(kSuffix));
    notices.push_back({"#LevelEditKept", {level, native}});
  }
  return notices;
}

}  // namespace tesk
