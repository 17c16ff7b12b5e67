#pragma once
// The player's own script files in the user data folder ("GameVars.txt",
// "Binds.cfg"): each is run as a script (CommandSystem::ExecuteLines) at
// start-up and written back whole later, so one that cannot be run whole
// must be kept before it is replaced. RunUserScript runs one and answers
// how far it got:
//   - a file longer than kMaxUserScriptSize is not read at all: it goes
//     aside whole at once ("<file>.bad", or ".bad2", ... past earlier
//     copies) with a red line, and the next save starts afresh;
//   - so does whatever stands under the name and cannot be read (a file of
//     another user's, a folder): it is the player's all the same; when it
//     cannot be moved it is not run and must not be saved over;
//   - a link to a place not there now (a disk not mounted) is not run and
//     stays as it is: no save replaces it (WriteFileAtomically refuses);
//   - a NUL byte ends the text every reader sees: the lines before it run,
//     a red line names the file and the line, and the caller keeps the file
//     before replacing it;
//   - a file that cannot be run (an include missing, or its text grown
//     past kMaxUserScriptSize through what it includes: an included file
//     longer than that is not read) is kept the same way.
// Every problem is logged here; the caller only keeps its copy. The
// temporary files saves of the file left behind are removed first.
//
//   const UserScriptRun run = RunUserScript(TeskPath("UserDataPath", "Binds.cfg"), nativePath);
//   m_keepBeforeReplacing = run == UserScriptRun::kRunInPart || run == UserScriptRun::kNotRun;

#include <filesystem>

#include "engine/core/console/UserScriptLimit.h"
#include "engine/files/TeskPath.h"

namespace tesk {

enum class UserScriptRun {
  kMissing,   // no such file: nothing ran
  kRun,       // run whole
  kRunInPart, // the lines before a NUL byte ran
  kNotRun,    // there, but nothing of it ran (and it is still in place)
  kSetAside,  // too long or unreadable: not run, moved aside whole
};

// nativePath: the same file on disk, where a copy is moved aside (empty:
// nothing is moved; a file too long then counts as not run).
UserScriptRun RunUserScript(const TeskPath& path, const std::filesystem::path& nativePath);

}  // namespace tesk
