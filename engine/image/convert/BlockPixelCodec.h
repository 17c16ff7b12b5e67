#pragma once
// The pixel codec of the five 4 x 4 block formats: the colour block (with
// one-bit alpha), explicit-alpha + colour, interpolated-alpha + colour, and
// the two single-component alpha blocks. Rows written into it are gathered
// into block rows; a block row is encoded once all four of its rows are
// present (rows outside the box count as present), so every block row must
// be written completely, its rows in any order. Edge blocks that the box
// covers only partly are first decoded from the surface, so a write merges
// with what is stored. A block row written a second time starts from its
// stored blocks; if not all its rows come again, the ones that did are
// merged in when the codec is destroyed. Reading decodes one block row at a
// time.
//
//   SetBlockEncodeSettings(0.5f, false);   // before the conversion runs
//   SurfaceDesc d; d.format = 0x1A200052; d.rowPitch = blocksAcross * 8;
//   d.blockBox = d.box = {0, 0, w, h, 0, 1};
//   auto codec = CreatePixelCodec(d);
//
// The block functions are public so that the block compressor and tests can
// run them on single blocks. Blocks are little-endian; texel t = 4 * row +
// column. Every float-to-code conversion truncates, so truncate(v * M + 0.5)
// rounds non-negative values half up; codes are clamped to their range.
#include <cstdint>

#include "engine/image/convert/PixelCodec.h"

namespace tesk {

// The two process-wide settings the block encoders read while a conversion
// runs: texels whose alpha is below the threshold are transparent in the
// one-bit-alpha colour block, and with `premultiplied` the alpha + colour
// formats store colour premultiplied by alpha. The block compressor sets
// them before it runs the image filter. Defaults: 0.5 and false.
struct BlockEncodeSettings {
    float alphaThreshold = 0.5f;
    bool premultiplied = false;
};
void SetBlockEncodeSettings(float alphaThreshold, bool premultiplied);
BlockEncodeSettings GetBlockEncodeSettings();

class BlockPixelCodec final : public PixelCodec {
public:
    // True for the five block formats (tiled bit ignored).
    static bool Handles(std::uint32_t format);
    // Bytes of one block of `format`: 8 or 16, 0 for other formats.
    static std::uint32_t BlockBytes(std::uint32_t format);

    // The description's block box gives the pixels that exist in the surface;
    // when it is empty the box is taken instead.
    explicit BlockPixelCodec(const SurfaceDesc& desc);
    ~BlockPixelCodec() override;

    // Both answer 0x8007000E, touching nothing, when a buffer cannot be had.
    ConvertResult ReadRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) override;
    ConvertResult WriteRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) override;
    // x and z to 31 levels, y to 63, w to 15 for the explicit-alpha formats
    // and 255 otherwise, each as truncate(v * M + 0.5) / M like the encoders.
    void QuantizeKeyColor() override;

    // Block encoder and decoder of a format (tiled bit ignored); null for
    // other formats. The encoder reads the process-wide settings.
    using Encoder = void (*)(std::uint8_t* block, const FloatPixel* texels, bool dither);
    using Decoder = void (*)(const std::uint8_t* block, FloatPixel* texels);
    static Encoder EncoderOf(std::uint32_t format);
    static Decoder DecoderOf(std::uint32_t format);

    // 8-byte colour block: c0, c1 (5:6:5) and 2-bit indices. In one-bit-alpha
    // mode texels with w below the threshold get index 3 of a three-colour
    // block (c0 <= c1); otherwise the block has four colours (c0 > c1, or
    // c0 == c1 with index word 0 for a uniform block).
    static void EncodeColorBlock(std::uint8_t* block, const FloatPixel* texels, bool oneBitAlpha, bool dither);
    // 8-byte block of 4-bit alpha codes of the texels' w.
    static void EncodeExplicitAlpha(std::uint8_t* block, const FloatPixel* texels, bool dither);
    // 8-byte block: two alpha endpoints and 3-bit indices of the texels' w.
    static void EncodeInterpolatedAlpha(std::uint8_t* block, const FloatPixel* texels, bool dither);

    // Endpoints of the line through 16 colour points (weighted space) for a
    // palette of 3 or 4 steps.
    struct Vec3 {
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };
    static void OptimizeColorEndpoints(const Vec3* points, int steps, Vec3& x, Vec3& y);
    // Endpoints x <= y in [0,1] of 16 alpha values for 6 or 8 steps (the
    // 6-step palette also holds 0 and 1).
    static void OptimizeAlphaEndpoints(const float* values, int steps, float& x, float& y);

    // Colour block to 16 pixels (w 1, or all 0 at index 3 of a three-colour
    // block); the alpha decoders set w only.
    static void DecodeColorBlock(const std::uint8_t* block, FloatPixel* texels);
    static void DecodeExplicitAlpha(const std::uint8_t* block, FloatPixel* texels);
    static void DecodeInterpolatedAlpha(const std::uint8_t* block, FloatPixel* texels);

protected:
    bool Valid() const override { return PixelCodec::Valid() && encoder_ != nullptr && decoder_ != nullptr; }

private:
    struct BlockRow {
        std::uint32_t mask;  // bit r: row r of the block row is present
        FloatPixel* buffer;  // blocksAcross_ * 16 texels, or null
    };

    std::uint8_t* BlockAddress(std::uint32_t top, std::uint32_t left, std::uint32_t slice) const;
    void DecodeBlock(std::uint32_t top, std::uint32_t slice, std::uint32_t index, FloatPixel* buffer) const;
    void EncodeBlockRow(std::uint32_t top, std::uint32_t slice, FloatPixel* buffer);
    FloatPixel* TakeBuffer();
    void ReleaseBuffer(FloatPixel* buffer);

    std::uint32_t blockBytes_;
    Encoder encoder_;
    Decoder decoder_;
    SurfaceBox extent_;
    std::uint32_t alignedLeft_;
    std::uint32_t alignedTop_;
    std::uint32_t blocksAcross_;
    std::uint32_t blockRows_;
    bool dither_;

    FloatPixel* readCache_ = nullptr;
    std::int64_t cacheTop_ = -1;
    std::int64_t cacheSlice_ = -1;

    BlockRow* table_ = nullptr;
    std::uint32_t buffersHeld_ = 0;
};

}  // namespace tesk
