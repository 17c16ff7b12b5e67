// The manager's life cycle: the reset of a profile's statistics, the steps
// after a profile was read, the events raised while the profile is read on
// the start-up loading thread, and subscriptions that end with the manager.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/tests/CampaignDataTestSupport.h"
#include "game/stats/EventStat.h"
#include "game/stats/RankTable.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatTestSupport.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk {
namespace {

using stattests::SetValue;

using Names = std::vector<std::string>;

// The test's thread is the main thread while it lives.
struct MainThreadScope {
  // Makes the test's thread the main thread, so events fired from other threads are posted and
  // wait for DeliverPostedEvents here.
  MainThreadScope() { EventSystem::Get().SetMainThread(); }
  ~MainThreadScope() {
    // Posted events are delivered while this thread is still the main thread, before it gives up
    // that role.
    EventSystem::Get().DeliverPostedEvents();
    EventSystem::Get().ClearMainThread();
  }
};

// These are the events raised by a reset and by OnProfileLoaded. Recording all of them shows both
// which ones are raised and in what order.
const Names kProfileEvents = {"UIHideInsaneDifficultySelection", "UIShowInsaneDifficultySelection",
                              "UIDisplayAnkhCoinCount", "SetRankText", "HideContinueGameButton",
                              "ShowContinueGameButton", "ResetProfileStats"};

// A reset builds every list and connects the global, achievement and level statistics to their
// events. The adventure and puzzle statistics are built but left unconnected.
TEST(StatsManagerLifeCycleTest, AResetRebuildsTheStatisticsAndConnectsOnlyThoseOfEveryLevel) {
  StatsManager manager;
  StatsManagerTestPeer peer(manager);
  EventRecorder recorder(kProfileEvents);
  manager.ResetStats();
  // A fresh profile hides the insane selection and the continue button and raises no
  // ResetProfileStats, which OnProfileLoaded raises instead.
  EXPECT_EQ(recorder.heard, (Names{"UIHideInsaneDifficultySelection", "UIDisplayAnkhCoinCount", "SetRankText",
                                   "HideContinueGameButton"}));
  // These asserts come before the loops, because an empty list would let the loops below pass
  // without checking anything.
  ASSERT_FALSE(manager.GetGlobalStats().empty());
  ASSERT_FALSE(manager.GetAchievements().empty());
  ASSERT_FALSE(manager.GetLevelStats().empty());
  ASSERT_FALSE(peer.adventureStats().empty());
  ASSERT_FALSE(peer.puzzleStats().empty());
  for (const auto* list : {&manager.GetGlobalStats(), &manager.GetAchievements(), &manager.GetLevelStats()}) {
    for (const auto& stat : *list) EXPECT_TRUE(stat->IsConnected()) << stat->GetEventName();
  }
  for (const auto* list : {&peer.adventureStats(), &peer.puzzleStats()}) {
    for (const auto& stat : *list) EXPECT_FALSE(stat->IsConnected()) << stat->GetEventName();
  }
}

TEST(StatsManagerLifeCycleTest, ASecondResetLeavesNoStatisticOfTheFirstListening) {
  StatsManager manager;
  manager.ResetStats();
  // The name is copied because the second reset replaces the statistic it belongs to.
  const std::string event = manager.GetGlobalStats().front()->GetEventName();
  const std::size_t listening = EventSystem::Get().GetOrCreateEvent(event).num_slots();
  manager.ResetStats();
  // An equal slot count shows the replaced statistics were disconnected. Otherwise the count would
  // grow by the first set's slots.
  EXPECT_EQ(EventSystem::Get().GetOrCreateEvent(event).num_slots(), listening);
}

// The first group of expectations is cleared by a reset. The last four are left as they were,
// because the chunk read sets them itself.
TEST(StatsManagerLifeCycleTest, AResetEmptiesTheProgressAndKeepsWhatTheChunkReadOverwrites) {
  StatsManager manager;
  StatsManagerTestPeer peer(manager);
  peer.visitedCities() = {"Memphis"};
  peer.givenFragments() = {"Scarab_01"};
  peer.sunDiscCities()["SunDisc1"] = "Memphis";
  peer.thiefPathSections()["Thief1"] = "A_B_01";
  peer.mapHelpPlayed()["Intro"] = true;
  peer.savedAdventureDifficulty() = "Hard";
  peer.levelsPlayed() = 4;
  peer.cliffhangerPlayed() = true;
  peer.lastGivenFragment() = "Scarab_01";
  peer.receivedCanopicJar() = "CanopicJar01";
  peer.pathsCompleted() = 2;
  peer.givenThieves() = {"Thief1"};
  peer.hasSeenHiddenPathRevealed() = true;
  manager.GetOrCreateMapStats("Vale01");
  manager.ResetStats();
  EXPECT_FALSE(manager.IsCityVisited("Memphis"));
  EXPECT_FALSE(manager.HasFragment("Scarab_01"));
  // Once its map is cleared, a key the manager does not know reads as an empty string.
  EXPECT_EQ(manager.GetSunDiscCity("SunDisc1"), "");
  EXPECT_EQ(manager.GetThiefState("Thief1").pathSection, "");
  EXPECT_FALSE(manager.IsMapHelpPlayed("Intro"));
  EXPECT_EQ(manager.GetSavedAdventureDifficulty(), "");
  EXPECT_EQ(peer.levelsPlayed(), 0);
  EXPECT_FALSE(peer.cliffhangerPlayed());
  // The jar waiting for its box is the player's own, read with the chunk.
  EXPECT_EQ(peer.receivedCanopicJar(), "");
  EXPECT_EQ(peer.lastGivenFragment(), "Scarab_01");
  EXPECT_EQ(peer.pathsCompleted(), 2);
  EXPECT_TRUE(manager.IsThiefGiven("Thief1"));
  EXPECT_TRUE(peer.hasSeenHiddenPathRevealed());
}

// The continue button follows the saved difficulty alone: "Medium" shows it and "" hides it,
// whatever the counts. The insane selection is shown only in the case where achievement 7 is also
// set. A completed adventure with achievement 7 at 0 raises nothing for it.
TEST(StatsManagerLifeCycleTest, ALoadedProfileShowsTheButtonsItsProgressAllows) {
  struct Case {
    const char* name;
    std::uint32_t adventureCompleted;
    const char* difficulty;
    std::uint32_t adventureAchievement;
    Names expected;
  };
  const Case cases[] = {
      {"adventure to continue", 0, "Medium", 0,
       {"UIDisplayAnkhCoinCount", "SetRankText", "ShowContinueGameButton", "ResetProfileStats"}},
      {"nothing saved", 0, "", 0,
       {"UIDisplayAnkhCoinCount", "SetRankText", "HideContinueGameButton", "ResetProfileStats"}},
      // Played to its end, the adventure goes on on its map.
      {"adventure completed", 1, "Medium", 1,
       {"UIDisplayAnkhCoinCount", "SetRankText", "ShowContinueGameButton", "UIShowInsaneDifficultySelection",
        "ResetProfileStats"}},
      {"completed, nothing saved", 1, "", 0,
       {"UIDisplayAnkhCoinCount", "SetRankText", "HideContinueGameButton", "ResetProfileStats"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatsManager manager;
    StatsManagerTestPeer peer(manager);
    // The reset builds the lists, so the indexed statistics below exist before they are set.
    manager.ResetStats();
    SetValue(*peer.adventureStats().at(11), c.adventureCompleted);
    SetValue(*peer.achievements().at(7), c.adventureAchievement);
    peer.savedAdventureDifficulty() = c.difficulty;
    // The recorder is built after the reset, so it hears only what OnProfileLoaded raises, and
    // this never includes UIHideInsaneDifficultySelection.
    EventRecorder recorder(kProfileEvents);
    manager.OnProfileLoaded();
    EXPECT_EQ(recorder.heard, c.expected);
  }
}

TEST(StatsManagerLifeCycleTest, TheRankShownIsThatOfTheFreshOrTheLoadedScore) {
  StatsManager manager;
  StatsManagerTestPeer peer(manager);
  // The table is installed before the first reset, so that reset's SetRankText already carries a
  // rank name.
  peer.rankTable() = std::make_unique<RankTable>(&manager);
  peer.rankTable()->LoadFromText("0 Novice\n1000 Scribe\n2500 Priest\n");
  std::vector<std::string> shown;
  // The scoped connection drops the handler when the test ends.
  boost::signals2::scoped_connection connection = EventSystem::Get().RegisterHandler(
      "SetRankText", [&](const NamedParams& params) {
        std::string text;
        params.Get("Text", &text);
        shown.push_back(text);
      });
  manager.ResetStats();
  // Worked example with thresholds 0, 1000 and 2500: the reset shows Novice for a score of 0. A
  // score of 1200 lies between 1000 and 2500, so the load shows Scribe, and 2500 is the next step.
  SetValue(*manager.GetGlobalStats().at(kGlobalTotalScore), 1200);
  manager.OnProfileLoaded();
  EXPECT_FALSE(manager.CheckRankIncrease());  // the loaded rank is already current
  EXPECT_EQ(manager.GetNextRankPoints(), 2500u);
  // A reset ranks the rebuilt statistics, not those it deleted.
  manager.ResetStats();
  EXPECT_EQ(shown, (Names{"Novice", "Scribe", "Novice"}));
  EXPECT_EQ(manager.GetNextRankPoints(), 1000u);
}

// A reset followed by a load on another thread raises eight events. None reaches its handler until
// the manager's Update runs on the main thread.
TEST(StatsManagerLifeCycleTest, EventsOfAProfileReadOnTheLoadingThreadReachTheirHandlersOnTheMainThread) {
  MainThreadScope mainThread;
  StatsManager manager;
  StatsManagerTestPeer peer(manager);
  EventRecorder recorder(kProfileEvents);
  std::thread loading([&] {
    manager.ResetStats();
    peer.savedAdventureDifficulty() = "Easy";
    manager.OnProfileLoaded();
  });
  loading.join();
  // Draining the posted events delivers none of these, so the manager holds them itself until
  // Update.
  EventSystem::Get().DeliverPostedEvents();
  EXPECT_TRUE(recorder.heard.empty());
  manager.Update();
  // The reset's four events come before the load's four. "Easy" counts as a saved difficulty, so
  // the continue button is shown.
  EXPECT_EQ(recorder.heard, (Names{"UIHideInsaneDifficultySelection", "UIDisplayAnkhCoinCount", "SetRankText",
                                   "HideContinueGameButton", "UIDisplayAnkhCoinCount", "SetRankText",
                                   "ShowContinueGameButton", "ResetProfileStats"}));
  EXPECT_TRUE(recorder.offMainThread.empty());
  // A second Update delivers nothing new, so the held events are cleared once they are delivered.
  manager.Update();
  EXPECT_EQ(recorder.heard.size(), 8u);  // each delivered once
}

TEST(StatsManagerLifeCycleTest, ACityReachedOnALoaderThreadIsRecordedOnTheMainThread) {
  MainThreadScope mainThread;
  CampaignDataManager campaignData;
  // Memphis is made known to the campaign data before the event that names it.
  AddTestCities(campaignData, {"Memphis"});
  StatsManager manager;
  StatsManagerTestPeer peer(manager);
  manager.ResetStats();
  peer.Subscribe();
  // Seventeen prior cities make Memphis the eighteenth.
  for (int i = 1; i <= 17; ++i) peer.visitedCities().push_back("City" + std::to_string(i));
  std::thread loader([] {
    NamedParams params;
    params.Set("CityName", std::string("Memphis"));
    EventSystem::Get().FireEvent("CityReached", &params);
  });
  loader.join();
  // An event fired off the main thread is posted, so neither the visited list nor the achievement
  // changes on the loader thread.
  EXPECT_FALSE(manager.IsCityVisited("Memphis"));
  const EventStat& traveler = *peer.achievements().at(kAchievementTraveler);
  EXPECT_EQ(traveler.GetValue(), 0u);
  EventSystem::Get().DeliverPostedEvents();
  EXPECT_TRUE(manager.IsCityVisited("Memphis"));
  // The 18th city, handled on the main thread, unlocked the traveler there.
  EXPECT_EQ(traveler.GetValue(), 1u);
}

TEST(StatsManagerLifeCycleTest, TheManagersSubscriptionsEndWithIt) {
  // Firing events after the manager is gone shows that no handler still points at it. Every event
  // gets the same parameters, a city name, whatever it expects.
  const Names events = {"CityReached", "StartNewAdventure", "OnShotMatch", "LevelComplete", "UpdateMapHelp"};
  std::vector<std::size_t> before;
  // The counts are taken before the manager exists, so handlers left by other code do not affect
  // the comparison.
  for (const std::string& event : events) before.push_back(EventSystem::Get().GetOrCreateEvent(event).num_slots());
  {
    auto manager = std::make_unique<StatsManager>();
    StatsManagerTestPeer peer(*manager);
    manager->ResetStats();
    peer.Subscribe();
    for (std::size_t i = 0; i < events.size(); ++i) {
      // Subscribe adds at least one slot to each of these events.
      EXPECT_GT(EventSystem::Get().GetOrCreateEvent(events[i]).num_slots(), before[i]) << events[i];
    }
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(EventSystem::Get().GetOrCreateEvent(events[i]).num_slots(), before[i]) << events[i];
    NamedParams params;
    params.Set("CityName", std::string("Memphis"));
    EventSystem::Get().FireEvent(events[i], &params);  // reaches no deleted manager
  }
}

// The running manager is the newest started one that still exists, also
// when the older ends first: once both are gone, none is running, not the
// freed older one.
TEST(StatsManagerLifeCycleTest, ManagersEndedOldestFirstLeaveNoneRunning) {
  // No other test may leave a started manager behind, or the expectations below would compare
  // against it.
  ASSERT_EQ(GetStatsManager(), nullptr);
  auto first = std::make_unique<StatsManager>();
  first->Startup();
  auto second = std::make_unique<StatsManager>();
  second->Startup();
  EXPECT_EQ(GetStatsManager(), second.get());
  // Ending the older manager first does not change which one is running.
  first.reset();
  EXPECT_EQ(GetStatsManager(), second.get());
  second.reset();
  EXPECT_EQ(GetStatsManager(), nullptr);
}

}  // namespace
}  // namespace tesk
