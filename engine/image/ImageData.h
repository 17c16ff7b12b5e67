#pragma once
// ImageData: a decoded picture as a plain pixel record (a byte buffer, a
// pixel format, a width and a height). The image codecs fill and write it,
// textures hold their pictures in it while loading, and the graphics back
// end builds device textures from it.
//
//   ImageData image;
//   std::uint8_t* pixels = image.Allocate(4 * 2 * 2, IMAGE_DATA_RGBA, 2, 2);
//   pixels[3] = 128;                         // alpha of the top-left pixel
//   Rgba c = image.GetPixelColor(0, 0);      // (0, 0, 0, 128)
//
// Formats 0-3 are rows from top to bottom without padding; formats 4-12
// come only from DDS files and hold the data exactly as stored (7-12 are
// block-compressed). Bytes a pixel are derived from the buffer's size,
// never stored.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Rgba.h"

namespace tesk {

enum ImageDataType : std::int32_t {
    IMAGE_DATA_INVALID = -1,
    IMAGE_DATA_GRAY = 0,
    IMAGE_DATA_GRAY_ALPHA = 1,
    IMAGE_DATA_RGB = 2,
    IMAGE_DATA_RGBA = 3,
    IMAGE_DATA_GRAY_TILED = 4,
    IMAGE_DATA_GRAY_ALPHA_TILED = 5,
    IMAGE_DATA_RGBA_TILED = 6,
    IMAGE_DATA_DXT1 = 7,
    IMAGE_DATA_DXT3 = 8,
    IMAGE_DATA_DXT5 = 9,
    IMAGE_DATA_DXT1_TILED = 10,
    IMAGE_DATA_DXT3_TILED = 11,
    IMAGE_DATA_DXT5_TILED = 12,
};

// Block-compressed formats (7 to 12).
inline bool IsBlockCompressed(ImageDataType type) { return type >= IMAGE_DATA_DXT1 && type <= IMAGE_DATA_DXT5_TILED; }
// Bytes of one 4 x 4 block: 8 for the DXT1 kinds, 16 for DXT3 and DXT5, 0 otherwise.
std::uint32_t BlockBytes(ImageDataType type);
// Bytes a pixel of the uncompressed formats 0-3; 0 for the others.
std::uint32_t BytesPerPixelOf(ImageDataType type);

// The largest picture a codec decodes: 64 MiB of pixel data (4096 x 4096
// RGBA; block pictures no larger than that once unpacked). Larger pictures
// are refused before anything is allocated, so a damaged header can never
// ask for unbounded memory.
constexpr std::size_t kMaxImageDataBytes = std::size_t{64} << 20;

class ImageData {
public:
    ImageData() = default;
    ImageData(std::vector<std::uint8_t> pixels, ImageDataType type, std::uint16_t width, std::uint16_t height);

    ImageDataType GetDataType() const { return m_type; }
    std::uint16_t GetWidth() const { return m_width; }
    std::uint16_t GetHeight() const { return m_height; }
    const std::vector<std::uint8_t>& GetPixels() const { return m_pixels; }
    std::vector<std::uint8_t>& GetPixels() { return m_pixels; }
    std::size_t GetByteCount() const { return m_pixels.size(); }
    bool IsEmpty() const { return m_pixels.empty(); }

    // Sets the three fields and resizes the buffer to `bytes` (added bytes
    // are 0, existing bytes stay); answers the first pixel byte. A byte count
    // of 0 or a zero width or height gives an empty picture of that type
    // (answers null). More than kMaxImageDataBytes is an assertion failure.
    std::uint8_t* Allocate(std::size_t bytes, ImageDataType type, std::uint16_t width, std::uint16_t height);
    // Drops the pixels: empty, IMAGE_DATA_INVALID, 0 x 0.
    void Clear();

    // Pixel byte count / (width x height), as an 8-bit value; 0 for an empty picture.
    std::uint8_t GetBytesPerPixel() const;

    // The colour at (x, y) of an uncompressed picture (formats 0-3): gray
    // gives (g, g, g, 255), gray-alpha (g, g, g, a), RGB (r, g, b, 255).
    // Outside the picture: (0, 0, 0, 0). A compressed or invalid format is
    // an assertion failure.
    Rgba GetPixelColor(int x, int y) const;
    // For gray-alpha and RGBA only: no alpha byte lies strictly between
    // low and high. Any other format answers false.
    bool IsAlphaNearlyBinary(std::uint8_t low, std::uint8_t high) const;
    // Swaps rows top to bottom.
    void FlipVertical();
    // Reorders the bytes of every pixel: byte i becomes byte
    // (index of a[i] in b) of the old pixel ("bgra", "rgba" swaps 0 and 2).
    // A letter of a missing from b leaves that byte as it was.
    void SwizzleChannels(const std::string& a, const std::string& b);

protected:
    std::vector<std::uint8_t> m_pixels;
    ImageDataType m_type = IMAGE_DATA_INVALID;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
};

}  // namespace tesk
