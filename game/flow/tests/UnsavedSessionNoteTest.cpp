// The note a session the system ended leaves when its last save failed:
// what it holds is what the next start tells, and a note cut short or
// empty (no room for its text) still tells that the progress was lost. A
// note an earlier session left is never told as this one's, and a copy of
// the game that holds no lock on the user folder leaves no note.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/SafeWrite.h"
#include "game/flow/UnsavedSessionNote.h"
#include "testing/FullDisk.h"
#include "testing/UserDataFileSystem.h"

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

std::filesystem::path Note(const testing::UserDataFileSystem& user) { return user.Folder() / "NotSaved.txt"; }

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// No room for the note's text: the note left is empty, also where an
// earlier session's note stood (told now, it would name that session's
// player and reason as this one's).
TEST(UnsavedSessionNote, WithoutRoomForTheTextTheNoteIsEmptyNotAnEarlierOne) {
  testing::UserDataFileSystem user;
  std::ofstream(Note(user)) << "Bo\n/old/Bo.prf\nPermission denied\n";
  bool kept = false;
  {
    testing::FullDisk full(4);
    kept = KeepUnsavedSessionNote("Ranger", "/home/kim/Ranger.prf", "cannot write: No space left on device");
  }
  EXPECT_TRUE(kept);
  EXPECT_EQ(Read(Note(user)), "");
  const std::optional<PlayerNotice> told = TakeUnsavedSessionNote();
  ASSERT_TRUE(told);
  EXPECT_EQ(told->key, "#ProfileNotSavedWhenEndedUnknown");
  EXPECT_FALSE(std::filesystem::exists(Note(user)));
}

// A copy of the game without the lock of the user folder (another copy may
// be playing there) leaves no note, not even an empty one, and removes none.
TEST(UnsavedSessionNote, ACopyWithoutTheLockLeavesNoNote) {
  testing::UserDataFileSystem user;
  RefuseWritesUnder(user.Folder(), "no lock");
  EXPECT_FALSE(KeepUnsavedSessionNote("Ranger", "/home/kim/Ranger.prf", "cannot write: No space left on device"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Note(user))));
  std::ofstream(Note(user)) << "Bo\n/old/Bo.prf\nPermission denied\n";
  EXPECT_TRUE(TakeUnsavedSessionNote());
  EXPECT_TRUE(std::filesystem::exists(Note(user))) << "the copy that holds the lock tells it again";
  RefuseWritesUnder({}, "");
}

}  // namespace
}  // namespace tesk
