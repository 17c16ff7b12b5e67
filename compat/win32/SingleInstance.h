#pragma once
// One copy of the program at a time: the first copy holds an exclusive lock
// (flock) on a lock file named after the lower-cased executable name
// ("<name>.lock") in the user's runtime folder ($XDG_RUNTIME_DIR, else
// /tmp). The lock lasts as long as the process; a second copy under the same
// file name, wherever it lies, finds it taken.
//
//   if (!AcquireSingleInstanceLock(ToLower(GetExecutableFileName()))) return 1;

#include <string>

namespace tesk {

// True when this process holds the lock now (also when the lock file cannot
// be made: no other copy can be shown to run). False when another process
// holds it.
bool AcquireSingleInstanceLock(const std::string& lockName);
// Lets the lock go (tests).
void ReleaseSingleInstanceLock();
// The lock file's path for a lock name.
std::string SingleInstanceLockPath(const std::string& lockName);
// The file name (without folders) of the running program.
std::string GetExecutableFileName();

}  // namespace tesk
