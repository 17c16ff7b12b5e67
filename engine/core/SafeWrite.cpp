#include "engine/core/SafeWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk {
namespace {
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

// Writes bytes to a new file "<target><suffix>XXXXXX" beside target and
// flushes it; answers its name, or "" (nothing left behind) on failure.
std::string WriteNewFileBeside(const std::filesystem::path& target, const char* suffix,
                               std::string_view bytes, std::string* error) {
  std::string tmpl = target.string() + suffix + "XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    Fail(error, "cannot create a temporary file beside " + target.string());
    return {};
  }
  ::fchmod(fd, 0644);

  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(error, "cannot write " + tmpl);
      ::close(fd);
      ::unlink(tmpl.c_str());
      return {};
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  struct stat st {};
  if (::fsync(fd) != 0 || ::fstat(fd, &st) != 0 ||
      static_cast<size_t>(st.st_size) != bytes.size()) {
    Fail(error, "cannot flush " + tmpl);
    ::close(fd);
    ::unlink(tmpl.c_str());
    return {};
  }
  if (::close(fd) != 0) {
    Fail(error, "cannot close " + tmpl);
    ::unlink(tmpl.c_str());
    return {};
  }
  return tmpl;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error) {
  const std::string tmpl = WriteNewFileBeside(target, ".tmp", bytes, error);
  if (tmpl.empty()) return false;
  if (::rename(tmpl.c_str(), target.c_str()) != 0) {
    Fail(error, "cannot replace " + target.string());
    ::unlink(tmpl.c_str());
    return false;
  }
  // Make the rename itself durable.
  std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  return true;
}

bool CanWriteBeside(const std::filesystem::path& target, std::string* error) {
  const std::string probe = WriteNewFileBeside(target, ".probe", "probe", error);
  if (probe.empty()) return false;
  ::unlink(probe.c_str());
  return true;
}

std::filesystem::path AsidePath(const std::filesystem::path& file, int n) {
  std::filesystem::path aside = file;
  aside += n == 1 ? std::string(".bad") : ".bad" + std::to_string(n);
  return aside;
}

std::filesystem::path FreeAsidePath(const std::filesystem::path& file) {
  std::error_code ec;
  for (int n = 1; n <= kMaxAsideCopies; ++n) {
    std::filesystem::path aside = AsidePath(file, n);
    if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) return aside;
  }
  return {};
}

}  // namespace tesk
