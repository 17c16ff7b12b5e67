#pragma once
// The pixel codecs of the uncompressed texture formats: one layout per
// format (thirty of them), each pixel a little-endian word of 8 to 128 bits
// whose components are unsigned or signed integers, 16-bit floats or 32-bit
// floats at fixed bit positions. Integer components are quantised with the
// base's thresholds and error diffusion; float components are converted or
// copied. The luminance layouts store 0.2125 r + 0.7154 g + 0.0721 b.
//
// Made by CreatePixelCodec; FindPackedLayout tells whether a format code
// (tiled bit ignored) has one.
#include <cstdint>

#include "engine/image/convert/PixelCodec.h"

namespace tesk {

struct PackedLayout;

// The layout of `format` (tiled bit ignored), or null.
const PackedLayout* FindPackedLayout(std::uint32_t format);

class PackedPixelCodec final : public PixelCodec {
public:
    PackedPixelCodec(const SurfaceDesc& desc, const PackedLayout& layout);

    ConvertResult ReadRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) override;
    ConvertResult WriteRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) override;

private:
    const PackedLayout& layout_;
};

}  // namespace tesk
