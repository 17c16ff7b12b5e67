// The subsystem steps of "CampaignData System": the preload reads its four
// files in their order and always asks for the player's chunk, even when
// files are missing or one of them cannot be read; the hooks it installs
// for the scenes and the catchables follow the player's artifacts; shutting
// down releases the level data once and the sun discs and thieves once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/MessageBox.h"
#include "engine/core/NamedParams.h"
#include "engine/files/MemoryFileTree.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/scenes/CampaignDataLink.h"
#include "game/shooter/Treasures.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

// The four files, in the order the preload is expected to open them. RecordingTree notes only
// these.
const std::vector<std::string> kFiles = {
    "maps/CampaignMaps/Main/CampaignMapInfo.txt",
    "levels/adventure.campaign",
    "levels/alllevels.campaign",
    "maps/CampaignMaps/Main/CampaignMapEffectInfo.txt",
};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A memory tree that notes which of the four files were opened, in order.
class RecordingTree : public MemoryFileTree {
 public:
  RecordingTree() : MemoryFileTree("GameDataPath") {}
  // Both ReadFile and Open are noted, since a file may be reached through either.
  bool ReadFile(const TeskPath& path, std::string& out) override {
    Note(path);
    return MemoryFileTree::ReadFile(path, out);
  }
  std::unique_ptr<PlatformTeskFile> Open(const TeskPath& path, int mode) override {
    Note(path);
    return MemoryFileTree::Open(path, mode);
  }
  std::vector<std::string> opened;

 private:
  void Note(const TeskPath& path) {
    for (const std::string& file : kFiles) {
      // Matching ignores case. A file reached again right after itself, say through Open and then
      // ReadFile, is noted once, but a reopen after another file is noted again.
      if (CompareNoCase(path.GetRelativePath(), file) == 0 && (opened.empty() || opened.back() != file))
        opened.push_back(file);
    }
  }
};

class CampaignDataSubsystemTest : public ::testing::Test {
 protected:
  CampaignDataSubsystemTest() {
    tree = static_cast<RecordingTree*>(files.AddTree("GameDataPath", std::make_unique<RecordingTree>()));
    // Records the Name of every startup profile request so that the tests can check exactly one
    // request for the chunk.
    requests = EventSystem::Get().RegisterHandler("OnSubsystemStartupProfileRequested",
                                                  [this](const NamedParams& params) {
                                                    std::string name;
                                                    params.Get("Name", &name);
                                                    requested.push_back(name);
                                                  });
    // Every message box is answered No, so an error prompt does not block the test. The previous
    // handler comes back in the destructor.
    previousBoxes = SetMessageBoxHandler([](const MessageBoxRequest&) { return MessageBoxResult::No; });
  }
  ~CampaignDataSubsystemTest() override { SetMessageBoxHandler(previousBoxes); }

  // The sample game's text files below data/ (levels and the campaign map).
  void AddSampleData() {
    // The source directory comes from ZEMTI_SOURCE_DIR, or else ".." relative to the working
    // directory.
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    const fs::path data = fs::path(source ? source : "..") / "data";
    for (const char* folder : {"levels", "maps/CampaignMaps"}) {
      for (const auto& entry : fs::recursive_directory_iterator(data / folder)) {
        // Files are keyed by their path below data/ with forward slashes, the same form as kFiles.
        if (entry.is_regular_file())
          tree->SetFile(fs::relative(entry.path(), data).generic_string(), ReadWhole(entry.path()));
      }
    }
  }

  MemoryFileSystem files;
  RecordingTree* tree = nullptr;
  // The scoped connection drops the request handler when the fixture is destroyed.
  boost::signals2::scoped_connection requests;
  std::vector<std::string> requested;
  MessageBoxHandler previousBoxes;
};

TEST_F(CampaignDataSubsystemTest, WithoutAnyFileThePreloadEndsEmptyAndStillAsksForTheChunk) {
  // With an empty tree, every getter is empty and nothing is logged, yet the chunk request still
  // goes out exactly once.
  CampaignDataManager manager;
  testing::LogCapture log;
  manager.Preload();
  EXPECT_TRUE(log.Lines().empty()) << log.All();
  EXPECT_EQ(requested, std::vector<std::string>{"CampaignData System"});
  EXPECT_TRUE(manager.GetCities().empty());
  EXPECT_TRUE(manager.GetRegions().empty());
  EXPECT_TRUE(manager.GetPaths().empty());
  EXPECT_TRUE(manager.GetPathSections().empty());
  EXPECT_TRUE(manager.GetSunDiscs().empty());
  EXPECT_TRUE(manager.GetThieves().empty());
  EXPECT_TRUE(manager.GetCanopicJarInfos().empty());
  EXPECT_TRUE(manager.GetMapEffects().empty());
  EXPECT_TRUE(manager.GetProgressionLevels().empty());
  EXPECT_EQ(manager.GetStartingCity(), "");
  EXPECT_EQ(manager.GetMapName(), "");
  EXPECT_TRUE(manager.GetRecentLevels().empty());
}

TEST_F(CampaignDataSubsystemTest, TheSampleDataIsReadInItsOrderWithoutAMessage) {
  AddSampleData();
  CampaignDataManager manager;
  testing::LogCapture log;
  manager.Preload();
  EXPECT_TRUE(log.Lines().empty()) << log.All();
  EXPECT_EQ(tree->opened, kFiles);
  EXPECT_EQ(requested, std::vector<std::string>{"CampaignData System"});
  EXPECT_EQ(manager.GetStartingCity(), "Zemti");
  EXPECT_FALSE(manager.GetCities().empty());
  EXPECT_FALSE(manager.GetSunDiscs().empty());
  EXPECT_FALSE(manager.GetThieves().empty());
  EXPECT_EQ(manager.GetMapEffects().size(), 2u);
  EXPECT_FALSE(manager.GetProgressionLevels().empty());
}

TEST_F(CampaignDataSubsystemTest, AFileThatCannotBeReadIsNamedAndTheOthersAreStillRead) {
  AddSampleData();
  // The adventure file's list never ends; the error is declined.
  tree->SetFile("levels/adventure.campaign",
                "AdventureCampaign\nMapName \"Main\"\nStartingCity Zemti\nProgressionSettings\n{\n  Level 1 3\n");
  CampaignDataManager manager;
  testing::LogCapture log;
  manager.Preload();
  bool named = false;
  for (const std::string& line : log.Errors())
    named = named || line.rfind("levels/adventure.campaign: the campaign data could not be read", 0) == 0;
  EXPECT_TRUE(named) << log.All();
  EXPECT_EQ(tree->opened, kFiles);
  EXPECT_EQ(manager.GetMapEffects().size(), 2u);  // the file after it
  EXPECT_EQ(requested, std::vector<std::string>{"CampaignData System"});
}

TEST_F(CampaignDataSubsystemTest, ShutdownReleasesTheLevelDataOnceAndKeepsTheLevelTypes) {
  AddSampleData();
  {
    CampaignDataManager manager;
    manager.Preload();
    int unlocked = 0;
    // GetFreeplayLevels takes the type in lower case and fills unlocked through its second
    // argument.
    ASSERT_GE(manager.GetFreeplayLevels("classic", unlocked).size(), 3u);
    manager.BeginShutdown();
    EXPECT_TRUE(manager.GetFreeplayLevels("classic", unlocked).empty());
    // A second BeginShutdown must cope with nothing left to release.
    manager.BeginShutdown();  // nothing left to release twice
    manager.Shutdown();
  }  // the sun discs and thieves go with the manager (checked by the sanitizers)
}

TEST_F(CampaignDataSubsystemTest, TheScarabAndCowOfHathorHooksFollowTheGivenArtifacts) {
  std::vector<std::string> given;
  // The hook reads `given` by reference, so changing the vector changes its answers without
  // installing it again.
  AdventureProgressLink::Install(
      {.isArtifactGiven = [&given](const std::string& artifact) {
         for (const std::string& name : given)
           if (name == artifact) return true;
         return false;
       }});
  CampaignDataManager manager;
  // Startup installs the scarab and Cow of Hathor hooks that follow the given artifacts. After
  // Shutdown the Cow of Hathor check answers false again.
  manager.Startup();
  EXPECT_FALSE(CampaignDataLink::HasScarab());
  EXPECT_FALSE(PlayerHasCowOfHathor());
  given = {"Scarab"};
  EXPECT_TRUE(CampaignDataLink::HasScarab());
  EXPECT_FALSE(PlayerHasCowOfHathor());
  given = {"CowOfHathor"};
  EXPECT_FALSE(CampaignDataLink::HasScarab());
  EXPECT_TRUE(PlayerHasCowOfHathor());
  manager.Shutdown();
  EXPECT_FALSE(PlayerHasCowOfHathor());
  AdventureProgressLink::Remove();
}

}  // namespace
}  // namespace tesk
