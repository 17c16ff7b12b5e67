// A seeded scripted player wins the sample classic level "Vale01" through
// the single-level campaign, headless, with the player's statistics and
// profile running: the heads-up score follows every match with the growing
// level score; the results follow in order (the "NewRank" page, as the
// total passes ranks, then the end-of-level screen, whose level score
// counts up, with no campaign's total for a level loaded alone); the level's completion folds its score, with
// the end-of-level bonuses, and its coins into the totals once, after the
// coins and treasures of its last moments were caught or lost, so they count
// and the heads-up score never drops behind the results; and back on the
// menus the shop's account holds the coins caught and the points scored.

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/core/StringHelpers.h"
#include "engine/data/LocalizedString.h"
#include "game/campaigns/SingleLevelCampaign.h"
#include "game/campaigns/tests/SampleCatchablesTest.h"
#include "game/flow/profile/tests/ProfileDataTestSupport.h"
#include "game/playfield/BallSetShop.h"
#include "game/scenes/SceneCatchables.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneViewport.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/TrainSceneFakes.h"
#include "game/shooter/FallingCatchable.h"
#include "game/shooter/FallingCatchableTreasure.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/Treasures.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"

namespace tesk::scenetests {
namespace {

// The digits of a localized number (its delimiters taken out).
std::string Digits(const LocalizedString& text) {
  std::string shown = NarrowString(text);
  const std::string delimiter = "#ThousandDelimiter";
  for (std::size_t at; (at = shown.find(delimiter)) != std::string::npos;) shown.erase(at, delimiter.size());
  std::erase_if(shown, [](char c) { return c < '0' || c > '9'; });
  return shown;
}

class ScriptedStatsWin : public SampleCatchablesTest {
 protected:
  // A seed the scripted player wins with, catching coins on the way.
  ScriptedStatsWin() { SeedRandom(9); }
};

TEST_F(ScriptedStatsWin, TheScoreFollowsEveryMatchAndTheWinReachesTheTotalsAndTheShop) {
  if (!Built()) GTEST_SKIP() << "the sample data is not built";
  PutFromSourceData("Ranks.txt");
  StatsManager stats;
  stats.ResetStats();
  stats.Startup();
  // The player's profile: the shops' accounts are its own.
  profiledatatest::FakeHostState host;
  Zemti4ProfileData profileData(std::make_unique<profiledatatest::FakeHost>(&host));
  profileData.Startup();
  profileData.ResetToDefaults();
  const int coinsBefore = GetBallSetAccount().GetAnkhCoinCount();
  ASSERT_EQ(coinsBefore, 0);

  EventRecorder events({"NewLevel", "OnGameWonBegin", "OnGameWon", "OnGameLostBegin", "LevelComplete", "AddToScore",
                        "AddToAnkhCoins", "AddToTotalAnkhCoins", "CatchableSpawned", "CatchableCaught",
                        "MissCatchable"});
  // Each match, and the heads-up score shown right after it.
  struct Step {
    int scored;       // the level's points so far, when the score was shown
    std::string hud;  // the digits shown
  };
  std::vector<Step> shown;
  int scored = 0;
  int matches = 0;
  int coinsCaught = 0;
  EventSystem& system = EventSystem::Get();
  boost::signals2::scoped_connection scoreListener =
      system.RegisterHandler("AddToLevelScore", [&](const NamedParams& params) {
        int score = 0;
        params.Get("Score", &score);
        scored += score;
      });
  boost::signals2::scoped_connection matchListener =
      system.RegisterHandler("OnChainReactionMatch", [&](const NamedParams&) { ++matches; });
  boost::signals2::scoped_connection coinListener =
      system.RegisterHandler("OnCatchAnkhCoin", [&](const NamedParams&) { ++coinsCaught; });
  boost::signals2::scoped_connection hudListener =
      system.RegisterHandler("UIDisplayScore", [&](const NamedParams& params) {
        LocalizedString text;
        if (params.Get("Text", &text) == NamedParams::kFound) shown.push_back({scored, Digits(text)});
      });

  SingleLevelCampaign campaign("Vale01", "classic", "easy");
  campaign.Start();
  ASSERT_NE(campaign.GetLevelSession(), nullptr);
  ViewedSession* session = viewed;
  auto* scene = dynamic_cast<SceneWithTrains*>(session->GetScene());
  ASSERT_NE(scene, nullptr);
  auto* shooter = dynamic_cast<Shooter*>(scene->GetShooter1());
  ASSERT_NE(shooter, nullptr);
  SceneSink sink(*scene);
  CoinCatchingPlayer player(*scene);
  player.Attach(shooter, &sink);

  constexpr double kStep = 1.0 / 60.0;
  int frame = 0;
  // The level's points and coins when it completed, and what the
  // completion folds into the totals.
  int scoredAtCompletion = -1;
  int coinsAtCompletion = -1;
  boost::signals2::scoped_connection completionListener =
      system.RegisterHandler("LevelComplete", [&](const NamedParams&) {
        scoredAtCompletion = scored;
        coinsAtCompletion = coinsCaught;
      });
  int foldedScore = -1;
  int foldedCoins = -1;
  boost::signals2::scoped_connection foldListener =
      system.RegisterHandler("AddToTotalAnkhCoins", [&](const NamedParams& params) {
        params.Get("Score", &foldedScore);
        params.Get("AnkhCoins", &foldedCoins);
      });
  // The player plays from the start of play on, and keeps running under the
  // coins after the win, as long as anything falls.
  bool started = false;
  auto playFrame = [&] {
    started = started || session->viewport.GetState() == SceneViewport::kPlaying;
    if (started) player.Update(kStep);
    session->Update(kStep);
  };
  for (; frame < 36000 && events.Count("OnGameWon") == 0 && events.Count("OnGameLostBegin") == 0; ++frame) {
    playFrame();
  }
  ASSERT_EQ(events.Count("OnGameLostBegin"), 0) << "lost after " << frame << " frames";
  ASSERT_EQ(events.Count("OnGameWon"), 1);
  auto falling = [&] {
    int count = 0;
    for (const auto& object : scene->GetCollideables()) {
      count += dynamic_cast<FallingCatchable*>(object.get()) != nullptr;
    }
    return count;
  };
  for (int i = 0; i < 10 || (i < 1200 && falling() > 0); ++i) playFrame();
  ASSERT_EQ(falling(), 0);

  // The win released coins and treasures in its last moments (the end run
  // drops them); each was caught or lost before the level completed, so the
  // completion counted all the level's points and coins.
  const std::size_t wonAt = events.IndexOf("OnGameWonBegin");
  const std::size_t completedAt = events.IndexOf("LevelComplete");
  ASSERT_LT(completedAt, events.events.size());
  const auto count = [&](const char* name, std::size_t from, std::size_t to) {
    return std::count(events.events.begin() + static_cast<std::ptrdiff_t>(from),
                      events.events.begin() + static_cast<std::ptrdiff_t>(to), std::string(name));
  };
  EXPECT_GT(count("CatchableSpawned", wonAt, completedAt), 0) << "nothing fell in the level's last moments";
  const std::size_t end = events.events.size();
  EXPECT_EQ(count("CatchableCaught", completedAt, end), 0) << "caught behind the results";
  EXPECT_EQ(count("MissCatchable", completedAt, end), 0) << "still falling behind the results";
  // (The scene made and dropped one of each kind before the level began, to load them.)
  const std::size_t begun = events.IndexOf("NewLevel");
  EXPECT_EQ(count("CatchableSpawned", begun, end),
            count("CatchableCaught", begun, end) + count("MissCatchable", begun, end));
  EXPECT_EQ(scored, scoredAtCompletion);
  EXPECT_EQ(coinsCaught, coinsAtCompletion);

  // Every match showed the score, and the score shown grew with the points:
  // it is the level's points at that moment, never less than before.
  ASSERT_GT(matches, 5);
  ASSERT_GE(shown.size(), static_cast<std::size_t>(matches));
  ASSERT_GT(scored, 0);
  std::size_t grew = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].hud, std::to_string(shown[i].scored)) << "display " << i;
    if (i > 0 && shown[i].scored > shown[i - 1].scored) ++grew;
    if (i > 0) EXPECT_GE(std::stol(shown[i].hud), std::stol(shown[i - 1].hud)) << "the score shown dropped at " << i;
  }
  EXPECT_GT(grew, 5u) << "the score shown did not grow with the matches";

  // The completion folded the level's score and coins once.
  ASSERT_EQ(events.Count("LevelComplete"), 1);
  EXPECT_EQ(events.Count("AddToScore"), 1);
  EXPECT_EQ(events.Count("AddToTotalAnkhCoins"), 1);
  EXPECT_EQ(stats.GetLevelsPlayed(), 1);
  EXPECT_EQ(stats.GetGlobalStat(kGlobalTotalScore), static_cast<std::uint32_t>(scoredAtCompletion));
  EXPECT_EQ(foldedScore, scoredAtCompletion);
  EXPECT_EQ(foldedCoins, coinsAtCompletion);
  EXPECT_GT(coinsAtCompletion, 0) << "no coin caught: the coins' way to the totals is not shown";
  EXPECT_EQ(stats.GetGlobalStat(kGlobalAnkhCoins), static_cast<std::uint32_t>(coinsAtCompletion));

  // The results pages: the total passed the sample ranks of 5000 and 20000
  // points, so "NewRank" comes first; its button leads on to the
  // end-of-level screen (the single level plays as the adventure does).
  ASSERT_FALSE(screens.stack.empty());
  ASSERT_EQ(screens.stack.back(), "NewRank");
  EventSystem::Get().FireEvent("NewRankOK");
  ASSERT_EQ(screens.stack.back(), "EndOfLevelAdventureClassic");

  // The screen counts the level score up, then the total, each over half a
  // second of frames, as its script fires them.
  std::vector<std::string> levelShown, totalShown;
  boost::signals2::scoped_connection levelTally =
      system.RegisterHandler("UISetLevelScore", [&](const NamedParams& params) {
        LocalizedString text;
        if (params.Get("Text", &text) == NamedParams::kFound) levelShown.push_back(Digits(text));
      });
  boost::signals2::scoped_connection totalTally =
      system.RegisterHandler("UISetTotalScore", [&](const NamedParams& params) {
        LocalizedString text;
        if (params.Get("Text", &text) == NamedParams::kFound) totalShown.push_back(Digits(text));
      });
  auto countUp = [&](const char* event, std::vector<std::string>& shownValues) {
    shownValues.clear();
    EventSystem::Get().FireEvent(event);
    for (int i = 0; i < 45; ++i) session->Update(kStep);
    std::vector<long> values;
    for (const std::string& text : shownValues) values.push_back(std::stol(text));
    return values;
  };
  const std::vector<long> level = countUp("TallyLevelScore", levelShown);
  ASSERT_GT(level.size(), 10u);
  EXPECT_TRUE(std::is_sorted(level.begin(), level.end())) << "the level score counted down";
  EXPECT_LT(level[1], scoredAtCompletion) << "no count-up: the score came at once";
  EXPECT_EQ(level.back(), scoredAtCompletion);
  // A level loaded alone is of no campaign: the screen's campaign rows go
  // as it asks for the total, which stays 0 (the player's total score is
  // the statistics').
  bool campaignRowsHidden = false;
  boost::signals2::scoped_connection rows = system.RegisterHandler(
      "UIHideCampaignScore", [&](const NamedParams&) { campaignRowsHidden = true; });
  const std::vector<long> total = countUp("TallyTotalScore", totalShown);
  EXPECT_TRUE(campaignRowsHidden);
  ASSERT_GT(total.size(), 10u);
  EXPECT_TRUE(std::all_of(total.begin(), total.end(), [](long value) { return value == 0; }));

  // On to the menus: the shop counts with the new points and coins.
  EventSystem::Get().FireEvent("NextLevel");
  EXPECT_TRUE(campaign.IsFinished());
  EXPECT_EQ(GetBallSetAccount().GetAnkhCoinCount(), static_cast<int>(stats.GetAnkhCoinCount()));
  EXPECT_GE(GetBallSetAccount().GetAnkhCoinCount(), coinsAtCompletion);
  EXPECT_GE(GetBallSetAccount().GetPointTotal(), scoredAtCompletion);
  std::printf("Won after %d frames, %d matches, %d points, %d coins.\n", frame, matches, scored, coinsCaught);
  profileData.Shutdown();
}

}  // namespace
}  // namespace tesk::scenetests
