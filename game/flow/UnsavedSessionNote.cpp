#include "game/flow/UnsavedSessionNote.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/core/SafeWrite.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskPath.h"

namespace tesk {

namespace {

// No note the game writes is longer: anything past it is not a note.
constexpr std::uintmax_t kMaxNoteSize = 16 * 1024;

}  // namespace

std::filesystem::path UnsavedSessionNotePath() {
  const PlatformFileSystem* files = GetFileSystem();
  return files ? std::filesystem::path(files->GetRealPath(TeskPath("UserDataPath", "NotSaved.txt")))
               : std::filesystem::path();
}

bool KeepUnsavedSessionNote(const std::string& player, const std::string& place, const std::string& why) {
  const std::filesystem::path note = UnsavedSessionNotePath();
  if (note.empty()) return false;
  // The system's own words end the reason ("...: No space left on device"):
  // the box that tells it has room for few words.
  const std::size_t words = why.rfind(": ");
  const std::string reason = words == std::string::npos ? why : why.substr(words + 2);
  if (WriteFileAtomically(note, player + "\n" + place + "\n" + reason + "\n")) return true;
  // No room for the text: a new empty file needs none, and still says that
  // something was not saved. One already there says more.
  const int fd = ::open(note.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<PlayerNotice> TakeUnsavedSessionNote() {
  const std::filesystem::path note = UnsavedSessionNotePath();
  std::error_code ec;
  if (note.empty() || !std::filesystem::is_regular_file(note, ec)) return std::nullopt;
  std::vector<std::string> lines;
  if (std::filesystem::file_size(note, ec) <= kMaxNoteSize && !ec) {
    std::ifstream in(note, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::filesystem::remove(note, ec);
  if (lines.size() < 3 || lines[0].empty()) return PlayerNotice{"#ProfileNotSavedWhenEndedUnknown", {}};
  return PlayerNotice{"#ProfileNotSavedWhenEnded", {lines[0], lines[1], lines[2]}};
}

}  // namespace tesk
