// The statistics' share of one match: "OnShotMatch" fired with the first
// player through every list a player's statistics connect in an adventure
// level (global, achievements, level, adventure, one map's records), and
// "OnCatchAnkhCoin", whose count the collector's achievement checks. The
// main thread is named, as in the game, so the statistics' main-thread
// registrations take their real path.

#include <benchmark/benchmark.h>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/Players.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatDefinitions.h"

namespace {

using namespace tesk;

struct ConnectedPlayer {
  ConnectedPlayer() {
    EventSystem::Get().SetMainThread();
    AddGlobalStats(global);
    AddAchievements(achievements);
    AddLevelStats(level);
    AddAdventureCampaignStats(adventure);
    AddMapStats(map);
    for (StatList* list : {&global, &achievements, &level, &adventure, &map})
      for (auto& stat : *list) stat->Connect();
  }
  ~ConnectedPlayer() { EventSystem::Get().ClearMainThread(); }
  StatList global, achievements, level, adventure, map;
};

void FireWithPlayer(benchmark::State& state, const char* event) {
  ConnectedPlayer player;
  NamedParams params;
  params.Set("Player", PLAYER_1);
  for (auto _ : state) EventSystem::Get().FireEvent(event, &params);
  benchmark::DoNotOptimize(player.level[kLevelMatchRun]->GetValue());
}

void BM_OnShotMatchThroughTheStatistics(benchmark::State& state) { FireWithPlayer(state, "OnShotMatch"); }
void BM_OnCatchAnkhCoinThroughTheStatistics(benchmark::State& state) { FireWithPlayer(state, "OnCatchAnkhCoin"); }

BENCHMARK(BM_OnShotMatchThroughTheStatistics);
BENCHMARK(BM_OnCatchAnkhCoinThroughTheStatistics);

}  // namespace
