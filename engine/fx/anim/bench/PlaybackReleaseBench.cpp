// Handing out N playbacks and giving them all back, in the order a level's
// balls are destroyed when it ends (goal: linear in N; the time per
// playback stays flat from 1,000 to 1,000,000).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/anim/tests/FxTestSupport.h"

namespace tesk {
namespace {

void BM_ReleaseManyPlaybacks(benchmark::State& state) {
  testing::MemoryFileSystem files;
  testing::FakeTextures textures;
  ScopedAnimTextureSource use(&textures);
  files.Add("anims/ball0001.png", "");
  files.Add("AnimDefs.txt", R"(Sequence { name "Ball" fileName anims/ball isLooping true })");
  AnimSystem anims;
  anims.LoadAnimDefs();
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<AnimPlayback*> playbacks(count);
  for (auto _ : state) {
    for (auto& playback : playbacks) playback = anims.CreateAnimInstance("ball", nullptr);
    for (auto& playback : playbacks) anims.DestroyAnimInstance(playback);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_ReleaseManyPlaybacks)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk
