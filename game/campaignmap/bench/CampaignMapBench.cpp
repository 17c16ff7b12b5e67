// The campaign map on the sample map, from memory: CalculateMap, which runs
// on every refresh of the map (goal: under 1 ms), and one map frame, update
// and draw into a recording renderer (goal: under 1 ms), with the sample
// effects and animations loaded; and one map frame with many map effects
// (goal: time linear in the effects, far under a second for 2000). Skipped with a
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
  bool Load(std::string& why, int extraEffects = 0) {
    if (!m_data.Load(why)) return false;
    CampaignDataManager* data = GetCampaignDataManager();
    for (int i = 0; data && i < extraEffects; ++i) {
      MapEffectInfo effect;
      effect.Name = "Extra" + std::to_string(i);
      effect.EffectName = i % 2 ? "CampaignMap_Sand" : "CampaignMap_Clouds";
      effect.Position = Vector2(static_cast<float>(i % 1300), static_cast<float>(i % 500));
      effect.Velocity = Vector2(5.0f, 0.0f);
      effect.Layer = i % 2;
      data->AddMapEffect(effect);
    }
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

// Frames of the sample map with `effects` map effects added: update, the
// scryer's sequence and drawing into the recording renderer. False (the
// benchmark skipped) when the map did not load.
bool RunMapFrames(benchmark::State& state, int effects) {
  SampleMap sample;
  std::string why;
  if (!sample.Load(why, effects)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  auto* renderer = static_cast<RecordingRenderer*>(GetRenderer());
  for (auto _ : state) {
    sample.map->Update(1.0f / 60.0f);
    sample.map->UpdateSequence();
    sample.map->Draw();
    renderer->ClearCalls();
  }
  return true;
}

void BM_SampleMapFrame(benchmark::State& state) { RunMapFrames(state, 0); }
BENCHMARK(BM_SampleMapFrame)->Unit(benchmark::kMicrosecond);

void BM_MapFrameWithManyEffects(benchmark::State& state) {
  if (!RunMapFrames(state, static_cast<int>(state.range(0)))) return;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MapFrameWithManyEffects)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace tesk
