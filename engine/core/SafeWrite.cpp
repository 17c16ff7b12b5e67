#include "engine/core/SafeWrite.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk {
namespace {

namespace fs = std::filesystem;

bool Fail(std::string* error, const std::string& what) {
  const int reason = errno;
  if (error) *error = what + ": " + std::strerror(reason);
  errno = reason;
  return false;
}

// --- the gate ------------------------------------------------------------------

struct RefusedFolder {
  std::mutex lock;
  std::string named;     // lexically normal, ending in '/'
  std::string resolved;  // with every link resolved, ending in '/'
  std::string reason;
};

RefusedFolder& Refused() {
  static RefusedFolder refused;
  return refused;
}

std::string AsFolder(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string Named(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return AsFolder((ec ? path : absolute).lexically_normal().string());
}

std::string Resolved(const fs::path& path) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? std::string() : AsFolder(real.string());
}

bool Inside(const std::string& path, const std::string& folder) {
  return !folder.empty() && !path.empty() && path.compare(0, folder.size(), folder) == 0;
}

// --- making files --------------------------------------------------------------

// Six letters and digits for a temporary file's name.
std::string RandomSuffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the kernel's randomness the clock and the process tell
    // apart names enough: the file is made exclusively anyway.
    static std::atomic<unsigned long long> counter{0};
    unsigned long long mix = static_cast<unsigned long long>(
                                 std::chrono::steady_clock::now().time_since_epoch().count()) ^
                             (static_cast<unsigned long long>(::getpid()) << 32) ^ (counter++ * 0x9E3779B97F4A7C15ull);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(mix);
      mix = (mix >> 8) | (mix << 56);
    }
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
  return suffix;
}

// The mode a file written in place of `file` gets: that file's own when it
// is there (a plain file, through a link too); none when it is not.
std::optional<mode_t> ModeOf(const fs::path& file) {
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_mode & 0777;
}

// Makes a new file "<target><suffix>XXXXXX" beside target, only for this
// process (close-on-exec, never through a link). With a mode, the file has
// it exactly; without, it takes the user's umask. -1 with errno set.
int CreateBeside(const fs::path& target, const char* suffix, std::optional<mode_t> mode, std::string* name) {
  for (int tries = 0; tries < 100; ++tries) {
    *name = target.string() + suffix + RandomSuffix();
    const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode ? 0600 : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd >= 0 && mode) ::fchmod(fd, *mode);  // a file system without modes keeps its own
    return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes into a new file beside target what `fill` puts through the
// descriptor (answering the bytes written, or -1 with the reason set), then
// flushes it and checks its size; answers its name, or "" (nothing left
// behind) on failure.
template <typename Fill>
std::string WriteNewFileBeside(const fs::path& target, const char* suffix, std::optional<mode_t> mode, Fill fill,
                               std::string* error) {
  std::string name;
  const int fd = CreateBeside(target, suffix, mode, &name);
  if (fd < 0) {
    Fail(error, "cannot create a temporary file beside " + target.string());
    return {};
  }
  auto abandon = [&] {
    const int reason = errno;
    ::close(fd);
    ::unlink(name.c_str());
    errno = reason;
    return std::string();
  };
  const long long written = fill(fd, name);
  if (written < 0) return abandon();
  struct stat st {};
  if (::fsync(fd) != 0 || ::fstat(fd, &st) != 0 || st.st_size != written) {
    Fail(error, "cannot flush " + name);
    return abandon();
  }
  if (::close(fd) != 0) {
    Fail(error, "cannot close " + name);
    ::unlink(name.c_str());
    return {};
  }
  return name;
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

std::string WriteBytesBeside(const fs::path& target, const char* suffix, std::optional<mode_t> mode,
                             std::string_view bytes, std::string* error) {
  return WriteNewFileBeside(
      target, suffix, mode,
      [&](int fd, const std::string& name) -> long long {
        if (!WriteAll(fd, bytes.data(), bytes.size())) {
          Fail(error, "cannot write " + name);
          return -1;
        }
        return static_cast<long long>(bytes.size());
      },
      error);
}

void SyncFolderOf(const fs::path& file) {
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
  const int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
}

// Renames from to `to`, never over anything; errno set on failure.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
  int renamed = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the exclusive rename.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
      errno = EEXIST;
      return false;
    }
    renamed = ::rename(from.c_str(), to.c_str());
  }
  return renamed == 0;
}

// Puts the finished temporary file under target's name, which must be free.
bool PlaceNewFile(const std::string& temporary, const fs::path& target, std::string* error) {
  if (!RenameNoReplace(temporary, target)) {
    Fail(error, "cannot make " + target.string());
    const int reason = errno;
    ::unlink(temporary.c_str());
    errno = reason;
    return false;
  }
  SyncFolderOf(target);
  return true;
}

// Where a save of `named` lands: through a link, the file it leads to
// (which gets the bytes, the link staying as it is); otherwise `named`. A
// link that leads nowhere is no place: false with the reason.
bool WritePlace(const fs::path& named, fs::path* place, std::string* error) {
  struct stat st {};
  if (::lstat(named.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    *place = named;
    return true;
  }
  std::error_code ec;
  const fs::path real = fs::canonical(named, ec);
  if (!ec) {
    *place = real;
    return true;
  }
  std::error_code unread;
  const fs::path leadsTo = fs::read_symlink(named, unread);
  if (error)
    *error = "cannot write " + named.string() + ": it is a link to " + leadsTo.string() +
             (ec == std::errc::no_such_file_or_directory ? ", which is not there"
                                                         : ", which cannot be reached (" + ec.message() + ")");
  errno = ec.value();
  return false;
}

}  // namespace

// --- the gate ------------------------------------------------------------------

void RefuseWritesUnder(const fs::path& folder, const std::string& reason) {
  RefusedFolder& refused = Refused();
  std::lock_guard<std::mutex> hold(refused.lock);
  refused.reason = reason;
  refused.named.clear();
  refused.resolved.clear();
  if (folder.empty()) return;
  refused.named = Named(folder);
  refused.resolved = Resolved(folder);
}

bool MayWrite(const fs::path& path, std::string* error) {
  RefusedFolder& refused = Refused();
  std::lock_guard<std::mutex> hold(refused.lock);
  if (refused.named.empty()) return true;
  if (!Inside(Named(path), refused.named) && !Inside(Resolved(path), refused.resolved)) return true;
  if (error) *error = "not written: " + refused.reason;
  errno = EPERM;
  return false;
}

// --- saves ---------------------------------------------------------------------

bool WriteFileAtomically(const fs::path& named, std::string_view bytes, std::string* error) {
  if (!MayWrite(named, error)) return false;
  fs::path target;
  if (!WritePlace(named, &target, error)) return false;
  if (!MayWrite(target, error)) return false;
  const std::string temporary = WriteBytesBeside(target, ".tmp", ModeOf(target), bytes, error);
  if (temporary.empty()) return false;
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    Fail(error, "cannot replace " + target.string());
    ::unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable.
  SyncFolderOf(target);
  return true;
}

bool CopyFileAtomically(const fs::path& source, const fs::path& target, std::string* error) {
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
  const std::string temporary = WriteNewFileBeside(
      target, ".tmp", st.st_mode & 0777,
      [&](int fd, const std::string& name) -> long long {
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
            Fail(error, "cannot write " + name);
            return -1;
          }
          total += n;
        }
      },
      error);
  ::close(in);
  if (temporary.empty()) return false;
  // Never over anything: the copy's name was free a moment ago.
  return PlaceNewFile(temporary, target, error);
}

bool WriteNewFileAtomically(const fs::path& target, std::string_view bytes, const fs::path& modeOf,
                            std::string* error) {
  if (!MayWrite(target, error)) return false;
  const std::string temporary = WriteBytesBeside(target, ".tmp", ModeOf(modeOf), bytes, error);
  return !temporary.empty() && PlaceNewFile(temporary, target, error);
}

bool CanWriteBeside(const fs::path& named, std::string* error) {
  if (!MayWrite(named, error)) return false;
  fs::path target;
  if (!WritePlace(named, &target, error)) return false;
  if (!MayWrite(target, error)) return false;
  const std::string probe = WriteBytesBeside(target, ".probe", mode_t{0600}, "probe", error);
  if (probe.empty()) return false;
  ::unlink(probe.c_str());
  return true;
}

bool WriteEmptyFile(const fs::path& path, std::string* error) {
  if (!MayWrite(path, error)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) return Fail(error, "cannot write " + path.string());
  ::close(fd);
  return true;
}

std::FILE* OpenForWriting(const fs::path& path, std::string* error) {
  if (!MayWrite(path, error)) return nullptr;
  std::FILE* file = std::fopen(path.c_str(), "we");
  if (!file) Fail(error, "cannot write " + path.string());
  return file;
}

// --- moves and removals --------------------------------------------------------

bool MoveFile(const fs::path& from, const fs::path& to, std::string* error) {
  if (!MayWrite(from, error) || !MayWrite(to, error)) return false;
  if (!RenameNoReplace(from, to)) return Fail(error, "cannot move " + from.string() + " to " + to.string());
  SyncFolderOf(to);
  return true;
}

bool RemoveFile(const fs::path& path, std::string* error) {
  if (!MayWrite(path, error)) return false;
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  return Fail(error, "cannot remove " + path.string());
}

}  // namespace tesk
