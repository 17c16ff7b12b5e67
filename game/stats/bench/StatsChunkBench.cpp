// Writing and reading the statistics' profile chunk of a player far into
// the game: 200 played maps with their records, every city, path section,
// fragment and thief of a long adventure. The profile is written on every
// save and read on every start and profile switch. Goal: under 1 ms each.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/platform/profile/ProfileStreams.h"
#include "game/stats/StatsChunkFormat.h"
#include "game/stats/StatsManager.h"
#include "game/stats/StatsProfileChunk.h"
#include "game/stats/tests/StatsChunkTestSupport.h"

namespace tesk {
namespace {

StatsChunkContents LongAdventure() {
  StatsChunkContents c = statschunktest::FullProfile();
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    c.playedMaps.push_back("levels/Adventure/Map" + n);
    c.mapStats["levels/Adventure/Map" + n] = {static_cast<std::uint32_t>(i), 2, 60000, 1};
  }
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    c.visitedCities.push_back("City" + n);
    c.reachedPathSections.push_back("City" + n + "ToCity" + std::to_string(i + 1) + "_01");
    c.givenFragments.push_back("Fragment" + n);
    c.mapHelpPlayed[NoCaseString("MapHelp" + n)] = i % 2 == 0;
  }
  for (int i = 0; i < 10; ++i) {
    const std::string thief = "Thief" + std::to_string(i);
    c.givenThieves.push_back(thief);
    c.thiefPathSections[thief] = "City1ToCity2_01";
    c.thiefSourceCities[thief] = "City1";
    c.thiefDestinationCities[thief] = "City2";
    c.thiefDirections[thief] = "EAST";
    c.thiefStates[thief] = "ROAM";
  }
  return c;
}

void BM_WriteStatsChunk(benchmark::State& state) {
  const StatsChunkContents contents = LongAdventure();
  for (auto _ : state) {
    ProfileOutput out;
    WriteStatsChunk(contents, out);
    benchmark::DoNotOptimize(out.Bytes().data());
  }
}
BENCHMARK(BM_WriteStatsChunk)->Unit(benchmark::kMicrosecond);

void BM_ReadStatsChunk(benchmark::State& state) {
  ProfileOutput out;
  WriteStatsChunk(LongAdventure(), out);
  const std::string bytes = out.Bytes();
  for (auto _ : state) {
    ProfileInput in(bytes);
    StatsChunkContents contents;
    std::string problem;
    if (!ReadStatsChunk(in, &contents, &problem)) state.SkipWithError(problem.c_str());
    benchmark::DoNotOptimize(contents.mapStats.size());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadStatsChunk)->Unit(benchmark::kMicrosecond);

// The whole save of the manager: its records collected and written.
void BM_WriteStatsManagerChunk(benchmark::State& state) {
  StatsManager manager;
  StatsProfileChunk chunk;
  chunk.SetDefaults(&manager);
  StatsProfileChunk::Apply(LongAdventure(), manager);
  for (auto _ : state) {
    ProfileOutput out;
    chunk.Write(&manager, out);
    benchmark::DoNotOptimize(out.Bytes().data());
  }
}
BENCHMARK(BM_WriteStatsManagerChunk)->Unit(benchmark::kMicrosecond);

// The whole load: the reset (every statistic rebuilt), the read, the 200
// maps' records made, and the steps after a profile was loaded.
void BM_ReadStatsManagerChunk(benchmark::State& state) {
  ProfileOutput out;
  WriteStatsChunk(LongAdventure(), out);
  const std::string bytes = out.Bytes();
  StatsManager manager;
  StatsProfileChunk chunk;
  for (auto _ : state) {
    chunk.SetDefaults(&manager);
    ProfileInput in(bytes);
    benchmark::DoNotOptimize(chunk.Read(&manager, in));
  }
}
BENCHMARK(BM_ReadStatsManagerChunk)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
