// ConvertSurface into block destinations over 1024 x 1024 pictures (the DDS
// writer's path for 3- and 4-channel pictures: float intermediate, image
// filter, block codec), the two-channel encoder, and the image filter's
// triangle downscale. Goal: the DXT1 path well inside the writer's 300 ms
// for a 1024 x 1024 picture.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/image/convert/ConvertSurface.h"
#include "engine/image/convert/ImageFilter.h"

namespace {

constexpr std::uint32_t kSize = 1024;
// Four 3-bit fields holding 0, 1, 2, 3 at bits 0, 3, 6 and 9 (1672 in total), shifted up by 18
// bits.
constexpr std::uint32_t kSwizzle = (0u | 1u << 3 | 2u << 6 | 3u << 9) << 18;
constexpr std::uint32_t kRgba8 = 6 | kSwizzle;

// A smooth picture with some noise, like the game's art.
std::vector<std::uint8_t> Picture() {
    // A fixed seed, so every run measures the same picture.
    std::mt19937 rng(46);
    std::vector<std::uint8_t> bytes(kSize * kSize * 4);
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x) {
            std::uint8_t* p = &bytes[(y * kSize + x) * 4];
            p[0] = static_cast<std::uint8_t>(x / 4 + rng() % 8);
            p[1] = static_cast<std::uint8_t>(y / 4 + rng() % 8);
            p[2] = static_cast<std::uint8_t>((x + y) / 8 + rng() % 8);
            // Alpha is a checkerboard of 16-pixel squares that are fully clear or fully opaque.
            p[3] = (x / 16 + y / 16) % 2 ? 255 : 0;
        }
    return bytes;
}

void Convert(benchmark::State& state, std::uint32_t dstCode, std::uint32_t blockBytes) {
    const auto src = Picture();
    // One block per 4 by 4 pixels, so 256 by 256 blocks of blockBytes each. The row pitch below is
    // one row of blocks.
    std::vector<std::uint8_t> dst((kSize / 4) * (kSize / 4) * blockBytes);
    for (auto _ : state) {
        const auto r = tesk::ConvertSurface(dst.data(), (kSize / 4) * blockBytes, kSize, kSize, dstCode, nullptr,
                                            src.data(), kSize * 4, kRgba8, nullptr, 0, 0.5f);
        if (r != tesk::CONVERT_OK) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(dst.data());
    }
    // Counted in source pixels, not blocks.
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void BM_Rgba8ToDxt1(benchmark::State& state) { Convert(state, 0x1A200052, 8); }
BENCHMARK(BM_Rgba8ToDxt1)->Unit(benchmark::kMillisecond);

void BM_Rgba8ToDxt3(benchmark::State& state) { Convert(state, 0x1A200053, 16); }
BENCHMARK(BM_Rgba8ToDxt3)->Unit(benchmark::kMillisecond);

void BM_Rgba8ToTwoAlphaBlocks(benchmark::State& state) { Convert(state, 49 | kSwizzle, 16); }
BENCHMARK(BM_Rgba8ToTwoAlphaBlocks)->Unit(benchmark::kMillisecond);

void BM_TriangleHalving(benchmark::State& state) {
    auto src = Picture();
    std::vector<std::uint8_t> dst((kSize / 2) * (kSize / 2) * 4);
    tesk::SurfaceDesc s, d;
    s.data = src.data();
    s.format = d.format = 0x1A200086;
    s.rowPitch = kSize * 4;
    s.box = tesk::SurfaceBox{0, 0, kSize, kSize, 0, 1};
    d.data = dst.data();
    // Half the width at 4 bytes a pixel: 512 × 4 bytes.
    d.rowPitch = kSize * 2;
    d.box = tesk::SurfaceBox{0, 0, kSize / 2, kSize / 2, 0, 1};
    for (auto _ : state) {
        // Built inside the loop, so its setup cost is part of each measured run.
        tesk::ImageFilter filter;
        if (filter.Apply(d, s, tesk::IMAGE_FILTER_TRIANGLE) != tesk::CONVERT_OK) state.SkipWithError("filter failed");
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_TriangleHalving)->Unit(benchmark::kMillisecond);

}  // namespace
