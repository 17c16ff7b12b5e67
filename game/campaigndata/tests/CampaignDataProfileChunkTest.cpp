// The profile chunk "CampaignData System": the recent levels' bytes as the
// player's file stores them, their way back into the manager, and damaged
// payloads that must be refused whole.

#include <gtest/gtest.h>

#include <cstring>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/console/GameVar.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "engine/platform/profile/tests/ProfileTestSupport.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/CampaignDataProfileChunk.h"

namespace tesk {
namespace {

using profiletest::Hex;
using profiletest::U32;

// Builds a length-prefixed string as the chunk stores it: the four-byte U32 length, then the raw
// characters. Text("DuneRun") is U32(7) followed by the seven letters, and Text("") is the zero
// length alone.
std::string Text(const std::string& text) { return U32(static_cast<std::uint32_t>(text.size())) + text; }

// The three levels handed out last, most recent first, letter case as given.
const StringPairList kThree = {{"Classic", "DuneRun"}, {"survival", "NILE_night"}, {"Puzzle", ""}};
// The expected payload is the count 3, then type and name for each pair in list order. The Puzzle
// entry's empty name is stored as a zero length with no characters after it.
const std::string kThreeBytes = U32(3) + Text("Classic") + Text("DuneRun") + Text("survival") +
                                Text("NILE_night") + Text("Puzzle") + Text("");

// Flattens LevelReference values into (type, name) pairs so the manager's list can be compared
// directly with StringPairList values such as kThree.
std::vector<std::pair<std::string, std::string>> Pairs(const std::vector<LevelReference>& levels) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const LevelReference& level : levels) pairs.emplace_back(level.LevelType, level.LevelName);
  return pairs;
}

// Encodes a list with WriteStringPairList into a fresh output and returns its bytes, the reference
// encoding for the other tests.
std::string Written(const StringPairList& list) {
  ProfileOutput out;
  WriteStringPairList(out, list);
  return out.Bytes();
}

TEST(CampaignDataChunkBytes, EmptyAndThreeEntryListsAreWrittenAndReadBackExactly) {
  // An empty list is only its zero count: four zero bytes.
  EXPECT_EQ(Hex(Written({})), "00 00 00 00");
  EXPECT_EQ(Hex(Written(kThree)), Hex(kThreeBytes));

  // Both encodings must read back with nothing left over and equal the list they came from.
  for (const std::string& bytes : {U32(0), kThreeBytes}) {
    ProfileInput in(bytes);
    StringPairList read;
    std::string why;
    ASSERT_TRUE(ReadStringPairList(in, read, &why)) << why;
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(read, bytes == kThreeBytes ? kThree : StringPairList{});
  }
}

TEST(CampaignDataChunkBytes, APairTooLongToReadBackIsLeftOutOfTheSave) {
  // A string of kMaxProfileStringLength characters is dropped whether it is the type or the name.
  // The count counts only the kept pair, 1 rather than 3, so the payload stays readable.
  const std::string longName(kMaxProfileStringLength, 'x');
  const std::string bytes = Written({{"Classic", longName}, {"Classic", "Kept"}, {longName, "Gone"}});
  EXPECT_EQ(Hex(bytes), Hex(U32(1) + Text("Classic") + Text("Kept")));
}

TEST(CampaignDataChunkBytes, DamagedPayloadsAreRefusedWholeAndLeaveTheListAlone) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;
  };
  // Each problem is a substring of the reason the reader gives. The 0xFFFFFFFF count has only two
  // short strings after it. The second entry gets an empty type and then just three bytes, too few
  // for a name length. A 4096-character type is refused even though all its bytes are present.
  const std::vector<Case> cases = {
      {"no bytes at all", "", "no count"},
      {"half a count", std::string(2, '\0'), "no count"},
      {"a count with no entries", U32(1), "1 recent levels in 0 bytes"},
      {"a count far beyond the bytes", U32(0xFFFFFFFFu) + Text("a") + Text("b"), "4294967295 recent levels"},
      {"the second entry cut short", U32(2) + Text("Classic") + Text("A") + U32(0) + "xyz",
       "an entry is cut short"},
      {"a length beyond the bytes left", U32(1) + U32(200) + "Classic" + Text("A"), "200 bytes with"},
      {"a length of 4096 with the bytes there", U32(1) + Text(std::string(4096, 'a')) + Text("A"),
       "4096 bytes"},
      {"a name cut off", U32(1) + Text("Classic") + U32(5) + "Ab", "5 bytes with 2 left"},
      {"a byte after the last entry", kThreeBytes + std::string(1, '\0'), "1 bytes after the recent levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileInput in(c.bytes);
    // The list starts with one entry so that any entry appended before the failure would show in
    // the last check.
    StringPairList list = {{"Battle", "Kept"}};
    std::string why;
    EXPECT_FALSE(ReadStringPairList(in, list, &why));
    EXPECT_NE(why.find(c.problem), std::string::npos) << why;
    EXPECT_EQ(list, (StringPairList{{"Battle", "Kept"}}));
  }
}

// The chunk over a manager whose recent levels were handed out in play.
class CampaignDataChunkOnManager : public ::testing::Test {
 protected:
  // Records a level the way play does when it hands one out.
  void Hand(const std::string& type, const std::string& name) { manager.AddRecentLevel(LevelReference{type, name}); }
  CampaignDataManager manager;
  CampaignDataManagerProfileChunk chunk;
};

TEST_F(CampaignDataChunkOnManager, WritesMostRecentFirstAndReadsAppendBehindWhatTheListHolds) {
  // Handed oldest first, so Classic/DuneRun is the most recent and is written first, which yields
  // exactly kThreeBytes.
  Hand("Puzzle", "");
  Hand("survival", "NILE_night");
  Hand("Classic", "DuneRun");
  ProfileOutput out;
  chunk.Write(&manager, out);
  EXPECT_EQ(Hex(out.Bytes()), Hex(kThreeBytes));

  // Read without a reset first: the stored entries come behind.
  ProfileInput in(out.Bytes());
  // Reading appends behind the three entries already held, giving 3 + 3 = 6.
  ASSERT_TRUE(chunk.Read(&manager, in));
  EXPECT_EQ(Pairs(manager.GetRecentLevels()).size(), 6u);

  // SetDefaults empties the list, so the second read yields exactly the stored three in stored
  // order.
  chunk.SetDefaults(&manager);
  EXPECT_TRUE(manager.GetRecentLevels().empty());
  ProfileInput again(out.Bytes());
  ASSERT_TRUE(chunk.Read(&manager, again));
  EXPECT_EQ(Pairs(manager.GetRecentLevels()), kThree);
  // Version 1 is the version the profile fixture writes in front of this chunk.
  EXPECT_EQ(chunk.GetVersion(), 1u);
}

// A stored list longer than the limit keeps its most recent levels as it is
// read: a huge one (2 million empty entries, 16 MB) costs no memory and is
// never written back. A negative limit keeps all.
TEST_F(CampaignDataChunkOnManager, AStoredListLongerThanTheLimitKeepsItsMostRecentLevelsWhenRead) {
  StringPairList twelve;
  // Stored most recent first, Level0 to Level11. With a limit of 10 the read keeps Level0 to
  // Level9 and drops the two oldest.
  for (int i = 0; i < 12; ++i) twelve.emplace_back("Classic", "Level" + std::to_string(i));
  const std::string stored = Written(twelve);
  {
    ProfileInput in(stored);
    ASSERT_TRUE(chunk.Read(&manager, in));
    const std::vector<LevelReference> kept = manager.GetRecentLevels();
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front().LevelName, "Level0");
    EXPECT_EQ(kept.back().LevelName, "Level9");
    ProfileOutput out;
    chunk.Write(&manager, out);
    // Only the ten kept entries are written back, byte for byte the same as writing the first ten
    // of the twelve.
    EXPECT_EQ(out.Bytes(), Written(StringPairList(twelve.begin(), twelve.begin() + 10)));
  }

  const std::uint32_t huge = 2'000'000;
  // Each empty pair takes 8 bytes, two zero lengths. The payload is 4 + 2,000,000 × 8 = 16,000,004
  // bytes, and its count is copied in as a host uint32.
  std::string bytes(4 + std::size_t{huge} * 8, '\0');
  std::memcpy(bytes.data(), &huge, 4);
  chunk.SetDefaults(&manager);
  {
    ProfileInput in(bytes);
    ASSERT_TRUE(chunk.Read(&manager, in));
    EXPECT_EQ(manager.GetRecentLevels().size(), 10u);
  }

  // MaxRecentLevelCount is a shared setting: -1 lifts the limit for this one read. It is set back
  // to 10 before the check so that the tests after this one run with the usual limit.
  MaxRecentLevelCount = -1;
  chunk.SetDefaults(&manager);
  ProfileInput all(stored);
  ASSERT_TRUE(chunk.Read(&manager, all));
  MaxRecentLevelCount = 10;
  EXPECT_EQ(manager.GetRecentLevels().size(), 12u);
}

TEST_F(CampaignDataChunkOnManager, SavingWhileTheLevelLoaderHandsOutLevelsWritesWholeLists) {
  // The adventure's level loader records levels while the main thread saves
  // the profile: every saved list is a whole one of at most ten levels.
  std::atomic<bool> done{false};
  // A second thread hands out 3000 levels, cycling through 25 names, while this thread keeps
  // saving.
  std::thread loader([this, &done] {
    for (int i = 0; i < 3000; ++i) Hand("Classic", "Level" + std::to_string(i % 25));
    done = true;
  });
  int saves = 0;
  // The loop runs until the loader is done and at least once, so a loader that finishes early
  // still gets one checked save.
  while (!done || saves == 0) {
    ProfileOutput out;
    chunk.Write(&manager, out);
    ProfileInput in(out.Bytes());
    StringPairList read;
    std::string why;
    // Every snapshot must parse as a complete list with no more than ten entries.
    ASSERT_TRUE(ReadStringPairList(in, read, &why)) << why;
    ASSERT_LE(read.size(), 10u);
    ++saves;
  }
  loader.join();
  // With 25 distinct names handed out, the list ends full at the limit of 10.
  EXPECT_EQ(manager.GetRecentLevels().size(), 10u);
}

// Through the profile system, as the game loads a player at start-up.
class CampaignDataChunkInProfile : public profiletest::ProfileFixture {
 protected:
  // Registers the manager under the subsystem name, both in the directory's order and in its
  // implementation map. It also adds the chunk's creator and writes the profile list file the
  // loader reads first.
  void SetUp() override {
    ProfileFixture::SetUp();
    manager.SetName(kCampaignDataSubsystemName);
    directory.order.push_back(kCampaignDataSubsystemName);
    directory.implementations[kCampaignDataSubsystemName] = &manager;
    creators.Add(kCampaignDataSubsystemName,
                 [] { return std::unique_ptr<ProfileChunk>(new CampaignDataManagerProfileChunk); });
    profiletest::WriteFileBytes(folder / "Profiles.dat", "Kim\nKim\n");
  }
  // Writes the player file with a chunk count of 1 and one version-1 chunk for this subsystem that
  // wraps the given bytes, then starts the profile system.
  void StartWithChunk(const std::string& bytes) {
    profiletest::WriteFileBytes(File("Kim.prf"),
                                U32(1) + profiletest::Chunk(kCampaignDataSubsystemName, 1, bytes));
    Start();
  }
  CampaignDataManager manager;
};

TEST_F(CampaignDataChunkInProfile, ADamagedChunkLeavesTheListEmptyWithOneMessage) {
  // The three damaged payloads: a count of 0x40000000 with no entries after it, a type length of
  // 0xFFFFFFF0 with one byte left, and the valid three entries followed by a stray byte.
  for (const std::string& bytes : {U32(0x40000000u), U32(1) + U32(0xFFFFFFF0u) + "x", kThreeBytes + "z"}) {
    SCOPED_TRACE(Hex(bytes.substr(0, 12)));
    // The previous player's levels are in the list.
    manager.AddRecentLevel(LevelReference{"Battle", "Previous"});
    StartWithChunk(bytes);
    profiletest::LogCapture log;
    RequestAllAndFinish();
    EXPECT_TRUE(manager.GetRecentLevels().empty());
    const std::vector<std::string> lines = log.Texts();
    ASSERT_EQ(lines.size(), 1u) << log.All();
    EXPECT_NE(lines[0].find("the chunk of subsystem 'CampaignData System' could not be read"), std::string::npos)
        << lines[0];
  }
}

TEST_F(CampaignDataChunkInProfile, SavedLevelsComeBackInTheirOrderForTheNextRun) {
  StartWithChunk(kThreeBytes);
  profiletest::LogCapture log;
  RequestAllAndFinish();
  EXPECT_TRUE(log.Lines().empty()) << log.All();
  EXPECT_EQ(Pairs(manager.GetRecentLevels()), kThree);

  // The newest level goes in front. After saving, a fresh manager is swapped into the directory
  // and the profile is loaded again, so it must hold 4 entries with this one first.
  manager.AddRecentLevel(LevelReference{"Battle", "Newest"});
  ASSERT_TRUE(system->SaveCurrentProfile());
  CampaignDataManager next;
  directory.implementations[kCampaignDataSubsystemName] = &next;
  Start();
  RequestAllAndFinish();
  const auto levels = Pairs(next.GetRecentLevels());
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_EQ(levels.front(), (std::pair<std::string, std::string>{"Battle", "Newest"}));
}

}  // namespace
}  // namespace tesk
