// The rank table: which rank a score holds, the points of the next one,
// noticing a rise once, and reading "Ranks.txt".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenes/tests/SceneTestSupport.h"
#include "game/stats/RankTable.h"

namespace tesk {
namespace {

// Lists the loaded ranks as "points name" strings in table order, so a whole table can be compared
// with one vector.
std::vector<std::string> Names(const RankTable& table) {
  std::vector<std::string> names;
  for (const RankInfo& rank : table.GetRanks()) names.push_back(std::to_string(rank.m_points) + " " + rank.m_name);
  return names;
}

class RankTableTest : public ::testing::Test {
 protected:
  // The table reads the score through this callback each time it is queried, so a test changes the
  // score by assigning to the field.
  RankTable table{[this] { return score; }};
  std::uint32_t score = 0;
  // Captures the log lines so the tests can check the warnings that reading produces.
  testing::LogCapture log;
};

TEST_F(RankTableTest, AScoreHoldsTheRanksItsValuePlusOneReaches) {
  table.LoadFromText("0 Novice\n1000 Adept\n2500 Master\n");
  struct Case {
    std::uint32_t score;
    std::uint32_t pending;  // points not yet added to the score
    const char* rank;
    std::uint32_t next;
  };
  const Case cases[] = {
      {0, 0, "Novice", 1000},    {998, 0, "Novice", 1000}, {999, 0, "Adept", 2500},
      {1500, 0, "Adept", 2500},  {2498, 0, "Adept", 2500}, {2499, 0, "Master", 0},
      {100000, 0, "Master", 0},
      // The highest score holds the top rank (its plus one does not wrap to 0).
      {4294967295u, 0, "Master", 0},
      // A won level's score counts before it reaches the total.
      {500, 498, "Novice", 1000}, {500, 499, "Adept", 2500}, {0, 2499, "Master", 0},
      {4294967295u, 4294967295u, "Master", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.score) + " + " + std::to_string(c.pending));
    score = c.score;
    // A rank is held once score + pending + 1 reaches its points: 999 + 0 + 1 = 1000 gives Adept,
    // while 998 + 1 does not. With both values at 4294967295 the result is still Master, so the
    // sum does not wrap.
    ASSERT_NE(table.FindRank(c.pending), nullptr);
    EXPECT_EQ(table.FindRank(c.pending)->m_name, c.rank);
    // The next rank's points, or 0 when the top rank is held.
    EXPECT_EQ(table.GetNextRankPoints(c.pending), c.next);
  }
}

TEST_F(RankTableTest, TheFirstRankIsHeldWhateverItsPoints) {
  // Pairs may share a line; the first rank is held even though 10 + 1 is below its 500 points.
  table.LoadFromText("500 Base 900 Second");
  score = 10;
  table.UpdateRank();
  EXPECT_EQ(table.GetCurrentRankName(), "Base");
  EXPECT_EQ(table.GetNextRankPoints(), 900u);
}

TEST_F(RankTableTest, ARiseIsNoticedOnceAndAFallAfterAResetToo) {
  table.LoadFromText("0 Novice\n1000 Adept\n");
  EXPECT_EQ(table.GetCurrentRankName(), "");  // before the first update
  // The first update sets the current rank, so the next check finds no change.
  table.UpdateRank();
  EXPECT_FALSE(table.CheckRankIncrease());
  score = 999;
  // CheckRankIncrease reads the score again and returns true when the rank changes: 999 + 1
  // reaches Adept.
  EXPECT_TRUE(table.CheckRankIncrease());
  EXPECT_EQ(table.GetCurrentRankName(), "Adept");
  EXPECT_FALSE(table.CheckRankIncrease());
  score = 0;  // the statistics were reset
  // Falling back to Novice after a reset is also reported as a change.
  EXPECT_TRUE(table.CheckRankIncrease());
  EXPECT_EQ(table.GetCurrentRankName(), "Novice");
}

TEST_F(RankTableTest, AnEmptyTableHasNoRankNameAndNoNextPoints) {
  // Text of white space alone loads no ranks, so there is no rank to find and the next points are
  // 0.
  table.LoadFromText("  \n");
  EXPECT_EQ(table.FindRank(), nullptr);
  EXPECT_FALSE(table.CheckRankIncrease());
  EXPECT_EQ(table.GetCurrentRankName(), "");
  EXPECT_EQ(table.GetNextRankPoints(), 0u);
}

TEST_F(RankTableTest, ReadingStopsAtThePairThatCannotBeReadWholeAndSaysWhere) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> ranks;
    const char* report;  // the start of the warning, or "" for none
  };
  const Case cases[] = {
      {"trailing white space", "0 A\r\n10 B \n\n\t", {"0 A", "10 B"}, ""},
      {"pairs across lines", "0\nA 10\tB", {"0 A", "10 B"}, ""},
      {"a word for a number", "0 A\n10 B\nmany C\n20 D\n", {"0 A", "10 B"}, "Ranks.txt(3): expected the points"},
      {"a name missing at the end", "0 A\n10", {"0 A"}, "Ranks.txt(2): a rank of 10 points has no name"},
      {"a negative number", "0 A\n-5 B\n", {"0 A"}, "Ranks.txt(2): expected the points"},
      {"a number beyond 32 bits", "0 A\n4294967296 B\n", {"0 A"}, "Ranks.txt(2): expected the points"},
      {"the largest number", "0 A\n4294967295 B\n", {"0 A", "4294967295 B"}, ""},
  };
  // A name as long as a rank name may be, and one byte longer.
  const std::string longest(RankTable::kMaxRankNameLength, 'N');
  // The longest name is kMaxRankNameLength bytes; one byte more makes the rank rejected, reported
  // as 257 against 256.
  const std::string tooLong = longest + "N";
  const std::string longNames = "0 A\n5 " + longest + "\n10 " + tooLong + "\n20 D\n";
  // These cases use text built at run time; their c_str pointers stay valid only while longNames
  // lives.
  const std::vector<Case> moreCases = {
      {"an over-long name leaves its rank out", longNames.c_str(), {"0 A", "5 " + longest, "20 D"},
       "Ranks.txt(3): the name of the rank of 10 points is 257 bytes long, more than 256"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), moreCases.begin(), moreCases.end());
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    RankTable ranks([] { return 0u; });
    log.Mark();
    ranks.LoadFromText(c.text);
    EXPECT_EQ(Names(ranks), c.ranks);
    const auto lines = log.Lines();
    // An empty report means no warning is expected.
    if (*c.report) {
      ASSERT_EQ(lines.size(), 1u);
      // rfind from position 0 checks that the warning begins with the report text.
      EXPECT_EQ(lines[0].text.rfind(c.report, 0), 0u) << lines[0].text;
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

TEST_F(RankTableTest, AFileOfTooManyRanksIsCutWithAReport) {
  std::string text;
  for (std::size_t i = 0; i <= RankTable::kMaxRanks; ++i) text += std::to_string(i) + " R\n";
  table.LoadFromText(text);
  EXPECT_EQ(table.GetRanks().size(), RankTable::kMaxRanks);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("Ranks.txt(4097)"), std::string::npos);
}

class RankFileTest : public scenetests::DataTest {};

TEST_F(RankFileTest, TheSampleRanksRiseFromZeroInSixOneWordSteps) {
  // Copies the shipped Ranks.txt into the test data so that Load reads it.
  PutFromSourceData("Ranks.txt");
  RankTable ranks([] { return 0u; });
  ranks.Load();
  ASSERT_EQ(ranks.GetRanks().size(), 6u);
  EXPECT_EQ(ranks.GetRanks().front().m_points, 0u);
  for (std::size_t i = 1; i < ranks.GetRanks().size(); ++i)
    EXPECT_LT(ranks.GetRanks()[i - 1].m_points, ranks.GetRanks()[i].m_points);
  // A name that starts with '#' fails this check.
  for (const RankInfo& rank : ranks.GetRanks()) EXPECT_NE(rank.m_name.front(), '#') << rank.m_name;
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(RankFileTest, AMissingFileLeavesNoRanksAndIsReported) {
  RankTable ranks([] { return 0u; });
  // Without PutFromSourceData the file is absent, so Load leaves the table empty and logs one line
  // naming Ranks.txt.
  ranks.Load();
  EXPECT_TRUE(ranks.GetRanks().empty());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("Ranks.txt"), std::string::npos);
}

}  // namespace
}  // namespace tesk
