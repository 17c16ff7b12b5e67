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
//   if (!AcquireSingleInstanceLock(name)) { RequestRunningInstanceToFront(name); return 1; }
//   if (!AcquireFolderLock(userFolder)) { RequestFolderHolderToFront(userFolder); return 1; }
//   ...  ServeActivationRequests("Tesk GameEngine Window Class");   // each loop turn

#include <string>

namespace tesk {

// True when this process holds the lock now (also when the lock file cannot
// be made: no other copy can be shown to run). False when another process
// holds it.
bool AcquireSingleInstanceLock(const std::string& lockName);
// Lets the locks go (the folder's too; tests).
void ReleaseSingleInstanceLock();
// Asks the copy that holds the lock to bring its window to the front. False
// when no request could be delivered.
bool RequestRunningInstanceToFront(const std::string& lockName);
// In the copy that holds the lock: takes the pending requests; when there
// was one, restores, shows, raises and focuses the first window of the
// class (when it exists). True when a request was taken.
bool ServeActivationRequests(const char* windowClass);
// The lock file's path for a lock name.
std::string SingleInstanceLockPath(const std::string& lockName);

// True when this process holds the folder's lock now (the folder is made
// when missing; true also when the lock file cannot be made). False when
// another process holds it. A process holds one folder's lock at a time:
// taking another's lets the first go. ReleaseSingleInstanceLock lets it go.
bool AcquireFolderLock(const std::string& folder);
// Asks the process that holds the folder's lock to bring its window to the
// front. False when no request could be delivered.
bool RequestFolderHolderToFront(const std::string& folder);
// The folder lock's file.
std::string FolderLockPath(const std::string& folder);
// The file name (without folders) of the running program.
std::string GetExecutableFileName();

}  // namespace tesk
