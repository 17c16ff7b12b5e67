// The chunk "Stats system" moving a real statistics manager: the golden
// chunk of a fully populated player written from and read into a manager,
// statistic lists of other lengths, and, through the profile system, a
// damaged chunk refused whole, an old version skipped, a save and load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/profile/ProfileStreams.h"
#include "engine/platform/profile/tests/ProfileTestSupport.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"
#include "game/stats/StatsProfileChunk.h"
#include "game/stats/tests/StatTestSupport.h"
#include "game/stats/tests/StatsChunkTestSupport.h"

namespace tesk {
namespace {

using namespace statschunktest;
using stattests::FiredEvents;

// Writes the manager through a fresh chunk and returns the exact bytes, so results can be compared
// with the golden chunk or written again byte for byte.
std::string WriteChunk(StatsManager& manager) {
  StatsProfileChunk chunk;
  ProfileOutput out;
  chunk.Write(&manager, out);
  return out.Bytes();
}

// As the profile system reads: defaults first, then the chunk.
void ResetAndRead(StatsManager& manager, const std::string& bytes) {
  StatsProfileChunk chunk;
  // Defaults come before the read so that any value a short stored list leaves out keeps its start
  // value; the "16 global values" case relies on this.
  chunk.SetDefaults(&manager);
  ProfileInput in(bytes);
  ASSERT_TRUE(chunk.Read(&manager, in));
  // Read returning true is not enough: a chunk that leaves any byte unread fails here too.
  EXPECT_EQ(in.Remaining(), 0u);
}

// Copies each statistic's value in list order so a whole list can be compared in one expectation.
std::vector<std::uint32_t> Values(const StatsManager::StatList& stats) {
  std::vector<std::uint32_t> values;
  for (const auto& stat : stats) values.push_back(stat->GetValue());
  return values;
}

TEST(StatsProfileChunk, FullyPopulatedManagerWritesTheGoldenChunkAndReadsItBack) {
  const std::string golden = ReadGoldenChunk();
  // A missing or empty golden file fails at once and prints the path it looked for.
  ASSERT_FALSE(golden.empty()) << GoldenChunkPath();

  StatsManager written;
  // Same order as ResetAndRead, so the written manager starts from the state a reading manager
  // starts from before the records are applied.
  StatsProfileChunk().SetDefaults(&written);
  StatsProfileChunk::Apply(FullProfile(), written);
  EXPECT_EQ(WriteChunk(written), golden);

  StatsManager read;
  ResetAndRead(read, golden);
  // Collect gathers every record the chunk stores, so equality with FullProfile shows the read
  // restored all of them, not just the spot checks below.
  EXPECT_TRUE(StatsProfileChunk::Collect(read) == FullProfile());
  // A value with its high bits set shows the full 32 bits survive the round trip.
  EXPECT_EQ(read.GetGlobalStats()[kGlobalTotalScore]->GetValue(), 0x10000002u);
  EXPECT_EQ(read.GetSavedAdventureDifficulty(), "hArD");
  EXPECT_TRUE(read.IsCityVisited("TYRE"));
  EXPECT_EQ(read.GetSunDiscCity("AB"), "Memphis");
  // The thief is looked up in two different cases and found both times, so thief names match
  // ignoring case.
  EXPECT_EQ(read.GetThiefState("THIEF2").direction, WEST);
  EXPECT_EQ(read.GetThiefState("thief2").state, EVADE_SUN_DISC);
  // The per-map records come back under their stored names, unconnected.
  StatsManager::StatList& a = read.GetOrCreateMapStats("a");
  EXPECT_EQ(Values(a), (std::vector<std::uint32_t>{9, 10, 11, 12}));
  for (const auto& stat : a) EXPECT_FALSE(stat->IsConnected());
  // A map name holding a byte above 0x7F reads back under the same bytes; its fourth value keeps
  // all 32 bits set.
  EXPECT_EQ(Values(read.GetOrCreateMapStats("\xC4gypt"))[3], 0xFFFFFFFFu);
  // Read back, it writes the same bytes again.
  EXPECT_EQ(WriteChunk(read), golden);
}

TEST(StatsProfileChunk, StoredListsLongerOrShorterThanTheManagersLists) {
  // Each case replaces one row of the fresh chunk: row is the index into FreshRows, replacement is
  // the bytes put in its place, and check inspects the manager after the read.
  struct Case {
    const char* what;
    int row;
    std::string replacement;
    void (*check)(StatsManager&);
  };
  const std::vector<Case> cases = {
      {"18 global values: the 18th is dropped", 2, Stats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1, 99}),
       [](StatsManager& m) {
         // The list keeps kGlobalStatCount entries: the extra stored value is dropped, not
         // appended.
         ASSERT_EQ(m.GetGlobalStats().size(), std::size_t{kGlobalStatCount});
         EXPECT_EQ(m.GetGlobalStats()[15]->GetValue(), 16u);
         EXPECT_EQ(m.GetGlobalStats()[16]->GetValue(), 1u);
       }},
      {"16 global values: the 17th keeps its start", 2, Stats(std::vector<std::uint32_t>(16, 7)),
       [](StatsManager& m) {
         EXPECT_EQ(m.GetGlobalStats()[15]->GetValue(), 7u);
         // Only 16 values are stored, so index 16 keeps the 0 that SetDefaults gave it.
         EXPECT_EQ(m.GetGlobalStats()[16]->GetValue(), 0u);
       }},
      {"3 map values: the best time keeps its start", 7, U32(1) + Str("Map01") + Stats({1, 2, 3}),
       [](StatsManager& m) {
         // A single map record of 3 values, preceded by its count of 1 and its name; the fourth
         // value keeps its start of 0xFFFFFFFF.
         EXPECT_EQ(Values(m.GetOrCreateMapStats("Map01")), (std::vector<std::uint32_t>{1, 2, 3, 0xFFFFFFFFu}));
       }},
      {"a flag stored as 2 reads set", 3, Stats({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       [](StatsManager& m) { EXPECT_EQ(m.GetAchievements()[0]->GetValue(), 1u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from unchanged rows, so no case sees another case's replacement.
    std::vector<std::string> rows = FreshRows();
    rows[c.row] = c.replacement;
    StatsManager manager;
    // The joined rows must still be read to their last byte, since ResetAndRead checks nothing
    // remains.
    ResetAndRead(manager, Join(rows));
    c.check(manager);
  }
}

TEST(StatsProfileChunk, NameTooLongToReadBackIsLeftOutOfTheSaveWithAWarning) {
  StatsChunkContents records = FullProfile();
  // 5000 bytes is over the 4096-byte limit named in the warning below, so this one city is the
  // only name left out.
  records.visitedCities.push_back(std::string(5000, 'x'));
  StatsManager manager;
  StatsProfileChunk().SetDefaults(&manager);
  StatsProfileChunk::Apply(records, manager);
  // The capture starts before the write so the warning raised while writing is recorded.
  profiletest::LogCapture log;
  const std::string bytes = WriteChunk(manager);
  EXPECT_TRUE(log.Has("The statistics left out 1 names of 4096 bytes or more: a profile cannot hold them.",
                      Rgba::kYellow))
      << log.All();
  // Equality with the golden chunk shows the long name is dropped whole and nothing else in the
  // output changes.
  EXPECT_EQ(bytes, ReadGoldenChunk());  // the rest is saved as ever
}

// Through the profile system, as the game loads a player.
class StatsChunkInProfile : public profiletest::ProfileFixture {
 protected:
  // Registers the manager under the stats subsystem name in both the order and the implementation
  // map, and a creator that builds a StatsProfileChunk, before any profile is started.
  void SetUp() override {
    ProfileFixture::SetUp();
    manager.SetName(kStatsSubsystemName);
    directory.order.push_back(kStatsSubsystemName);
    directory.implementations[kStatsSubsystemName] = &manager;
    creators.Add(kStatsSubsystemName, [] { return std::unique_ptr<ProfileChunk>(new StatsProfileChunk); });
    profiletest::WriteFileBytes(folder / "Profiles.dat", "Kim\nKim\n");
  }
  void StartWithChunk(std::uint32_t version, const std::string& bytes) {
    // The profile file is a leading 32-bit 1 followed by one chunk carrying the given version and
    // bytes; Start then runs the profile system over it.
    profiletest::WriteFileBytes(File("Kim.prf"), U32(1) + profiletest::Chunk(kStatsSubsystemName, version, bytes));
    Start();
  }
  // Everything the chunk saves is as a new player's, the previous player's
  // thieves and paths included.
  void ExpectResetState() {
    StatsManager fresh;
    StatsProfileChunk().SetDefaults(&fresh);
    // A fresh manager given only the defaults is the reference for a reset manager.
    EXPECT_TRUE(StatsProfileChunk::Collect(manager) == StatsProfileChunk::Collect(fresh));
    EXPECT_EQ(manager.GetSavedAdventureDifficulty(), "");
    EXPECT_TRUE(manager.GetVisitedCities().empty());
    EXPECT_TRUE(manager.GetGivenArtifacts().empty());
    EXPECT_EQ(Values(manager.GetGlobalStats()), std::vector<std::uint32_t>(kGlobalStatCount, 0));
    EXPECT_FALSE(manager.IsMapHelpPlayed("HelpThief"));
  }
  StatsManager manager;
};

TEST_F(StatsChunkInProfile, DamagedChunkIsRefusedWholeWithOneMessageAndNoProfileLoadedSteps) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;
  };
  const std::string golden = ReadGoldenChunk();
  std::vector<std::string> hugeCount = FreshRows();
  // Row 14 claims 0x7FFFFFFF entries, which the expected message shows as 2147483647.
  hugeCount[14] = U32(0x7FFFFFFFu);
  std::vector<std::string> hugeLength = FreshRows();
  // Row 6 claims a length of 0xFFFFFFF0, which the expected message shows as 4294967280 bytes.
  hugeLength[6] = U32(0xFFFFFFF0u);
  // Cutting 8 bytes before the first "Scarab" ends the data inside the given artifacts' row;
  // dropping the last byte cuts the canopic jar field, and one extra zero byte leaves 1 byte after
  // the last field.
  const std::vector<Case> cases = {
      {"cut after row 7", golden.substr(0, golden.find("Scarab") - 8), "the given artifacts is cut off"},
      {"cut before its last byte", golden.substr(0, golden.size() - 1), "the canopic jar received"},
      {"huge count", Join(hugeCount), "the visited cities claims 2147483647 entries"},
      {"huge length", Join(hugeLength), "the current city is 4294967280 bytes"},
      {"a byte too many", golden + std::string(1, '\0'), "1 bytes follow the last field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous player's records are in the manager.
    StatsProfileChunk::Apply(FullProfile(), manager);
    // Version 4 is the version read here; the next test shows version 3 is skipped.
    StartWithChunk(4, c.bytes);
    FiredEvents fired({"ResetProfileStats", "ShowContinueGameButton"});
    profiletest::LogCapture log;
    RequestAllAndFinish();
    // Neither watched event fires for a refused chunk: no stats reset event and no continue
    // button.
    EXPECT_EQ(fired.Take(), std::vector<std::string>{}) << "OnProfileLoaded ran";
    ExpectResetState();
    const std::vector<std::string> lines = log.Texts();
    // Exactly one log line per damaged chunk, naming both the profile and the problem.
    ASSERT_EQ(lines.size(), 1u) << log.All();
    EXPECT_NE(lines[0].find("Profile 'Kim': the chunk of subsystem 'Stats system' could not be read"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(c.problem), std::string::npos) << lines[0];
  }
}

TEST_F(StatsChunkInProfile, VersionThreeChunkIsSkippedWithItsMessage) {
  // The bytes are valid; only the version number differs from the load test below.
  StartWithChunk(3, ReadGoldenChunk());
  FiredEvents fired({"ResetProfileStats", "HideContinueGameButton"});
  profiletest::LogCapture log;
  RequestAllAndFinish();
  // The only event heard is HideContinueGameButton, and ResetProfileStats never fires.
  EXPECT_EQ(fired.Take(), std::vector<std::string>{"HideContinueGameButton"});  // the reset's, no load
  ExpectResetState();
  EXPECT_TRUE(log.Has("Profile 'Kim' had old version of profile data for subsystem profile chunk "
                      "'Stats system', skipping read.",
                      Rgba::kYellow))
      << log.All();
}

TEST_F(StatsChunkInProfile, SavedPlayerLoadsBackWithTheProfileLoadedSteps) {
  StartWithChunk(4, ReadGoldenChunk());
  FiredEvents fired({"ResetProfileStats"});
  profiletest::LogCapture log;
  RequestAllAndFinish();
  // A good chunk fires ResetProfileStats once and logs nothing.
  EXPECT_EQ(fired.Take(), std::vector<std::string>{"ResetProfileStats"});
  EXPECT_TRUE(log.Lines().empty()) << log.All();
  EXPECT_TRUE(StatsProfileChunk::Collect(manager) == FullProfile());

  // Saved by the profile system and read again by a fresh one.
  ASSERT_TRUE(system->SaveCurrentProfile());
  StatsManager other;
  // The second load goes into an untouched manager, so matching records can only come from the
  // saved file.
  directory.implementations[kStatsSubsystemName] = &other;
  // Start runs a new profile system over the file just saved.
  Start();
  RequestAllAndFinish();
  EXPECT_TRUE(StatsProfileChunk::Collect(other) == StatsProfileChunk::Collect(manager));
}

}  // namespace
}  // namespace tesk
