/*
 * Gives the plain pixel record its size rules and pixel operations. Allocate resizes the buffer
 * under the kMaxImageDataBytes limit and sets the format and size in the same call. The pixel
 * operations derive bytes a pixel from the buffer's size and keep their reads within the buffer. A
 * buffer shorter than width x height suggests therefore does not make them read past its end.
 */
#include "engine/image/ImageData.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Assert.h"

namespace tesk {

std::uint32_t BlockBytes(ImageDataType type) {
    switch (type) {
        case IMAGE_DATA_DXT1:
        case IMAGE_DATA_DXT1_TILED: return 8;
        case IMAGE_DATA_DXT3:
        case IMAGE_DATA_DXT5:
        case IMAGE_DATA_DXT3_TILED:
        case IMAGE_DATA_DXT5_TILED: return 16;
        default: return 0;
    }
}

std::uint32_t BytesPerPixelOf(ImageDataType type) {
    switch (type) {
        case IMAGE_DATA_GRAY: return 1;
        case IMAGE_DATA_GRAY_ALPHA: return 2;
        case IMAGE_DATA_RGB: return 3;
        case IMAGE_DATA_RGBA: return 4;
        default: return 0;
    }
}

ImageData::ImageData(std::vector<std::uint8_t> pixels, ImageDataType type, std::uint16_t width,
                     std::uint16_t height)
    : m_pixels(std::move(pixels)), m_type(type), m_width(width), m_height(height) {}

std::uint8_t* ImageData::Allocate(std::size_t bytes, ImageDataType type, std::uint16_t width,
                                  std::uint16_t height) {
    // The limit is checked before any field changes.
    TESK_ASSERT(bytes <= kMaxImageDataBytes, "ImageData", "Refusing a picture of %zu bytes (%u by %u pixels)",
                bytes, static_cast<unsigned>(width), static_cast<unsigned>(height));
    m_type = type;
    m_width = width;
    m_height = height;
    // The type, width and height are stored even here, so an empty picture keeps the format it was
    // given.
    if (bytes == 0 || width == 0 || height == 0) {
        m_pixels.clear();
        return nullptr;
    }
    // Resizing keeps the existing bytes and zero-fills only the added ones.
    m_pixels.resize(bytes, 0);
    return m_pixels.data();
}

void ImageData::Clear() {
    m_pixels.clear();
    // shrink_to_fit asks for the memory back, where clear alone keeps the capacity.
    m_pixels.shrink_to_fit();
    m_type = IMAGE_DATA_INVALID;
    m_width = m_height = 0;
}

std::uint8_t ImageData::GetBytesPerPixel() const {
    const std::size_t count = static_cast<std::size_t>(m_width) * m_height;
    if (count == 0) return 0;
    // Integer division: 2 x 2 pixels with 16 bytes give 4, while a 4 x 4 DXT1 picture (8 bytes for
    // 16 pixels) gives 0.
    return static_cast<std::uint8_t>(m_pixels.size() / count);
}

Rgba ImageData::GetPixelColor(int x, int y) const {
    TESK_ASSERT(m_type >= IMAGE_DATA_GRAY && m_type <= IMAGE_DATA_RGBA, "ImageData",
                "Cannot GetPixelColor from image with pixel format type %d", static_cast<int>(m_type));
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Rgba(0, 0, 0, 0);
    const std::size_t bpp = GetBytesPerPixel();
    // The offset uses the derived width, but the check below uses the format's own width. A buffer
    // shorter than the format needs therefore answers transparent black instead of reading past
    // its end.
    const std::size_t p = bpp * (static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * m_width);
    if (bpp == 0 || p + BytesPerPixelOf(m_type) > m_pixels.size()) return Rgba(0, 0, 0, 0);
    const std::uint8_t* s = &m_pixels[p];
    switch (m_type) {
        case IMAGE_DATA_GRAY: return Rgba(s[0], s[0], s[0], 255);
        case IMAGE_DATA_GRAY_ALPHA: return Rgba(s[0], s[0], s[0], s[1]);
        case IMAGE_DATA_RGB: return Rgba(s[0], s[1], s[2], 255);
        default: return Rgba(s[0], s[1], s[2], s[3]);
    }
}

bool ImageData::IsAlphaNearlyBinary(std::uint8_t low, std::uint8_t high) const {
    if (m_type != IMAGE_DATA_GRAY_ALPHA && m_type != IMAGE_DATA_RGBA) return false;
    const std::size_t bpp = GetBytesPerPixel();
    // An empty buffer has no alpha byte in the range, so it answers true.
    if (bpp == 0) return true;
    // The alpha byte is the last of each pixel, so the walk starts at index bpp - 1 and steps one
    // pixel at a time. With low 0 and high 255, any alpha from 1 to 254 answers false.
    for (std::size_t i = bpp - 1; i < m_pixels.size(); i += bpp) {
        const std::uint8_t a = m_pixels[i];
        if (a > low && a < high) return false;
    }
    return true;
}

void ImageData::FlipVertical() {
    const std::size_t row = static_cast<std::size_t>(m_width) * GetBytesPerPixel();
    // Nothing happens when the buffer is shorter than height full rows.
    if (row == 0 || m_height < 2 || row * m_height > m_pixels.size()) return;
    std::vector<std::uint8_t> temp(row);
    // Swaps rows from both ends inward: with height 5, rows 0 and 4 swap, then 1 and 3, and row 2
    // stays.
    for (std::size_t top = 0, bottom = m_height - 1u; top < bottom; ++top, --bottom) {
        std::uint8_t* a = &m_pixels[top * row];
        std::uint8_t* b = &m_pixels[bottom * row];
        std::memcpy(temp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, temp.data(), row);
    }
}

void ImageData::SwizzleChannels(const std::string& a, const std::string& b) {
    const std::size_t bpp = GetBytesPerPixel();
    const std::size_t n = std::min(a.size(), bpp);
    // More than 16 bytes a pixel would not fit the copy buffer, so such pictures stay as they are.
    if (n == 0 || bpp > 16) return;
    std::vector<int> from(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = b.find(a[i]);
        // For a = "bgra" and b = "rgba", from becomes {2, 1, 0, 3}; a letter missing from b, or
        // found beyond the pixel, maps a byte to itself.
        from[i] = (at == std::string::npos || at >= bpp) ? static_cast<int>(i) : static_cast<int>(at);
    }
    std::uint8_t copy[16];
    for (std::size_t p = 0; p + bpp <= m_pixels.size(); p += bpp) {
        // Each pixel is copied first so every byte reads the old pixel, which a swap needs.
        std::memcpy(copy, &m_pixels[p], std::min<std::size_t>(bpp, sizeof copy));
        for (std::size_t i = 0; i < n; ++i) m_pixels[p + i] = copy[from[i]];
    }
}

}  // namespace tesk
