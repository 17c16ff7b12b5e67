// The DDS writer on 1024 x 1024 pictures, as the asset cooker meets them:
// RGBA with smooth colour and soft alpha (DXT3; goal: under 300 ms), RGBA
// with cut-out alpha (DXT1), and gray-alpha (tiled 16-bit); and reading a
// written gray-alpha file back (untiling).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/image/ImageCodecs.h"

namespace tesk {
namespace {

// Typed uint16_t, so every size product is widened through std::size_t before multiplying.
constexpr std::uint16_t kSize = 1024;

// Builds a kSize-square picture. Channel 0 is a left-to-right ramp plus 0 to 4 of noise; for x =
// 8, y = 0 that is 2 + 56 % 5 = 3. Channel 1 is a top-to-bottom ramp, or, for a cut-out two-byte
// picture, a checkerboard of 0 and 255 in 8 x 8 cells. Four-byte pixels add a diagonal ramp and an
// alpha that is either that checkerboard or a ramp.
ImageData Picture(ImageDataType type, bool cutOut) {
    const std::uint32_t bpp = BytesPerPixelOf(type);
    std::vector<std::uint8_t> pixels(std::size_t{kSize} * kSize * bpp);
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x) {
            std::uint8_t* p = &pixels[(std::size_t{y} * kSize + x) * bpp];
            const auto noise = static_cast<std::uint8_t>((x * 7 + y * 13) % 5);
            p[0] = static_cast<std::uint8_t>(x / 4 + noise);
            p[1] = static_cast<std::uint8_t>(bpp == 2 ? (cutOut ? ((x / 8 + y / 8) % 2) * 255 : y / 4) : y / 4);
            if (bpp == 4) {
                p[2] = static_cast<std::uint8_t>((x + y) / 8);
                p[3] = cutOut ? ((x / 8 + y / 8) % 2 ? 255 : 0) : static_cast<std::uint8_t>(x / 4);
            }
        }
    return ImageData(pixels, type, kSize, kSize);
}

void WriteDds1024(benchmark::State& state) {
    // range(0) carries the ImageDataType and range(1) the cut-out flag, as set by the Args lists
    // below.
    const auto type = static_cast<ImageDataType>(state.range(0));
    const ImageData picture = Picture(type, state.range(1) != 0);
    ImageDataLoadSaveDDS codec;
    std::vector<std::uint8_t> file;
    for (auto _ : state) {
        const bool ok = codec.Encode(picture, "bench.dds", file);
        if (!ok) {
            state.SkipWithError("the writer refused the picture");
            // Leaving the loop here keeps a refused picture from being timed again.
            break;
        }
        benchmark::DoNotOptimize(file.data());
        benchmark::ClobberMemory();
    }
    // Throughput counts the raw picture bytes, not the size of the written file.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * picture.GetByteCount());
}
BENCHMARK(WriteDds1024)
    ->ArgNames({"type", "cutout"})
    ->Args({IMAGE_DATA_RGBA, 0})
    ->Args({IMAGE_DATA_RGBA, 1})
    ->Args({IMAGE_DATA_GRAY_ALPHA, 0})
    ->Unit(benchmark::kMillisecond);

void ReadWrittenDds1024(benchmark::State& state) {
    ImageDataLoadSaveDDS codec;
    std::vector<std::uint8_t> file;
    // The file is written once, outside the timed loop, so only Decode is measured.
    if (!codec.Encode(Picture(IMAGE_DATA_GRAY_ALPHA, false), "bench.dds", file)) {
        state.SkipWithError("the writer refused the picture");
        return;
    }
    for (auto _ : state) {
        ImageData back;
        const bool ok = codec.Decode(file.data(), file.size(), "bench.dds", back);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(back.GetPixels().data());
    }
    // The first 128 bytes, the DDS magic and header, are left out of the byte count.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (file.size() - 128));
}
BENCHMARK(ReadWrittenDds1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk
