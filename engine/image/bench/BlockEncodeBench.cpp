// Block encoding of a 1024 x 1024 picture (65,536 blocks): rows written
// through the block codec as the image filters do, and the colour block
// encoder alone. Goal: 65,536 DXT1 blocks under 150 ms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/image/convert/BlockPixelCodec.h"

namespace {

constexpr std::uint32_t kSize = 1024;

// A photograph-like picture: smooth gradients with some fine detail.
std::vector<tesk::FloatPixel> Picture() {
    std::vector<tesk::FloatPixel> pixels(static_cast<std::size_t>(kSize) * kSize);
    for (std::uint32_t y = 0; y < kSize; ++y) {
        for (std::uint32_t x = 0; x < kSize; ++x) {
            // The top 4 bits of a multiplicative hash give 0 to 15, scaled to 0 to about 0.23.
            // Channels plus this detail can exceed 1.
            const float fine = static_cast<float>((x * 2654435761u ^ y * 40503u) >> 28) / 64.0f;
            pixels[y * kSize + x] = {0.5f + 0.4f * std::sin(x * 0.01f) + fine, 0.5f + 0.4f * std::cos(y * 0.013f),
                                     0.3f + 0.3f * std::sin((x + y) * 0.007f) + fine, 0.5f + 0.5f * std::sin(x * 0.02f)};
        }
    }
    return pixels;
}

void EncodeThroughCodec(benchmark::State& state, std::uint32_t format, bool dither) {
    const std::vector<tesk::FloatPixel> pixels = Picture();
    // The destination buffer and its row pitch are sized from this per-block byte count.
    const std::uint32_t blockBytes = tesk::BlockPixelCodec::BlockBytes(format);
    std::vector<std::uint8_t> surface(static_cast<std::size_t>(kSize / 4) * (kSize / 4) * blockBytes);
    tesk::SurfaceDesc d;
    d.data = surface.data();
    d.format = format;
    d.rowPitch = kSize / 4 * blockBytes;
    d.slicePitch = static_cast<std::uint32_t>(surface.size());
    // The pixel box and block box both cover the whole 1024 by 1024 surface.
    d.box = d.blockBox = tesk::SurfaceBox{0, 0, kSize, kSize, 0, 1};
    d.orderedDither = dither;
    std::vector<tesk::FloatPixel> row(kSize);
    for (auto _ : state) {
        // A fresh codec per iteration, so its creation is part of each measured run.
        auto codec = tesk::CreatePixelCodec(d);
        if (!codec) {
            state.SkipWithError("no codec");
            break;
        }
        for (std::uint32_t y = 0; y < kSize; ++y) {
            // Each row is copied into a scratch buffer first, so the codec cannot change the
            // source picture between runs.
            std::copy_n(pixels.data() + static_cast<std::size_t>(y) * kSize, kSize, row.data());
            codec->WriteRow(y, 0, row.data());
        }
        benchmark::DoNotOptimize(surface.data());
    }
    // Counted in 4 by 4 blocks: 65,536 per run.
    state.SetItemsProcessed(state.iterations() * (kSize / 4) * (kSize / 4));
}

void BM_Dxt1Picture(benchmark::State& s) { EncodeThroughCodec(s, 0x1A200052, false); }
void BM_Dxt1PictureDithered(benchmark::State& s) { EncodeThroughCodec(s, 0x1A200052, true); }
void BM_Dxt3Picture(benchmark::State& s) { EncodeThroughCodec(s, 0x1A200053, false); }
void BM_Dxt5Picture(benchmark::State& s) { EncodeThroughCodec(s, 0x1A200054, false); }

// The colour block encoder alone over the picture's 65,536 blocks.
void BM_ColorBlocks(benchmark::State& state) {
    const std::vector<tesk::FloatPixel> pixels = Picture();
    std::vector<tesk::FloatPixel> blocks(pixels.size());
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
            blocks[((y / 4) * (kSize / 4) + x / 4) * 16 + (y % 4) * 4 + x % 4] = pixels[y * kSize + x];
    std::vector<std::uint8_t> out(blocks.size() / 16 * 8);
    for (auto _ : state) {
        for (std::size_t b = 0; b < blocks.size() / 16; ++b)
            tesk::BlockPixelCodec::EncodeColorBlock(out.data() + 8 * b, blocks.data() + 16 * b, false, false);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * (blocks.size() / 16));
}

BENCHMARK(BM_Dxt1Picture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt1PictureDithered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt3Picture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt5Picture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
