/*
 * Writes level text to disk for the editor. SaveLevelFile turns a LevelData into text and passes
 * it to SaveLevelText, which resolves the native path, asks to check the file out when it is not
 * writable, then writes it atomically and puts back the old permission bits. The answer is a
 * SaveOutcome: kWritten, kDeclined, kCheckOutFailed or kWriteFailed. IsWritableLevelFile makes the
 * writability decision before and after a check-out. CheckOutWithPerforce runs "p4 edit" on one
 * file and reports success by its exit status.
 */
#include "tools/editor/LevelSaver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/SafeWrite.h"
#include "engine/core/UnicodeString.h"
#include "engine/core/engineCommon.h"
#include "engine/files/PlatformFileSystem.h"
#include "game/scenes/LevelData.h"

namespace tesk {
namespace {

// A file with any of the owner, group or other write bits set counts as checked out.
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// The path as one argument of RunProgramAndWait's parameter text: in double
// quotes, a double quote inside kept literal by a backslash.
std::string QuotedArgument(const std::string& text) {
  // Example: a"b becomes "a\"b"; a backslash is copied unchanged.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

bool IsWritableLevelFile(const std::string& nativePath) {
  struct stat info {};
  if (::stat(nativePath.c_str(), &info) == 0) {
    // The permission bits count even for a user whom the system would let
    // write anyway: a read-only level is one not checked out.
    return S_ISREG(info.st_mode) && (info.st_mode & kAnyWriteBit) != 0 &&
           ::access(nativePath.c_str(), W_OK) == 0;
  }
  // For a file that does not exist yet, the folder decides; a bare file name has an empty parent,
  // so the current directory is checked.
  const std::filesystem::path parent = std::filesystem::path(nativePath).parent_path();
  return ::access(parent.empty() ? "." : parent.c_str(), W_OK) == 0;
}

SaveOutcome SaveLevelFile(const LevelData& level, const TeskPath& path, const SavePrompts& prompts) {
  std::ostringstream text;
  level.Save(text);
  return SaveLevelText(text.str(), path, prompts);
}

SaveOutcome SaveLevelText(const std::string& levelText, const TeskPath& path, const SavePrompts& prompts) {
  PlatformFileSystem* fs = GetFileSystem();
  // An empty path, which is also the result when there is no file system, ends the save with
  // kWriteFailed before anything is asked.
  const std::string native = fs ? fs->GetRealPath(path) : std::string();
  const std::string quoted = "\"" + path.GetRelativePath() + "\"";
  if (native.empty()) {
    LogSystem::Get().LogColored(Rgba::kRed, "Level %s could not be saved: no writable folder holds it.\n",
                                path.ToString().c_str());
    return SaveOutcome::kWriteFailed;
  }
  if (!IsWritableLevelFile(native)) {
    // A missing askCheckOut prompt counts as a no, so nothing is written.
    const bool yes = prompts.askCheckOut &&
                     prompts.askCheckOut(quoted + " is not checked out. Would you like to check it out?");
    if (!yes) return SaveOutcome::kDeclined;
    if (prompts.checkOut) prompts.checkOut(native);
    // Whatever the check-out said, the file itself decides.
    if (!IsWritableLevelFile(native)) {
      if (prompts.tell) {
        prompts.tell(kCheckOutCaption, quoted +
                                           " could not be checked out. Please ensure that the file is not locked "
                                           "and that you are logged into Perforce.");
      }
      return SaveOutcome::kCheckOutFailed;
    }
  }

  struct stat before {};
  // The mode is read before the write, so the chmod below restores the level's old bits; a new
  // file keeps the mode the write gave it.
  const bool existed = ::stat(native.c_str(), &before) == 0;
  std::string why;
  if (!WriteFileAtomically(native, levelText, &why)) {
    LogSystem::Get().LogColored(Rgba::kRed, "Level %s could not be saved: %s\n", native.c_str(), why.c_str());
    if (prompts.tell) prompts.tell(kNotSavedCaption, quoted + " could not be saved: " + why);
    return SaveOutcome::kWriteFailed;
  }
  // The replacement keeps the permissions the level had.
  if (existed) ::chmod(native.c_str(), before.st_mode & 07777);
  LogSystem::Get().Log("Saved level %s\n", native.c_str());
  return SaveOutcome::kWritten;
}

bool CheckOutWithPerforce(const std::string& nativePath) {
  int status = -1;
  const std::string arguments = "edit " + QuotedArgument(nativePath);
  // A false return means p4 never started; a nonzero status below means p4 ran but refused the
  // edit.
  if (!RunProgramAndWait(u"p4", Utf8ToUnicode(arguments), false, true, false, &status)) {
    LogSystem::Get().LogColored(Rgba::kRed, "Could not start p4 to check out %s\n", nativePath.c_str());
    return false;
  }
  if (status != 0) {
    LogSystem::Get().LogColored(Rgba::kRed, "p4 edit %s failed with exit status %d\n", nativePath.c_str(), status);
    return false;
  }
  LogSystem::Get().Log("p4 edit %s exited with status 0\n", nativePath.c_str());
  return true;
}

}  // namespace tesk
