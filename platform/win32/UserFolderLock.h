#pragma once
// The lock of the player's user data folder, as the running game holds it:
// taken at start-up (a copy on the same folder under another name, or of
// another login session, is kept out), and kept while the game runs (a
// lock file removed or replaced by hand is taken again, so that following
// the advice of a copy that found no lock never lets two copies save). A
// copy that cannot hold the lock where another copy may (or a copy that
// lost it to another) saves nothing there (RefuseWritesUnder) and tells
// the player; where no copy can hold a lock at all (a network home without
// a lock manager), it saves as usual and tells the player once that it runs
// unguarded.
//
//   if (TakeUserFolderLock(folder) == LockState::kHeldByAnother) return true;   // another copy runs
//   ...  KeepUserFolderLock();                                                   // each loop turn

#include <string>

#include "compat/win32/SingleInstance.h"

namespace tesk {

// Takes the folder's lock and tells what went wrong (log, player notices).
// kHeldByAnother: another copy runs on the folder and was asked to come to
// the front.
LockState TakeUserFolderLock(const std::string& folder);
// Looks at the lock now and then (every half second at most): takes it again
// where its file was removed or replaced, and tells the player when another
// copy took it meanwhile (this copy then saves nothing more).
void KeepUserFolderLock();

}  // namespace tesk
