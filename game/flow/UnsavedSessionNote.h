#pragma once
// A session the system ended (a signal: a logout, a shutdown) whose last
// save failed: no one may have been there to read a box, so the failure is
// logged and kept in a note, "NotSaved.txt" in the user data folder, which
// the next start tells on the menus and then removes. On a disk too full
// for the note's text an empty note is left (an earlier note emptied), and
// the next start tells that the last session's progress was not saved,
// without the details. A copy that may not write in the user folder (no
// lock on it) leaves no note and removes none. The note is read only as the
// plain file the game writes: a link in its place is not followed, and the
// next start says that the note is not read, and why, instead of showing
// what the link points to. What the note holds is shown as written (never
// taken for text keys).
//
//   KeepUnsavedSessionNote(problem.player, problem.place, problem.why);  // as the game ends
//   if (auto notice = TakeUnsavedSessionNote()) ...tell it...           // at the next start

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/PlayerNotices.h"

namespace tesk {

// The note's place: "NotSaved.txt" in the user data folder (empty without a
// file system).
std::filesystem::path UnsavedSessionNotePath();
// The note's text: the player, the file and the system's reason, a line
// each (line breaks inside them become blanks).
std::string UnsavedSessionNoteText(const std::string& player, const std::string& place, const std::string& why);
// The notice a note's text tells: "#ProfileNotSavedWhenEnded" with the three
// lines when it holds them, else (an empty note: no room to write it, or
// anything else) "#ProfileNotSavedWhenEndedUnknown".
PlayerNotice ReadUnsavedSessionNote(std::string_view text);
// False when not even an empty note could be left.
bool KeepUnsavedSessionNote(const std::string& player, const std::string& place, const std::string& why);
// The notice of the note an earlier session left, which is removed (a link
// in its place too, not what it points to): ReadUnsavedSessionNote's, or
// "#ProfileNotSavedNoteNotRead" with the note's place and why it cannot be
// read; nothing when there is none (or a folder stands there).
std::optional<PlayerNotice> TakeUnsavedSessionNote();

}  // namespace tesk
