// Writes seeds of the DDS fuzz target with the DDS writer itself, so the
// reader's fuzzing starts from the files the writer makes today: tiled gray
// and gray-alpha pictures (sizes that are not multiples of the tile) and
// tiled DXT1 (opaque, cut-out) and DXT3 pictures.
//
//   ddsseeds <folder>     writes <folder>/written-*.dds; exits 1 when one
//                         of them cannot be written
#include <cstdio>
#include <string>
#include <vector>

#include "engine/image/ImageCodecs.h"

using namespace tesk;

namespace {

// Pixels of a fixed pattern; alpha as `alpha` gives it.
ImageData Picture(ImageDataType type, std::uint16_t w, std::uint16_t h, std::uint8_t (*alpha)(std::size_t)) {
    std::vector<std::uint8_t> pixels(std::size_t{w} * h * BytesPerPixelOf(type));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
    if (type == IMAGE_DATA_RGBA)
        for (std::size_t p = 0; p < pixels.size() / 4; ++p) pixels[p * 4 + 3] = alpha(p);
    return ImageData(pixels, type, w, h);
}

std::uint8_t CutOut(std::size_t p) { return p % 3 ? 255 : 0; }
std::uint8_t Steps(std::size_t p) { return static_cast<std::uint8_t>(p * 20); }

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// The files written, by name (the build lists the same names).
static const char* const kSeeds[] = {"gray-9x5", "gray-alpha-33x40", "rgb-dxt1-12x6", "rgba-cutout-dxt1-8x8",
                                     "rgba-dxt3-12x12"};

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ddsseeds <folder>\n");
        return 2;
    }
    const ImageData pictures[] = {
        Picture(IMAGE_DATA_GRAY, 9, 5, nullptr),
        Picture(IMAGE_DATA_GRAY_ALPHA, 33, 40, nullptr),
        Picture(IMAGE_DATA_RGB, 12, 6, nullptr),
        Picture(IMAGE_DATA_RGBA, 8, 8, CutOut),
        Picture(IMAGE_DATA_RGBA, 12, 12, Steps),
    };
    int status = 0;
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        const std::string path = std::string(argv[1]) + "/written-" + kSeeds[i] + ".dds";
        std::vector<std::uint8_t> file;
        ImageDataLoadSaveDDS codec;
        if (!codec.Encode(pictures[i], path, file) || !WriteFile(path, file)) {
            std::fprintf(stderr, "ddsseeds: %s was not written\n", path.c_str());
            status = 1;
        }
    }
    return status;
}
