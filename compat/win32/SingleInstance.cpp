#include "compat/win32/SingleInstance.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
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

int g_lockFile = -1;
int g_activationSocket = -1;
std::string g_activationPath;
int g_folderLockFile = -1;
std::string g_lockedFolder;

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

bool AcquireSingleInstanceLock(const std::string& lockName) {
  if (g_lockFile >= 0) return true;
  int fd = open(SingleInstanceLockPath(lockName).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    close(fd);
    return error != EWOULDBLOCK;
  }
  g_lockFile = fd;
  OpenActivationSocket(lockName);
  return true;
}

void ReleaseSingleInstanceLock() {
  if (g_folderLockFile >= 0) {
    close(g_folderLockFile);
    g_folderLockFile = -1;
    g_lockedFolder.clear();
  }
  if (g_activationSocket >= 0) {
    close(g_activationSocket);
    unlink(g_activationPath.c_str());
    g_activationSocket = -1;
  }
  if (g_lockFile < 0) return;
  close(g_lockFile);
  g_lockFile = -1;
}

bool RequestRunningInstanceToFront(const std::string& lockName) {
  return SendRequest(ActivationSocketPath(lockName));
}

std::string FolderLockPath(const std::string& folder) { return folder + "/Instance.lock"; }

bool AcquireFolderLock(const std::string& folder) {
  if (g_folderLockFile >= 0) {
    if (g_lockedFolder == folder) return true;
    close(g_folderLockFile);
    g_folderLockFile = -1;
    g_lockedFolder.clear();
  }
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  int fd = open(FolderLockPath(folder).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    close(fd);
    return error != EWOULDBLOCK;
  }
  // Where a later copy sends its request (nothing when this copy has no
  // request socket).
  if (ftruncate(fd, 0) == 0 && !g_activationPath.empty()) {
    const std::string text = g_activationPath + "\n";
    if (pwrite(fd, text.data(), text.size(), 0) < 0) {
      // The lock holds without it; a later copy only cannot ask for the front.
    }
  }
  g_folderLockFile = fd;
  g_lockedFolder = folder;
  return true;
}

bool RequestFolderHolderToFront(const std::string& folder) {
  int fd = open(FolderLockPath(folder).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[512];
  const ssize_t n = read(fd, buffer, sizeof(buffer) - 1);
  close(fd);
  if (n <= 0) return false;
  std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t end = path.find('\n');
  if (end == std::string::npos) return false;
  path.resize(end);
  return !path.empty() && SendRequest(path);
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
