// The shipped screens that show the statistics, built from the sample data
// and fed by a running manager: every row of the statistics screen, every
// niche of the treasure room and every figure of the lost level's box
// receives the figure meant for it (a misspelt event leaves a widget blank).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/UnicodeString.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "engine/ui/tests/UITestSupport.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/playfield/Players.h"
#include "game/scenes/TimeText.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatTestSupport.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk {
namespace {

using stattests::Delimited;
using stattests::SetValue;

std::string SampleScreens(const char* file) {
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  if (!source) return "";
  std::ifstream in(std::string(source) + "/data/UIScreens/" + file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Shown {
  const char* widget;
  std::string text;
};

class SampleStatsScreensTest : public uitests::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    const std::string statistics = SampleScreens("Statistics.txt");
    const std::string gameOver = SampleScreens("GameOver.txt");
    ASSERT_FALSE(statistics.empty());
    ASSERT_FALSE(gameOver.empty());
    Build(statistics + gameOver);
    manager = std::make_unique<StatsManager>();
    manager->ResetStats();
    StatsManagerTestPeer(*manager).Subscribe();
  }
  void TearDown() override {
    manager.reset();
    UITest::TearDown();
  }
  void Global(std::size_t index, std::uint32_t value) { SetValue(*manager->GetGlobalStats()[index], value); }
  void Level(std::size_t index, std::uint32_t value) { SetValue(*manager->GetLevelStats()[index], value); }
  std::string TextOf(const char* screen, const char* widget) {
    UIWidget* found = Widget(screen, widget);
    return found ? UnicodeToUtf8(found->GetText()) : std::string("<no widget ") + widget + ">";
  }
  bool Hidden(const char* screen, const char* widget) {
    UIWidget* found = Widget(screen, widget);
    return !found || found->IsHiddenNow();
  }
  void Fire(const char* event, NamedParams params = NamedParams()) { EventSystem::Get().FireEvent(event, &params); }
  // A level of `mode`, played with the rules of `campaign` in the campaign
  // `played`, lost after 75 seconds.
  void LoseALevel(const std::string& played, const std::string& campaign, const std::string& mode) {
    NamedParams announced;
    announced.Set("CampaignName", played);
    Fire("NewCampaign", announced);
    NamedParams lost;
    lost.Set("Campaign", campaign);
    lost.Set("Mode", mode);
    lost.Set("WonGame", false);
    lost.Set("Time", 75.4);
    lost.Set("SecondsLasted", 75);
    Fire("OnGameLostEnd", lost);
  }

  CampaignDataManager campaignData;
  std::unique_ptr<StatsManager> manager;
};

TEST_F(SampleStatsScreensTest, EveryRowOfTheStatisticsScreenShowsItsOwnFigure) {
  const std::uint32_t values[][2] = {
      {kGlobalTotalScore, 45000}, {kGlobalSecondsInLevels, 3725}, {kGlobalAdventuresEasy, 1},
      {kGlobalAdventuresMedium, 2}, {kGlobalAdventuresHard, 3},  {kGlobalAdventuresInsane, 4},
      {kGlobalPuzzleCampaigns, 5}, {kGlobalShots, 40},           {kGlobalShotsMissed, 3},
      {kGlobalCatchablesSpawned, 8}, {kGlobalCatchablesCaught, 6}, {kGlobalLongestMatchRun, 12},
      {kGlobalLongestChain, 7},     {kGlobalAnkhCoinsCaught, 1234}};
  for (const auto& [index, value] : values) Global(index, value);
  Fire("ShowScreenStats1");
  const Shown rows[] = {{"GlobalScore", Delimited("45000")},
                        {"PlayedTime", FormatMinutesSeconds(3725)},
                        {"AdventuresEasy", "1"},
                        {"AdventuresMedium", "2"},
                        {"AdventuresHard", "3"},
                        {"AdventuresInsane", "4"},
                        {"PuzzlesComplete", "5"},
                        {"Accuracy", "92%"},
                        {"CaughtAccuracy", "75%"},
                        {"TotalShots", "40"},
                        {"MaxMatchesInARow", "12"},
                        {"MaxChainReaction", "7"},
                        {"TotalAnkhCoins", Delimited("1234")}};
  for (const Shown& row : rows) EXPECT_EQ(TextOf("Stats1", row.widget), row.text) << row.widget;
}

// A puzzle level leaves some lifetime figures as they were (its shots,
// catches, runs and chains are not counted) and adds to others (its score,
// its time, its coins, a completed puzzle campaign). Read in the English
// strings, every row that a solved puzzle leaves unchanged says that it
// counts outside the puzzles, and no row that counts the puzzle says so.
TEST_F(SampleStatsScreensTest, EveryRowThatLeavesThePuzzlesOutSaysSo) {
  MemoryFileSystem files;
  files.AddMemoryTree("GameDataPath").SetFile("locale/strings/English.txt", [] {
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/data/locale/strings/English.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }());
  DeleteLocalizedStringTable();
  Build(SampleScreens("Statistics.txt"));
  const std::string outside = "outside puzzles";
  // The rows a puzzle level's play can move: caption and figure.
  const std::pair<const char*, const char*> rows[] = {
      {"GlobalScoreCaption", "GlobalScore"},           {"PlayedTimeCaption", "PlayedTime"},
      {"PuzzlesCompleteCaption", "PuzzlesComplete"},   {"AccuracyCaption", "Accuracy"},
      {"CaughtAccuracyCaption", "CaughtAccuracy"},     {"TotalShotsCaption", "TotalShots"},
      {"MaxMatchesInARowCaption", "MaxMatchesInARow"}, {"MaxChainReactionCaption", "MaxChainReaction"},
      {"TotalAnkhCoinsCaption", "TotalAnkhCoins"}};
  auto figures = [&] {
    Fire("ShowScreenStats1");
    std::vector<std::string> shown;
    for (const auto& [caption, figure] : rows) shown.push_back(TextOf("Stats1", figure));
    return shown;
  };
  const std::vector<std::string> before = figures();

  // Three puzzles solved: shots with a miss, catches, runs of matches, a
  // chain reaction, coins, each level's score and time; then the campaign.
  for (int puzzle = 0; puzzle < 3; ++puzzle) {
    NamedParams level;
    level.Set("Mode", std::string("Puzzle"));
    level.Set("MapName", std::string("ValePuzzle"));
    Fire("NewLevel", level);
    NamedParams first;
    first.Set("Player", PLAYER_1);
    for (int shot = 0; shot < 4; ++shot) {
      Fire("OnShot", first);
      Fire("OnShotMatch", first);
    }
    Fire("OnShotAccuracyMiss", first);
    Fire("CatchableSpawned");
    Fire("CatchableCaught");
    Fire("OnCatchAnkhCoin", first);
    NamedParams chain;
    chain.Set("NumChainReactions", 3u);
    Fire("OnChainReactionMatch", chain);
    NamedParams score;
    score.Set("Score", 900);
    Fire("AddToLevelScore", score);
    NamedParams over;
    over.Set("SecondsLasted", 40);
    Fire("LevelOver", over);
    Fire("LevelComplete", level);
  }
  Fire("PuzzleCampaignComplete");
  const std::vector<std::string> after = figures();

  for (std::size_t row = 0; row < std::size(rows); ++row) {
    const std::string caption = TextOf("Stats1", rows[row].first);
    const bool counted = after[row] != before[row];
    EXPECT_EQ(caption.find(outside) == std::string::npos, counted)
        << caption << ": " << before[row] << " before the puzzles, " << after[row] << " after";
  }
  DeleteLocalizedStringTable();
}

TEST_F(SampleStatsScreensTest, ANicheShowsItsAchievementOnlyWhileItIsOwned) {
  const char* const niches[] = {"BonusLevels",     "MatchesInARow",     "ChainCollapse", "ReflectorMatches",
                                "HumanNet",        "AnkhCoinCollector", "DeadEye",       "AdventureComplete",
                                "PuzzleComplete",  "AllCitiesVisited",  "PowerupUpgrader", "AllNileLevels",
                                "AllOnslaughtLevels"};
  ASSERT_EQ(std::size(niches), kAchievementCount);
  StatsManagerTestPeer peer(*manager);
  SetValue(*peer.achievements()[kAchievementPerfectAccuracy], 1);
  SetValue(*peer.achievements()[kAchievementAllOnslaughtLevels], 1);
  Fire("ShowScreenTreasureRoom");
  for (std::size_t i = 0; i < kAchievementCount; ++i) {
    const bool owned = i == kAchievementPerfectAccuracy || i == kAchievementAllOnslaughtLevels;
    EXPECT_EQ(Hidden("TreasureRoom", niches[i]), !owned) << niches[i];
    // An empty niche names its deed; an owned one shows its achievement
    // alone, not over the empty niche's note.
    EXPECT_EQ(Hidden("TreasureRoom", (std::string("Slot") + niches[i]).c_str()), owned) << niches[i];
  }
  // Another player's room: the reset empties what the last one owned.
  manager->ResetStats();
  Fire("ShowScreenTreasureRoom");
  for (const char* niche : niches) {
    EXPECT_TRUE(Hidden("TreasureRoom", niche)) << niche;
    EXPECT_FALSE(Hidden("TreasureRoom", (std::string("Slot") + niche).c_str())) << niche;
  }
}

TEST_F(SampleStatsScreensTest, TheLostLevelsBoxShowsTheLevelsFiguresAndTheJarsOnlyInACampaignWithStages) {
  Fire("NewLevel", [] {
    NamedParams p;
    p.Set("Mode", std::string("Classic"));
    p.Set("MapName", std::string("Vale01"));
    return p;
  }());
  Level(kLevelScore, 1500);
  Level(kLevelShots, 40);
  Level(kLevelShotsMissed, 3);
  Level(kLevelAnkhCoins, 12);
  Level(kLevelTreasures, 2);
  Level(kLevelLongestMatchRun, 6);
  Level(kLevelLongestChain, 3);
  // The jars are the adventure's: a level played with its rules alone (as
  // "Load" plays one) shows none.
  struct Case {
    const char* campaign;  // the level's behaviour
    const char* played;    // the campaign played
    bool jars;
  };
  for (const Case c : {Case{"Adventure", "adventure", true}, Case{"classic", "freeplay", false},
                       Case{"Adventure", "singlelevel", false}}) {
    SCOPED_TRACE(std::string(c.campaign) + " in " + c.played);
    LoseALevel(c.played, c.campaign, "Classic");
    const Shown figures[] = {{"Score", Delimited("1500")}, {"Shots", "40"},  {"Accuracy", "92%"},
                             {"Coins", "12"},              {"Treasures", "2"}, {"Combo", "6"},
                             {"Chain", "3"},               {"Time", FormatMinutesSeconds(75)}};
    for (const Shown& figure : figures) EXPECT_EQ(TextOf("GameOver", figure.widget), figure.text) << figure.widget;
    EXPECT_EQ(TextOf("GameOver", "Jars"), "0 / 4");
    EXPECT_EQ(Hidden("GameOver", "Jars"), !c.jars);
    EXPECT_EQ(Hidden("GameOver", "JarsCaption"), !c.jars);
  }
}

// The lost level's box leaves no empty row between two: whichever rows a
// level has not (a puzzle's longest stay, an endless level's best win, the
// jars outside the adventure), the rows shown in each column stand one
// under the other from the column's top.
TEST_F(SampleStatsScreensTest, TheLostLevelsBoxLeavesNoEmptyRow) {
  struct Case {
    const char* campaign;  // the level's behaviour
    const char* played;    // the campaign played
    const char* mode;
  };
  const Case cases[] = {{"Adventure", "adventure", "Classic"}, {"Adventure", "adventure", "Puzzle"},
                        {"puzzle", "puzzle", "Puzzle"},        {"freeplay", "freeplay", "Endless"},
                        {"Adventure", "singlelevel", "Classic"}, {"Adventure", "singlelevel", "Puzzle"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " of " + c.played);
    NamedParams level;
    level.Set("Mode", std::string(c.mode));
    level.Set("MapName", std::string("Vale01"));
    Fire("NewLevel", level);
    LoseALevel(c.played, c.campaign, c.mode);
    // The shown captions of the rows, by column (their left edge).
    std::map<float, std::vector<float>> columns;
    for (const char* caption :
         {"ScoreCaption", "ShotsCaption", "AccuracyCaption", "CoinsCaption", "TreasuresCaption", "ComboCaption",
          "ChainCaption", "TimeCaption", "BestSurvivalCaption", "BestWinCaption", "BestWinCaptionRaised",
          "JarsCaption"}) {
      UIWidget* found = Widget("GameOver", caption);
      ASSERT_NE(found, nullptr) << caption;
      if (!found->IsHiddenNow()) columns[found->GetScreenMins().x].push_back(found->GetScreenMins().y);
    }
    ASSERT_EQ(columns.size(), 2u);
    const float top = columns.begin()->second.front();
    float pitch = 0.0f;
    for (auto& [x, rows] : columns) {
      std::sort(rows.begin(), rows.end());
      EXPECT_FLOAT_EQ(rows.front(), top) << "the column at " << x;
      if (pitch == 0.0f && rows.size() > 1) pitch = rows[1] - rows[0];
      for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_FLOAT_EQ(rows[i] - rows[i - 1], pitch) << "a gap above the row at " << rows[i] << " of column " << x;
      }
    }
  }
}

}  // namespace
}  // namespace tesk
