#pragma once
// The one place through which every write, move and delete in the player's
// user folder goes (saves, copies kept aside, files set aside, leftovers
// removed, the note of an unsaved session, the log file). Three rules hold
// for all of them:
//
// - A save never loses the previous copy of a file (profiles, saved
//   settings, bindings, levels). The bytes go to a temporary file beside the
//   target, which is flushed to disk, checked for its size and then renamed
//   over the target. When any step fails the target is left exactly as it
//   was, the temporary file is removed, and the call answers false with a
//   reason. The file written keeps the mode of the file it replaces; a new
//   file takes the user's umask. No descriptor of it reaches a child
//   process.
// - A link stays a link: a save through a link to a file writes the file it
//   leads to (its temporary file beside that file); a link that leads
//   nowhere (a disk not mounted now) is never replaced: the save is refused,
//   saying where the link leads.
// - A copy of the program that holds no lock on its user folder
//   (RefuseWritesUnder) writes, moves and removes nothing there: each call
//   fails with the reason given.
//
//   std::string why;
//   if (!WriteFileAtomically(path, bytes, &why)) LogError("...: %s", why.c_str());
//
// A file that cannot be used as it is goes aside under a name of its own,
// "<file>.bad", then ".bad2" ... ".bad1000" (never over an earlier copy);
// a copy kept while the file itself stays is made the way a save is, so a
// copy cut short by a full disk leaves nothing behind:
//
//   const std::filesystem::path copy = KeepCopyAside(file, &why);   // empty: why says why
//   const std::filesystem::path moved = MoveAside(file, &why);      // the file itself goes

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tesk {

// --- the gate ------------------------------------------------------------------

// From now on no write, move or removal aimed into `folder` (or below it,
// by its name or the place it resolves to) is made: each fails with
// "not written: <reason>". For a copy of the program that holds no lock on
// its user folder, where another copy may be saving (the later save would
// win). An empty folder lifts it.
void RefuseWritesUnder(const std::filesystem::path& folder, const std::string& reason);
// False (with the refusal) when writes at `path` are refused.
bool MayWrite(const std::filesystem::path& path, std::string* error = nullptr);

// --- saves ---------------------------------------------------------------------

// Replaces target with bytes, as the rules above say.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr);

// Copies the file at source (a plain file, read through a link) to target,
// which must not exist: the bytes go to a temporary file beside target,
// which is flushed, checked for its size and renamed to target, never over
// anything standing there. The copy has the source's mode. When any step
// fails nothing is left behind and the call answers false with a reason
// (for a full disk, the system's "No space left on device").
bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        std::string* error = nullptr);

// Writes bytes as the new file target, which must not exist, as
// CopyFileAtomically does; it has the mode of the file at modeOf (the
// user's umask when there is none).
bool WriteNewFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                            const std::filesystem::path& modeOf, std::string* error = nullptr);

// Whether a save of target can be written: a small file of a name of its
// own ("<target>.probeXXXXXX") is made beside it (beside the file a link
// leads to, where the save would go), written, flushed and removed. False
// with a reason when the folder takes no new file (missing, not writable,
// no room) or target is a link that leads nowhere.
bool CanWriteBeside(const std::filesystem::path& target, std::string* error = nullptr);

// Makes path an empty file, or empties the file there (never through a
// link): a note that needs no room.
bool WriteEmptyFile(const std::filesystem::path& path, std::string* error = nullptr);

// Opens path for writing from its start (emptied; made when missing), for a
// log written line by line; null with the reason when refused or failed.
std::FILE* OpenForWriting(const std::filesystem::path& path, std::string* error = nullptr);

// --- moves and removals --------------------------------------------------------

// Renames from to `to`, never over anything standing there (EEXIST).
// False with the reason, errno set.
bool MoveFile(const std::filesystem::path& from, const std::filesystem::path& to,
              std::string* error = nullptr);
// Removes the file (or link) at path; true when it is gone or was never
// there.
bool RemoveFile(const std::filesystem::path& path, std::string* error = nullptr);

// The temporary files saves, copies and write checks of `file` left behind
// when the program ended in the middle of one ("<file>.tmpXXXXXX",
// "<file>.bad2.tmpXXXXXX", "<file>.probeXXXXXX"), beside it and, for a link,
// beside the file it leads to, are removed. At start-up, before the file is
// first saved; nothing when the folder is refused.
void RemoveLeftTemporaryFiles(const std::filesystem::path& file);

// --- copies kept aside ---------------------------------------------------------

// The most copies of one file kept aside: ".bad" and ".bad2" to ".bad1000".
inline constexpr int kMaxAsideCopies = 1000;

// The n-th copy's name: "<file>.bad" for 1, "<file>.bad<n>" after.
std::filesystem::path AsidePath(const std::filesystem::path& file, int n);

// The first of "<file>.bad", "<file>.bad2", ... "<file>.bad1000" that is
// not taken (by anything: a file, a folder, a link), so that no earlier copy
// is ever replaced; empty when every one of them is taken.
std::filesystem::path FreeAsidePath(const std::filesystem::path& file);

// Why no copy can be kept when FreeAsidePath finds none:
// "every name for a copy (.bad to .bad1000) is taken".
std::string NoFreeAsideName();

// Makes something under the first free one of `name(1)` ... `name(kMaxAsideCopies)`
// (free: nothing at all there, no earlier copy ever replaced) with
// `make(path, &why)`, which answers false with errno EEXIST when that name
// was taken meanwhile: the next one is then tried. The name made, or empty
// with the reason (`make`'s, or `allTaken` when every name is taken).
std::filesystem::path MakeUnderFreeName(const std::function<std::filesystem::path(int)>& name,
                                        const std::function<bool(const std::filesystem::path&, std::string*)>& make,
                                        std::string* error, const std::string& allTaken);

// Renames whatever stands at `file` (a file, a link, a folder) to the next
// free copy's name; that name, or empty with the reason (the system's, or
// NoFreeAsideName). With `from`, that goes there instead (a save of the file
// left behind).
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string* error = nullptr,
                                const std::filesystem::path& from = {});

// Keeps a copy of the file at `file` (read through a link) under the next
// free copy's name, made as CopyFileAtomically makes it; the copy's name,
// or empty with the reason. The same bytes as the last copy kept are not
// copied again: that copy's name is answered.
std::filesystem::path KeepCopyAside(const std::filesystem::path& file, std::string* error = nullptr);
// The same for bytes read from `file` earlier.
std::filesystem::path KeepBytesAside(const std::filesystem::path& file, std::string_view bytes,
                                     std::string* error = nullptr);

}  // namespace tesk
