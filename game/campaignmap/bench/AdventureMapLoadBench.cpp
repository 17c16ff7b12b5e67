// The adventure's way onto its map, as the "Transition" screen's callback
// starts it: the campaign asked for the map (ShowMap) runs its map loader
// thread (the map, its track and pictures, the cities' pictures), lays the
// map out on the main thread, and updates and draws the first map frame
// into a recording renderer (goal: under 300 ms). Real time: the loader
// works on its own thread and the campaign polls it as the game's frames
// do. Skipped with a message when the built sample data holds no adventure
// map.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/RecordingRenderer.h"
#include "game/campaignmap/CampaignMapInstall.h"
#include "game/campaignmap/bench/SampleAdventureData.h"
#include "game/campaigns/AdventureCampaign.h"

namespace tesk {
namespace {

// The adventure with a player chosen; the machine's events reachable.
class BenchAdventure : public AdventureCampaign {
 public:
  ~BenchAdventure() override { WaitForLoader(); }
  using AdventureCampaign::RaiseEvent;

 protected:
  bool IsProfileSelected() const override { return true; }
};

void BM_TransitionToFirstMapFrame(benchmark::State& state) {
  SampleAdventureData data;
  std::string why;
  if (!data.Load(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  InstallCampaignMap({});
  {
    BenchAdventure campaign;
    campaign.ReadCampaignData();
    auto* renderer = static_cast<RecordingRenderer*>(GetRenderer());
    int frames = 0;
    for (auto _ : state) {
      campaign.RaiseEvent(AdventureCampaign::kShowMap);
      while (campaign.GetState() == AdventureCampaign::kLoadingMap) {
        campaign.Update();
        ++frames;
      }
      if (campaign.GetState() != AdventureCampaign::kCampaignMap) {
        state.SkipWithError("the sample map did not load");
        break;
      }
      campaign.Update();
      campaign.Draw();
      renderer->ClearCalls();
      // Back to rest, as leaving the map for a level does.
      campaign.End();
    }
    state.counters["loading frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  }
  RemoveCampaignMap();
}
BENCHMARK(BM_TransitionToFirstMapFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tesk
