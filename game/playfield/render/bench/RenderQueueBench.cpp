// One level frame's worth of draw commands: queue, sort, run and clear.

#include <benchmark/benchmark.h>

#include "game/playfield/render/RenderQueue.h"

namespace tesk {
namespace {

struct Sink {
  int draws = 0;
  void Draw() { ++draws; }
};

// Each iteration queues count bound calls to one sink, all in group "Pieces". Their passes (0 to
// 11) and depths (0 to 63) come from a linear congruential generator reset to seed 7, so every
// iteration queues the same sequence and the sort meets many ties.
void BM_RenderQueueFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Sink sink;
  RenderQueue queue;
  for (auto _ : state) {
    unsigned seed = 7;
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      const auto pass = static_cast<SceneRenderPass>((seed >> 16) % kNumSceneRenderPasses);
      queue.AddCall(&sink, &Sink::Draw, pass, static_cast<float>((seed >> 8) & 63), "Pieces");
    }
    queue.DrawAndClear(true);
  }
  benchmark::DoNotOptimize(sink.draws);
  // Reports one item for each queued command in each iteration.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RenderQueueFrame)->Arg(500)->Arg(3000);

}  // namespace
}  // namespace tesk
