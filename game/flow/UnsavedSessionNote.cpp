#include "game/flow/UnsavedSessionNote.h"

#include <algorithm>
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

std::optional<PlayerNotice> TakeUnsavedSessionNote() {
  const std::filesystem::path note = UnsavedSessionNotePath();
  std::error_code ec;
  if (note.empty() || !std::filesystem::is_regular_file(note, ec)) return std::nullopt;
  std::string text;
  if (std::filesystem::file_size(note, ec) <= kMaxNoteSize && !ec) {
    std::ifstream in(note, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  RemoveFile(note);
  return ReadUnsavedSessionNote(text);
}

}  // namespace tesk
