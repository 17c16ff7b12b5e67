#pragma once
// The four built-in image codecs (see ImageCodec.h for how they are used):
// PNG over libpng, JPEG over libjpeg, and our own TGA (uncompressed and
// run-length) and DDS (block-compressed pictures kept as stored; see
// DDSHeader.h) readers and writers.
#include "engine/image/ImageCodec.h"

namespace tesk {

// Reads every PNG colour type (palettes and transparency become RGBA,
// 16-bit samples become 8, interlaced files are read whole); writes gray,
// gray-alpha, RGB and RGBA at compression level 9. Pictures wider or higher
// than 65,535 pixels are refused ("too large"). libpng warnings are logged.
class ImageDataLoadSavePNG : public ImageDataLoadSave {
public:
    bool Decode(const std::uint8_t* data, std::size_t size, const std::string& name, ImageData& image) override;
    bool Encode(const ImageData& image, const std::string& name, std::vector<std::uint8_t>& out) override;
};

// Reads gray and colour JPEGs (baseline and progressive) as gray or RGB;
// other component counts (CMYK) are refused. Library errors are reported as
// this codec's assertion failures; a truncated file ends as if its end of
// image had been reached. Writes gray and RGB at quality `quality`.
class ImageDataLoadSaveJPG : public ImageDataLoadSave {
public:
    explicit ImageDataLoadSaveJPG(int quality = 75) : m_quality(quality) {}
    bool Decode(const std::uint8_t* data, std::size_t size, const std::string& name, ImageData& image) override;
    bool Encode(const ImageData& image, const std::string& name, std::vector<std::uint8_t>& out) override;

private:
    int m_quality;
};

// Reads image types 2, 3 (uncompressed) and 10, 11 (run-length) of 8, 16,
// 24 and 32 bits a pixel into gray, gray-alpha, RGB and RGBA (stored blue,
// green, red turned into red, green, blue; bottom-up files flipped). A file
// too short for its header or its picture answers false (run-length packets
// that run past the picture are cut at its end); other malformed files are
// assertion failures. Writes uncompressed top-down files, or run-length
// ones when asked.
class ImageDataLoadSaveTGA : public ImageDataLoadSave {
public:
    explicit ImageDataLoadSaveTGA(bool runLength = false) : m_runLength(runLength) {}
    bool Decode(const std::uint8_t* data, std::size_t size, const std::string& name, ImageData& image) override;
    bool Encode(const ImageData& image, const std::string& name, std::vector<std::uint8_t>& out) override;

private:
    bool m_runLength;
};

// Reads DXT1/DXT3/DXT5 DDS files (and the engine's own files naming a
// texture format code) without decoding the blocks; ordinary uncompressed
// 32- and 24-bit files become RGBA and RGB; the engine's tiled files
// (DdsTiledLevel.h) are untiled into linear rows of their type (gray and
// gray-alpha as types 4 and 5, blocks as 10 and 11). Writes gray and
// gray-alpha pictures as tiled 8- and 16-bit codes, RGB and RGBA as tiled
// DXT1 (alpha all nearly 0 or 255) or DXT3, and DXT pictures (formats 7-12)
// behind a four-character code and linear size. Empty pictures, pictures
// wider or higher than 8192 and tiled ones (4-6) are not written (false).
class ImageDataLoadSaveDDS : public ImageDataLoadSave {
public:
    bool Decode(const std::uint8_t* data, std::size_t size, const std::string& name, ImageData& image) override;
    bool Encode(const ImageData& image, const std::string& name, std::vector<std::uint8_t>& out) override;
};

}  // namespace tesk
