#include "engine/core/SafeWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk {
namespace {
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

struct RefusedFolder {
  std::mutex lock;
  std::string folder;  // lexically normal, ending in '/'
  std::string reason;
};

RefusedFolder& Refused() {
  static RefusedFolder refused;
  return refused;
}

// False (with the reason) when writes into the target's place are refused.
bool MayWrite(const std::filesystem::path& target, std::string* error) {
  RefusedFolder& refused = Refused();
  std::lock_guard<std::mutex> hold(refused.lock);
  if (refused.folder.empty()) return true;
  std::error_code ec;
  const std::string place = std::filesystem::absolute(target, ec).lexically_normal().string();
  if (place.compare(0, refused.folder.size(), refused.folder) != 0) return true;
  if (error) *error = "not written: " + refused.reason;
  return false;
}

// Writes into a new file "<target><suffix>XXXXXX" beside target what
// `fill` puts through the descriptor (answering the bytes written, or -1
// with the reason set), then flushes it and checks its size; answers its
// name, or "" (nothing left behind) on failure.
template <typename Fill>
std::string WriteNewFileBeside(const std::filesystem::path& target, const char* suffix, Fill fill,
                               std::string* error) {
  std::string tmpl = target.string() + suffix + "XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    Fail(error, "cannot create a temporary file beside " + target.string());
    return {};
  }
  ::fchmod(fd, 0644);
  auto abandon = [&] {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return std::string();
  };
  const long long written = fill(fd, tmpl);
  if (written < 0) return abandon();
  struct stat st {};
  if (::fsync(fd) != 0 || ::fstat(fd, &st) != 0 || st.st_size != written) {
    Fail(error, "cannot flush " + tmpl);
    return abandon();
  }
  if (::close(fd) != 0) {
    Fail(error, "cannot close " + tmpl);
    ::unlink(tmpl.c_str());
    return {};
  }
  return tmpl;
}

// Writes all of the bytes to the descriptor; false with errno set.
bool WriteAll(int fd, const char* p, std::size_t left) {
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string WriteBytesBeside(const std::filesystem::path& target, const char* suffix, std::string_view bytes,
                             std::string* error) {
  return WriteNewFileBeside(
      target, suffix,
      [&](int fd, const std::string& tmpl) -> long long {
        if (!WriteAll(fd, bytes.data(), bytes.size())) {
          Fail(error, "cannot write " + tmpl);
          return -1;
        }
        return static_cast<long long>(bytes.size());
      },
      error);
}

void SyncFolderOf(const std::filesystem::path& file) {
  std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
  int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
}

}  // namespace

void RefuseWritesUnder(const std::filesystem::path& folder, const std::string& reason) {
  RefusedFolder& refused = Refused();
  std::lock_guard<std::mutex> hold(refused.lock);
  refused.reason = reason;
  refused.folder.clear();
  if (folder.empty()) return;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  refused.folder = (ec ? folder : absolute).lexically_normal().string();
  if (refused.folder.back() != '/') refused.folder += '/';
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error) {
  if (!MayWrite(target, error)) return false;
  const std::string tmpl = WriteBytesBeside(target, ".tmp", bytes, error);
  if (tmpl.empty()) return false;
  if (::rename(tmpl.c_str(), target.c_str()) != 0) {
    Fail(error, "cannot replace " + target.string());
    ::unlink(tmpl.c_str());
    return false;
  }
  // Make the rename itself durable.
  SyncFolderOf(target);
  return true;
}

bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        std::string* error) {
  if (!MayWrite(target, error)) return false;
  // Not held up by a pipe standing under the name: only a file is copied.
  const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return Fail(error, "cannot read " + source.string());
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (st.st_mode != 0) errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    Fail(error, "cannot read " + source.string());
    ::close(in);
    return false;
  }
  const std::string tmpl = WriteNewFileBeside(
      target, ".tmp",
      [&](int fd, const std::string& tmpName) -> long long {
        char buffer[64 * 1024];
        long long total = 0;
        for (;;) {
          const ssize_t n = ::read(in, buffer, sizeof buffer);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) {
            Fail(error, "cannot read " + source.string());
            return -1;
          }
          if (n == 0) return total;
          if (!WriteAll(fd, buffer, static_cast<std::size_t>(n))) {
            Fail(error, "cannot write " + tmpName);
            return -1;
          }
          total += n;
        }
      },
      error);
  ::close(in);
  if (tmpl.empty()) return false;
  // Never over anything: the copy's name was free a moment ago.
  int renamed = ::renameat2(AT_FDCWD, tmpl.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the exclusive rename.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
      errno = EEXIST;
    else
      renamed = ::rename(tmpl.c_str(), target.c_str());
  }
  if (renamed != 0) {
    Fail(error, "cannot make " + target.string());
    ::unlink(tmpl.c_str());
    return false;
  }
  SyncFolderOf(target);
  return true;
}

bool CanWriteBeside(const std::filesystem::path& target, std::string* error) {
  if (!MayWrite(target, error)) return false;
  const std::string probe = WriteBytesBeside(target, ".probe", "probe", error);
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
