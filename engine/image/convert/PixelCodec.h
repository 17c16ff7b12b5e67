#pragma once
// A PixelCodec reads and writes the pixels of one box of one surface, a row
// at a time, as FloatPixels, in one texture format. The image filters convert
// a surface by reading each row through a codec of the source format and
// writing it through a codec of the target format:
//
//   auto src = CreatePixelCodec(srcDesc);
//   auto dst = CreatePixelCodec(dstDesc);
//   if (!src || !dst || dst->PrepareConversion(*src) != 0) ...fail...
//   for (z, y) { src->ReadRow(y, z, row); dst->WriteRow(y, z, row); }
//
// The base holds what every format shares: row addressing, the numeric range
// of each format and the mapping between ranges, gamma 2.2, the key colour,
// ordered dithering and error diffusion. Concrete codecs override ReadRow and
// WriteRow. Rows of a slice must be written top to bottom (the diffused error
// carries from one row to the next). Results are the conversion library's
// 32-bit codes: 0 success, 0x80070057 bad argument, 0x8007000E out of memory.
#include <cstdint>
#include <memory>

#include "engine/image/convert/ConversionTypes.h"
#include "engine/image/convert/ConvertResult.h"
#include "engine/image/convert/SurfaceDesc.h"

namespace tesk {

// The numeric range of a format's components as read into FloatPixels.
enum class RangeKind : std::uint32_t {
    None = 0,      // no range conversion recorded
    Unsigned = 1,  // all four in [0,1]
    Signed = 2,    // x, y, z in [-1,1], w in [0,1]
    SignedAll = 3, // all four in [-1,1]
    Float = 4,     // unbounded floating point
};

// Rows of pixels taken from the conversion allocator (ConversionAlloc), so
// that the tests' failing-allocation hook reaches the codecs too.
struct PixelRowFree {
    void operator()(FloatPixel* p) const;
};
using PixelRow = std::unique_ptr<FloatPixel[], PixelRowFree>;
// `count` zeroed pixels, or null when the allocation fails or its size in
// bytes does not fit in 32 bits.
PixelRow AllocPixelRow(std::uint64_t count);

// Component i of a pixel: 0 x, 1 y, 2 z, 3 w.
inline float& Component(FloatPixel& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : i == 2 ? p.z : p.w; }
inline float Component(const FloatPixel& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : i == 2 ? p.z : p.w; }

class PixelCodec {
public:
    virtual ~PixelCodec() = default;
    PixelCodec(const PixelCodec&) = delete;
    PixelCodec& operator=(const PixelCodec&) = delete;

    // Row y (0 = the box's top row) of slice z (0 = the box's front slice);
    // entry i is the box's column left + i. `row` holds Width() pixels.
    // WriteRow may change `row` (diffused error, luminance into x). Both answer
    // 0x80070057 for a row outside the box.
    virtual ConvertResult ReadRow(std::uint32_t y, std::uint32_t z, FloatPixel* row);
    virtual ConvertResult WriteRow(std::uint32_t y, std::uint32_t z, FloatPixel* row);
    // Brings the key colour to the format's precision, so that it compares
    // exactly with decoded pixels. CreatePixelCodec calls it.
    virtual void QuantizeKeyColor();

    // Called on a target codec before rows read through `source` are written
    // into it: records the range mapping and allocates the scratch row when a
    // mapping or gamma is needed. 0 or 0x8007000E.
    ConvertResult PrepareConversion(PixelCodec& source);

    std::uint32_t Format() const { return format_; }
    RangeKind Range() const { return range_; }
    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    std::uint32_t Depth() const { return depth_; }
    bool Gamma() const { return gamma_; }
    bool ExactGammaPair() const { return exactGammaPair_; }
    bool HasScratchRow() const { return scratch_ != nullptr; }
    const FloatPixel& KeyPixel() const { return keyPixel_; }

    // What the image filters look at to copy a surface without decoding it.
    // Packed codecs (one pixel a storage word) have their data pointer moved
    // to the box's origin and a box starting at 0; the others keep both as
    // given.
    bool Packed() const { return packed_; }
    std::uint32_t KeyColor() const { return keyColor_; }
    unsigned char* Data() const { return data_; }
    const SurfaceBox& Box() const { return box_; }
    std::uint32_t RowPitch() const { return rowPitch_; }
    std::uint32_t SlicePitch() const { return slicePitch_; }
    std::uint32_t PixelBytes() const { return pixelBytes_; }
    std::uint32_t RowBytes() const { return rowBytes_; }
    // A filter that moves gamma-encoded values unchanged between two gamma
    // sides turns gamma off on both.
    void ClearGamma() { gamma_ = false; }

    // Gamma 2.2 through the 256-entry tables; inputs are clamped to [0,1].
    static float GammaEncode(float linear);
    static float GammaDecode(float encoded);

    // Maps `p` from range kind `from` to `to` in place (the pairs a conversion
    // meets; others leave it unchanged).
    static void MapRange(FloatPixel& p, RangeKind to, RangeKind from);

protected:
    // bitsPerPixel 0 marks a codec that addresses its surface itself (blocks,
    // pairs): the data pointer and box are then kept as given.
    PixelCodec(const SurfaceDesc& desc, std::uint32_t bitsPerPixel, RangeKind range);

    // False when construction could not allocate what it needs.
    virtual bool Valid() const { return errorAllocated_; }
    friend std::unique_ptr<PixelCodec> CreatePixelCodec(const SurfaceDesc& desc);

    bool RowInBox(std::uint32_t y, std::uint32_t z) const { return y < height_ && z < depth_; }
    unsigned char* RowStart(std::uint32_t y, std::uint32_t z) const;

    // Every pixel equal to the (quantised) key colour becomes (0, 0, 0, 0).
    void ApplyKeyColor(FloatPixel* row) const;
    // Gamma decoding in place on a row just read: x, y, z for the unsigned
    // and float ranges, w for the others; values are clamped to [0,1] first.
    void GammaDecodeRow(FloatPixel* row) const;
    // Gamma encoding of `row` into the scratch row, which it answers (null
    // without a scratch row). `row` may be the scratch row itself.
    FloatPixel* GammaEncodeRow(const FloatPixel* row);
    // `row` mapped from the recorded source range into this codec's, in the
    // scratch row, which it answers (null without a scratch row).
    FloatPixel* ConvertRange(const FloatPixel* row);
    // After decoding a row: key colour, then gamma decoding when set.
    void FinishRead(FloatPixel* row) const;
    // Before encoding a row: range mapping and gamma encoding; answers the row
    // to encode (`row` itself or the scratch row), or null when the scratch row
    // cannot be allocated.
    FloatPixel* PrepareWrite(FloatPixel* row);
    // Adds the diffused error of the previous row into `row` and clears the
    // error buffer (no-op without diffusion).
    void BeginDiffusion(FloatPixel* row);
    // The quantiser of one row: call Next() for each pixel in processing order
    // (Column() tells which), then Code() for each stored component.
    class RowQuantizer {
    public:
        RowQuantizer(PixelCodec& codec, std::uint32_t y, std::uint32_t z);
        bool Done() const { return n_ >= width_; }
        std::uint32_t Column() const { return column_; }
        // Code of component c (0..3) of `p` with maximum code `max`; signed
        // codes are clamped to [-max, max], unsigned ones to [0, max].
        std::int32_t Code(const FloatPixel& p, int c, std::int32_t max, bool isSigned);
        void Next();

    private:
        PixelCodec& codec_;
        const float* thresholds_;
        std::uint32_t width_;
        std::uint32_t n_ = 0;
        std::uint32_t column_;
        int direction_;
        float carry_[4] = {0, 0, 0, 0};
    };

    std::uint32_t format_;
    RangeKind range_;
    bool packed_;
    bool gamma_;
    bool exactGammaPair_ = false;
    std::uint32_t keyColor_;
    unsigned char* data_;
    FloatPixel keyPixel_;
    const float (*thresholds_)[8];
    SurfaceBox box_;
    RangeKind conversionSource_ = RangeKind::None;
    PixelRow scratch_;
    PixelRow error_;
    bool errorAllocated_ = true;
    std::uint32_t rowPitch_;
    std::uint32_t slicePitch_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t depth_;
    std::uint32_t pixelBytes_;
    std::uint32_t rowBytes_;
};

// A codec for `desc.format` (tiled or not), or null when the format has no
// codec, the box is inverted, or allocation fails.
std::unique_ptr<PixelCodec> CreatePixelCodec(const SurfaceDesc& desc);

}  // namespace tesk
