#include "platform/win32/UserFolderLock.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/PlayerNotices.h"
#include "engine/core/SafeWrite.h"
#include "engine/core/math/Rgba.h"

namespace tesk {
namespace {

std::string g_folder;           // the folder whose lock this copy took
bool g_toldUnguarded = false;   // once is enough

// This copy saves nothing more in the folder: said in red, refused from
// now on, and told in a box on the menus.
void SaveNothing(const std::string& folder, const std::string& line, const std::string& reason,
                 const char* notice) {
  LogSystem::Get().LogColored(Rgba::kRed, "ERROR: %s\n", line.c_str());
  RefuseWritesUnder(folder, reason);
  LeavePlayerNotice({notice, {FolderLockPath(folder)}});
}

// After a take of the lock (at start-up or again): what this copy may do
// and what the player learns.
void Follow(const std::string& folder, const LockResult& lock) {
  switch (lock.state) {
    case LockState::kHeld:
      if (!lock.problem.empty())
        LogSystem::Get().LogColored(Rgba::kRed, "The user data folder's lock: %s.\n", lock.problem.c_str());
      return;
    case LockState::kHeldByAnother:
      // Only while running: at start-up this copy does not go on.
      SaveNothing(folder,
                  "The user data folder's lock: " + lock.problem +
                      "; another copy of the game took it. This one saves nothing there from now on.",
                  "another copy of the game took the lock of the user data folder (" + lock.problem +
                      ") and saves there",
                  "#UserFolderLockLost");
      return;
    case LockState::kCannotBeTaken:
      // Another copy may be saving there.
      SaveNothing(folder,
                  "The user data folder's lock cannot be taken: " + lock.problem +
                      ". Another copy of the game may be running on it; this one saves nothing there.",
                  "no lock on the user data folder could be taken (" + lock.problem +
                      "), and another copy of the game may be saving there",
                  "#UserFolderNotLocked");
      return;
    case LockState::kUnguarded:
      // No copy can hold a lock there: this one saves as a copy with the
      // lock would.
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "The user data folder's lock cannot be taken: %s. No copy of the game can lock it; "
                                  "this one saves there all the same, and a second copy started on it would not be "
                                  "kept out.\n",
                                  lock.problem.c_str());
      if (!g_toldUnguarded) LeavePlayerNotice({"#UserFolderUnguarded", {FolderLockPath(folder)}});
      g_toldUnguarded = true;
      return;
  }
}

}  // namespace

LockState TakeUserFolderLock(const std::string& folder) {
  const LockResult lock = AcquireFolderLock(folder);
  if (lock.state == LockState::kHeldByAnother) {
    RequestFolderHolderToFront(folder);
    LogSystem::Get().Log("Another copy of the game is already running on the user data folder %s.\n",
                         folder.c_str());
    return lock.state;
  }
  g_folder = lock.state == LockState::kHeld ? folder : std::string();
  Follow(folder, lock);
  return lock.state;
}

void KeepUserFolderLock() {
  if (g_folder.empty()) return;
  static std::chrono::steady_clock::time_point next;
  const auto now = std::chrono::steady_clock::now();
  if (now < next) return;
  next = now + std::chrono::milliseconds(500);
  const LockResult lock = KeepFolderLock();
  if (lock.state == LockState::kHeld && lock.problem.empty()) return;
  const std::string folder = g_folder;
  if (lock.state != LockState::kHeld) g_folder.clear();  // nothing held any more to look at
  Follow(folder, lock);
}

}  // namespace tesk
