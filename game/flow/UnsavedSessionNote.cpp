#include "game/flow/UnsavedSessionNote.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/core/SafeWrite.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskPath.h"

namespace tesk {

namespace {

// No note the game writes is longer: anything past it is not a note.
constexpr std::uintmax_t kMaxNoteSize = 16 * 1024;

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

std::string UnsavedSessionNoteText(const std::string& player, const std::string& place, const std::string& why) {
  // The system's own words end the reason ("...: No space left on device"):
  // the box that tells it has room for few words.
  const std::size_t words = why.rfind(": ");
  const std::string reason = words == std::string::npos ? why : why.substr(words + 2);
  return OneLine(player) + "\n" + OneLine(place) + "\n" + OneLine(reason) + "\n";
}

PlayerNotice ReadUnsavedSessionNote(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size() && lines.size() < 3) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) break;  // a note is whole only with its last line's end
    lines.emplace_back(text.substr(from, end - from));
    from = end + 1;
  }
  if (lines.size() < 3 || lines[0].empty() || text.size() > kMaxNoteSize)
    return PlayerNotice{"#ProfileNotSavedWhenEndedUnknown", {}};
  return PlayerNotice{"#ProfileNotSavedWhenEnded", {lines[0], lines[1], lines[2]}};
}

std::filesystem::path UnsavedSessionNotePath() {
  const PlatformFileSystem* files = GetFileSystem();
  return files ? std::filesystem::path(files->GetRealPath(TeskPath("UserDataPath", "NotSaved.txt")))
               : std::filesystem::path();
}

bool KeepUnsavedSessionNote(const std::string& player, const std::string& place, const std::string& why) {
  const std::filesystem::path note = UnsavedSessionNotePath();
  if (note.empty()) return false;
  if (WriteFileAtomically(note, UnsavedSessionNoteText(player, place, why))) return true;
  // No room for the text: an empty note needs none, and still says that
  // something was not saved (a note of an earlier session there is emptied:
  // it is not this one's).
  return WriteEmptyFile(note);
}

namespace {

// Reads the note, a plain file, into `text` (at most one byte more than a
// note may hold, which is enough to tell that it is none); false with the
// reason when it cannot be read.
bool ReadNote(const std::filesystem::path& note, std::string* text, std::string* why) {
  const int fd = ::open(note.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = errno == ELOOP ? "it is a link" : std::strerror(errno);
    return false;
  }
  char buffer[4096];
  bool whole = true;
  while (text->size() <= kMaxNoteSize) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      *why = std::strerror(errno);
      whole = false;
      break;
    }
    text->append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return whole;
}

}  // namespace

std::optional<PlayerNotice> TakeUnsavedSessionNote() {
  const std::filesystem::path note = UnsavedSessionNotePath();
  std::error_code ec;
  if (note.empty()) return std::nullopt;
  const std::filesystem::file_status entry = std::filesystem::symlink_status(note, ec);
  // A folder or anything else that is neither a file nor a link is no note.
  if (ec || !(std::filesystem::is_regular_file(entry) || std::filesystem::is_symlink(entry))) return std::nullopt;
  // Read only as the plain file the game writes: a link is not followed,
  // so no other file's lines are shown as the note's.
  std::string text, why;
  const PlayerNotice notice = ReadNote(note, &text, &why)
                                  ? ReadUnsavedSessionNote(text)
                                  : PlayerNotice{"#ProfileNotSavedNoteNotRead", {note.string(), why}};
  RemoveFile(note);
  return notice;
}

}  // namespace tesk
