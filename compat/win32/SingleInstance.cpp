#include "compat/win32/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tesk {

namespace {
int g_lockFile = -1;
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
  return true;
}

void ReleaseSingleInstanceLock() {
  if (g_lockFile < 0) return;
  close(g_lockFile);
  g_lockFile = -1;
}

std::string GetExecutableFileName() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "zemti";
  return self.filename().string();
}

}  // namespace tesk
