/*
 * Holds a tightly packed in-memory surface and a SurfaceDesc over it, so a codec from Codec()
 * works on the same bytes that tests read and write through Pixel, Word and SetWord. Word and
 * SetWord treat a pixel's bytes as a little-endian integer of at most 8 bytes.
 */
#pragma once
// A small surface in memory for the pixel codec tests: bytes, pitches and a
// SurfaceDesc over them.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/image/convert/PixelCodec.h"

namespace tesk::codectests {

struct TestSurface {
    TestSurface(std::uint32_t format, std::uint32_t bytesPerPixel, std::uint32_t width, std::uint32_t height,
                std::uint32_t depth = 1, std::uint8_t fill = 0)
        : bytes(static_cast<std::size_t>(bytesPerPixel) * width * height * depth, fill), pixelBytes(bytesPerPixel) {
        // desc.data is taken once here, so bytes must not be resized afterwards.
        desc.data = bytes.data();
        desc.format = format;
        desc.rowPitch = bytesPerPixel * width;
        // Pitches have no padding: at 4 bytes a pixel, width 3 and height 2 give rowPitch 12 and
        // slicePitch 24.
        desc.slicePitch = bytesPerPixel * width * height;
        desc.box = SurfaceBox{0, 0, width, height, 0, depth};
    }
    std::uint8_t* Pixel(std::uint32_t x, std::uint32_t y, std::uint32_t z = 0) {
        return bytes.data() + z * desc.slicePitch + y * desc.rowPitch + x * pixelBytes;
    }
    std::uint64_t Word(std::uint32_t x, std::uint32_t y = 0, std::uint32_t z = 0) {
        std::uint64_t w = 0;
        const std::uint8_t* p = Pixel(x, y, z);
        // With pixelBytes 2, bytes 0x34, 0x12 give 0x1234; any bytes past the eighth are ignored.
        for (std::uint32_t i = 0; i < pixelBytes && i < 8; ++i) w |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        return w;
    }
    void SetWord(std::uint32_t x, std::uint32_t y, std::uint64_t w) {
        std::uint8_t* p = Pixel(x, y);
        // Writes slice 0 only and stores the low pixelBytes bytes of w.
        for (std::uint32_t i = 0; i < pixelBytes && i < 8; ++i) p[i] = static_cast<std::uint8_t>(w >> (8 * i));
    }
    std::unique_ptr<PixelCodec> Codec() const { return CreatePixelCodec(desc); }

    std::vector<std::uint8_t> bytes;
    std::uint32_t pixelBytes;
    SurfaceDesc desc;
};

}  // namespace tesk::codectests
