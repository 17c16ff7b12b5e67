#include "engine/data/UserScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/SafeWrite.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/math/Rgba.h"
#include "engine/data/ParseFile.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskFile.h"

namespace tesk {

namespace {

// Why the file standing at `nativePath` cannot be read as a script.
std::string WhyUnreadable(const std::filesystem::path& nativePath) {
  struct stat st {};
  if (::stat(nativePath.c_str(), &st) != 0) {
    const int reason = errno;
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(nativePath, ec);
    if (!ec)
      return "it is a link to " + target.string() + ", which cannot be reached: " + std::strerror(reason);
    return std::strerror(reason);
  }
  if (S_ISDIR(st.st_mode)) return "a folder stands in its place";
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return "it is not a plain file";
}

// Something stands under the script's name that cannot be read (a file of
// another user's, a folder): it counts as the player's file all the same, so
// the next save must not replace it. It goes aside whole at once, as a file
// too long does. A link to a place not there now (a disk not mounted) stays
// as it is, never saved over (the saves refuse to replace it): what it
// leads to may come back.
UserScriptRun SetAsideUnreadable(const std::string& shown, const std::filesystem::path& nativePath) {
  LogSystem& log = LogSystem::Get();
  const std::string why = WhyUnreadable(nativePath);
  struct stat st {};
  if (::lstat(nativePath.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(nativePath.c_str(), &st) != 0) {
    log.LogColored(Rgba::kRed, "ERROR: %s cannot be read (%s); it is not run, and it is left as it is and not saved "
                   "over.\n", shown.c_str(), why.c_str());
    return UserScriptRun::kNotRun;
  }
  std::string moved;
  const std::filesystem::path aside = MoveAside(nativePath, &moved);
  if (aside.empty()) {
    log.LogColored(Rgba::kRed, "ERROR: %s cannot be read (%s); it is not run, and it could not be set aside (%s): "
                   "it is not saved over.\n", shown.c_str(), why.c_str(), moved.c_str());
    return UserScriptRun::kNotRun;
  }
  log.LogColored(Rgba::kRed, "ERROR: %s cannot be read (%s); it is not run, and it was set aside as %s.\n",
                 shown.c_str(), why.c_str(), aside.string().c_str());
  return UserScriptRun::kSetAside;
}

bool StandsOnDisk(const std::filesystem::path& nativePath) {
  std::error_code ec;
  return !nativePath.empty() && std::filesystem::exists(std::filesystem::symlink_status(nativePath, ec));
}

}  // namespace

UserScriptRun RunUserScript(const TeskPath& path, const std::filesystem::path& nativePath) {
  const PlatformFileSystem* files = GetFileSystem();
  if (!files) return UserScriptRun::kMissing;
  // What saves cut short by the end of an earlier run left behind.
  if (!nativePath.empty()) RemoveLeftTemporaryFiles(nativePath);
  const std::string shown = path.ToString();
  if (!files->DoesFileExist(path))
    return StandsOnDisk(nativePath) ? SetAsideUnreadable(shown, nativePath) : UserScriptRun::kMissing;
  LogSystem& log = LogSystem::Get();

  std::uintmax_t size = 0;
  std::string text;
  {
    TeskFileBinary file(path, kOpenRead);
    if (!file.IsOpen()) {
      if (StandsOnDisk(nativePath)) return SetAsideUnreadable(shown, nativePath);
      log.LogColored(Rgba::kRed, "ERROR: %s cannot be read; it is not run.\n", shown.c_str());
      return UserScriptRun::kNotRun;
    }
    size = file.GetSize();
    std::error_code ec;
    if (!nativePath.empty()) {
      // The handle's size is 32 bits wide; the file's own is not.
      const std::uintmax_t onDisk = std::filesystem::file_size(nativePath, ec);
      if (!ec) size = std::max(size, onDisk);
    }
    if (size > kMaxUserScriptSize) {
      file.Close();
      if (nativePath.empty()) {
        log.LogColored(Rgba::kRed, "ERROR: %s is %ju bytes long, more than the %ju a script of the player's may be; it is "
                       "not run.\n", shown.c_str(), size, kMaxUserScriptSize);
        return UserScriptRun::kNotRun;
      }
      std::string moved;
      const std::filesystem::path aside = MoveAside(nativePath, &moved);
      if (aside.empty()) {
        log.LogColored(Rgba::kRed, "ERROR: %s is %ju bytes long, more than the %ju a script of the player's may be; it is "
                       "not run, and it could not be set aside (%s).\n",
                       shown.c_str(), size, kMaxUserScriptSize, moved.c_str());
        return UserScriptRun::kNotRun;
      }
      log.LogColored(Rgba::kRed, "ERROR: %s is %ju bytes long, more than the %ju a script of the player's may be; it is "
                     "not run, and it was set aside as %s.\n",
                     shown.c_str(), size, kMaxUserScriptSize, aside.string().c_str());
      return UserScriptRun::kSetAside;
    }
    if (!file.ReadAll(text)) {
      log.LogColored(Rgba::kRed, "ERROR: %s could not be read; it is not run.\n", shown.c_str());
      return UserScriptRun::kNotRun;
    }
  }

  CommandSystem* commands = CommandSystem::Get();
  if (!commands) return UserScriptRun::kNotRun;
  {
    // What it includes counts against the same bound, and an included file
    // longer than what is left is not read.
    ParseFile::ExpansionBound bound(kMaxUserScriptSize);
    if (!commands->ExecuteLines(path)) return UserScriptRun::kNotRun;
  }
  const std::size_t nul = text.find('\0');
  if (nul == std::string::npos) return UserScriptRun::kRun;
  const long line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
  log.LogColored(Rgba::kRed, "ERROR: %s line %ld holds a NUL byte: nothing from there to the end of the file was run "
                 "(%zu of its %zu bytes).\n", shown.c_str(), line, text.size() - nul, text.size());
  return UserScriptRun::kRunInPart;
}

}  // namespace tesk
