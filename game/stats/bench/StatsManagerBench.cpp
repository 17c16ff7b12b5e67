// One "OnShotMatch" of an adventure level through everything that listens
// to it in a player's profile: the plain statistics (group 1), the wrappers
// and achievements (group 2) and the manager's own late handler (group 100).
// Goal: under 5 microseconds per event.

#include <benchmark/benchmark.h>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/Players.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk {
namespace {

void BM_ShotMatchThroughTheStatistics(benchmark::State& state) {
  // As in the game: fired on the named main thread, so every handler
  // registered for the main thread runs at once.
  EventSystem::Get().SetMainThread();
  StatsManager manager;
  StatsManagerTestPeer peer(manager);
  manager.ResetStats();
  peer.Subscribe();
  NamedParams campaign;
  campaign.Set("CampaignName", std::string("adventure"));
  EventSystem::Get().FireEvent("NewCampaign", &campaign);
  NamedParams match;
  match.Set("Player", PLAYER_1);
  match.Set("NumMatches", 3);
  for (auto _ : state) {
    EventSystem::Get().FireEvent("OnShotMatch", &match);
  }
  benchmark::DoNotOptimize(manager.GetLevelStats().size());
  EventSystem::Get().ClearMainThread();
}
BENCHMARK(BM_ShotMatchThroughTheStatistics);

}  // namespace
}  // namespace tesk
