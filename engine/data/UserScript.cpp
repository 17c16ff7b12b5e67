#include "engine/data/UserScript.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/SafeWrite.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/math/Rgba.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskFile.h"

namespace tesk {

UserScriptRun RunUserScript(const TeskPath& path, const std::filesystem::path& nativePath) {
  const PlatformFileSystem* files = GetFileSystem();
  if (!files || !files->DoesFileExist(path)) return UserScriptRun::kMissing;
  const std::string shown = path.ToString();
  LogSystem& log = LogSystem::Get();

  std::uintmax_t size = 0;
  std::string text;
  {
    TeskFileBinary file(path, kOpenRead);
    if (!file.IsOpen()) return UserScriptRun::kMissing;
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
      const std::filesystem::path aside = FreeAsidePath(nativePath);
      ec = std::make_error_code(std::errc::file_exists);  // every copy's name taken
      if (!aside.empty()) std::filesystem::rename(nativePath, aside, ec);
      if (ec) {
        log.LogColored(Rgba::kRed, "ERROR: %s is %ju bytes long, more than the %ju a script of the player's may be; it is "
                       "not run, and it could not be set aside (%s).\n",
                       shown.c_str(), size, kMaxUserScriptSize, ec.message().c_str());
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
  if (!commands->ExecuteLines(path)) return UserScriptRun::kNotRun;
  const std::size_t nul = text.find('\0');
  if (nul == std::string::npos) return UserScriptRun::kRun;
  const long line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
  log.LogColored(Rgba::kRed, "ERROR: %s line %ld holds a NUL byte: nothing from there to the end of the file was run "
                 "(%zu of its %zu bytes).\n", shown.c_str(), line, text.size() - nul, text.size());
  return UserScriptRun::kRunInPart;
}

}  // namespace tesk
