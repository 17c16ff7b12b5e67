// Looking up a registered texture by name among 2,000 (the way every caller
// asks for its texture each time). Goal: under 200 ns.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/RecordingRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"

namespace tesk {
namespace {

void LookUpRegisteredTexture(benchmark::State& state) {
    RecordingRenderer renderer;
    TextureManager registry(&renderer);
    std::vector<TeskPath> names;
    for (int i = 0; i < 2000; ++i)
        names.emplace_back("GameDataPath", "gfx/anims/balls/ball_" + std::to_string(i % 40) + "/frame_" + std::to_string(i));
    for (const TeskPath& name : names) registry.GetTexture(name);
    std::size_t k = 0;
    for (auto _ : state) {
        Texture* t = registry.GetTexture(names[k]);
        benchmark::DoNotOptimize(t);
        k = (k + 7) % names.size();
    }
    registry.Shutdown();
}
BENCHMARK(LookUpRegisteredTexture);

}  // namespace
}  // namespace tesk
