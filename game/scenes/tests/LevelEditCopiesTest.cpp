// Copies of unsaved level edits kept beside their level: several kept at
// the same moment (two copies of the game ending together, or a copy kept
// while a name is being taken) each get a name of their own, none written
// over another or over a file standing under its name.

#include "game/scenes/LevelEditCopies.h"

#include <gtest/gtest.h>

#include <fstream>
#include <latch>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/TempFolder.h"

namespace tesk {
namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(LevelEditCopiesTest, CopiesKeptAtTheSameMomentEachTakeANameOfTheirOwn) {
  testing::TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::filesystem::path level = folder.Path() / "vale01.lvl";
  std::ofstream(level) << "LevelDisplayName \"Vale\"\n";
  std::ofstream(LevelEditCopyPath(level, 1)) << "an earlier copy\n";

  constexpr int kRounds = 3, kAtOnce = 6;
  std::vector<std::string> texts;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::filesystem::path> copies(kAtOnce);
    std::vector<std::string> whys(kAtOnce);
    std::vector<char> kept(kAtOnce, 0);
    std::latch start(kAtOnce);
    std::vector<std::thread> threads;
    for (int i = 0; i < kAtOnce; ++i) {
      texts.push_back("LevelDisplayName \"Edit " + std::to_string(round) + "." + std::to_string(i) + "\"\n");
      threads.emplace_back([&, i, text = texts.back()] {
        start.arrive_and_wait();
        kept[i] = KeepLevelEditBeside(level, text, &copies[i], &whys[i]);
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kAtOnce; ++i) EXPECT_TRUE(kept[i]) << whys[i];
  }
  // Every edit is in a copy of its own; the earlier copy and the level are
  // as they were.
  std::multiset<std::string> found;
  for (int n = 2; n <= kRounds * kAtOnce + 1; ++n) found.insert(Read(LevelEditCopyPath(level, n)));
  EXPECT_EQ(found, std::multiset<std::string>(texts.begin(), texts.end()));
  EXPECT_EQ(Read(LevelEditCopyPath(level, 1)), "an earlier copy\n");
  EXPECT_EQ(Read(level), "LevelDisplayName \"Vale\"\n");
  EXPECT_FALSE(std::filesystem::exists(LevelEditCopyPath(level, kRounds * kAtOnce + 2)));
}

}  // namespace
}  // namespace tesk
