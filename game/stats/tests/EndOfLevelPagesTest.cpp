// The pages of the end-of-level results: which end-of-level screen a level
// gets, the found-item and rank pages before it, the details dialog, and
// the level session that owns the results.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenes/TimeText.h"
#include "game/stats/tests/EndOfLevelTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk::eoltests {
namespace {

using Strings = std::vector<std::string>;
using EndOfLevelPages = EndOfLevelTest;

TEST_F(EndOfLevelPages, EachLevelGetsItsModesScreenTheAdventuresOrTheFinale) {
  struct Case {
    const char* mode;
    const char* campaign;
    const char* level;
    Strings pushed;
  };
  const Case cases[] = {
      {"Classic", "FreePlay", "Vale01", {"EndOfLevelFreePlayClassic"}},
      {"classic", "FreePlay", "Vale01", {"EndOfLevelFreePlayClassic"}},  // the mode's case does not matter
      {"Survival", "Survival", "Vale01", {"EndOfLevelFreePlaySurvival"}},
      {"Centipede", "FreePlay", "Vale01", {"EndOfLevelFreePlayOnslaught"}},
      {"CrossingTheNile", "FreePlay", "Vale01", {"EndOfLevelFreePlayCrossingTheNile"}},
      {"Puzzle", "Puzzle", "Vale01", {"EndOfLevelPuzzleCampaign"}},
      {"Battle", "FreePlay", "Vale01", {"EndOfLevelFreePlayBattle"}},
      {"TreasureHunter", "FreePlay", "Vale01", {}},
      {"TugOfWar", "FreePlay", "Vale01", {}},
      {"TreasureHunter", "Adventure", "Vale01", {"EndOfLevelAdventureClassic"}},
      {"Puzzle", "adventure", "Vale01", {"EndOfLevelAdventureClassic"}},
      {"Classic", "Adventure", "A_11_7", {"EndOfLevelAdventureFinal"}},
      {"Survival", "Adventure", "a_11_7", {"EndOfLevelAdventureFinal"}},
      // A level read from its file is named by its path under the game's
      // data: the finale's is "levels/Classic/A_11_7".
      {"Classic", "Adventure", "levels/Classic/A_11_7", {"EndOfLevelAdventureFinal"}},
      {"Classic", "Adventure", "levels\\Classic\\a_11_7", {"EndOfLevelAdventureFinal"}},
      {"Classic", "Adventure", "levels/Classic/XA_11_7", {"EndOfLevelAdventureClassic"}},
      {"Classic", "Adventure", "levels/A_11_7/Vale01", {"EndOfLevelAdventureClassic"}},
      // The finale needs the adventure: a free-play level of the same name
      // is an ordinary level.
      {"Classic", "FreePlay", "A_11_7", {"EndOfLevelFreePlayClassic"}},
  };
  for (const Case& c : cases) {
    level.SetName(c.level);
    screens.pushed.clear();
    EndOfLevelStatsManager fresh(&stats, &screens);
    Scene& s = MakeScene(c.mode, c.campaign);
    fresh.ShowResults(EndBag(c.campaign, c.mode), s);
    EXPECT_EQ(screens.pushed, c.pushed) << c.mode << " in " << c.campaign << ", level " << c.level;
    EXPECT_EQ(fresh.IsFinalAdventureLevel(), c.pushed == Strings{"EndOfLevelAdventureFinal"}) << c.level;
  }
}

TEST_F(EndOfLevelPages, AnUnknownModeIsLoggedAndShownAsClassic) {
  testing::LogCapture log;
  Show("Snooker");
  EXPECT_EQ(results.GetGameMode(), EndOfLevelGameMode::Classic);
  EXPECT_EQ(screens.pushed, Strings{"EndOfLevelFreePlayClassic"});
  EXPECT_NE(log.All().find("Snooker"), std::string::npos);
}

TEST_F(EndOfLevelPages, TheFragmentPageComesFirstAndTheRankIsAskedOnce) {
  UseRanks("0 Wanderer\n100 Scout\n");
  Fire("AddToScore", "Score", 500);  // the total passed "Scout"
  peer.lastGivenFragment() = "Scarab_fragment_01";
  peer.foundSunDisc() = "SunDisc1";  // the fragment page wins
  peer.givenFragments() = {"Scarab_fragment_01"};
  EventSpy spy({"RankIncreased", "SetRankText", "GiveSunDisc"});
  Show("Classic");
  EXPECT_EQ(screens.pushed, Strings{"ArtifactFragmentReceived"});
  Fire("CheckForFirstArtifactFragment");  // the first fragment ever
  EXPECT_EQ(screens.pushed.back(), "FirstFragmentReceived");
  Fire("ArtifactFragmentReceivedOK");
  EXPECT_EQ(screens.pushed.back(), "NewRank");
  Fire("NewRankOK");
  EXPECT_EQ(screens.pushed,
            (Strings{"ArtifactFragmentReceived", "FirstFragmentReceived", "NewRank", "EndOfLevelFreePlayClassic"}));
  EXPECT_EQ(spy.seen, (Strings{"SetRankText=Scout", "RankIncreased"}));
  EXPECT_FALSE(stats.CheckRankIncrease()) << "the pages asked for the rise already";
}

// The results come before "LevelComplete" adds the level's score to the
// total: the rank a won level reaches is shown on its own results, and asked
// for once. A survival's lost level shows its results without its score ever
// joining the total.
TEST_F(EndOfLevelPages, TheRankPageCountsTheWonLevelsScoreOnce) {
  peer.Subscribe();  // "LevelComplete" folds the level into the totals
  UseRanks("0 Wanderer\n100 Scout\n300 Tracker\n");
  Fire("AddToScore", "Score", 60);
  Fire("AddToLevelScore", "Score", 50);
  EventSpy spy({"RankIncreased", "UISetPointsRequiredForNextRank"});
  Show("Classic");
  EXPECT_EQ(screens.pushed, Strings{"NewRank"});
  EXPECT_EQ(spy.seen, (Strings{"UISetPointsRequiredForNextRank=300", "RankIncreased"}));
  Fire("LevelComplete", "MapName", std::string("Vale01"));  // the score joins the total
  EXPECT_FALSE(stats.CheckRankIncrease()) << "the rise was shown already";
  EXPECT_EQ(stats.GetRankTable()->GetCurrentRankName(), "Scout");

  screens.pushed.clear();
  Fire("AddToLevelScore", "Score", 500);
  EndOfLevelStatsManager lost(&stats, &screens);
  lost.ShowResults(EndBag("Survival", "Survival", false, 40), MakeScene("Survival", "Survival"));
  EXPECT_EQ(screens.pushed, Strings{"EndOfLevelFreePlaySurvival"});
  EXPECT_EQ(stats.GetRankTable()->GetCurrentRankName(), "Scout");
}

// One rank everywhere: the statistics screen names the rank its total score
// reaches, the one the results announced; a total raised outside a level
// (points given at the console) shows there at once and is announced by the
// next results, once.
TEST_F(EndOfLevelPages, TheStatisticsScreenNamesTheRankItsTotalReachesAndARiseIsAnnouncedOnce) {
  peer.Subscribe();
  UseRanks("0 Wanderer\n100 Scout\n300 Tracker\n");
  Fire("AddToScore", "Score", 60);
  Fire("AddToLevelScore", "Score", 50);
  EventSpy rank({"SetRankText"});
  Show("Classic");
  EXPECT_EQ(screens.pushed, Strings{"NewRank"});
  EXPECT_EQ(rank.Last("SetRankText"), "Scout");
  Fire("LevelComplete", "MapName", std::string("Vale01"));

  rank.seen.clear();
  Fire("ShowScreenStats1");
  EXPECT_EQ(rank.Last("SetRankText"), "Scout") << "the statistics screen names no rank or another";

  Fire("AddToScore", "Score", 300);  // 410 in all, past Tracker's 300
  rank.seen.clear();
  Fire("ShowScreenStats1");
  EXPECT_EQ(rank.Last("SetRankText"), "Tracker");
  for (bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "the next results" : "the results after");
    screens.pushed.clear();
    EndOfLevelStatsManager next(&stats, &screens);
    next.ShowResults(EndBag("FreePlay", "Classic"), MakeScene("Classic", "FreePlay"));
    ASSERT_FALSE(screens.pushed.empty());
    EXPECT_EQ(screens.pushed.front() == "NewRank", announced) << screens.pushed.front();
    Fire("LevelComplete", "MapName", std::string("Vale01"));
  }
  EXPECT_EQ(stats.GetRankTable()->GetCurrentRankName(), "Tracker");
}

// The level's completion, which comes right after its results are shown,
// forgets the fragment given in it: the player's OK on that fragment's page
// still leads to the first fragment's page.
TEST_F(EndOfLevelPages, TheFirstFragmentsPageFollowsItsOwnPageAfterTheLevelIsComplete) {
  peer.Subscribe();
  peer.lastGivenFragment() = "Scarab_fragment_01";
  peer.givenFragments() = {"Scarab_fragment_01"};
  Show("Classic");
  ASSERT_EQ(screens.pushed, Strings{"ArtifactFragmentReceived"});
  Fire("LevelComplete", "MapName", std::string("Vale01"));
  Fire("CheckForFirstArtifactFragment");
  EXPECT_EQ(screens.pushed.back(), "FirstFragmentReceived");
  Fire("ArtifactFragmentReceivedOK");
  EXPECT_EQ(screens.pushed.back(), "EndOfLevelFreePlayClassic");
}

TEST_F(EndOfLevelPages, ALaterFragmentGoesStraightOnAndBattlesTellTheirStory) {
  peer.lastGivenFragment() = "Scarab_fragment_02";
  peer.givenFragments() = {"Scarab_fragment_01", "Scarab_fragment_02"};
  peer.currentCity() = "Memphis";
  Show("Battle");
  Fire("CheckForFirstArtifactFragment");
  EXPECT_EQ(screens.pushed, (Strings{"ArtifactFragmentReceived", "MemphisBattleStoryScreen"}));
  Fire("StoryReadOK");
  EXPECT_EQ(screens.pushed.back(), "EndOfLevelFreePlayBattle");
}

TEST_F(EndOfLevelPages, WithoutAFoundItemTheRankPageOrTheScreenComesAtOnce) {
  Show("Battle");  // no story without a found item
  EXPECT_EQ(screens.pushed, Strings{"EndOfLevelFreePlayBattle"});
}

// A page the screens do not define is left out, so the player still
// reaches the end-of-level screen.
TEST_F(EndOfLevelPages, AMissingPageIsSkipped) {
  testing::LogCapture log;
  UseRanks("0 Wanderer\n100 Scout\n");
  Fire("AddToScore", "Score", 500);
  screens.missing = {"NewRank", "ArtifactFragmentReceived"};
  peer.lastGivenFragment() = "Scarab_fragment_02";
  peer.givenFragments() = {"a", "b"};
  Show("Classic");
  EXPECT_EQ(screens.pushed, Strings{"EndOfLevelFreePlayClassic"});
  EXPECT_NE(log.All().find("NewRank"), std::string::npos);
}

// The details' text of the mode; the adventure's (its score joins the
// adventure's total) only in the adventure campaign: its rules played
// elsewhere (the linear campaign, a level loaded alone) say what free play
// says, and a puzzle loaded alone nothing of the puzzle campaign.
TEST_F(EndOfLevelPages, TheDetailsDialogShowsTheModesText) {
  struct Case {
    const char* mode;
    const char* campaign;
    const char* played;  // "NewCampaign"
    Strings events;
  };
  const Case cases[] = {
      {"Classic", "FreePlay", "freeplay", {"HideAllStatsText", "ShowFreePlayClassicModeText"}},
      {"Survival", "Adventure", "adventure", {"HideAllStatsText", "ShowAdventureModeText"}},
      {"Survival", "FreePlay", "freeplay", {"HideAllStatsText", "ShowFreePlayEndlessModeText"}},
      {"Puzzle", "Adventure", "adventure", {"HideAllStatsText"}},
      {"TreasureHunter", "FreePlay", "freeplay", {"HideAllStatsText"}},
      {"Battle", "Adventure", "adventure", {"HideAllStatsText", "ShowTugOfWarModeText"}},
      {"Classic", "Adventure", "linear", {"HideAllStatsText", "ShowFreePlayClassicModeText"}},
      {"Battle", "Adventure", "singlelevel", {"HideAllStatsText", "ShowFreePlayTugOfWarModeText"}},
      {"Puzzle", "Adventure", "singlelevel", {"HideAllStatsText"}},
      {"Puzzle", "puzzle", "puzzle", {"HideAllStatsText", "ShowPuzzleModeText"}},
  };
  for (const Case& c : cases) {
    peer.campaignPlayed() = c.played;
    Show(c.mode, c.campaign);
    EventSpy spy({"HideAllStatsText", "ShowFreePlayClassicModeText", "ShowAdventureModeText",
                  "ShowFreePlayEndlessModeText", "ShowPuzzleModeText", "ShowBonusModeText", "ShowTugOfWarModeText",
                  "ShowFreePlayTugOfWarModeText"});
    screens.pushed.clear();
    Fire("ShowExtendedStatsDialog");
    EXPECT_EQ(spy.seen, c.events) << c.mode << " in " << c.campaign << " of " << c.played;
    EXPECT_EQ(screens.pushed.back(), "ExtendedStats");
  }
}

// A level not won (a lost survival level of the survival campaign) has no
// winning time: the results show how long it lasted.
TEST_F(EndOfLevelPages, ALostLevelShowsHowLongItLasted) {
  Scene& s = MakeScene("Survival", "Survival");
  EventSpy spy({"UISetTimeValue"});
  results.ShowResults(EndBag("Survival", "Survival", /*won*/ false, 75), s);
  EXPECT_EQ(results.GetTally().seconds, 75);
  EXPECT_EQ(spy.Last("UISetTimeValue"), FormatMinutesSeconds(75));
}

TEST_F(EndOfLevelPages, EverySessionOwnsItsResultsAndUpdatesThem) {
  SessionLinks saved = GetSessionLinks();
  GetSessionLinks().screens = &screens;
  InstallEndOfLevelResults();
  {
    auto* sceneOwned = new ModeScene(&level, nullptr, "Classic");
    SceneViewport session(sceneOwned, 1, 1, false);
    auto* owned = dynamic_cast<EndOfLevelStatsManager*>(session.GetResults());
    ASSERT_NE(owned, nullptr);
    Fire("OnGameWon", EndBag("FreePlay", "Classic"));
    EXPECT_EQ(screens.pushed.back(), "EndOfLevelFreePlayClassic");
    Fire("TallyLevelScore");
    EXPECT_TRUE(owned->IsLevelCountUpRunning());
    session.Update(1.0, 0.5);
    EXPECT_FALSE(owned->IsLevelCountUpRunning()) << "the frame step reached the count-up";
  }
  GetSessionLinks() = saved;
}

}  // namespace
}  // namespace tesk::eoltests
