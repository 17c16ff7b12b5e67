// Rebuilding the level-select lists: the loader on a worker thread (key
// order, a manager that throws still ends the load as a failure), and the
// game's "ReloadOtherCampaignData" handler (which word starts it, ignoring
// case; at most once between campaigns).

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/core/NamedParams.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/image/tests/ImageTestSupport.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"
#include "game/flow/TheGame.h"
#include "game/flow/levelselect/LevelSelectUIManager.h"
#include "game/flow/levelselect/OtherCampaignDataLoader.h"

namespace tesk {
namespace {

// Shared record of Populate calls (manager name and calling thread); the mutex guards it because
// Populate runs on the loader's worker thread.
struct PopulateLog {
  std::mutex lock;
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
};

// Level-select manager that only records its Populate calls into a shared log, and optionally
// throws after recording.
class FakeManager : public LevelSelectUIManager {
 public:
  FakeManager(std::string name, PopulateLog& log, bool throws = false)
      : LevelSelectUIManager(nullptr), m_name(std::move(name)), m_log(log), m_throws(throws) {}
  void Populate() override {
    {
      std::lock_guard<std::mutex> lock(m_log.lock);
      m_log.calls.push_back(m_name);
      m_log.threads.push_back(std::this_thread::get_id());
    }
    // Throws after logging, so even a failing manager appears in the expected call list.
    if (m_throws) throw std::runtime_error("levels/alllevels.campaign(3): bad level");
  }

 private:
  std::string m_name;
  PopulateLog& m_log;
  bool m_throws;
};

TEST(OtherCampaignDataLoaderTest, PopulatesOnItsThreadInKeyOrderAndReportsItsEnd) {
  struct Case {
    const char* name;
    bool puzzleThrows;
    std::vector<std::string> calls;
    bool succeeded;
  };
  const Case cases[] = {
      {"both populated, freeplay first", false, {"freeplay", "puzzle"}, true},
      {"a manager that throws ends the load as a failure", true, {"freeplay", "puzzle"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopulateLog log;
    FakeManager freeplay("freeplay", log);
    FakeManager puzzle("puzzle", log, c.puzzleThrows);
    FakeManager adventure("adventure", log);
    std::mutex doneLock;
    int doneCalls = 0;
    // Starts as the opposite of the expected result, so the final check passes only if the done
    // callback really wrote it.
    bool succeeded = !c.succeeded;
    // Managers are handed over as puzzle, freeplay, adventure, yet the expected calls are freeplay
    // then puzzle with adventure never populated: the order is the loader's, not the order given.
    OtherCampaignDataLoader loader({{"puzzle", &puzzle}, {"freeplay", &freeplay}, {"adventure", &adventure}},
                                   [&](bool ok) {
                                     std::lock_guard<std::mutex> lock(doneLock);
                                     ++doneCalls;
                                     succeeded = ok;
                                   });
    // Runs the load on its own thread; the check below requires every Populate call to have been
    // made off the test's thread.
    std::thread worker([&] { loader.Run(); });
    worker.join();
    EXPECT_EQ(log.calls, c.calls);
    for (std::thread::id id : log.threads) EXPECT_NE(id, std::this_thread::get_id());
    // Exactly one done callback, in the failing case as well as the succeeding one.
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(succeeded, c.succeeded);
  }
}

// Each test gets a fresh game with fake managers under "puzzle" and "freeplay", both writing to
// the same log.
class ReloadOtherCampaignDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = std::make_unique<TheGame>();
    game->SetLevelSelectUIManager("puzzle", std::make_unique<FakeManager>("puzzle", log));
    game->SetLevelSelectUIManager("freeplay", std::make_unique<FakeManager>("freeplay", log));
  }
  // A null word leaves "Params" unset, which is the no-word case.
  void Reload(const char* word) {
    NamedParams params;
    if (word) params.Set("Params", std::string(word));
    game->ReloadOtherCampaignData(params);
  }
  PopulateLog log;
  std::unique_ptr<TheGame> game;
};

TEST_F(ReloadOtherCampaignDataTest, AManagersWordInAnyCaseRebuildsEveryListOnce) {
  struct Case {
    const char* word;
    std::vector<std::string> calls;
  };
  // Any case of a registered manager's word rebuilds both lists, freeplay first; an unregistered
  // word or no word rebuilds nothing, yet the stale flag is still expected cleared.
  const Case cases[] = {
      {"freeplay", {"freeplay", "puzzle"}},
      {"PUZZLE", {"freeplay", "puzzle"}},
      {"Freeplay", {"freeplay", "puzzle"}},
      {"adventure", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word ? c.word : "(no word)");
    log.calls.clear();
    // Marked stale before each case because a reload clears the flag and the second reload below
    // must find nothing to do.
    game->SetOtherCampaignDataStale();
    Reload(c.word);
    EXPECT_EQ(log.calls, c.calls);
    EXPECT_FALSE(game->IsOtherCampaignDataStale());
    // Again without a campaign in between: nothing is rebuilt.
    log.calls.clear();
    Reload(c.word);
    EXPECT_TRUE(log.calls.empty());
  }
}

TEST_F(ReloadOtherCampaignDataTest, AFailingRebuildStillReturnsAndClearsTheStaleFlag) {
  // Replaces the puzzle manager with one that throws; the handler must still return, clear the
  // flag and leave the loader thread done.
  game->SetLevelSelectUIManager("puzzle", std::make_unique<FakeManager>("puzzle", log, true));
  Reload("puzzle");
  EXPECT_EQ(log.calls, (std::vector<std::string>{"freeplay", "puzzle"}));
  EXPECT_FALSE(game->IsOtherCampaignDataStale());
  EXPECT_TRUE(game->IsLoaderThreadDone());
}

TEST_F(ReloadOtherCampaignDataTest, TheWordFindsItsManagerIgnoringCase) {
  // Lookup ignores case: "PUZZLE" and "FreePlay" find the managers registered in lower case, and
  // an unregistered name gives null.
  EXPECT_NE(game->GetLevelSelectUIManager("PUZZLE"), nullptr);
  EXPECT_EQ(game->GetLevelSelectUIManager("FreePlay"), game->GetLevelSelectUIManager("freeplay"));
  EXPECT_EQ(game->GetLevelSelectUIManager("adventure"), nullptr);
}

// Asks for one thumbnail as the real managers do: tagged with the current
// channel, on the loader's thread.
class ThumbnailManager : public LevelSelectUIManager {
 public:
  ThumbnailManager() : LevelSelectUIManager(nullptr) {}
  // Asks through TextureManager::Get() during population, the way the test expects the game's
  // managers to ask for thumbnails.
  void Populate() override {
    thumbnail = TextureManager::Get()->GetTexture(TeskPath("GameDataPath", "maps/vale/thumb_back_01"));
  }
  Texture* thumbnail = nullptr;
};

TEST_F(ReloadOtherCampaignDataTest, ThumbnailsAskedDuringTheRebuildAreOnTheDeviceAfterItAndTheMenusStay) {
  MemoryFileSystem files;
  MemoryFileTree& tree = files.AddMemoryTree("GameDataPath");
  const imagetests::Bytes png = imagetests::RgbaPng(8, 4);
  tree.SetFile("gfx/ui/menu_backdrop.png", std::string(png.begin(), png.end()));
  tree.SetFile("maps/vale/thumb_back_01.png", std::string(png.begin(), png.end()));
  RecordingRenderer renderer;
  TextureManager textures(&renderer);
  // The menus' loader, as at the start of the menus.
  textures.SetLoadingChannel(1);
  // The menu backdrop is requested on channel 1, then decoded and committed, so it is on the
  // device before the reload begins.
  Texture* menu = textures.GetTexture(TeskPath("GameDataPath", "gfx/ui/menu_backdrop"));
  textures.LoadChannelImages();
  textures.CommitRegisteredTextures();
  ASSERT_TRUE(menu->IsLoaded());

  auto manager = std::make_unique<ThumbnailManager>();
  // Kept before ownership moves into the game, so the thumbnail can be inspected after the reload.
  ThumbnailManager* thumbnails = manager.get();
  game->SetLevelSelectUIManager("freeplay", std::move(manager));
  Reload("freeplay");
  ASSERT_NE(thumbnails->thumbnail, nullptr);
  EXPECT_TRUE(thumbnails->thumbnail->IsLoaded()) << "the thumbnail must be decoded and committed";
  EXPECT_TRUE(menu->IsLoaded()) << "the menus' pictures stay on the device";
  // After the reload the manager is expected back on channel 0.
  EXPECT_EQ(textures.GetCurrentChannel(), 0u);
  textures.Shutdown();
}

}  // namespace
}  // namespace tesk
