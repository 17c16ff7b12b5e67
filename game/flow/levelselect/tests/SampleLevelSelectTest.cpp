// The level-select managers on the sample campaign data, through the game's
// own source: a new player's freeplay levels are locked until their map is
// played; the puzzles stay locked without the Sphinx.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/files/MemoryFileTree.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/flow/levelselect/FreeplayLevelSelectUIManager.h"
#include "game/flow/levelselect/PuzzleLevelSelectUIManager.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

// Copies the sample campaign's levels and maps from disk into an in-memory tree under
// "GameDataPath", then preloads the campaign data; skips the test when the data cannot be found.
class SampleLevelSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    // Without ZEMTI_SOURCE_DIR the data is looked for under "../data", relative to the working
    // directory.
    const fs::path data = fs::path(source ? source : "..") / "data";
    if (!fs::exists(data / "levels" / "alllevels.campaign")) GTEST_SKIP() << "the sample data is not found";
    MemoryFileTree& tree = files.AddMemoryTree("GameDataPath");
    for (const char* folder : {"levels", "maps"}) {
      for (const auto& entry : fs::recursive_directory_iterator(data / folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Stored relative to the data folder with forward slashes, e.g.
        // "levels/alllevels.campaign", so the keys are the same on every platform.
        tree.SetFile(fs::relative(entry.path(), data).generic_string(), bytes.str());
      }
    }
    campaignData = std::make_unique<CampaignDataManager>();
    campaignData->Preload();
  }
  // Removes any installed progress link so one test's Install cannot leak into the next.
  void TearDown() override { AdventureProgressLink::Remove(); }

  MemoryFileSystem files;
  std::unique_ptr<CampaignDataManager> campaignData;
};

TEST_F(SampleLevelSelectTest, FreeplayLevelsOpenOncePlayedOnTheirMap) {
  FreeplayLevelSelectUIManager freeplay;
  freeplay.Populate();
  const LevelSelectList* classic = freeplay.GetCurrentList();
  ASSERT_NE(classic, nullptr);
  ASSERT_EQ(classic->entries.size(), 3u);
  EXPECT_EQ(classic->GetDisplayName("Vale01"), "Ember Vale");
  // With no progress link installed, each of the three classic entries is expected locked.
  for (const LevelListEntry& level : classic->entries) EXPECT_FALSE(classic->IsUnlocked(level.LevelName));

  AdventureProgressLink::Install({.hasPlayedMap = [](const std::string& folder) { return folder == "maps/vale"; }});
  // Populated again because locks are read when the list is built; the list read earlier predates
  // the link.
  freeplay.Populate();
  classic = freeplay.GetCurrentList();
  for (const LevelListEntry& level : classic->entries) EXPECT_TRUE(classic->IsUnlocked(level.LevelName)) << level.LevelName;
}

TEST_F(SampleLevelSelectTest, PuzzlesListedButLockedWithoutTheSphinx) {
  PuzzleLevelSelectUIManager puzzle;
  puzzle.Populate();
  ASSERT_EQ(puzzle.GetList().entries.size(), 3u);
  EXPECT_EQ(puzzle.GetPagePosition(), 0);
  for (const LevelListEntry& level : puzzle.GetList().entries) EXPECT_FALSE(puzzle.GetList().IsUnlocked(level.LevelName));
}

TEST_F(SampleLevelSelectTest, WithTheSphinxAndTheRegionsVisitedTheFirstPuzzleOpens) {
  // Every city counts as visited and only the "Sphinx" artifact as given.
  AdventureProgressLink::Install({.isCityVisited = [](const std::string&) { return true; },
                                  .isArtifactGiven = [](const std::string& a) { return a == "Sphinx"; }});
  ASSERT_FALSE(campaignData->GetUnlockedPuzzleLevelNames().empty()) << "the sample regions list no puzzle";
  PuzzleLevelSelectUIManager puzzle;
  puzzle.Populate();
  const LevelSelectList& list = puzzle.GetList();
  ASSERT_FALSE(list.entries.empty());
  EXPECT_TRUE(list.IsUnlocked(campaignData->GetUnlockedPuzzleLevelNames().front()));
  int open = 0;
  // Counts the unlocked entries; exactly one, the first of the campaign's unlocked puzzle names,
  // is expected.
  for (const LevelListEntry& level : list.entries) open += list.IsUnlocked(level.LevelName) ? 1 : 0;
  EXPECT_EQ(open, 1) << "only the puzzles up to the one reached (none yet: the first) are open";
}

}  // namespace
}  // namespace tesk
