// The note a session the system ended leaves when its last save failed:
// what it holds is what the next start tells, and a note cut short or
// empty (no room for its text) still tells that the progress was lost; an
// earlier note is not told as a later session's, a link in the note's place
// is never read through, and a copy of the game that holds no lock on the
// user folder leaves no note.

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

// The user data folder, a real one, as the note finds it.
class UnsavedSessionNoteFolder : public ::testing::Test {
 protected:
  std::filesystem::path Note() const { return files.Folder() / "NotSaved.txt"; }
  static void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

  testing::UserDataFileSystem files;
};

// A link in the note's place is not read through: what it points to (any
// file of the player's, its first lines) is never told as the note. The
// next start says that the note is not read and why; the link goes, and
// the file it points to stays as it was.
TEST_F(UnsavedSessionNoteFolder, ALinkInTheNotesPlaceIsNotReadThrough) {
  const std::filesystem::path elsewhere = files.Folder() / "diary.txt";
  Write(elsewhere, "Dear diary\nmy secret\nmore secrets\n");
  std::filesystem::create_symlink(elsewhere, Note());
  ASSERT_EQ(Note().string(), UnsavedSessionNotePath().string());
  const std::optional<PlayerNotice> notice = TakeUnsavedSessionNote();
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->key, "#ProfileNotSavedNoteNotRead");
  EXPECT_EQ(notice->arguments, (std::vector<std::string>{Note().string(), "it is a link"}));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Note())));
  EXPECT_EQ(Read(elsewhere), "Dear diary\nmy secret\nmore secrets\n");
  EXPECT_FALSE(TakeUnsavedSessionNote().has_value()) << "told once";

  // A plain note is told as it is written, and removed.
  Write(Note(), "#CreditsText\n/p/Ranger.prf\nNo space left on device\n");
  const std::optional<PlayerNotice> plain = TakeUnsavedSessionNote();
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->key, "#ProfileNotSavedWhenEnded");
  EXPECT_EQ(plain->arguments, (std::vector<std::string>{"#CreditsText", "/p/Ranger.prf", "No space left on device"}));
  EXPECT_FALSE(std::filesystem::exists(Note()));

  // A folder in its place is no note.
  std::filesystem::create_directories(Note());
  EXPECT_FALSE(TakeUnsavedSessionNote().has_value());
  EXPECT_TRUE(std::filesystem::is_directory(Note()));
}

// On a disk too full for the note's text, the empty note that is left
// replaces an earlier session's note: the next start does not tell the
// earlier details as this session's. A link there is not followed.
TEST_F(UnsavedSessionNoteFolder, TheEmptyNoteOfAFullDiskReplacesAnEarlierNote) {
  Write(Note(), "Ann\n/p/Ann.prf\nInput/output error\n");
  {
    testing::FullDisk full(8);
    EXPECT_TRUE(KeepUnsavedSessionNote("Ranger", "/p/Ranger.prf", "cannot write /p/Ranger.prf: File too large"));
  }
  EXPECT_EQ(Read(Note()), "");
  const std::optional<PlayerNotice> notice = TakeUnsavedSessionNote();
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->key, "#ProfileNotSavedWhenEndedUnknown");

  const std::filesystem::path elsewhere = files.Folder() / "diary.txt";
  Write(elsewhere, "Dear diary\n");
  std::filesystem::create_symlink(elsewhere, Note());
  {
    testing::FullDisk full(8);
    EXPECT_FALSE(KeepUnsavedSessionNote("Ranger", "/p/Ranger.prf", "cannot write /p/Ranger.prf: File too large"));
  }
  EXPECT_EQ(Read(elsewhere), "Dear diary\n");
}

// A copy of the game without the lock of the user folder (another copy may
// be playing there) leaves no note, not even an empty one, and removes none.
TEST_F(UnsavedSessionNoteFolder, ACopyWithoutTheLockLeavesNoNote) {
  RefuseWritesUnder(files.Folder(), "no lock");
  EXPECT_FALSE(KeepUnsavedSessionNote("Ranger", "/p/Ranger.prf", "cannot write /p/Ranger.prf: File too large"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Note())));
  Write(Note(), "Bo\n/p/Bo.prf\nPermission denied\n");
  EXPECT_TRUE(TakeUnsavedSessionNote().has_value());
  EXPECT_TRUE(std::filesystem::exists(Note())) << "the copy that holds the lock tells it again";
  RefuseWritesUnder({}, "");
}

}  // namespace
}  // namespace tesk
