#pragma once
// The pixel codec of the packed 4:2:2 formats: two horizontally adjacent
// pixels share one 32-bit pair of little-endian 16-bit words, each word
// holding one value of its own pixel and one value shared by the pair
// (green with shared red and blue, or luma with shared chroma, BT.601
// studio range). Because pixels come in pairs, the codec keeps one line of
// whole pairs and writes it back when another line is touched or the codec
// is destroyed; a row written from an odd column keeps the stored partner
// of its first pair. Made by CreatePixelCodec.
#include <cstdint>
#include <memory>

#include "engine/image/convert/PixelCodec.h"

namespace tesk {

class PairPixelCodec final : public PixelCodec {
public:
    // True for the four pair formats (tiled bit ignored).
    static bool Handles(std::uint32_t format);

    explicit PairPixelCodec(const SurfaceDesc& desc);
    ~PairPixelCodec() override;

    ConvertResult ReadRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) override;
    ConvertResult WriteRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) override;
    // Pixels are compared with the key as given: no quantising.
    void QuantizeKeyColor() override {}

    // Writes the cached line back when it was changed.
    void Flush();

protected:
    bool Valid() const override { return PixelCodec::Valid() && line_ != nullptr; }

private:
    ConvertResult LoadLine(std::uint32_t y, std::uint32_t z, bool load);
    unsigned char* PairAddress(std::uint32_t x, std::uint32_t y, std::uint32_t z) const;

    bool yuv_;
    unsigned pShift_;
    unsigned sShift_;
    std::uint32_t alignedLeft_;
    std::uint32_t alignedWidth_;
    PixelRow line_;
    bool cached_ = false;
    std::uint32_t cachedY_ = 0;
    std::uint32_t cachedZ_ = 0;
    bool dirty_ = false;
};

}  // namespace tesk
