#pragma once
// Saving a level file from the editor. The whole level data is written (every
// key LevelData::WriteFields gives) to a temporary file beside the level and
// renamed over it, so a failed save leaves the old file as it was. A file
// that is read-only (no write permission bit, as a version-control client
// leaves files that are not checked out) is not overwritten without asking:
// the user is asked whether to check it out, the check-out runs, and the
// file's writability afterwards decides whether the save goes on.
//
//   SavePrompts prompts;
//   prompts.askCheckOut = [](const std::string& q) { return AskYesNo(q); };
//   prompts.tell = [](const std::string& caption, const std::string& m) { ShowMessage(caption, m); };
//   prompts.checkOut = CheckOutWithPerforce;
//   if (SaveLevelFile(level, path, prompts) == SaveOutcome::kWritten) ...

#include <functional>
#include <optional>
#include <string>

#include "engine/files/TeskPath.h"

namespace tesk {

class LevelData;

enum class SaveOutcome {
  kNoLevel,        // no level data was read: nothing is written
  kWritten,        // the file holds the level data now
  kDeclined,       // read-only, and the user chose not to check it out
  kCheckOutFailed, // still read-only after the check-out
  kWriteFailed,    // no place to write, or the write itself failed
  kNoPlace,        // the file is gone and no place to save the level was chosen
  kRefused,        // a value set would not read back as it stands: nothing is written
};

// The captions of the check-out question and its failure, of a save that
// failed or was refused, and of the question before saving into a level
// file that exists.
inline constexpr const char* kCheckOutCaption = "File not checked out";
inline constexpr const char* kNotSavedCaption = "Level not saved";
inline constexpr const char* kLevelExistsCaption = "Level file exists";

struct SavePrompts {
  // Asks a yes/no question (caption kCheckOutCaption); true is Yes.
  std::function<bool(const std::string& question)> askCheckOut;
  // Shows a message with an OK button under the caption given.
  std::function<void(const std::string& caption, const std::string& message)> tell;
  // Checks the file (native path) out; the answer is informative only.
  std::function<bool(const std::string& nativePath)> checkOut;
  // Tells that the level's file is gone (renamed, moved or deleted since it
  // was read) and asks where to save the level instead, starting at
  // `nativePath`, where it was: the native path chosen, or nothing.
  std::function<std::optional<std::string>(const std::string& message, const std::string& nativePath)>
      askWhereToSave;
  // Asks whether to save into the level file chosen there, which exists
  // (caption kLevelExistsCaption); true is Yes, No the default.
  std::function<bool(const std::string& question)> askSaveInto;
  // Whether a level file is open in another tab of the editor: it is not
  // taken as the place to save (two tabs would edit one file).
  std::function<bool(const TeskPath& path)> isOpenElsewhere;
};

// True when `nativePath` may be replaced: an existing file needs a write
// permission bit and write access; a new file needs a writable folder.
bool IsWritableLevelFile(const std::string& nativePath);

// Writes `level` over the file of `path` (found through the file system's
// writable tree of its alias). Failures are logged in red, naming the file.
SaveOutcome SaveLevelFile(const LevelData& level, const TeskPath& path, const SavePrompts& prompts);
// The same for the level's whole text, written as it stands.
SaveOutcome SaveLevelText(const std::string& levelText, const TeskPath& path, const SavePrompts& prompts);

// Runs "p4 edit <nativePath>" (p4 found on PATH, no shell), waits for it and
// logs its exit status; answers whether it ran and exited with 0.
bool CheckOutWithPerforce(const std::string& nativePath);

}  // namespace tesk
