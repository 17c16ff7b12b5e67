// The note a session the system ended leaves when its last save failed:
// what it holds is what the next start tells, and a note cut short or
// empty (no room for its text) still tells that the progress was lost.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/UnsavedSessionNote.h"

namespace tesk {
namespace {

TEST(UnsavedSessionNote, TheNextStartTellsWhatTheNoteHolds) {
  const std::string whole = UnsavedSessionNoteText(
      "Ranger", "/home/kim/Profiles/Ranger.prf", "cannot write /home/kim/Profiles/Ranger.prf.tmpAb12Cd: No space left on device");
  EXPECT_EQ(whole, "Ranger\n/home/kim/Profiles/Ranger.prf\nNo space left on device\n");
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> told;  // empty: the notice without details
  } cases[] = {
      {"whole", whole, {"Ranger", "/home/kim/Profiles/Ranger.prf", "No space left on device"}},
      {"empty: no room for the text", "", {}},
      {"cut short", whole.substr(0, whole.size() - 1), {}},
      {"two lines", "Ranger\n/home/kim/Profiles/Ranger.prf\n", {}},
      {"no player", "\nplace\nreason\n", {}},
      {"far too long", "Ranger\nplace\n" + std::string(20000, 'x') + "\n", {}},
      {"more lines than three", whole + "more\n", {"Ranger", "/home/kim/Profiles/Ranger.prf", "No space left on device"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PlayerNotice notice = ReadUnsavedSessionNote(c.text);
    EXPECT_EQ(notice.key, c.told.empty() ? "#ProfileNotSavedWhenEndedUnknown" : "#ProfileNotSavedWhenEnded");
    EXPECT_EQ(notice.arguments, c.told);
  }
  // A line break inside a detail cannot make a fourth line.
  EXPECT_EQ(ReadUnsavedSessionNote(UnsavedSessionNoteText("Ranger", "a\nb", "c")).arguments,
            (std::vector<std::string>{"Ranger", "a b", "c"}));
}

}  // namespace
}  // namespace tesk
