// Fuzz target: the note "NotSaved.txt" that a session the system ended
// leaves in the user data folder when its last save failed, read at the
// next start. The input is the note's text. The notice read must be one of
// the two the note tells, with its three lines (none holding a line break)
// or none, and a note written from those lines must read back the same.

#include <cstdint>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "game/flow/UnsavedSessionNote.h"

using namespace tesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputScope scope;
  const PlayerNotice notice = ReadUnsavedSessionNote(fuzz::AsText(data, size));
  if (notice.key == "#ProfileNotSavedWhenEndedUnknown") {
    if (!notice.arguments.empty()) fuzz::Fail("the notice without details has %zu of them", notice.arguments.size());
    return 0;
  }
  if (notice.key != "#ProfileNotSavedWhenEnded") fuzz::Fail("unknown notice %s", notice.key.c_str());
  if (notice.arguments.size() != 3) fuzz::Fail("%zu details, not 3", notice.arguments.size());
  for (const std::string& line : notice.arguments) {
    if (line.find('\n') != std::string::npos) fuzz::Fail("a detail holds a line break");
    if (line.size() > size) fuzz::Fail("a detail longer than the note");
  }
  if (notice.arguments[0].empty()) fuzz::Fail("a note without a player read as whole");
  // The reason is written as the system's words after the last ": ".
  const std::string& reason = notice.arguments[2];
  if (reason.find(": ") == std::string::npos) {
    const PlayerNotice again =
        ReadUnsavedSessionNote(UnsavedSessionNoteText(notice.arguments[0], notice.arguments[1], reason));
    if (again.key != notice.key || again.arguments != notice.arguments) fuzz::Fail("the note read back differently");
  }
  return 0;
}
