// What the player reads about their saved games, in the sample's words:
// what of the session's progress is not kept, why a file cannot be read,
// and thousands of notices of one kind told once with their count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/LocalizedString.h"
#include "engine/files/MemoryFileTree.h"
#include "game/flow/profile/ProfileNoticeText.h"

namespace tesk {
namespace {

// Fills only kind, player and place. Each test sets any further fields it needs.
ProfileNotice Notice(ProfileNotice::Kind kind, const std::string& player, const std::string& place) {
  ProfileNotice notice;
  notice.kind = kind;
  notice.player = player;
  notice.place = place;
  return notice;
}

class ProfileNoticeTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Falls back to ".." when ZEMTI_SOURCE_DIR is unset, relative to the working directory.
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : "..") / "data/locale/strings/English.txt",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Fails early when the strings file was not found, rather than letting every expected text
    // mismatch.
    ASSERT_FALSE(text.str().empty());
    // The file's contents are served from a memory tree named "GameDataPath", which the loader is
    // then pointed at.
    files.AddMemoryTree("GameDataPath").SetFile("locale/strings/English.txt", text.str());
    ASSERT_TRUE(LoadLocalizedStringFiles("English", "GameDataPath"));
  }
  // Deletes the loaded string table after each test.
  void TearDown() override { DeleteLocalizedStringTable(); }

  MemoryFileSystem files;
};

TEST_F(ProfileNoticeTextTest, EachKindIsToldOnceWithWhatOfTheSessionIsNotKept) {
  std::vector<ProfileNotice> notices;
  // 1500 missing-file notices come out as one text that names P0 and counts the other 1,499.
  for (int i = 0; i < 1500; ++i)
    notices.push_back(Notice(ProfileNotice::Kind::kMissing, "P" + std::to_string(i),
                             "/p/P" + std::to_string(i) + ".prf.bad"));
  ProfileNotice parts = Notice(ProfileNotice::Kind::kNoCopy, "Kim", "/p/Kim.prf");
  parts.unkeptParts = {"Stats system", "Powerups", "Future"};
  // Inserted in the middle of the missing notices; its text still comes second, after the missing
  // text that P0 opens.
  notices.insert(notices.begin() + 700, parts);
  ProfileNotice whole = Notice(ProfileNotice::Kind::kNoCopy, "Lee", "/p/Lee.prf");
  // Lee's notice has the same kind as Kim's but sets nothingKept, and it gets a text of its own.
  whole.nothingKept = true;
  notices.push_back(whole);
  ProfileNotice unreadable = Notice(ProfileNotice::Kind::kUnreadable, "Ned", "/p/Ned.prf");
  unreadable.why = "it is a link to /mnt/x/Ned.prf, which is not there";
  notices.push_back(unreadable);
  // Two identical unreadable notices give one text ending "one more player".
  notices.push_back(unreadable);

  std::vector<std::string> texts;
  for (const UnicodeString& text : ProfileNoticeTexts(notices)) texts.push_back(UnicodeToUtf8(text));
  // 1503 notices give four texts: missing, Kim's, Lee's and Ned's.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0],
            "The saved game of P0 is missing; a copy of it lies at /p/P0.prf.bad. To play on from it, close the game "
            "and rename the copy to end in .prf. The same holds for 1,499 more players; the log names each.");
  EXPECT_EQ(texts[1],
            "No copy of the game of Kim could be kept (every name for a copy is taken, or the disk is full). "
            "/p/Kim.prf stays as it was, and each save writes back what could not be read as it was stored: the "
            "progress of this session in statistics, coins, achievements and the adventure's cities and artifacts; "
            "powerup upgrades; \"Future\" is not kept.");
  // Only this sentence is checked, by searching the text, not the whole text.
  EXPECT_NE(texts[2].find("/p/Lee.prf stays as it was and is not saved over: nothing of this session's progress is "
                          "kept."),
            std::string::npos)
      << texts[2];
  EXPECT_EQ(texts[3],
            "The saved game of Ned cannot be read: /p/Ned.prf (it is a link to /mnt/x/Ned.prf, which is not there). "
            "It is left as it is and never saved over, so nothing of this session's progress is kept. The same holds "
            "for one more player; the log names them.");
}

// The list of players behind a link to a place not there now: the player
// learns why no one is listed, and that the list is kept.
TEST_F(ProfileNoticeTextTest, AnUnreadableListSaysWhyAndThatItIsKept) {
  // The list notice has no player name, and its text names the place.
  ProfileNotice list = Notice(ProfileNotice::Kind::kListUnreadable, "", "/p/Profiles.dat");
  list.why = "it is a link to /mnt/x/Profiles.dat, which is not there";
  EXPECT_EQ(UnicodeToUtf8(ProfileNoticeText(list)),
            "The list of players /p/Profiles.dat cannot be read (it is a link to /mnt/x/Profiles.dat, which is not "
            "there). It is left as it is and never saved over; until it can be read again, no player is listed.");
}

}  // namespace
}  // namespace tesk
