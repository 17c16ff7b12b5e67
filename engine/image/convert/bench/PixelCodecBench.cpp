// Converting a 1024 x 1024 picture row by row through two pixel codecs, as
// the image filters do: 8:8:8:8 read, then written as 5:6:5 (plain rounding,
// ordered dither, error diffusion), as four half floats, or as 4:2:2 pairs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/image/convert/PixelCodec.h"

namespace {

// Side of the square test picture in pixels, for both source and destination.
constexpr std::uint32_t kSize = 1024;

// A tightly packed single-slice surface over `bytes`, with zeroed storage and a box covering the
// whole picture.
tesk::SurfaceDesc Surface(std::vector<std::uint8_t>& bytes, std::uint32_t format, std::uint32_t pixelBytes) {
    bytes.assign(static_cast<std::size_t>(kSize) * kSize * pixelBytes, 0);
    tesk::SurfaceDesc d;
    d.data = bytes.data();
    d.format = format;
    d.rowPitch = kSize * pixelBytes;
    d.slicePitch = kSize * kSize * pixelBytes;
    d.box = tesk::SurfaceBox{0, 0, kSize, kSize, 0, 1};
    return d;
}

// Codec creation and PrepareConversion happen inside the timed loop, so each iteration measures
// setup as well as all 1024 rows.
void Convert(benchmark::State& state, std::uint32_t format, std::uint32_t pixelBytes, bool dither, bool diffuse) {
    std::vector<std::uint8_t> src, dst;
    tesk::SurfaceDesc in = Surface(src, 0x1A200086, 4);
    // Fills the source with a multiplicative hash of the byte index, so the pixels vary without a
    // smooth pattern.
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    tesk::SurfaceDesc out = Surface(dst, format, pixelBytes);
    out.orderedDither = dither;
    out.errorDiffusion = diffuse;
    std::vector<tesk::FloatPixel> row(kSize);
    for (auto _ : state) {
        auto reader = tesk::CreatePixelCodec(in);
        auto writer = tesk::CreatePixelCodec(out);
        // On any setup failure the benchmark is marked skipped and the loop stops.
        if (!reader || !writer || writer->PrepareConversion(*reader) != tesk::CONVERT_OK) {
            state.SkipWithError("no codec");
            break;
        }
        for (std::uint32_t y = 0; y < kSize; ++y) {
            reader->ReadRow(y, 0, row.data());
            writer->WriteRow(y, 0, row.data());
        }
        writer.reset();  // the pair codec writes its last line back here
        benchmark::DoNotOptimize(dst.data());
    }
    // One item per pixel converted, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

// The format codes passed below match the codec targets listed in the comment at the top.
void BM_To565(benchmark::State& s) { Convert(s, 0x28280044, 2, false, false); }
void BM_To565Dithered(benchmark::State& s) { Convert(s, 0x28280044, 2, true, false); }
void BM_To565Diffused(benchmark::State& s) { Convert(s, 0x28280044, 2, false, true); }
void BM_ToHalf4(benchmark::State& s) { Convert(s, 0x1A22AA60, 8, false, false); }
void BM_ToYuvPairs(benchmark::State& s) { Convert(s, 0x1A20004B, 2, false, false); }

BENCHMARK(BM_To565)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_To565Dithered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_To565Diffused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToHalf4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToYuvPairs)->Unit(benchmark::kMillisecond);

}  // namespace
