#pragma once
// What a pixel codec is made from: one surface in caller-owned memory, its
// texture format code, its pitches, the box of pixels to read or write and
// the options of the write (ordered dither, error diffusion, gamma, key
// colour). The caller fills it; the codec only reads it.
//
//   SurfaceDesc desc;
//   desc.data = pixels; desc.format = 0x1A200086; desc.rowPitch = 4 * w;
//   desc.slicePitch = 4 * w * h; desc.box = {0, 0, w, h, 0, 1};
//   std::unique_ptr<PixelCodec> codec = CreatePixelCodec(desc);
#include <cstdint>

namespace tesk {

// Left, top, right, bottom, front, back in pixels; right, bottom and back
// are exclusive.
struct SurfaceBox {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t right = 0;
    std::uint32_t bottom = 0;
    std::uint32_t front = 0;
    std::uint32_t back = 0;
};

struct SurfaceDesc {
    void* data = nullptr;
    std::uint32_t format = 0;      // texture format code, tiled bit (0x100) allowed
    std::uint32_t rowPitch = 0;    // bytes from one row to the next
    std::uint32_t slicePitch = 0;  // bytes from one slice to the next
    SurfaceBox blockBox;           // pixels that exist in the surface (block formats only)
    SurfaceBox box;                // the pixels this codec reads and writes
    std::uint32_t orderedDither = 0;   // nonzero: writes use the ordered-dither thresholds
    std::uint32_t errorDiffusion = 0;  // nonzero: writes diffuse their quantisation error
    std::uint32_t gamma = 0;           // nonzero: stored values are gamma-encoded (2.2)
    std::uint32_t keyColor = 0;        // 0xAARRGGBB read back as transparent black; 0 = none
};

}  // namespace tesk
