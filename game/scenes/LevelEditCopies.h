#pragma once
// Unsaved edits of a level file kept in a copy beside it when the game ends
// with no one asked what to do with them (the system ended the game, or it
// stopped after an error): "<level>.lvl.unsaved", or ".unsaved2", ... up to
// ".unsaved1000" when taken, so that an earlier copy is never replaced. At
// every start the game tells each copy left in the raw data's level
// folders, until the developer merges it into its level or removes it.
//
//   std::filesystem::path copy;
//   std::string why;
//   if (!KeepLevelEditBeside(levelFile, editedText, &copy, &why)) ...log why...
//   for (const PlayerNotice& notice : KeptLevelEditNotices()) ...tell it...

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/PlayerNotices.h"

namespace tesk {

// The n-th copy's name beside `levelFile` (a native path): "<file>.unsaved"
// for 1, "<file>.unsaved<n>" after.
std::filesystem::path LevelEditCopyPath(const std::filesystem::path& levelFile, int n);

// Writes `text` (the level file's whole text with the edits) to the first
// copy name not taken (by anything), through a temporary file as every save.
// False with a reason when every name is taken or the write failed.
bool KeepLevelEditBeside(const std::filesystem::path& levelFile, std::string_view text,
                         std::filesystem::path* copy, std::string* why);

// "#LevelEditKept" with the level (its path under the raw data) and the
// copy's native path, for every copy in a folder of the raw data's
// "levels"; none without a raw data folder.
std::vector<PlayerNotice> KeptLevelEditNotices();

}  // namespace tesk
