// The adventure campaign on a small map of its own: the machine and its
// loaders (real threads, a fake map behind AdventureMapLink, quiet scenes),
// which level each load plays, the campaign step's choices, winning levels,
// the cliffhanger, and ending or deleting the campaign while a loader runs
// (run under ASan and TSan too).

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/time/Clock.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigns/AdventureCampaign.h"
#include "game/campaigns/CampaignBehavior.h"
#include "game/campaigns/CampaignFactory.h"
#include "game/campaigns/CampaignLevelSession.h"
#include "game/campaigns/tests/QuietScene.h"
#include "game/campaigns/tests/ThreadGate.h"
#include "game/scenes/GameDifficulty.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/SceneClassicBase.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/tests/SceneTestSupport.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk::scenetests {
namespace {

using A = AdventureCampaign;

// Zemti -> Memphis over two sections; Kashgar -> Hotan over the final
// approach; Zemti and Memphis form a region with a bonus level.
constexpr const char* kMapInfo = R"(
MapName "Fixture"
Region Delta { DisplayName "Delta" Cities { Zemti Memphis } LevelPool { Classic Vale01 } Bonus "Vale01" }
Region East { DisplayName "East" Cities { Kashgar Hotan } LevelPool { Classic Vale01 } }
City Zemti { DisplayName "Zemti" MapLocation "City_Zemti" TextureLarge "/gfx/zl" TextureSmall "gfx/zs"
  TextureHighlight "gfx/zh" TextureInactive "gfx/zi" TextureMinimap "gfx/zm" Visible true LevelType Classic LevelName "Vale01" }
City Memphis { DisplayName "Memphis" MapLocation "City_Memphis" TextureLarge "gfx/l" TextureSmall "gfx/s" TextureHighlight "gfx/h" TextureInactive "gfx/i" TextureMinimap "gfx/m" Visible true LevelType Classic LevelName "Vale02"
  ArtifactFragment Frag_City }
City Kashgar { DisplayName "Kashgar" MapLocation "City_Kashgar" TextureLarge "gfx/l" TextureSmall "gfx/s" TextureHighlight "gfx/h" TextureInactive "gfx/i" TextureMinimap "gfx/m" Visible true LevelType Classic LevelName "Vale01" }
City Hotan { DisplayName "Hotan" MapLocation "City_Hotan" TextureLarge "gfx/l" TextureSmall "gfx/s" TextureHighlight "gfx/h" TextureInactive "gfx/i" TextureMinimap "gfx/m" Visible true LevelType Classic LevelName "Vale03" }
PathSection Zemti_Memphis_01 { DisplayName "a" MapPathSection "Zemti_Memphis_01" LevelType Classic LevelName "Vale01" }
PathSection Zemti_Memphis_02 { DisplayName "b" MapPathSection "Zemti_Memphis_02" LevelType Survival LevelName "Vale01"
  ArtifactFragment Frag_Section }
PathSection Kashgar_Hotan_03 { DisplayName "c" MapPathSection "Kashgar_Hotan_03" LevelType Classic LevelName "Vale02" }
Path Zemti_Memphis { DisplayName "zm" CityA Zemti CityB Memphis PathSections { Zemti_Memphis_01 Zemti_Memphis_02 } Visible true Blocked false }
Path Kashgar_Hotan { DisplayName "kh" CityA Kashgar CityB Hotan PathSections { Kashgar_Hotan_03 } Visible true Blocked false }
SunDisc Distant { DisplayName "d" AnimationPath "a" EffectEmitter "e" UnlockAfter 99 TexturePath "t/" TextureNormal "n"
  TextureHighlight "h" TextureDisabled "x" }
CanopicJar Jar1 { DisplayName "j" TexturePath "t/" TextureNormal "n" TextureHighlight "h" }
Thief Sneak { DisplayName "s" AnimationPath "a" EffectEmitter "e" Placement 1 Speed 1 LevelName "Vale01" CanopicJar "Jar1" }
RegionMapping Delta_East { RegionA Delta DirectionA East RegionB East }
CityMapping Zemti_Memphis { CityA Zemti DirectionA East CityB Memphis }
)";

// What the fake map saw. Written on the loader thread too.
struct MapLog {
  // Each counter counts calls on any FakeMap sharing this log. They are atomic because LoadMap,
  // and perhaps other calls, run on the campaign's loader thread while the test thread reads them
  // between frames.
  std::atomic<int> made{0}, loads{0}, unloads{0}, calculations{0}, draws{0}, updates{0}, huds{0}, clears{0};
  std::atomic<bool> loadResult{true};
  std::atomic<bool> throwOnLoad{false};
  // When set, LoadMap passes this gate before it counts the load. A test can then hold the map
  // loader inside LoadMap while it runs frames, ends or deletes the campaign.
  Gate* gate = nullptr;
  // Set by CalculateMap. The first test compares it with the test's own thread to show that the
  // map is laid out on the main thread, not on the loader.
  std::thread::id calculatedOn;
  // True when the statistics already held the starting city "Zemti" as visited at the moment
  // CalculateMap ran. The first test expects this, so the starting city is reached before the map
  // is laid out.
  bool startVisitedWhenCalculated = false;
  // Every section name handed to the thief check, in call order. A won section shows up twice in
  // the travel test.
  std::vector<std::string> thiefChecks;
  std::string tutorial = "<none>";
};

// Stands in for the adventure map. It keeps no state of its own: every call is counted or recorded
// in the MapLog it shares by reference, so a map made and destroyed by the campaign can still be
// checked afterwards.
class FakeMap : public AdventureMapView {
 public:
  explicit FakeMap(MapLog& log) : m_log(log) { ++m_log.made; }
  void Draw() override { ++m_log.draws; }
  bool HandleInput(const InputEvent&) override { return true; }
  void Update(float) override { ++m_log.updates; }
  void UpdateSequence() override {}
  void ShowHud() override { ++m_log.huds; }
  void SetActiveTutorial(const std::string& screen) override { m_log.tutorial = screen; }
  void ClearEffects() override { ++m_log.clears; }
  void UnloadMap() override { ++m_log.unloads; }
  // The gate comes before the count. While a test holds the loader here, the load is not yet
  // counted, so after End the count has gone up by exactly one. A set throwOnLoad wins over
  // loadResult.
  bool LoadMap() override {
    if (m_log.gate) m_log.gate->Pass();
    ++m_log.loads;
    if (m_log.throwOnLoad) throw std::runtime_error("the map's file is corrupt");
    return m_log.loadResult;
  }
  // Reads the statistics through GetStatsManager at the time of the call. A city reached later
  // does not change what it records.
  void CalculateMap() override {
    ++m_log.calculations;
    m_log.calculatedOn = std::this_thread::get_id();
    const StatsManager* stats = GetStatsManager();
    m_log.startVisitedWhenCalculated = stats && stats->IsCityVisited("Zemti");
  }
  // The section name is copied, so later changes to the player's place do not alter the log.
  void ProcessThiefCheckForSinglePathSection(const std::string& section) override {
    m_log.thiefChecks.push_back(section);
  }

 private:
  MapLog& m_log;
};

// Counters for the sessions made through the fixture's session maker. alive goes up in each
// FakeSession's constructor and down in its destructor. Tests check that it is 0 after the
// campaign ends or fails, so no session outlives its level.
struct SessionLog {
  // advanced counts AdvanceToNextLevel calls. The travel test expects one after the first level is
  // chosen.
  std::atomic<int> made{0}, alive{0}, advanced{0}, updates{0}, draws{0};
  // Set from the maker's finalLevel argument for the session made last.
  std::atomic<bool> lastFinal{false};
  // What the last session was told to show as "stage - level".
  std::atomic<int> stage{-2}, level{-2};
};

// Owns the scene the campaign built for the level and returns it from GetScene. Destroying the
// session therefore destroys the scene too.
class FakeSession : public CampaignLevelSession {
 public:
  // Counts both made and alive here, so made minus alive is the number of sessions already
  // destroyed.
  FakeSession(std::unique_ptr<Scene> scene, SessionLog& log) : m_scene(std::move(scene)), m_log(log) {
    ++m_log.made;
    ++m_log.alive;
  }
  ~FakeSession() override { --m_log.alive; }
  Scene* GetScene() override { return m_scene.get(); }
  void AdvanceToNextLevel() override { ++m_log.advanced; }
  void Update(double) override { ++m_log.updates; }
  void Draw() override { ++m_log.draws; }
  bool OnInput(const InputEvent&) override { return true; }
  // Only the latest call is kept. The bonus level sets level to -1, which the travel test checks.
  void SetStageAndLevel(int stage, int level) override {
    m_log.stage = stage;
    m_log.level = level;
  }

 private:
  std::unique_ptr<Scene> m_scene;
  SessionLog& m_log;
};

// Records the events a test names, in firing order.
class EventSpy {
 public:
  // Registers one handler per name. Each fired event is recorded as its name, plus ":" and a
  // detail when one of the listed keys is present. The keys are tried in order and the last one
  // found wins. For example, "GiveFragment" fired with a "Name" of "Frag_Section" is recorded as
  // "GiveFragment:Frag_Section".
  explicit EventSpy(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      m_connections.push_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& params) {
        std::string detail;
        for (const char* key : {"CityName", "PathSectionName", "Name", "SunDiscName", "StoryName"}) {
          std::string value;
          if (params.Get(key, &value) == NamedParams::kFound) detail = value;
        }
        // Handlers may fire on the loader thread, so the two vectors are appended under the lock.
        // The test reads them only after the frames it runs.
        std::lock_guard<std::mutex> lock(m_lock);
        fired.push_back(detail.empty() ? std::string(name) : std::string(name) + ":" + detail);
        // The thread of each firing is kept beside its name. The first test uses it to check that
        // "CityReached" fires on the main thread.
        threads.push_back(std::this_thread::get_id());
      }));
    }
  }
  // Disconnecting stops the handlers, which capture this, from running after the spy is gone. Some
  // tests make a new spy inside each case's loop.
  ~EventSpy() {
    for (auto& c : m_connections) c.disconnect();
  }
  std::vector<std::string> fired;
  std::vector<std::thread::id> threads;

 private:
  std::mutex m_lock;
  std::vector<EventConnection> m_connections;
};

// The campaign under test with hooks for the loader: a gate and a thrower inside the level reader,
// a record of every level read, and a switch for whether a profile counts as selected.
class TestAdventure : public AdventureCampaign {
 public:
  // When set, the wrapped level reader passes this gate before reading, so a test can hold a level
  // loader mid-read.
  Gate* readGate = nullptr;
  // When set, it is called inside the level reader. A throw from it reaches the campaign as a
  // failed level load.
  std::function<void()> readThrower;
  bool profileSelected = true;
  // levelsRead may be appended on the loader thread, so tests that can race a loader lock readLock
  // before reading it.
  std::vector<std::string> levelsRead;  // "<mode>/<file>", main thread after the load
  std::mutex readLock;

  // The loader reads this object's members.
  ~TestAdventure() override { WaitForLoader(); }

  using AdventureCampaign::LeaveCallbackForTest;
  using AdventureCampaign::RaiseEvent;

 protected:
  void PrepareLoadRequest(LevelLoadRequest& request) override {
    // The reader is copied before it is replaced. The wrapper calls this copy, not
    // request.readLevel, which by then is the wrapper itself.
    auto defaultRead = request.readLevel;
    request.readLevel = [this, defaultRead](const LevelLoadRequest& r) {
      if (readGate) readGate->Pass();
      if (readThrower) readThrower();
      {
        std::lock_guard<std::mutex> lock(readLock);
        // The record is taken before the read. A level whose file is missing is still listed, even
        // though its load then fails.
        levelsRead.push_back(r.mode + "/" + r.fileName);
      }
      return defaultRead ? defaultRead(r)
                         : LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), r.mode, r.fileName, false, "");
    };
    request.makeScene = [](LevelData& level, GameCampaignBehavior& behaviour) -> std::unique_ptr<Scene> {
      return std::make_unique<QuietScene>(&level, &behaviour);
    };
  }
  // The cliffhanger test's "no player" case clears this, and no cliffhanger plays then.
  bool IsProfileSelected() const override { return profileSelected; }
};

// Each test gets its own data tree with the difficulty data, level files, a small campaign map and
// ranks. It also gets data and statistics managers, and installs fake map and session makers that
// log into the fixture's own fields.
class AdventureCampaignTest : public DataTest {
 public:
  // The peer is bound to this fixture's statistics, so its accessors set the player's city,
  // section, destination, thief and other records directly, without playing to them.
  AdventureCampaignTest() : peer(stats) {
    PutFromSourceData(GameDifficulty::kDataFileName);
    // The level files are written empty apart from the Survival one, which is copied from the
    // source data. The campaign's reads of these files succeed in the tests. Removing one makes
    // the level load fail, as the failure test shows.
    for (const char* level : {"levels/Classic/Vale01.lvl", "levels/Classic/Vale02.lvl", "levels/Classic/Vale03.lvl",
                              "levels/TreasureHunter/Vale01.lvl",
                              "levels/Battle/Vale01.lvl"}) {
      Put(level, "");
    }
    PutFromSourceData("levels/Survival/Vale01.lvl");
    Put("maps/CampaignMaps/Main/CampaignMapInfo.txt", kMapInfo);
    // The map info must be parsed before the starting city and map name are set and before the
    // statistics start up. Every campaign made later reads its regions, cities and sections from
    // it.
    data.ParseCampaignMapInfo(TeskPath("GameDataPath", "maps/CampaignMaps/Main/CampaignMapInfo.txt"));
    // Gives the "Prologue" story a screen, so a pending "Prologue" story counts as known. The step
    // test shows that "prologue" in lower case is found as well.
    data.GetStoryEntry("Prologue").ScreenName = "StoryScreen";
    data.SetStartingCity("Zemti");
    data.SetMapName("Fixture");
    PutFromSourceData("Ranks.txt");
    stats.Startup();
    // Each map the campaign makes records its name and logs into maps. makeMinigame is left empty,
    // so a completed artifact is handed over at once instead of through a minigame.
    AdventureMapLink::Install({.makeMap = [this](const std::string& name) -> std::unique_ptr<AdventureMapView> {
                                 mapNames.push_back(name);
                                 return std::make_unique<FakeMap>(maps);
                               },
                               .makeMinigame = {}});
    // Ignores the stage, level and the first flag it is given and records only finalLevel. Each
    // session shares the fixture's SessionLog.
    GetCampaignLevelSessionMaker() = [this](std::unique_ptr<Scene> scene, int, int, bool,
                                            bool finalLevel) -> std::unique_ptr<CampaignLevelSession> {
      sessions.lastFinal = finalLevel;
      return std::make_unique<FakeSession>(std::move(scene), sessions);
    };
  }
  // The map link, session maker and game clock are process-wide. They are cleared here so that the
  // next test does not reach into this fixture's logs or a dead clock.
  ~AdventureCampaignTest() override {
    AdventureMapLink::Remove();
    GetCampaignLevelSessionMaker() = nullptr;
    SetCampaignGameClock(nullptr);
  }

  void RemoveFile(const std::string& name) { tree->Remove(name); }

  // The campaign reads the campaign data here but is not started. Tests that need a change between
  // construction and Start use this rather than StartOnMap.
  std::unique_ptr<TestAdventure> Make() {
    auto campaign = std::make_unique<TestAdventure>();
    campaign->ReadCampaignData();
    return campaign;
  }

  // Frames until the campaign leaves its loading state.
  static void RunWhileLoading(A& campaign) {
    // Runs frames for as long as the state is one of the four loading states. The map and level
    // loaders finish on their own thread, and a frame is what moves the campaign on once they are
    // done.
    for (int state = campaign.GetState();
         state == A::kLoadingMap || state == A::kLoadingLevel || state == A::kLoadingBonusLevel ||
         state == A::kLoadingThiefLevel;
         state = campaign.GetState()) {
      campaign.Update();
    }
  }

  // A new player's adventure, up to the map.
  std::unique_ptr<TestAdventure> StartOnMap() {
    auto campaign = Make();
    campaign->Start();
    RunWhileLoading(*campaign);
    // This is an EXPECT, not an ASSERT, because a fatal assertion cannot return from a function
    // that yields a value. Callers assert on the state again where they need it.
    EXPECT_EQ(campaign->GetState(), A::kCampaignMap);
    return campaign;
  }

  // Fires "DestinationSelected" as the map screen would, then runs one frame to leave the map and
  // waits out the level load. Afterwards the campaign is normally playing the first level on the
  // way to the city.
  void ChooseDestination(A& campaign, const std::string& city) {
    NamedParams params;
    params.Set("DestinationCity", city);
    EventSystem::Get().FireEvent("DestinationSelected", &params);
    campaign.Update();  // the map sees the destination and leaves for the level
    RunWhileLoading(campaign);
  }

  CampaignDataManager data;
  // Declared before the peer, which is built from it in the constructor, so the statistics exist
  // by then.
  StatsManager stats;
  StatsManagerTestPeer peer;
  MapLog maps;
  SessionLog sessions;
  std::vector<std::string> mapNames;
  // A default input event, used only to see whether the campaign takes input in a given state.
  InputEvent key{};
};

// A new player: Start begins the map load, the loader runs, the starting city is reached on the
// main thread before CalculateMap, and the map then takes frames and input. An End followed by a
// new Start reaches no city again.
TEST_F(AdventureCampaignTest, ANewPlayerReachesTheStartingCityOnTheMainThreadBeforeTheMapIsLaidOut) {
  EventSpy spy({"CityReached", "NextCampaignStep"});
  auto campaign = Make();
  EXPECT_EQ(campaign->GetName(), "adventure");
  EXPECT_EQ(campaign->GetStartingCity(), "Zemti");
  campaign->Start();
  EXPECT_EQ(campaign->GetState(), A::kLoadingMap);
  // The map is made during Start, under the map name set in the data.
  EXPECT_EQ(mapNames, std::vector<std::string>{"Fixture"});
  // Nothing is drawn nor taken from the loading screen.
  EXPECT_FALSE(campaign->OnInput(key));
  campaign->Draw();
  RunWhileLoading(*campaign);
  ASSERT_EQ(campaign->GetState(), A::kCampaignMap);
  EXPECT_EQ(maps.made, 1);
  // One unload together with one load: loading the map here also unloads it first.
  EXPECT_EQ(maps.unloads, 1);
  EXPECT_EQ(maps.loads, 1);
  EXPECT_EQ(maps.calculations, 1);
  EXPECT_EQ(maps.huds, 1);
  EXPECT_EQ(maps.calculatedOn, std::this_thread::get_id());
  EXPECT_TRUE(maps.startVisitedWhenCalculated);
  // "NextCampaignStep" fires before "CityReached:Zemti", so the step is announced before the city
  // is reached.
  ASSERT_EQ(spy.fired, (std::vector<std::string>{"NextCampaignStep", "CityReached:Zemti"}));
  EXPECT_EQ(spy.threads[1], std::this_thread::get_id());
  EXPECT_EQ(stats.GetCurrentCity(), "Zemti");

  campaign->Draw();
  campaign->Update();
  EXPECT_EQ(maps.draws, 1);
  EXPECT_EQ(maps.updates, 1);
  EXPECT_TRUE(campaign->OnInput(key));
  EXPECT_FALSE(campaign->IsFinished());

  // A visited starting city is not reached again on the next map load.
  campaign->End();
  // End returns the campaign to its initial state and clears the map's effects, yet the campaign
  // is not finished. The test can start it again right away.
  EXPECT_EQ(campaign->GetState(), A::kInitial);
  EXPECT_EQ(maps.clears, 1);
  EXPECT_FALSE(campaign->IsFinished());
  campaign->Start();
  RunWhileLoading(*campaign);
  // Counted over both starts: the second start finds Zemti already visited.
  EXPECT_EQ(std::count(spy.fired.begin(), spy.fired.end(), "CityReached:Zemti"), 1);
}

// From Zemti to Memphis: one level for each of the two sections, then Memphis's own level, then
// Delta's bonus level because the region is now complete, and finally back to the map. Each win
// fires its events and each "NextLevel" loads the next choice.
TEST_F(AdventureCampaignTest, TravellingPlaysOneLevelPerSectionThenReachesTheCity) {
  EventSpy spy({"CityReached", "PathSectionReached", "PathCompleted", "GiveFragment", "MoveThief"});
  auto campaign = StartOnMap();
  spy.fired.clear();
  ChooseDestination(*campaign, "Memphis");
  ASSERT_EQ(campaign->GetState(), A::kPlayingLevel);
  // The first section names no fragment, so the level offers no artifact chest.
  EXPECT_TRUE(ShouldSpawnArtifact == false);
  EXPECT_EQ(sessions.advanced, 1);
  // The heads-up display's "stage - level": the first road, its first level.
  EXPECT_EQ(sessions.stage, 0);
  EXPECT_EQ(sessions.level, 0);
  ASSERT_NE(campaign->GetBehavior(), nullptr);
  EXPECT_EQ(campaign->GetBehavior()->GetName(), "adventure");

  EventSystem::Get().FireEvent("GameWonBeginFanfare");
  EXPECT_EQ(spy.fired, (std::vector<std::string>{"PathSectionReached:Zemti_Memphis_01", "MoveThief"}));
  // The section just won is checked for the thief twice over.
  EXPECT_EQ(maps.thiefChecks, (std::vector<std::string>{"Zemti_Memphis_01", "Zemti_Memphis_01"}));
  EventSystem::Get().FireEvent("NextLevel");
  RunWhileLoading(*campaign);
  ASSERT_EQ(campaign->GetState(), A::kPlayingLevel);
  // The second section names a fragment: the level offers it.
  EXPECT_TRUE(ShouldSpawnArtifact == true);
  EXPECT_EQ(sessions.level, 1);

  spy.fired.clear();
  EventSystem::Get().FireEvent("GameWonBeginFanfare");
  // The fragment named by the second section is given after the section is reached and the thief
  // has moved.
  EXPECT_EQ(spy.fired, (std::vector<std::string>{"PathSectionReached:Zemti_Memphis_02", "MoveThief", "GiveFragment:Frag_Section"}));
  EventSystem::Get().FireEvent("NextLevel");
  RunWhileLoading(*campaign);
  // No section left: the city's own level, with the city's fragment.
  ASSERT_EQ(campaign->GetState(), A::kPlayingLevel);
  EXPECT_TRUE(ShouldSpawnArtifact == true);
  EXPECT_EQ(sessions.stage, 0);
  EXPECT_EQ(sessions.level, 2);

  spy.fired.clear();
  EventSystem::Get().FireEvent("GameWonBeginFanfare");
  // Reaching the city completes the path, gives the city's fragment and clears the destination.
  // The player's current city becomes Memphis.
  EXPECT_EQ(spy.fired, (std::vector<std::string>{"CityReached:Memphis", "PathCompleted", "GiveFragment:Frag_City"}));
  EXPECT_EQ(stats.GetCurrentCity(), "Memphis");
  EXPECT_EQ(stats.GetDestinationCity(), "");
  EventSystem::Get().FireEvent("NextLevel");
  // The region is complete and has a bonus level: it comes before the map.
  RunWhileLoading(*campaign);
  ASSERT_EQ(campaign->GetState(), A::kPlayingBonusLevel);
  // The bonus level shows no road number: its level is set to -1.
  EXPECT_EQ(sessions.level, -1) << "a bonus level";
  EventSystem::Get().FireEvent("GameWonBeginFanfare");
  EXPECT_TRUE(stats.IsRegionBonusLevelWon("Delta"));
  EventSystem::Get().FireEvent("NextLevel");
  RunWhileLoading(*campaign);
  EXPECT_EQ(campaign->GetState(), A::kCampaignMap);
  EXPECT_EQ(sessions.alive, 0);
  // One read per level played, in order: first section (Classic Vale01), second section (Survival
  // Vale01), Memphis (Classic Vale02), and Delta's bonus (TreasureHunter Vale01).
  ASSERT_EQ(campaign->levelsRead.size(), 4u);
  EXPECT_EQ(campaign->levelsRead[0], "Classic/Vale01.lvl");
  EXPECT_EQ(campaign->levelsRead[1], "Survival/Vale01.lvl");
  EXPECT_EQ(campaign->levelsRead[2], "Classic/Vale02.lvl");
  EXPECT_EQ(campaign->levelsRead[3], "TreasureHunter/Vale01.lvl");
}

// A region's bonus level comes at each step in the region until it is won,
// also after the player left the adventure and came back; once won it
// never comes again, in a campaign started afresh from the same records.
TEST_F(AdventureCampaignTest, ARegionsBonusLevelComesUntilItIsWonAndNeverAgain) {
  // With both Delta cities visited, the next step finds the region complete and its bonus not yet
  // won.
  auto campaign = StartOnMap();
  peer.visitedCities() = {"Zemti", "Memphis"};
  campaign->NextCampaignStep();
  RunWhileLoading(*campaign);
  ASSERT_EQ(campaign->GetState(), A::kPlayingBonusLevel);
  // The player leaves for the menus and comes back ("Continue").
  auto startAgain = [&] {
    campaign->End();
    campaign.reset();
    campaign = Make();
    campaign->Start();
    RunWhileLoading(*campaign);
  };
  // Lost and left: offered again.
  startAgain();
  ASSERT_EQ(campaign->GetState(), A::kPlayingBonusLevel);
  EventSystem::Get().FireEvent("GameWonBeginFanfare");
  EXPECT_TRUE(stats.IsRegionBonusLevelWon("Delta"));
  EventSystem::Get().FireEvent("NextLevel");
  RunWhileLoading(*campaign);
  EXPECT_EQ(campaign->GetState(), A::kCampaignMap);
  // The next start, and every step after it in the region, go to the map.
  startAgain();
  // Once the bonus is won, neither a fresh start nor a further step loads any bonus. The record of
  // reads in the new campaign holds no TreasureHunter level.
  EXPECT_EQ(campaign->GetState(), A::kCampaignMap);
  campaign->NextCampaignStep();
  EXPECT_EQ(campaign->GetState(), A::kCampaignMap);
  EXPECT_EQ(std::count(campaign->levelsRead.begin(), campaign->levelsRead.end(), "TreasureHunter/Vale01.lvl"), 0);
  campaign->End();
}

// A thief trapped on the road is battled between two of its levels: the
// display names the battle, and the road's next level keeps its own number,
// so no two levels in a row show the same "stage - level".
TEST_F(AdventureCampaignTest, ABattleIsNamedAndTheRoadsLevelsKeepTheirNumbers) {
  // A thief trapped after the first section sends the next load to the thief's battle. After that
  // battle the road resumes with its second level.
  auto campaign = StartOnMap();
  ChooseDestination(*campaign, "Memphis");
  ASSERT_EQ(campaign->GetState(), A::kPlayingLevel);
  std::vector<std::string> shown = {FormatStageAndLevel(sessions.stage, sessions.level)};
  EventSystem::Get().FireEvent("GameWonBeginFanfare");
  // Set after the win and before "NextLevel", as if the section just reached had trapped the
  // thief.
  peer.trappedThief() = "Sneak";  // the section just reached held the thief
  EventSystem::Get().FireEvent("NextLevel");
  RunWhileLoading(*campaign);
  ASSERT_EQ(campaign->GetState(), A::kPlayingThiefLevel);
  shown.push_back(FormatStageAndLevel(sessions.stage, sessions.level));
  EventSystem::Get().FireEvent("GameWonBeginFanfare");
  // The thief must be cleared before "NextLevel". If it were still trapped, the next step would
  // choose another battle.
  peer.trappedThief().clear();  // captured on its results page
  EventSystem::Get().FireEvent("NextLevel");
  RunWhileLoading(*campaign);
  ASSERT_EQ(campaign->GetState(), A::kPlayingLevel);
  shown.push_back(FormatStageAndLevel(sessions.stage, sessions.level));
  // Shown as one-based numbers: stage 0, level 0 shows as "1 - 1". The battle shows its name in
  // place of a number, and the road's next level is "1 - 2".
  EXPECT_EQ(shown, (std::vector<std::string>{"1 - 1", "1 - #Battle", "1 - 2"}));
  campaign->End();
}

// A restart replays the level the campaign last loaded, even when the player's records now point
// somewhere else. "NextLevel" drops that memory and returns to choosing from the records.
TEST_F(AdventureCampaignTest, ARestartReplaysTheRememberedLevelWhateverTheChoiceWouldBeNow) {
  auto campaign = StartOnMap();
  ChooseDestination(*campaign, "Memphis");
  ASSERT_EQ(campaign->GetState(), A::kPlayingLevel);
  // The player's place moves on behind the level's back.
  peer.currentPathSection() = "Zemti_Memphis_01";
  EventSystem::Get().FireEvent("RestartLevel");
  RunWhileLoading(*campaign);
  ASSERT_EQ(campaign->GetState(), A::kPlayingLevel);
  // The remembered name and mode are those of the level being played, not of the place the peer
  // moved to.
  EXPECT_EQ(campaign->GetLastLevelName(), "Vale01");
  EXPECT_EQ(campaign->GetLastLevelMode(), "Classic");
  ASSERT_EQ(campaign->levelsRead.size(), 2u);
  EXPECT_EQ(campaign->levelsRead[1], "Classic/Vale01.lvl");
  // "NextLevel" clears the restart: the choice follows the place again.
  EventSystem::Get().FireEvent("NextLevel");
  RunWhileLoading(*campaign);
  // The choice follows the place again: with the player on Zemti_Memphis_01, the next level is the
  // second section's Survival level.
  EXPECT_EQ(campaign->levelsRead.back(), "Survival/Vale01.lvl");
  // Ending in a level still remembers it.
  campaign->End();
  // End keeps the last level's mode, which is Survival here after the level played last.
  EXPECT_EQ(campaign->GetLastLevelMode(), "Survival");
  EXPECT_EQ(sessions.alive, 0);
}

// The chest of a level that offers a fragment belongs to the adventure: a
// practice level played after the adventure was left has none, and a value
// given on the command line before the adventure holds again after it.
TEST_F(AdventureCampaignTest, ALeftAdventureTakesItsArtifactChoiceWithIt) {
  // Each case starts from Zemti with or without a value already in ShouldSpawnArtifact. It then
  // leaves the campaign either through End followed by deletion, or through deletion alone.
  const struct Case {
    const char* what;
    bool before;
    bool ended;  // End() first, as the game does, or only deleted
  } cases[] = {
      {"ended, nothing set before", false, true},
      {"deleted, nothing set before", false, false},
      {"ended, set on the command line before", true, true},
      {"deleted, set on the command line before", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Back in the starting city for each case.
    peer.currentCity() = "Zemti";
    peer.currentPathSection().clear();
    peer.destinationCity().clear();
    // Stands for a value set on the command line before the adventure started.
    ShouldSpawnArtifact = c.before;
    auto campaign = StartOnMap();
    ChooseDestination(*campaign, "Memphis");
    ASSERT_EQ(campaign->GetState(), A::kPlayingLevel);
    EXPECT_FALSE(ShouldSpawnArtifact) << "the first section names no fragment";
    EventSystem::Get().FireEvent("GameWonBeginFanfare");
    EventSystem::Get().FireEvent("NextLevel");
    RunWhileLoading(*campaign);
    ASSERT_EQ(campaign->GetState(), A::kPlayingLevel);
    EXPECT_TRUE(ShouldSpawnArtifact) << "the second section names a fragment";
    if (c.ended) campaign->End();
    campaign.reset();
    // After deletion the global is back to its value from before the campaign started. This holds
    // with or without End, and although the last level had set it to true.
    EXPECT_EQ(static_cast<bool>(ShouldSpawnArtifact), c.before);
  }
  // The global outlives the test, so it is cleared for the tests after it.
  ShouldSpawnArtifact = false;
}

// ChooseLevel is called on its own with the player's records set through the peer. Each row gives
// the kind, any restart name and mode, the records, and the expected mode, name, final flag and
// artifact decision.
TEST_F(AdventureCampaignTest, EachLoadChoosesItsLevel) {
  struct Case {
    const char* what;
    int kind;
    const char* restartName;
    const char* restartMode;
    const char* city;
    const char* section;
    const char* destination;
    const char* thief;
    const char* mode;
    const char* name;
    bool finalLevel;
    bool decides;
    bool spawn;
  } cases[] = {
      {"restart wins over the kind", A::kBonusLevel, "Vale09", "Centipede", "Zemti", "", "", "", "Centipede", "Vale09", false, false, false},
      {"restart needs both texts", A::kNormalLevel, "Vale09", "", "Zemti", "", "Memphis", "", "Classic", "Vale01", false, true, false},
      {"first section", A::kNormalLevel, "", "", "Zemti", "", "Memphis", "", "Classic", "Vale01", false, true, false},
      {"section with a fragment", A::kNormalLevel, "", "", "Zemti", "Zemti_Memphis_01", "Memphis", "", "Survival", "Vale01", false, true, true},
      {"city at the end", A::kNormalLevel, "", "", "Zemti", "Zemti_Memphis_02", "Memphis", "", "Classic", "Vale02", false, true, true},
      {"Hotan is final", A::kNormalLevel, "", "", "Kashgar", "Kashgar_Hotan_03", "HOTAN", "", "Classic", "Vale03", true, true, false},
      {"the section into Hotan is not", A::kNormalLevel, "", "", "Kashgar", "", "Hotan", "", "Classic", "Vale02", false, true, false},
      {"bonus of the region", A::kBonusLevel, "", "", "Memphis", "", "", "", "TreasureHunter", "Vale01", false, false, false},
      {"bonus of a region without one", A::kBonusLevel, "", "", "Kashgar", "", "", "", "TreasureHunter", "", false, false, false},
      {"thief level", A::kThiefLevel, "", "", "Zemti", "", "", "Sneak", "Battle", "Vale01", false, false, false},
      {"an unknown thief", A::kThiefLevel, "", "", "Zemti", "", "", "Nobody", "Battle", "", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer.currentCity() = c.city;
    peer.currentPathSection() = c.section;
    peer.destinationCity() = c.destination;
    peer.trappedThief() = c.thief;
    // The choice depends only on its arguments and the data and statistics passed in. No campaign
    // object is made for this test.
    const AdventureLevelChoice choice = A::ChooseLevel(c.kind, c.restartName, c.restartMode, data, stats);
    EXPECT_EQ(choice.mode, c.mode);
    EXPECT_EQ(choice.name, c.name);
    EXPECT_EQ(choice.finalLevel, c.finalLevel);
    EXPECT_EQ(choice.decidesArtifact, c.decides);
    EXPECT_EQ(choice.spawnArtifact, c.spawn);
    // The thief flag is expected only for the thief kind with an empty restart name, because a
    // restart's level replaces the thief's.
    EXPECT_EQ(choice.thief, c.kind == A::kThiefLevel && *c.restartName == 0);
    EXPECT_TRUE(choice.error.empty());
  }
  // A kind that matches no level kind returns an error instead of a level.
  EXPECT_FALSE(A::ChooseLevel(7, "", "", data, stats).error.empty());
}

// A one-artifact catalogue with a single fragment, so "Scarab" is completed as soon as it is named
// in the records.
const char kScarabCatalogue[] =
    "Artifact Scarab { DisplayName \"Scarab\" NumberOfFragments 1 TexturePath \"gfx/\" TextureFragmentPrefix "
    "\"s\" TextureNormal \"s\" TextureHighlight \"s\" TextureGlow \"s\" }\n";

// Each case arranges the records on the map and takes one step; the state it lands in shows which
// pending item the step chose. Stories come before thieves and artifacts. Names are matched
// without regard to case ("prologue", "scarab", "delta"). At the end of the way no bonus level is
// loaded.
TEST_F(AdventureCampaignTest, TheStepChoosesInItsOrder) {
  ArtifactsManager artifacts;
  artifacts.LoadText(kScarabCatalogue, "Artifacts.txt");
  struct Case {
    const char* what;
    std::function<void(StatsManagerTestPeer&)> arrange;
    int expected;
  } cases[] = {
      {"nothing pending stays on the map", [](StatsManagerTestPeer&) {}, A::kCampaignMap},
      {"a known story", [](StatsManagerTestPeer& p) { p.storyName() = "prologue"; }, A::kStoryPending},
      {"an unknown story is skipped", [](StatsManagerTestPeer& p) { p.storyName() = "Nowhere"; }, A::kCampaignMap},
      {"story before thief",
       [](StatsManagerTestPeer& p) {
         p.storyName() = "Prologue";
         p.trappedThief() = "Sneak";
       },
       A::kStoryPending},
      // Without a minigame maker the artifact is given at once and the map comes back.
      {"an artifact to assemble", [](StatsManagerTestPeer& p) { p.lastCompletedArtifact() = "Scarab"; },
       A::kLoadingMap},
      {"an artifact already given",
       [](StatsManagerTestPeer& p) {
         p.lastCompletedArtifact() = "Scarab";
         p.givenArtifacts() = {"scarab"};
       },
       A::kCampaignMap},
      {"an artifact the catalogue lacks is skipped (a profile from another catalogue)",
       [](StatsManagerTestPeer& p) { p.lastCompletedArtifact() = "Ankh"; }, A::kCampaignMap},
      {"a trapped thief", [](StatsManagerTestPeer& p) { p.trappedThief() = "Sneak"; }, A::kLoadingThiefLevel},
      {"a destination", [](StatsManagerTestPeer& p) { p.destinationCity() = "Memphis"; }, A::kLoadingLevel},
      {"a complete region's bonus", [](StatsManagerTestPeer& p) { p.visitedCities() = {"Zemti", "Memphis"}; }, A::kLoadingBonusLevel},
      {"a complete region's bonus won before",
       [](StatsManagerTestPeer& p) {
         p.visitedCities() = {"Zemti", "Memphis"};
         p.wonBonusRegions() = {"delta"};
       },
       A::kCampaignMap},
      // At the end of the way its cinematic comes (nothing to load), never
      // the bonus level of the region it completes.
      {"the end of the way, its region's bonus due",
       [](StatsManagerTestPeer& p) {
         p.visitedCities() = {"Zemti", "Kashgar", "Hotan"};
         p.currentCity() = "Hotan";
       },
       A::kCampaignMap},
      {"the end of the way after its cinematic, its region's bonus due",
       [](StatsManagerTestPeer& p) {
         p.visitedCities() = {"Zemti", "Kashgar", "Hotan"};
         p.currentCity() = "Hotan";
         EventSystem::Get().FireEvent("ViewedFinalCinematicPart2");
       },
       A::kCampaignMap},
  };
  // Gives East a bonus too, so that the last two cases have a complete region with a bonus due,
  // which the step must still pass over.
  data.SetRegionBonusLevel("East", "Vale01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from empty records and a fresh campaign, so nothing one case arranged leaks
    // into the next.
    stats.ResetStats();
    auto campaign = StartOnMap();
    c.arrange(peer);
    campaign->NextCampaignStep();
    int state = campaign->GetState();
    // The one-frame pending states move on at the next update.
    if (state == A::kArtifactMinigamePending) {
      campaign->Update();
      state = campaign->GetState();
    }
    EXPECT_EQ(state, c.expected);
    campaign->End();
  }
}

// With no minigame maker, the frame after the step shows the minigame's description, gives the
// artifact and sets the artifact's story, in that order. No story by that name exists here, so the
// step ends on the map.
TEST_F(AdventureCampaignTest, WithoutAMinigameTheCompletedArtifactIsGivenAtOnce) {
  EventSpy spy({"GiveArtifact", "SetStory", "UIMakeArtifactMinigameDescriptionAppear"});
  ArtifactsManager artifacts;
  artifacts.LoadText(kScarabCatalogue, "Artifacts.txt");
  // The statistics' part of "GiveArtifact".
  EventConnection catalogue = EventSystem::Get().RegisterHandler("GiveArtifact", [this](const NamedParams& params) {
    std::string name;
    params.Get("Name", &name);
    peer.givenArtifacts().push_back(name);
  });
  auto campaign = StartOnMap();
  peer.lastCompletedArtifact() = "Scarab";
  campaign->NextCampaignStep();
  ASSERT_EQ(campaign->GetState(), A::kArtifactMinigamePending);
  campaign->Update();
  EXPECT_EQ(spy.fired, (std::vector<std::string>{"UIMakeArtifactMinigameDescriptionAppear", "GiveArtifact:Scarab",
                                                 "SetStory:ScarabArtifactReceived"}));
  // No such story here: the step went back to the map.
  RunWhileLoading(*campaign);
  EXPECT_EQ(campaign->GetState(), A::kCampaignMap);
  // Disconnected by hand because the handler captures this fixture's peer.
  catalogue.disconnect();
}

// The minigame's help comes until the profile holds it as viewed, the
// artifact's usage help until the profile holds that artifact's as seen:
// neither comes again at every assembly.
TEST_F(AdventureCampaignTest, TheArtifactHelpsComeOnlyUntilTheProfileHoldsThemSeen) {
  // A minigame that does nothing. Its only purpose is to let the campaign reach the minigame
  // state.
  struct Minigame : ArtifactMinigameView {
    void Begin() override {}
    void Update(float) override {}
    void Draw() override {}
  };
  // The profile's two answers: the minigame's help is viewed when the flag is set, and an
  // artifact's usage is seen only when its name equals seenUsage.
  struct Profile : SessionProfile {
    bool minigameHelp = false;
    std::string seenUsage;
    bool HasViewedArtifactMiniGameHelp() const override { return minigameHelp; }
    bool HasSeenArtifactUsage(const std::string& artifact) const override { return artifact == seenUsage; }
  };
  // Reinstalls the map link, now with a minigame maker, so the step leads into the minigame.
  AdventureMapLink::Install({.makeMap = [this](const std::string&) -> std::unique_ptr<AdventureMapView> {
                               return std::make_unique<FakeMap>(maps);
                             },
                             .makeMinigame = [](const std::string&) -> std::unique_ptr<ArtifactMinigameView> {
                               return std::make_unique<Minigame>();
                             }});
  ArtifactsManager artifacts;
  artifacts.LoadText(kScarabCatalogue, "Artifacts.txt");
  std::vector<std::string> tutorials;
  EventConnection spy = EventSystem::Get().RegisterHandler("SetTutorial", [&](const NamedParams& params) {
    std::string name;
    params.Get("TutorialName", &name);
    tutorials.push_back(name);
  });
  struct Case {
    const char* what;
    bool minigameHelp;
    const char* seenUsage;
    std::vector<std::string> expected;
  } cases[] = {
      {"a new player", false, "", {"ArtifactAssemblyTutorial", "ArtifactScarabTutorial"}},
      {"the minigame's help viewed", true, "", {"ArtifactScarabTutorial"}},
      {"another artifact's usage seen", false, "Chariot", {"ArtifactAssemblyTutorial", "ArtifactScarabTutorial"}},
      {"both seen", true, "Scarab", {}},
  };
  Profile profile;
  // The profile is reachable through a global link. Unlink clears that link and disconnects the
  // spy when the test leaves, including through a failed ASSERT inside the loop.
  GetSessionLinks().profile = &profile;
  struct Unlink {
    EventConnection& spy;
    ~Unlink() {
      GetSessionLinks().profile = nullptr;
      spy.disconnect();
    }
  } unlink{spy};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile.minigameHelp = c.minigameHelp;
    profile.seenUsage = c.seenUsage;
    stats.ResetStats();
    auto campaign = StartOnMap();
    peer.lastCompletedArtifact() = "Scarab";
    tutorials.clear();
    campaign->NextCampaignStep();
    ASSERT_EQ(campaign->GetState(), A::kArtifactMinigamePending);
    campaign->Update();
    ASSERT_EQ(campaign->GetState(), A::kArtifactMinigame);
    // The tutorials are compared only after End, so the check covers every "SetTutorial" fired
    // from the step up to leaving the minigame.
    campaign->End();  // leaving the minigame
    EXPECT_EQ(tutorials, c.expected);
  }
}

// TestForCliffhanger fires "NextLevel" until the total game time reaches the limit. The cases show
// that 1799 seconds is short of it and 1800 meets it. It then fires the cliffhanger's two events,
// and only with a profile selected and only if no cliffhanger has played before.
TEST_F(AdventureCampaignTest, TheCliffhangerComesOnceTheTotalGameTimeReachesItsLimit) {
  struct Case {
    const char* what;
    bool profile;
    bool playedBefore;
    std::uint32_t seconds;
    bool endOfLevelUp;
    std::vector<std::string> fired;
  } cases[] = {
      {"one second short", true, false, 1799, false, {"NextLevel"}},
      {"at the limit", true, false, 1800, false, {"PlayCliffhangerStory", "CliffhangerPlayed"}},
      {"no player", false, false, 5000, false, {"NextLevel"}},
      {"only once", true, true, 5000, false, {"NextLevel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stats.ResetStats();
    auto campaign = Make();
    campaign->profileSelected = c.profile;
    peer.cliffhangerPlayed() = c.playedBefore;
    NamedParams time;
    time.Set("Seconds", static_cast<int>(c.seconds));
    // Adds the seconds to the total-time statistic. The statistics were reset just before, so the
    // total equals the case's seconds.
    EventSystem::Get().FireEvent("AddTotalGameTime", &time);
    ASSERT_EQ(stats.GetGlobalStat(kGlobalGameTime), c.seconds);
    // "NextLevel" would run a step; only the names matter here.
    EventSpy spy({"NextLevel", "HideMinimap", "PlayCliffhangerStory", "CliffhangerPlayed"});
    campaign->TestForCliffhanger();
    EXPECT_EQ(spy.fired, c.fired);
  }
}

// Two discs are added to the data. Winning a section finds no disc before the cliffhanger has
// played, and after it finds "Early" only.
TEST_F(AdventureCampaignTest, SunDiscsComeAfterTheCliffhangerOnePerWonSection) {
  data.AddSunDisc(std::make_unique<SunDisc>("Early", "Early", "", "", 0, "", "", ""));
  data.AddSunDisc(std::make_unique<SunDisc>("Late", "Late", "", "", 5, "", "", ""));
  EventSpy spy({"FoundSunDisc"});
  auto campaign = StartOnMap();
  ChooseDestination(*campaign, "Memphis");
  // Before the cliffhanger: none.
  EventSystem::Get().FireEvent("GameWonBeginFanfare");
  EXPECT_TRUE(spy.fired.empty());
  peer.cliffhangerPlayed() = true;
  // The section is cleared so that the next win counts as a new section won.
  peer.currentPathSection().clear();
  EventSystem::Get().FireEvent("GameWonBeginFanfare");
  EXPECT_EQ(spy.fired, std::vector<std::string>{"FoundSunDisc:Early"});
  campaign->End();
}

// A found disc waits for its hand-over on the results page: the next won
// section does not find it again.
TEST_F(AdventureCampaignTest, AFoundDiscAwaitingHandOverIsNotFoundAgain) {
  data.AddSunDisc(std::make_unique<SunDisc>("Early", "Early", "", "", 0, "", "", ""));
  EventSpy spy({"FoundSunDisc"});
  auto campaign = StartOnMap();
  ChooseDestination(*campaign, "Memphis");
  peer.cliffhangerPlayed() = true;
  for (int won = 0; won < 2; ++won) {
    peer.currentPathSection().clear();
    EventSystem::Get().FireEvent("GameWonBeginFanfare");
  }
  EXPECT_EQ(spy.fired, std::vector<std::string>{"FoundSunDisc:Early"});
  // The disc stays recorded as found, waiting for its hand-over, and that is why the second win
  // does not fire "FoundSunDisc" again.
  EXPECT_EQ(stats.GetFoundSunDisc(), "Early");
  campaign->End();
}

// The game clock had already run 100 before Start. The play time counts only the 2.5 that passed
// after it.
TEST_F(AdventureCampaignTest, PlayTimeCountsFromTheStartNotFromTheClocksZero) {
  Clock clock;
  // The fixture's destructor unlinks this clock, which lives on the test's stack.
  clock.Update(100.0);
  SetCampaignGameClock(&clock);
  auto campaign = Make();
  campaign->Start();
  // Nothing has elapsed since Start, so no time is counted.
  EXPECT_DOUBLE_EQ(stats.GetAdventurePlayTime(), 0.0);
  RunWhileLoading(*campaign);
  clock.Update(2.5);
  campaign->NextCampaignStep();
  EXPECT_DOUBLE_EQ(stats.GetAdventurePlayTime(), 2.5);
}

// The three map cases are arranged before Start and fail while the map loads. The two level cases
// reach the map first, are arranged there, and fail on the first level. Every case ends finished,
// with its failure text and no session left alive.
TEST_F(AdventureCampaignTest, AMapOrLevelThatCannotBeLoadedReturnsToTheMenusWithAReason) {
  struct Case {
    const char* what;
    std::function<void(AdventureCampaignTest&, TestAdventure&)> arrange;
    bool throughLevel;
    const char* text;
  } cases[] = {
      {"no map maker", [](AdventureCampaignTest&, TestAdventure&) { AdventureMapLink::Remove(); }, false,
       A::kMapLoadFailedText},
      {"the map does not read", [](AdventureCampaignTest& t, TestAdventure&) { t.maps.loadResult = false; }, false,
       A::kMapLoadFailedText},
      {"the map throws", [](AdventureCampaignTest& t, TestAdventure&) { t.maps.throwOnLoad = true; }, false,
       A::kMapLoadFailedText},
      {"the level reader throws",
       [](AdventureCampaignTest&, TestAdventure& c) { c.readThrower = [] { throw std::runtime_error("bad level"); }; },
       true, A::kLevelLoadFailedText},
      {"a level file that is missing",
       [](AdventureCampaignTest& t, TestAdventure&) { t.RemoveFile("levels/Classic/Vale01.lvl"); }, true,
       A::kLevelLoadFailedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stats.ResetStats();
    maps.loadResult = true;
    maps.throwOnLoad = false;
    auto campaign = Make();
    // The level cases reach the map with everything in place. The reader's throw or the missing
    // file is arranged only after that, so the map load itself succeeds.
    if (c.throughLevel) {
      campaign->Start();
      RunWhileLoading(*campaign);
      ASSERT_EQ(campaign->GetState(), A::kCampaignMap);
      c.arrange(*this, *campaign);
      ChooseDestination(*campaign, "Memphis");
    } else {
      c.arrange(*this, *campaign);
      campaign->Start();
      RunWhileLoading(*campaign);
    }
    EXPECT_TRUE(campaign->IsFinished());
    EXPECT_EQ(campaign->GetFailureText(), c.text);
    EXPECT_EQ(sessions.alive, 0);
    // Puts back the level file and the map maker that a case may have removed, so that the next
    // case starts from the same data.
    Put("levels/Classic/Vale01.lvl", "");
    AdventureMapLink::Install({.makeMap = [this](const std::string&) -> std::unique_ptr<AdventureMapView> {
                                 return std::make_unique<FakeMap>(maps);
                               },
                               .makeMinigame = {}});
  }
}

// Ending or deleting the campaign while each loader is held inside its
// work: the end waits for it, and nothing is touched afterwards.
TEST_F(AdventureCampaignTest, EndingOrDeletingDuringEachLoadWaitsForTheLoader) {
  struct Case {
    const char* what;
    int loadingState;
    bool deleteOnly;
  };
  const Case cases[] = {
      {"map, ended", A::kLoadingMap, false},      {"map, deleted", A::kLoadingMap, true},
      {"level, ended", A::kLoadingLevel, false},  {"level, deleted", A::kLoadingLevel, true},
      {"bonus, ended", A::kLoadingBonusLevel, false}, {"thief, deleted", A::kLoadingThiefLevel, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stats.ResetStats();
    // A fresh gate for each case. The loader stops at Pass until Open is called.
    Gate gate;
    auto campaign = Make();
    if (c.loadingState == A::kLoadingMap) {
      // The map case holds the loader inside LoadMap. The level cases hold it inside the level
      // reader.
      maps.gate = &gate;
      campaign->Start();
    } else {
      campaign->Start();
      RunWhileLoading(*campaign);
      ASSERT_EQ(campaign->GetState(), A::kCampaignMap);
      campaign->readGate = &gate;
      // Both records are set, so a normal level has a destination and a thief level has a thief,
      // whichever event the case raises.
      peer.destinationCity() = "Memphis";
      peer.trappedThief() = "Sneak";
      campaign->RaiseEvent(c.loadingState == A::kLoadingLevel       ? A::kPlayLevel
                           : c.loadingState == A::kLoadingBonusLevel ? A::kPlayBonusLevel
                                                                     : A::kPlayThiefLevel);
    }
    ASSERT_EQ(campaign->GetState(), c.loadingState);
    // Waits until the loader is actually held, so the frame, End and deletion below all meet a
    // running loader.
    gate.WaitUntilReached();
    // A frame while the loader is held leaves the state unchanged. The campaign moves on only
    // after the loader is done.
    campaign->Update();  // a frame while the loader is held
    EXPECT_EQ(campaign->GetState(), c.loadingState);
    const int mapLoadsBefore = maps.loads;
    // The gate is opened from another thread because End and deletion block until the loader
    // finishes. Opening it from the test thread would have to come before them.
    std::thread opener([&gate] { gate.Open(); });
    if (!c.deleteOnly) {
      campaign->End();
      // The loader has finished its work by then.
      if (c.loadingState == A::kLoadingMap) {
        EXPECT_EQ(maps.loads, mapLoadsBefore + 1);
      } else {
        std::lock_guard<std::mutex> lock(campaign->readLock);
        EXPECT_EQ(campaign->levelsRead.size(), 1u);
      }
      EXPECT_EQ(campaign->GetState(), A::kInitial);
      // After End no loader runs, and the following frame leaves the campaign initial.
      EXPECT_FALSE(campaign->IsLoaderStarted());
      campaign->Update();
      EXPECT_EQ(campaign->GetState(), A::kInitial);
    }
    // In the delete-only cases this is the point that waits for the loader, through the
    // destructor.
    campaign.reset();
    opener.join();
    maps.gate = nullptr;
    EXPECT_EQ(sessions.alive, 0);
  }
}

// A screen callback taken from a live campaign acts while the campaign exists. A copy called after
// the campaign is deleted does nothing, and the sanitizers would report any touch of freed memory.
TEST_F(AdventureCampaignTest, AScreenCallbackNeverReachesADeletedCampaign) {
  auto campaign = StartOnMap();
  std::function<void()> toLevel = campaign->LeaveCallbackForTest();
  std::function<void()> kept = campaign->LeaveCallbackForTest();
  // With no destination set the section choice is empty, yet the callback still leaves the map.
  kept();  // alive: it leaves for the level (no destination: the section choice is empty)
  EXPECT_NE(campaign->GetState(), A::kCampaignMap);
  campaign.reset();
  toLevel();  // gone: nothing happens (the sanitizers watch)
  SUCCEED();
}

// Events that have no transition for the current state leave it as it is. ShowMap on the map does
// not load the map again, and the listed events, or the same load event raised again, do not
// disturb a level being played.
TEST_F(AdventureCampaignTest, EventsWithoutARowForTheStateChangeNothing) {
  auto campaign = StartOnMap();
  campaign->RaiseEvent(A::kShowMap);
  EXPECT_EQ(campaign->GetState(), A::kCampaignMap);
  EXPECT_EQ(maps.loads, 1);
  campaign->RaiseEvent(A::kPlayBonusLevel);
  RunWhileLoading(*campaign);
  ASSERT_EQ(campaign->GetState(), A::kPlayingBonusLevel);
  // None of these is a transition out of playing a bonus level.
  for (int event : {A::kPlayBonusLevel, A::kAssembleArtifact, A::kMapLoaded, A::kStoryReady}) {
    campaign->RaiseEvent(event);
    EXPECT_EQ(campaign->GetState(), A::kPlayingBonusLevel) << event;
  }
  // A trapped thief is needed so the thief load has a level to choose.
  peer.trappedThief() = "Sneak";
  campaign->RaiseEvent(A::kPlayThiefLevel);
  RunWhileLoading(*campaign);
  ASSERT_EQ(campaign->GetState(), A::kPlayingThiefLevel);
  campaign->RaiseEvent(A::kPlayThiefLevel);
  EXPECT_EQ(campaign->GetState(), A::kPlayingThiefLevel);
  EXPECT_FALSE(campaign->IsFinished());
}

// The command line's "LoadCampaign adventure" makes the campaign while the
// game still loads: it starts on the map the data names once loaded.
TEST_F(AdventureCampaignTest, ACampaignMadeBeforeTheDataLoadedStartsOnTheLoadedMap) {
  data.SetMapName("");
  data.SetStartingCity("");
  auto campaign = Make();
  data.SetMapName("Fixture");
  data.SetStartingCity("Zemti");
  campaign->Start();
  RunWhileLoading(*campaign);
  EXPECT_EQ(mapNames, (std::vector<std::string>{"Fixture"}));
  EXPECT_EQ(campaign->GetStartingCity(), "Zemti");
  EXPECT_EQ(campaign->GetState(), A::kCampaignMap);
}

// The maker registered for the adventure kind turns the campaign file into an AdventureCampaign
// whose starting city comes from the campaign data.
TEST_F(AdventureCampaignTest, TheAdventureFileMakesAnAdventureCampaign) {
  RegisterAdventureCampaignMaker();
  Put("levels/adventure.campaign", "AdventureCampaign\nMapName \"Fixture\"\n");
  std::unique_ptr<CampaignBase> campaign = CreateCampaignFromFile(TeskPath("GameDataPath", "levels/adventure.campaign"));
  // Registering an empty maker for the kind removes this test's maker, so it does not carry over
  // into other tests.
  RegisterCampaignMaker(kAdventureCampaignKind, {});
  ASSERT_NE(campaign, nullptr);
  EXPECT_EQ(campaign->GetName(), "adventure");
  auto* adventure = dynamic_cast<AdventureCampaign*>(campaign.get());
  ASSERT_NE(adventure, nullptr);
  EXPECT_EQ(adventure->GetStartingCity(), data.GetStartingCity());
}

}  // namespace
}  // namespace tesk::scenetests
