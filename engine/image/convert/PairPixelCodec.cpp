/*
 * Converts rows between FloatPixel and the pair formats, where two neighbouring pixels share one
 * 32-bit pair of 16-bit words. The codec caches one line of whole pairs in line_. LoadLine decodes
 * a line into the cache, ReadRow copies out of it, and WriteRow copies into it and marks it dirty.
 * Flush encodes the cache back when another line is loaded or the codec is destroyed. pShift_
 * selects the byte of each word that holds the pixel's own value, and sShift_ the other byte,
 * which holds the shared one.
 */
#include "engine/image/convert/PairPixelCodec.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tesk {

namespace {


constexpr std::uint32_t kSharedRedBlueLow = 0x1828004B;
constexpr std::uint32_t kSharedRedBlueHigh = 0x1828004C;
constexpr std::uint32_t kYuvLow = 0x1A20004B;
constexpr std::uint32_t kYuvHigh = 0x1A20004C;

// A NaN fails v > 0.0f and gives 0.
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Explicit rounding of an encode: floor(v + 0.5), clamped to a byte.
std::uint32_t Byte(double v) {
    // A NaN result compares unequal to itself and stores 0; for example, 0.5 * 255 = 127.5 rounds
    // to 128.
    const double r = std::floor(v + 0.5);
    return r != r ? 0u : static_cast<std::uint32_t>(std::min(std::max(r, 0.0), 255.0));
}

// Rounds in the same way, then adds offset before clamping; a NaN stores offset itself, so a NaN
// chroma writes 128.
std::uint32_t Byte(double v, int offset) {
    const double r = std::floor(v + 0.5);
    return r != r ? static_cast<std::uint32_t>(offset)
                                : static_cast<std::uint32_t>(std::min(std::max(r + offset, 0.0), 255.0));
}

std::uint16_t LoadWord(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void StoreWord(unsigned char* p, std::uint32_t w) {
    p[0] = static_cast<unsigned char>(w & 0xFF);
    p[1] = static_cast<unsigned char>((w >> 8) & 0xFF);
}

}  // namespace

// Clears bit 0x100 before comparing.
bool PairPixelCodec::Handles(std::uint32_t format) {
    format &= ~0x100u;
    return format == kSharedRedBlueLow || format == kSharedRedBlueHigh || format == kYuvLow || format == kYuvHigh;
}

// Pairs start at even columns, so alignedLeft_ rounds box_.left down and alignedRight rounds
// box_.right up, both to even. For a box from 3 to 8 they give 2 and 8, so alignedWidth_ is 6.
PairPixelCodec::PairPixelCodec(const SurfaceDesc& desc)
        : PixelCodec(desc, 0, RangeKind::Unsigned),
            yuv_(format_ == kYuvLow || format_ == kYuvHigh),
            pShift_(format_ == kSharedRedBlueLow || format_ == kYuvLow ? 0 : 8),
            sShift_(pShift_ == 0 ? 8 : 0),
            alignedLeft_(box_.left & ~1u) {
    // Computed in 64 bits so that box_.right + 1 cannot wrap.
    const std::uint64_t alignedRight = (static_cast<std::uint64_t>(box_.right) + 1) & ~std::uint64_t{1};
    alignedWidth_ = static_cast<std::uint32_t>(alignedRight - alignedLeft_);
    // A null line_ is reported as out of memory by LoadLine and WriteRow, and it makes Valid
    // false.
    line_ = AllocPixelRow(alignedWidth_ == 0 ? 1 : alignedWidth_);
}

// Writes back a dirty line, so pending writes reach the surface even without an explicit Flush.
PairPixelCodec::~PairPixelCodec() { Flush(); }

// x is a pixel column of 2 bytes, so an even x addresses the start of a pair; y and z are surface
// coordinates, not box-relative ones.
unsigned char* PairPixelCodec::PairAddress(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
    return data_ + static_cast<std::size_t>(y) * rowPitch_ + static_cast<std::size_t>(z) * slicePitch_ +
                  static_cast<std::size_t>(x) * 2;
}

ConvertResult PairPixelCodec::LoadLine(std::uint32_t y, std::uint32_t z, bool load) {
    if (!line_) return CONVERT_E_OUTOFMEMORY;
    // The line is already cached, so nothing is reloaded and unflushed changes stay in line_.
    if (cached_ && cachedY_ == y && cachedZ_ == z) return CONVERT_OK;
    // The old line must be written back before line_ is reused.
    Flush();
    cached_ = true;
    cachedY_ = y;
    cachedZ_ = z;
    // When every pixel will be overwritten, decoding is skipped.
    if (!load) return CONVERT_OK;
    for (std::uint32_t i = 0; i < alignedWidth_; i += 2) {
        const unsigned char* pair = PairAddress(alignedLeft_ + i, y, z);
        const std::uint16_t w0 = LoadWord(pair);
        const std::uint16_t w1 = LoadWord(pair + 2);
        const float p0 = static_cast<float>((w0 >> pShift_) & 0xFF);
        const float p1 = static_cast<float>((w1 >> pShift_) & 0xFF);
        const float s0 = static_cast<float>((w0 >> sShift_) & 0xFF);
        const float s1 = static_cast<float>((w1 >> sShift_) & 0xFF);
        // Red and blue are shared: the first word's shared byte gives x and the second's gives z,
        // for both pixels.
        if (!yuv_) {
            line_[i] = FloatPixel{s0 / 255.0f, p0 / 255.0f, s1 / 255.0f, 1.0f};
            line_[i + 1] = FloatPixel{s0 / 255.0f, p1 / 255.0f, s1 / 255.0f, 1.0f};
            continue;
        }
        // d comes from the first word's shared byte and e from the second's, both centred on 0;
        // each pixel combines them with its own luma.
        const float d = s0 - 128.0f;
        const float e = s1 - 128.0f;
        const float lumas[2] = {p0, p1};
        for (int k = 0; k < 2; ++k) {
            const float c = (lumas[k] - 16.0f) * 0.00456621f;
            line_[i + k] = FloatPixel{Clamp01(c + e * 0.00625893f), Clamp01(c - d * 0.00153632f - e * 0.00318811f),
                                                                Clamp01(c + d * 0.00791071f), 1.0f};
        }
    }
    return CONVERT_OK;
}

void PairPixelCodec::Flush() {
    // Nothing is written when the line is unchanged or was never allocated.
    if (!dirty_ || !line_) return;
    dirty_ = false;
    for (std::uint32_t i = 0; i < alignedWidth_; i += 2) {
        const FloatPixel& a = line_[i];
        const FloatPixel& b = line_[i + 1];
        std::uint32_t w0, w1;
        if (!yuv_) {
            // Red and blue are taken from the first pixel of the pair.
            w0 = (Byte(a.y * 255.0) << pShift_) | (Byte(a.x * 255.0) << sShift_);
            w1 = (Byte(b.y * 255.0) << pShift_) | (Byte(a.z * 255.0) << sShift_);
        } else {
            // Both shared values, u and v, come from the first pixel a; the second pixel
            // contributes only its luma y1.
            const double r0 = a.x, g0 = a.y, b0 = a.z;
            const std::uint32_t y0 = Byte(65.481 * r0 + 128.553 * g0 + 24.966 * b0, 16);
            const std::uint32_t y1 = Byte(65.481 * b.x + 128.553 * b.y + 24.966 * b.z, 16);
            const std::uint32_t u = Byte(112.0 * b0 - (37.797 * r0 + 74.203 * g0), 128);
            const std::uint32_t v = Byte(112.0 * r0 - 93.786 * g0 - 18.214 * b0, 128);
            w0 = (y0 << pShift_) | (u << sShift_);
            w1 = (y1 << pShift_) | (v << sShift_);
        }
        // Stored in the order LoadLine reads, so written lines read back. The
        // codes say endian mode 1: on a surface of FormatId 11 or 12 each
        // word ends byte-swapped (CompressSurface), the pair layout that
        // ConvertSurface's block decoder reads (BlockDecode.cpp).
        unsigned char* pair = PairAddress(alignedLeft_ + i, cachedY_, cachedZ_);
        StoreWord(pair, w0);
        StoreWord(pair + 2, w1);
    }
}

ConvertResult PairPixelCodec::ReadRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) {
    if (!RowInBox(y, z) || row == nullptr || data_ == nullptr) return CONVERT_E_INVALIDARG;
    // Adding the box's top and front turns the box-relative row into the surface line that
    // LoadLine and PairAddress use.
    const ConvertResult result = LoadLine(y + box_.top, z + box_.front, true);
    if (result != CONVERT_OK) return result;
    // line_ starts at alignedLeft_, so the box's pixels begin box_.left - alignedLeft_ entries in,
    // which is 0 or 1.
    std::copy_n(line_.get() + (box_.left - alignedLeft_), width_, row);
    FinishRead(row);
    return CONVERT_OK;
}

ConvertResult PairPixelCodec::WriteRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) {
    if (!RowInBox(y, z) || row == nullptr || data_ == nullptr) return CONVERT_E_INVALIDARG;
    if (!line_) return CONVERT_E_OUTOFMEMORY;
    row = PrepareWrite(row);
    if (row == nullptr) return CONVERT_E_OUTOFMEMORY;
    // Load first when the row does not cover whole pairs, so that the edge
    // pixels keep their stored partners.
    const ConvertResult result = LoadLine(y + box_.top, z + box_.front, alignedWidth_ != width_);
    if (result != CONVERT_OK) return result;
    std::copy_n(row, width_, line_.get() + (box_.left - alignedLeft_));
    // Nothing reaches the surface until another line is loaded, Flush is called or the codec is
    // destroyed.
    dirty_ = true;
    return CONVERT_OK;
}

}  // namespace tesk
