#pragma once
// A game tree in a temporary folder for the cooker's tests: <root>/bin/data
// (the game's data folder) and <root>/RawData, with helpers that write
// pictures (through the engine's own writers), files and modification times.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/ImageCodec.h"
#include "engine/image/ImageData.h"
#include "testing/TempFolder.h"

namespace tesk::cooker::tests {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// An RGB or RGBA picture whose pixel (x, y) is (x * step, y * step, 90[, alpha]).
inline ImageData Gradient(std::uint16_t w, std::uint16_t h, bool alpha, unsigned step = 60,
                          std::uint8_t alphaValue = 255) {
    const unsigned bpp = alpha ? 4 : 3;
    ImageData image;
    std::uint8_t* p = image.Allocate(std::size_t{w} * h * bpp, alpha ? IMAGE_DATA_RGBA : IMAGE_DATA_RGB, w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            std::uint8_t* px = p + (std::size_t{y} * w + x) * bpp;
            px[0] = static_cast<std::uint8_t>(x * step), px[1] = static_cast<std::uint8_t>(y * step), px[2] = 90;
            if (alpha) px[3] = alphaValue;
        }
    return image;
}

inline ImageData Gray(std::uint16_t w, std::uint16_t h, std::uint8_t value) {
    ImageData image;
    std::uint8_t* p = image.Allocate(std::size_t{w} * h, IMAGE_DATA_GRAY, w, h);
    std::fill(p, p + std::size_t{w} * h, value);
    return image;
}

inline Bytes Encoded(const ImageData& image, const char* extension) {
    Bytes out;
    std::unique_ptr<ImageDataLoadSave> codec = Factory<ImageDataLoadSave>::Create(extension);
    if (!codec || !codec->Encode(image, "fixture", out)) out.clear();
    return out;
}

inline Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GameTree {
public:
    GameTree() {
        fs::create_directories(Data());
        fs::create_directories(Raw());
    }
    fs::path Root() const { return m_folder.Path(); }
    fs::path Raw() const { return m_folder.Path() / "RawData"; }
    fs::path Data() const { return m_folder.Path() / "bin" / "data"; }

    fs::path PutRaw(const std::string& relative, const Bytes& bytes) const {
        const fs::path path = Raw() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    fs::path PutRaw(const std::string& relative, const std::string& text) const {
        return PutRaw(relative, Bytes(text.begin(), text.end()));
    }
    // Sets a file's modification time `seconds` from now.
    static void Age(const fs::path& path, int seconds) {
        fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
    }

private:
    testing::TempFolder m_folder;
};

}  // namespace tesk::cooker::tests
