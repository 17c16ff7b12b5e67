// ConvertSurface over 1024 x 1024 pictures on its two per-pixel paths: a
// plain source (8:8:8:8 to 5:6:5) and a block source (DXT5 to 8:8:8:8).
// Goals: under 25 ms and under 40 ms a picture.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/image/convert/ConvertSurface.h"

namespace {

constexpr std::uint32_t kSize = 1024;
// Unsigned components, identity swizzle: 8:8:8:8, 5:6:5 and DXT5.
constexpr std::uint32_t kSwizzle = (0u | 1u << 3 | 2u << 6 | 3u << 9) << 18;
constexpr std::uint32_t kRgba8 = 6 | kSwizzle, kRgb565 = 4 | kSwizzle, kDxt5 = 20 | kSwizzle;

std::vector<std::uint8_t> RandomBytes(std::size_t n) {
    std::mt19937 rng(45);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
}

void BM_Rgba8ToRgb565(benchmark::State& state) {
    const auto src = RandomBytes(kSize * kSize * 4);
    std::vector<std::uint8_t> dst(kSize * kSize * 2);
    for (auto _ : state) {
        const auto r = tesk::ConvertSurface(dst.data(), kSize * 2, kSize, kSize, kRgb565, nullptr, src.data(), kSize * 4,
                                            kRgba8, nullptr, 0, 0.5f);
        if (r != tesk::CONVERT_OK) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_Rgba8ToRgb565)->Unit(benchmark::kMillisecond);

void BM_Dxt5ToRgba8(benchmark::State& state) {
    const auto src = RandomBytes(kSize * kSize);  // one byte a pixel
    std::vector<std::uint8_t> dst(kSize * kSize * 4);
    for (auto _ : state) {
        const auto r = tesk::ConvertSurface(dst.data(), kSize * 4, kSize, kSize, kRgba8, nullptr, src.data(),
                                            (kSize / 4) * 16, kDxt5, nullptr, 0, 0.5f);
        if (r != tesk::CONVERT_OK) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_Dxt5ToRgba8)->Unit(benchmark::kMillisecond);

}  // namespace
