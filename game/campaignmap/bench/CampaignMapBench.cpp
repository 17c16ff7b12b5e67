// The campaign map on the sample map, from memory: CalculateMap, which runs
// on every refresh of the map (goal: under 1 ms), and one map frame, update
// and draw into a recording renderer (goal: under 1 ms), with the sample
// effects and animations loaded. Skipped with a
// message when the built sample data holds no adventure map.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/render/RecordingRenderer.h"
#include "game/campaignmap/CampaignMap.h"
#include "game/campaignmap/bench/SampleAdventureData.h"

namespace tesk {
namespace {

// A fresh player standing in the adventure's starting city, and the map
// loaded.
class SampleMap {
 public:
  bool Load(std::string& why) {
    if (!m_data.Load(why)) return false;
    map = std::make_unique<CampaignMap>(m_data.MapName());
    if (!map->LoadMap()) {
      why = "the sample map '" + m_data.MapName() + "' could not be read";
      return false;
    }
    map->CalculateMap();
    return true;
  }
  ~SampleMap() { map.reset(); }

  std::unique_ptr<CampaignMap> map;

 private:
  SampleAdventureData m_data;
};

void BM_CalculateSampleMap(benchmark::State& state) {
  SampleMap sample;
  std::string why;
  if (!sample.Load(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) {
    sample.map->CalculateMap();
    benchmark::DoNotOptimize(sample.map->GetPathSegments().data());
  }
  state.counters["segments"] = static_cast<double>(sample.map->GetPathSegments().size());
}
BENCHMARK(BM_CalculateSampleMap)->Unit(benchmark::kMicrosecond);

void BM_SampleMapFrame(benchmark::State& state) {
  SampleMap sample;
  std::string why;
  if (!sample.Load(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  auto* renderer = static_cast<RecordingRenderer*>(GetRenderer());
  for (auto _ : state) {
    sample.map->Update(1.0f / 60.0f);
    sample.map->UpdateSequence();
    sample.map->Draw();
    renderer->ClearCalls();
  }
}
BENCHMARK(BM_SampleMapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
