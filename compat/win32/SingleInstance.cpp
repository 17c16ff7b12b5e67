#include "compat/win32/SingleInstance.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "compat/win32/DisplayWatch.h"
#include "compat/win32/Window.h"

namespace tesk {

namespace {

// A lock held: the first file and, when it was taken too, the one beside it.
struct HeldLock {
  int file = -1;
  int beside = -1;
  bool IsHeld() const { return file >= 0 || beside >= 0; }
  void Release() {
    if (file >= 0) close(file);
    if (beside >= 0) close(beside);
    file = beside = -1;
  }
};

HeldLock g_lock;
int g_activationSocket = -1;
std::string g_activationPath;
HeldLock g_folderLock;
std::string g_lockedFolder;

// In a child forked from this process (a message box in a process of its
// own): the locks are not the child's to keep. A lock taken with flock
// lasts while any descriptor of it is open, and the child may outlive this
// process.
void CloseLocksInChild() {
  for (int* fd : {&g_lock.file, &g_lock.beside, &g_folderLock.file, &g_folderLock.beside, &g_activationSocket}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void CloseLocksInEveryChild() {
  static const bool registered = pthread_atfork(nullptr, nullptr, &CloseLocksInChild) == 0;
  (void)registered;
}

std::string Reason(int error) { return std::strerror(error); }

// Opens a lock file: for reading and writing, made when missing; when it is
// there but not writable, for reading (the lock needs no more). Only a
// plain file is taken, never through a link: a link stands for a lock file
// that cannot be opened (what it leads to is no lock's to empty or make).
// -1 with errno set otherwise.
int OpenLockFile(const std::string& path) {
  int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    const int first = errno;
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) errno = first;
  }
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int kind = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = kind;
    return -1;
  }
  return fd;
}

// Why the lock file at path could not be opened (errno `error`).
std::string WhyNotOpened(const std::string& path, int error) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return "it is a link";
  return Reason(error);
}

// 1 taken, 0 held by another process, -1 failed (errno set).
int LockExclusively(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
  return errno == EWOULDBLOCK ? 0 : -1;
}

// Takes the lock of `path`, or where nothing can be locked under that name,
// of `beside`; see SingleInstance.h.
LockResult TakeLock(const std::string& path, const std::string& beside, HeldLock& held) {
  LockResult result;
  auto refused = [&](int fd) {
    if (fd >= 0) close(fd);
    held.Release();
    result.state = LockState::kHeldByAnother;
    result.problem.clear();
    return result;
  };
  // The first file can be opened but not locked (a network home without a
  // lock manager): no copy can hold it, so the one beside decides.
  bool firstUnlockable = false;
  const int fd = OpenLockFile(path);
  if (fd >= 0) {
    const int taken = LockExclusively(fd);
    if (taken == 0) return refused(fd);
    if (taken > 0) {
      held.file = fd;
      // A copy that found nothing to lock under the first name took the one
      // beside it: it must keep this one out.
      struct stat st {};
      if (lstat(beside.c_str(), &st) == 0) {
        const int other = OpenLockFile(beside);
        if (other >= 0) {
          const int besideTaken = LockExclusively(other);
          if (besideTaken == 0) return refused(other);
          if (besideTaken > 0)
            held.beside = other;
          else
            close(other);
        }
      }
      return result;
    }
    result.problem = path + " cannot be locked (" + Reason(errno) + ")";
    close(fd);
    firstUnlockable = true;
  } else {
    const int error = errno;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      // Another user's copy may hold it.
      result.problem = path + " cannot be opened (" + Reason(error) + "); another copy may hold it";
      result.state = LockState::kCannotBeTaken;
      return result;
    }
    result.problem = path + " cannot be opened (" + WhyNotOpened(path, error) + ")";
  }
  const int other = OpenLockFile(beside);
  if (other < 0) {
    result.problem += ", nor can " + beside + " (" + WhyNotOpened(beside, errno) + ")";
    result.state = firstUnlockable ? LockState::kUnguarded : LockState::kCannotBeTaken;
    return result;
  }
  const int taken = LockExclusively(other);
  if (taken == 0) return refused(other);
  if (taken < 0) {
    result.problem += ", and " + beside + " cannot be locked (" + Reason(errno) + ")";
    close(other);
    result.state = LockState::kUnguarded;
    return result;
  }
  result.problem += "; the lock is held on " + beside + " instead";
  held.beside = other;
  return result;
}

// Whether the descriptor is still the file standing at path (not removed,
// not replaced by another file).
bool StillThere(int fd, const std::string& path) {
  struct stat held {}, there {};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
         held.st_ino == there.st_ino;
}

// The file of the lock held (to write the request socket's path into).
int HeldFile(const HeldLock& held) { return held.file >= 0 ? held.file : held.beside; }

std::string ActivationSocketPath(const std::string& lockName) {
  std::string lockPath = SingleInstanceLockPath(lockName);
  return lockPath.substr(0, lockPath.size() - 5) + ".sock";
}

bool FillAddress(const std::string& path, sockaddr_un& address);

bool SendRequest(const std::string& socketPath) {
  sockaddr_un address;
  if (!FillAddress(socketPath, address)) return false;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  static const char kRequest[] = "restore";
  bool sent = sendto(fd, kRequest, sizeof(kRequest), MSG_DONTWAIT,
                     reinterpret_cast<sockaddr*>(&address), sizeof(address)) > 0;
  close(fd);
  return sent;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The holder of the lock listens for requests from later copies.
void OpenActivationSocket(const std::string& lockName) {
  sockaddr_un address;
  std::string path = ActivationSocketPath(lockName);
  if (!FillAddress(path, address)) return;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  unlink(path.c_str());  // left by a copy that ended without cleaning up
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return;
  }
  g_activationSocket = fd;
  g_activationPath = path;
}

}  // namespace

std::string SingleInstanceLockPath(const std::string& lockName) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = runtime && *runtime ? runtime : "/tmp";
  return folder + "/" + lockName + ".lock";
}

std::string SingleInstanceLockBesidePath(const std::string& lockName) {
  // Not "<name>2.lock": that is the lock of a program named "<name>2".
  std::string path = SingleInstanceLockPath(lockName);
  return path.substr(0, path.size() - 5) + ".beside.lock";
}

LockResult AcquireSingleInstanceLock(const std::string& lockName) {
  if (g_lock.IsHeld()) return {};
  CloseLocksInEveryChild();
  const LockResult result =
      TakeLock(SingleInstanceLockPath(lockName), SingleInstanceLockBesidePath(lockName), g_lock);
  if (result.state == LockState::kHeld) OpenActivationSocket(lockName);
  return result;
}

void ReleaseSingleInstanceLock() {
  g_folderLock.Release();
  g_lockedFolder.clear();
  if (g_activationSocket >= 0) {
    close(g_activationSocket);
    unlink(g_activationPath.c_str());
    g_activationSocket = -1;
  }
  g_lock.Release();
}

bool RequestRunningInstanceToFront(const std::string& lockName) {
  return SendRequest(ActivationSocketPath(lockName));
}

std::string FolderLockPath(const std::string& folder) { return folder + "/Instance.lock"; }
std::string FolderLockBesidePath(const std::string& folder) { return folder + "/Instance2.lock"; }

LockResult AcquireFolderLock(const std::string& folder) {
  if (g_folderLock.IsHeld()) {
    if (g_lockedFolder == folder) return {};
    g_folderLock.Release();
    g_lockedFolder.clear();
  }
  CloseLocksInEveryChild();
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  const LockResult result = TakeLock(FolderLockPath(folder), FolderLockBesidePath(folder), g_folderLock);
  if (result.state != LockState::kHeld) return result;
  // Where a later copy sends its request (nothing when this copy has no
  // request socket).
  const int fd = HeldFile(g_folderLock);
  if (ftruncate(fd, 0) == 0 && !g_activationPath.empty()) {
    const std::string text = g_activationPath + "\n";
    if (pwrite(fd, text.data(), text.size(), 0) < 0) {
      // The lock holds without it; a later copy only cannot ask for the front.
    }
  }
  g_lockedFolder = folder;
  return result;
}

LockResult KeepFolderLock() {
  if (!g_folderLock.IsHeld()) return {};
  const std::string folder = g_lockedFolder;
  const std::string path = FolderLockPath(folder), beside = FolderLockBesidePath(folder);
  const bool fileGone = g_folderLock.file >= 0 && !StillThere(g_folderLock.file, path);
  const bool besideGone = g_folderLock.beside >= 0 && !StillThere(g_folderLock.beside, beside);
  if (!fileGone && !besideGone) return {};
  // Taken afresh: a lock on a file no longer under its name keeps no one
  // out.
  g_folderLock.Release();
  g_lockedFolder.clear();
  LockResult result = AcquireFolderLock(folder);
  const std::string what = (fileGone ? path : beside) + " was removed or replaced while the game ran";
  if (result.state == LockState::kHeld && result.problem.empty())
    result.problem = what + "; the lock is taken again";
  else
    result.problem = what + (result.problem.empty() ? "" : "; " + result.problem);
  return result;
}

bool RequestFolderHolderToFront(const std::string& folder) {
  for (const std::string& lock : {FolderLockPath(folder), FolderLockBesidePath(folder)}) {
    int fd = open(lock.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof(buffer) - 1);
    close(fd);
    if (n <= 0) continue;
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t end = path.find('\n');
    if (end == std::string::npos) continue;
    path.resize(end);
    if (!path.empty() && SendRequest(path)) return true;
  }
  return false;
}

bool ServeActivationRequests(const char* windowClass) {
  if (g_activationSocket < 0) return false;
  char buffer[64];
  bool requested = false;
  while (recv(g_activationSocket, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) requested = true;
  if (!requested) return false;
  if (HWND window = FindWindowA(windowClass, nullptr)) {
    if (auto* sdlWindow = static_cast<SDL_Window*>(GetSdlWindow(window)); sdlWindow && !IsWindowGone(window))
      SDL_RestoreWindow(sdlWindow);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
  }
  return true;
}

std::string GetExecutableFileName() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "zemti";
  return self.filename().string();
}

}  // namespace tesk
