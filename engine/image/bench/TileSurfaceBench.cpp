// Tiling of a 1024 x 1024 picture of 4-byte texels, as the DDS writer does
// once per image (goal: under 4 ms), into a separate buffer and in place.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/image/convert/TileSurface.h"

namespace tesk {
namespace {

constexpr std::uint32_t kSize = 1024;
constexpr std::uint32_t kElement = 4;

void TileSurface1024(benchmark::State& state) {
    const bool inPlace = state.range(0) != 0;
    std::vector<std::uint8_t> linear(std::size_t{kSize} * kSize * kElement);
    for (std::size_t i = 0; i < linear.size(); ++i) linear[i] = static_cast<std::uint8_t>(i * 31);
    std::vector<std::uint8_t> tiled(TiledSurfaceBytes(kSize, kSize, kElement));
    for (auto _ : state) {
        if (inPlace) {
            state.PauseTiming();
            std::copy(linear.begin(), linear.end(), tiled.begin());
            state.ResumeTiming();
        }
        const void* src = inPlace ? static_cast<const void*>(tiled.data()) : linear.data();
        bool ok = TileSurface(tiled.data(), kSize, kSize, nullptr, src, kSize * kElement, nullptr, kElement);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize * kSize * kElement);
}
BENCHMARK(TileSurface1024)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk
