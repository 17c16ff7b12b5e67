// One count-up frame of the end-of-level screen: the results' Update (the
// level and total count-ups and the whole TallyScores, 40-odd "UISet..."
// events with their formatted texts) and the update of a screen whose
// labels take those texts (EventToPopulateFrom), as the tally screens do.
// Goal: under 0.3 ms.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/ParseBuffer.h"
#include "engine/platform/time/Clock.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/WidgetStyle.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/stats/EndOfLevelStatsManager.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/EndOfLevelTestSupport.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk {
namespace {

// 36 events, one label each in the tally screen.
const char* const kTallyEvents[] = {
    "UISetPointsRequiredForNextRankDescription", "UISetPointsRequiredForNextRank", "UISetCoinsValue",
    "UISetCoinsPointsPer", "UISetCoinsScore", "UISetTreasuresValue", "UISetTreasuresScore", "UISetShotsFiredValue",
    "UISetAccuracyValue", "UISetAccuracyPointsPer", "UISetAccuracyScore", "UISetCombosValue", "UISetCombosPointsPer",
    "UISetCombosScore", "UISetChainsValue", "UISetChainsPointsPer", "UISetChainsScore", "UISetScarabsValue",
    "UISetScarabsPointsPer", "UISetScarabsScore", "UISetArtifactsValue", "UISetArtifactsPointsPer",
    "UISetArtifactsScore", "UISetTimeValue", "UISetTimeScore", "UISetBallsValue", "UISetBallsScore",
    "UISetJarsDesc", "UISetTotalJars", "UISetGotAllJars", "UISetLevelScore", "UISetScoreWithoutLevel",
    "UISetTotalScore", "UISetTotalCoins", "UISetOpponentsScarabCount", "UISetPlayerScarabCount"};

// The labels sit in a grid of four columns 240 apart and rows 40 apart, starting at (20, 20). For
// example, label k = 5 gets mins 260 60.
std::string TallyScreen() {
  std::ostringstream out;
  out << "screen Tally {\n";
  int k = 0;
  for (const char* event : kTallyEvents) {
    out << " widget Label L" << k << " { mins " << 20 + (k % 4) * 240 << " " << 20 + (k / 4) * 40
        << " size 220 36 style \"Text\" EventToPopulateFrom " << event << " }\n";
    ++k;
  }
  out << "}\n";
  return out.str();
}

void BM_EndOfLevelCountUpFrame(benchmark::State& state) {
  // The main thread is named first, and cleared last after the inner block. The manager, UI and
  // results are therefore destroyed while it and the widget styles still exist.
  EventSystem::Get().SetMainThread();
  // Defines the "Text" style that every tally label names.
  ParseBuffer styles("WidgetStyle Text { Normal { TextColor 200 200 200 TextSize 14 } }", "UIStyles.txt");
  ParseWidgetStyles(styles);
  {
    StatsManager stats;
    StatsManagerTestPeer peer(stats);
    stats.ResetStats();
    // The rank table is set up after ResetStats and takes the manager. Its three thresholds give
    // the next-rank texts a higher rank to refer to.
    peer.rankTable() = std::make_unique<RankTable>(&stats);
    peer.rankTable()->LoadFromText("0 Wanderer\n5000 Scout\n20000 Tracker\n");
    // Level activity so that the tally's texts are not all zero: 40 shots with 6 misses, a run of
    // 9 matches, and level and total scores.
    eoltests::Fire("AddToScore", "Score", 12000);
    for (int i = 0; i < 40; ++i) eoltests::Fire("OnShot");
    eoltests::FireTimes("OnShotAccuracyMiss", 6);
    eoltests::Fire("NumMatchesInARow", "NumMatches", 9u);
    eoltests::Fire("AddToLevelScore", "Score", 48250);

    GameUI ui;
    ui.Startup();
    ui.BuildScreensFromTexts({{"tally.txt", TallyScreen()}});
    ui.SetScreensBuilt();
    ui.GotoScreen("Tally", "", {}, true);

    ClassicLevelData level(TeskPath("GameDataPath", "levels/Classic/Vale01.lvl"), false);
    level.SetName("Vale01");
    GameCampaignBehavior behaviour("Adventure");
    behaviour.GetDifficulty().SetDifficulty(1);
    eoltests::ModeScene scene(&level, &behaviour, "Classic");
    eoltests::RecordingScreens screens;
    EndOfLevelStatsManager results(&stats, &screens);
    // ShowResults and the two tally events start both count-ups before the timed loop.
    results.ShowResults(eoltests::EndBag("Adventure", "Classic"), scene);
    eoltests::Fire("TallyLevelScore");
    eoltests::Fire("TallyTotalScore");
    for (auto _ : state) {
      // A step too small to end the count-ups however long the run.
      results.Update(1e-12);
      // Advances the UI clock by one 60 Hz frame each iteration, so the labels' update runs as it
      // would in a real frame.
      ui.GetUIClock()->Update(1.0 / 60.0);
      ui.Update();
    }
    // Reading the tally keeps the loop's work from being optimized away.
    benchmark::DoNotOptimize(results.GetTally().shownLevelScore);
    // The UI shuts down inside the block, before the widget styles are cleared.
    ui.BeginShutdown();
    ui.Shutdown();
  }
  ClearWidgetStyles();
  EventSystem::Get().ClearMainThread();
}
BENCHMARK(BM_EndOfLevelCountUpFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
