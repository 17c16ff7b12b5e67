#pragma once
// Writes that must never lose the previous copy of a file (profiles, saved
// settings, bindings, levels). The bytes go to a temporary file in the same
// folder, which is flushed to disk, checked for its size and then renamed
// over the target. When any step fails the target is left exactly as it was,
// the temporary file is removed, and the call answers false with a reason.
//
//   std::string why;
//   if (!WriteFileAtomically(path, bytes, &why)) LogError("...: %s", why.c_str());
//
// A file that cannot be used as it is goes aside under a name of its own
// before anything replaces it; FreeAsidePath names the copy so that no
// earlier copy is ever replaced:
//
//   const std::filesystem::path aside = FreeAsidePath(file);  // Binds.cfg.bad, .bad2, ...
//   if (!aside.empty()) std::filesystem::rename(file, aside, ec);
//
// A copy kept aside while the file itself stays goes through a temporary
// file as a save does (CopyFileAtomically): a copy cut short by a full disk
// leaves nothing behind, neither a part of the file nor the room it took.

#include <filesystem>
#include <string>
#include <string_view>

namespace tesk {

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr);

// Copies the file at source (a plain file, read through a link) to target,
// which must not exist: the bytes go to a temporary file beside target,
// which is flushed, checked for its size and renamed to target, never over
// anything standing there. When any step fails nothing is left behind and
// the call answers false with a reason (for a full disk, the system's
// "No space left on device").
bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        std::string* error = nullptr);

// Whether a save of target can be written: a small file of a name of its
// own ("<target>.probeXXXXXX") is made beside it, written, flushed and
// removed. False with a reason when the folder takes no new file (missing,
// not writable, no room).
bool CanWriteBeside(const std::filesystem::path& target, std::string* error = nullptr);

// From now on no write, copy or write check aimed into `folder` (or below
// it) is made: each fails with `reason`. For a copy of the program that
// holds no lock on its user folder, where another copy may be saving (the
// later save would win). An empty folder lifts it.
void RefuseWritesUnder(const std::filesystem::path& folder, const std::string& reason);

// The most copies of one file kept aside: ".bad" and ".bad2" to ".bad1000".
inline constexpr int kMaxAsideCopies = 1000;

// The n-th copy's name: "<file>.bad" for 1, "<file>.bad<n>" after.
std::filesystem::path AsidePath(const std::filesystem::path& file, int n);

// The first of "<file>.bad", "<file>.bad2", ... "<file>.bad1000" that is
// not taken (by anything: a file, a folder, a link), so that no earlier copy
// is ever replaced; empty when every one of them is taken.
std::filesystem::path FreeAsidePath(const std::filesystem::path& file);

}  // namespace tesk
