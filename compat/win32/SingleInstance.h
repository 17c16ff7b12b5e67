#pragma once
// One copy of the program at a time: the first copy holds an exclusive lock
// (flock) on a lock file named after the lower-cased executable name
// ("<name>.lock") in the user's runtime folder ($XDG_RUNTIME_DIR, else
// /tmp). The lock lasts as long as the process; a second copy under the same
// file name, wherever it lies, finds it taken. The second copy then asks the
// running one, through a socket beside the lock file ("<name>.sock"), to
// bring its window to the front; the running copy serves such requests from
// its main loop.
//
// The lock of a folder ("Instance.lock" inside it, flock as well) keeps a
// second copy off the same user data, whatever its file name or runtime
// folder (a copy renamed, another login session): the holder writes its
// request socket's path into the lock file, so a later copy can ask it to
// come to the front too.
//
// A lock file that cannot be opened does not count as taken. A lock file is
// never opened through a link: a link there counts as a lock file that
// cannot be opened (what it leads to is never emptied or made). Where
// nothing can be locked under its name (a folder stands there, a link) the
// lock is taken on a file beside it ("<name>.beside.lock",
// "Instance2.lock"), which every copy turns to the same way; a copy that
// holds the first also takes the second when it is there, so the two never
// admit two copies. A file there that this user cannot open may be held by
// another user's copy: then the lock cannot be taken at all, and the caller
// must not let this copy save into the folder. A file that opens but takes
// no lock (a network home without a lock manager) turns to the file beside
// too; where no file takes a lock, no copy can hold one: the copy goes on
// unguarded, and the caller says so.
//
// A lock file removed or replaced while the copy that holds it runs keeps
// no later copy out: KeepFolderLock, asked now and then, takes the lock
// again on the file standing there now.
//
//   const LockResult lock = AcquireFolderLock(userFolder);
//   if (lock.state == LockState::kHeldByAnother) { RequestFolderHolderToFront(userFolder); return 1; }
//   if (!lock.problem.empty()) ...tell it...   // kCannotBeTaken: no saves there
//   ...  ServeActivationRequests("Tesk GameEngine Window Class");   // each loop turn
//   ...  KeepFolderLock();                                           // now and then
//
// The lock files are closed in every child process forked from this one
// (a message box shown in a process of its own), so that no child keeps a
// lock after this process has ended.

#include <string>

namespace tesk {

enum class LockState {
  kHeld,           // this process holds the lock now
  kHeldByAnother,  // another process holds it: this copy must not go on
  kCannotBeTaken,  // no lock file could be opened: whether another copy runs is not known
  kUnguarded,      // no lock file takes a lock at all (for no copy): this copy runs without one
};

struct LockResult {
  LockState state = LockState::kHeld;
  // What went wrong on the way, to be told: the file that could not be
  // used and why, and where the lock was taken instead. Empty when nothing
  // did.
  std::string problem;
};

// kHeld when this process holds the lock now; kHeldByAnother when another
// process holds it; kCannotBeTaken when no lock file could be had (the
// runtime folder takes no file).
LockResult AcquireSingleInstanceLock(const std::string& lockName);
// Lets the locks go (the folder's too; tests).
void ReleaseSingleInstanceLock();
// Asks the copy that holds the lock to bring its window to the front. False
// when no request could be delivered.
bool RequestRunningInstanceToFront(const std::string& lockName);
// In the copy that holds the lock: takes the pending requests; when there
// was one, restores, shows, raises and focuses the first window of the
// class (when it exists). True when a request was taken.
bool ServeActivationRequests(const char* windowClass);
// The lock file's path for a lock name, and the one beside it.
std::string SingleInstanceLockPath(const std::string& lockName);
std::string SingleInstanceLockBesidePath(const std::string& lockName);

// The folder's lock ("Instance.lock", the folder made when missing), as
// AcquireSingleInstanceLock. A process holds one folder's lock at a time:
// taking another's lets the first go. ReleaseSingleInstanceLock lets it go.
LockResult AcquireFolderLock(const std::string& folder);
// While this process holds the folder's lock: when a lock file it holds was
// removed or replaced (by hand, say), the lock is taken again on the file
// standing there now, as AcquireFolderLock takes it. kHeld with no problem
// when nothing changed; else the result of the new take, its problem
// telling what happened (kHeldByAnother: another copy took it first, and
// this one must save nothing more there).
LockResult KeepFolderLock();
// Asks the process that holds the folder's lock to bring its window to the
// front. False when no request could be delivered.
bool RequestFolderHolderToFront(const std::string& folder);
// The folder lock's file, and the one beside it taken where nothing can be
// locked under the first name.
std::string FolderLockPath(const std::string& folder);
std::string FolderLockBesidePath(const std::string& folder);
// The file name (without folders) of the running program.
std::string GetExecutableFileName();

}  // namespace tesk
