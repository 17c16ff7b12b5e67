// The level to play at a city or on a path section, and the recently played
// levels that steer the choice from a pool. Draws use this thread's seeded
// generator.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "engine/core/Random.h"
#include "engine/core/console/GameVar.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/tests/CampaignProgressFake.h"

namespace tesk {
namespace {

using Levels = std::vector<LevelReference>;

// An empty part stays empty: an empty reference reads "/" and a level without a type reads
// "/Tyre02".
std::string Text(const LevelReference& level) { return level.LevelType + "/" + level.LevelName; }
std::vector<std::string> Texts(const Levels& levels) {
  std::vector<std::string> texts;
  for (const LevelReference& level : levels) texts.push_back(Text(level));
  return texts;
}

// The four sections cover each mix of fixed texts and pool: Fixed has both texts and the pool,
// Pooled only the pool, HalfSet only a type plus the pool, and Bare only a name with no pool.
class RecentLevelsTest : public ::testing::Test {
 protected:
  RecentLevelsTest() {
    // MaxRecentLevelCount is a global that several tests change, so it is set here and restored in
    // the destructor. Seed 7 makes draws made before any reseed repeatable.
    MaxRecentLevelCount = 10;
    SeedRandom(7);
    CityInfo memphis;
    memphis.Name = "Memphis";
    memphis.LevelType = "Classic";
    memphis.LevelName = "Memphis01";
    memphis.AlternateLevelType = "Survival";
    memphis.AlternateLevelName = "Memphis02";
    data.AddCity(memphis);
    CityInfo tyre;
    tyre.Name = "Tyre";
    tyre.LevelType = "Classic";
    tyre.LevelName = "Tyre01";
    tyre.AlternateLevelName = "Tyre02";  // no alternate type
    data.AddCity(tyre);

    // pool is a member declared before data, so it is already initialized when the constructor
    // body uses it here.
    data.AddPathSection({.Name = "Fixed", .LevelType = "Battle", .LevelName = "Arena", .LevelPool = pool});
    data.AddPathSection({.Name = "Pooled", .LevelPool = pool});
    data.AddPathSection({.Name = "HalfSet", .LevelType = "Classic", .LevelPool = pool});
    data.AddPathSection({.Name = "Bare", .LevelName = "Lost"});
  }
  ~RecentLevelsTest() override { MaxRecentLevelCount = 10; }

  const Levels pool = {{"Classic", "A"}, {"Classic", "B"}, {"Survival", "C"}};
  // Declared before data, so the link is installed before data exists and removed only after data
  // is destroyed.
  CampaignProgressFake progress;
  CampaignDataManager data;
};

TEST_F(RecentLevelsTest, AFixedSectionLevelNeverConsultsThePoolAndIsRecorded) {
  data.SetRecentLevels(pool);  // every pool level recent: a pool answer would be A
  const LevelReference level = data.GetPathSectionLevel("fixed");
  EXPECT_EQ(Text(level), "Battle/Arena");
  // The fixed answer still goes to the front of the recent list, even though every pool level is
  // already recent.
  EXPECT_EQ(Text(data.GetRecentLevels().front()), "Battle/Arena");
}

TEST_F(RecentLevelsTest, APoolAnswersALevelNotPlayedRecentlyThenAnotherOne) {
  // Each seed gives a different draw order. Clearing the list makes every round start from nothing
  // recent.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SeedRandom(seed);
    data.ClearRecentLevels();
    const LevelReference first = data.GetPathSectionLevel("Pooled");
    const LevelReference second = data.GetPathSectionLevel("Pooled");
    const LevelReference third = data.GetPathSectionLevel("Pooled");
    const std::set<std::string> played = {Text(first), Text(second), Text(third)};
    // Each draw excludes the levels already recent, so three draws from a three-level pool must
    // hit every level once.
    EXPECT_EQ(played, (std::set<std::string>{"Classic/A", "Classic/B", "Survival/C"})) << "seed " << seed;
    // All three recent now: the one played longest ago comes back, to the front.
    EXPECT_EQ(Text(data.GetPathSectionLevel("Pooled")), Text(first)) << "seed " << seed;
    // Newest first: after three draws the list is third, second, first. Drawing first again moves
    // it to the front, giving first, third, second.
    EXPECT_EQ(Texts(data.GetRecentLevels()), (std::vector<std::string>{Text(first), Text(third), Text(second)}));
  }
}

TEST_F(RecentLevelsTest, TheDrawSpreadsOverTheLevelsNotPlayedRecently) {
  data.SetRecentLevels({{"CLASSIC", "b"}});  // recent in another case is still recent
  std::set<std::string> chosen;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SeedRandom(seed);
    LevelReference answer{"untouched", "untouched"};
    // Only a successful pick writes the answer; each seed overwrites the "untouched" placeholder.
    ASSERT_TRUE(data.PickLevelFromPool(pool, answer));
    chosen.insert(Text(answer));
  }
  // Across 60 seeds both non-recent levels appear and B never does.
  EXPECT_EQ(chosen, (std::set<std::string>{"Classic/A", "Survival/C"}));
}

TEST_F(RecentLevelsTest, PicksThatFindNothingLeaveTheAnswerAlone) {
  LevelReference answer{"keep", "me"};
  EXPECT_FALSE(data.PickLevelFromPool({}, answer));
  // This pick only chooses among pool levels that are already recent. With none recent it fails.
  EXPECT_FALSE(data.PickLeastRecentPoolLevel(pool, answer)) << "no pool level is recent";
  data.SetRecentLevels(pool);
  EXPECT_FALSE(data.PickLevelFromPool(pool, answer)) << "every pool level is recent";
  // None of the three failed picks wrote to the answer.
  EXPECT_EQ(Text(answer), "keep/me");
  // The pool entry's own texts answer, not the recent entry's spelling.
  data.SetRecentLevels({{"classic", "a"}, {"SURVIVAL", "c"}});
  // The list is newest first, so "SURVIVAL/c" at the back is the oldest and pool entry C answers.
  ASSERT_TRUE(data.PickLeastRecentPoolLevel(pool, answer));
  EXPECT_EQ(Text(answer), "Survival/C");
}

TEST_F(RecentLevelsTest, IncompleteSectionsAndUnknownNamesAnswerWhatTheyHaveAndAreRecorded) {
  const struct {
    const char* section;
    const char* level;
  } cases[] = {
      {"Bare", "/Lost"},  // incomplete and no pool
      {"Nowhere", "/"},
  };
  // Every answer is recorded at the front, even the incomplete and the empty ones.
  for (const auto& c : cases) {
    EXPECT_EQ(Text(data.GetPathSectionLevel(c.section)), c.level) << c.section;
    EXPECT_EQ(Text(data.GetRecentLevels().front()), c.level);
  }
  // Half set: the pool decides, whole.
  const std::string half = Text(data.GetPathSectionLevel("HalfSet"));
  EXPECT_TRUE(half == "Classic/A" || half == "Classic/B" || half == "Survival/C") << half;
  // The unknown city answers "/", which is already recent from the unknown section. It moves to
  // the front rather than being added, so the three entries are "/Lost", "/" and the half-set
  // answer.
  EXPECT_EQ(Text(data.GetCityLevel("Nowhere")), "/");
  EXPECT_EQ(data.GetRecentLevels().size(), 3u) << "the empty reference once, moved to the front";
}

TEST_F(RecentLevelsTest, ACityPlaysItsAlternateLevelOnceVisited) {
  EXPECT_EQ(Text(data.GetCityLevel("memphis")), "Classic/Memphis01");
  EXPECT_EQ(Text(data.GetCityLevel("Tyre")), "Classic/Tyre01");
  // The spellings differ from the cities' names on purpose; visits are matched ignoring case.
  progress.visited = {"MEMPHIS", "tyre"};
  EXPECT_EQ(Text(data.GetCityLevel("memphis")), "Survival/Memphis02");
  EXPECT_EQ(Text(data.GetCityLevel("Tyre")), "/Tyre02") << "an alternate without a type has none";
  // Each of the four calls recorded its answer, newest first.
  EXPECT_EQ(Texts(data.GetRecentLevels()),
            (std::vector<std::string>{"/Tyre02", "Survival/Memphis02", "Classic/Tyre01", "Classic/Memphis01"}));
}

TEST_F(RecentLevelsTest, AddingMovesALevelToTheFrontOnceWhateverItsCase) {
  data.AddRecentLevel({"Classic", "A"});
  data.AddRecentLevel({"Classic", "B"});
  // This matches the first entry ignoring case. That entry moves to the front and takes the new
  // spelling.
  data.AddRecentLevel({"CLASSIC", "a"});
  EXPECT_EQ(Texts(data.GetRecentLevels()), (std::vector<std::string>{"CLASSIC/a", "Classic/B"}));
  EXPECT_TRUE(data.IsRecentLevel({"classic", "A"}));
  EXPECT_FALSE(data.IsRecentLevel({"Survival", "A"}));
  data.RemoveRecentLevel({"classic", "b"});
  EXPECT_EQ(Texts(data.GetRecentLevels()), (std::vector<std::string>{"CLASSIC/a"}));
  // A list read from a damaged profile may hold repeats: removing takes them all.
  data.SetRecentLevels({{"Classic", "A"}, {"Classic", "B"}, {"classic", "a"}});
  data.RemoveRecentLevel({"Classic", "A"});
  // Both case variants of A go.
  EXPECT_EQ(Texts(data.GetRecentLevels()), (std::vector<std::string>{"Classic/B"}));
  data.ClearRecentLevels();
  EXPECT_TRUE(data.GetRecentLevels().empty());
}

TEST_F(RecentLevelsTest, TheListKeepsAtMostMaxRecentLevelCountEntriesAndANegativeLimitKeepsAll) {
  const struct {
    int limit;
    std::size_t kept;
  } cases[] = {{10, 10}, {2, 2}, {1, 1}, {0, 0}, {-1, 11}};
  for (const auto& c : cases) {
    MaxRecentLevelCount = c.limit;
    data.ClearRecentLevels();
    for (int i = 1; i <= 11; ++i) data.AddRecentLevel({"Classic", "Level" + std::to_string(i)});
    const Levels kept = data.GetRecentLevels();
    ASSERT_EQ(kept.size(), c.kept) << "limit " << c.limit;
    if (!kept.empty()) {
      EXPECT_EQ(kept.front().LevelName, "Level11");
      EXPECT_EQ(kept.back().LevelName, "Level" + std::to_string(12 - c.kept)) << "the oldest leave first";
    }
  }
  // A lower limit applies at the next addition, not before.
  MaxRecentLevelCount = 3;
  // Lowering the limit trims nothing by itself; the list still holds all eleven from the -1 case.
  EXPECT_EQ(data.GetRecentLevels().size(), 11u);
  data.AddRecentLevel({"Classic", "Level1"});
  // Level1 moves to the front, then the list is cut to three, dropping everything older than
  // Level10.
  EXPECT_EQ(Texts(data.GetRecentLevels()),
            (std::vector<std::string>{"Classic/Level1", "Classic/Level11", "Classic/Level10"}));
}

// The level loader records its choices while the main thread copies the list
// to save it: every copy is a whole list (no repeats, within the limit).
TEST_F(RecentLevelsTest, TheListStaysWholeWhileALoaderChoosesAndTheMainThreadSaves) {
  // Seven L-levels plus the section answers keep churning the list past this limit of four.
  MaxRecentLevelCount = 4;
  std::atomic<bool> done{false};
  std::thread loader([&] {
    // Draws use this thread's generator, so the loader seeds its own.
    SeedRandom(3);
    for (int i = 0; i < 3000; ++i) {
      data.GetPathSectionLevel(i % 2 ? "Pooled" : "Fixed");
      data.AddRecentLevel({"Classic", "L" + std::to_string(i % 7)});
    }
    done = true;
  });
  int copies = 0;
  // At least one copy is checked, even if the loader finishes before the first pass.
  while (!done || copies == 0) {
    const Levels copy = data.GetRecentLevels();
    ++copies;
    ASSERT_LE(copy.size(), 4u);
    for (std::size_t i = 0; i < copy.size(); ++i) {
      // Entries are compared with operator==, which ignores case, so a repeat in another spelling
      // also fails.
      for (std::size_t j = i + 1; j < copy.size(); ++j) ASSERT_FALSE(copy[i] == copy[j]) << Text(copy[i]);
    }
  }
  loader.join();
}

}  // namespace
}  // namespace tesk
