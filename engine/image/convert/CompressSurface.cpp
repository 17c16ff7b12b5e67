/*
 * Writes a rectangle of source pixels into a block-format destination along one of two paths.
 * FormatId 49 and 60 destinations go to CompressTwoChannel, which gathers the rectangle over whole
 * blocks as two floats a pixel and hands it to the two-channel encoders. When the rectangle is not
 * block-aligned, the destination's blocks are decoded into that buffer first, and afterwards the
 * written blocks are swapped into the destination's byte order. Other destinations are written by
 * the image filter from a FormatId 6 or 38 source in standard component order, which is copied
 * into native order when needed. The process-wide block encode settings are set first, and the
 * destination is swapped into the codec's byte order around the filter.
 */
#include "engine/image/convert/CompressSurface.h"

#include <algorithm>
#include <cstring>

#include "engine/image/convert/BlockPixelCodec.h"
#include "engine/image/convert/ConversionAlloc.h"
#include "engine/image/convert/ConvertSurface.h"
#include "engine/image/convert/EndianSwap.h"
#include "engine/image/convert/ImageFilter.h"
#include "engine/image/convert/TextureFormat.h"
#include "engine/image/convert/TwoChannelEncode.h"

namespace tesk {

namespace {

// These are the source FormatIds the filter path accepts: 38 is described to the filter as
// FORMAT_CODE_FLOAT4, and 6 as kCode8888.
constexpr std::uint32_t kFormatId8888 = 6;
constexpr std::uint32_t kFormatIdFloat4 = 38;
constexpr std::uint32_t kCode8888 = 0x18280086u;
// Bits 18-29 of the standard component orders.
constexpr std::uint32_t kStandardSwizzle8888 = 0x60Au;
constexpr std::uint32_t kStandardSwizzleFloat = 0x688u;

// 5 gives 8, and 8 stays 8.
std::int64_t AlignUp4(std::int64_t v) { return (v + 3) & ~std::int64_t{3}; }

// Frees whatever p holds when the enclosing function returns, on early failure returns too.
struct Buffer {
    void* p = nullptr;
    ~Buffer() { ConversionFree(p); }
};

// The code the image filter writes a block destination with, or 0 when the
// FormatId has none.
std::uint32_t FilterDestinationCode(std::uint32_t formatId, std::uint32_t flags) {
    // FormatIds 11 and 12 pick one of two codes by CONVERT_DST_YUV, and pairs such as 18 and 51
    // share one code.
    const bool yuv = (flags & CONVERT_DST_YUV) != 0;
    switch (formatId) {
        case 11: return yuv ? 0x1A20004Bu : 0x1828004Bu;
        case 12: return yuv ? 0x1A20004Cu : 0x1828004Cu;
        case 18:
        case 51: return 0x1A200052u;
        case 19:
        case 52: return 0x1A200053u;
        case 20:
        case 53: return 0x1A200054u;
        case 58: return 0x1A20007Au;
        case 59: return 0x1A20007Bu;
        default: return 0;
    }
}

// Swaps the whole destination by endian mode `mode` (each mode's swap undoes
// itself).
void SwapDestination(void* dst, std::uint32_t dstPitch, std::uint32_t width, std::uint32_t height,
                     std::uint32_t dstFormat, std::uint32_t mode) {
    // Mode 0 swaps nothing. The tiled bit and bits 6-7 are cleared and the mode put in their
    // place, so the surface is swapped in place as if stored in that mode.
    if (mode == 0) return;
    const std::uint32_t code = (dstFormat & ~(FORMAT_CODE_TILED | (3u << 6))) | (mode << 6);
    EndianSwapSurface(dst, dstPitch, dst, dstPitch, width, height, code);
}

ConvertResult CompressTwoChannel(std::uint8_t* dst, std::uint32_t dstPitch, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t dstFormat, ConversionPoint point,
                                 const std::uint8_t* src, std::uint32_t srcPitch, std::uint32_t srcFormat,
                                 const ConversionRect& rect) {
    const std::uint32_t id = FormatIdOf(dstFormat);
    // FormatId 49 blocks are 16 bytes and the others 8, and the pitch must hold whole blocks.
    const std::uint32_t blockBytes = id == 49 ? 16 : 8;
    if (dstPitch % blockBytes != 0) return CONVERT_E_INVALIDARG;
    const std::int64_t w = static_cast<std::int64_t>(rect.right) - rect.left;
    const std::int64_t h = static_cast<std::int64_t>(rect.bottom) - rect.top;
    if (w == 0 || h == 0) return CONVERT_OK;
    std::uint8_t* firstBlock =
            dst + static_cast<std::size_t>(point.x / 4) * blockBytes + static_cast<std::size_t>(point.y / 4) * dstPitch;
    const bool misaligned = point.x % 4 != 0 || point.y % 4 != 0 || w % 4 != 0 || h % 4 != 0;
    // F and E are the width and height of the whole blocks the rectangle touches. With point.x 6
    // and w 5, F is AlignUp4(2 + 5) = 8 and x0 is 4.
    const std::int64_t F = AlignUp4(point.x % 4 + w), E = AlignUp4(point.y % 4 + h);
    const std::int32_t x0 = point.x & ~3, y0 = point.y & ~3;
    const std::int64_t right = std::min<std::int64_t>(x0 + F, width), bottom = std::min<std::int64_t>(y0 + E, height);
    // On a surface 10 wide, right is min(12, 10) = 10, so 2 columns of the last block lie past the
    // surface.
    const auto missingColumns = static_cast<std::uint32_t>(x0 + F - right);
    const auto missingRows = static_cast<std::uint32_t>(y0 + E - bottom);

    Buffer buffer;
    const void* pixels = nullptr;
    std::uint32_t pitch = 0;
    // An aligned FLOAT2 source already has the encoders' layout of 8 bytes a pixel and is read in
    // place from the rectangle's corner.
    if (srcFormat == FORMAT_CODE_FLOAT2 && !misaligned) {
        pixels = src + static_cast<std::size_t>(rect.top) * srcPitch + static_cast<std::size_t>(rect.left) * 8;
        pitch = srcPitch;
    } else {
        // Otherwise an F x E buffer of FLOAT2 pixels is used, zeroed so that texels no conversion
        // fills hold 0.
        const std::size_t bytes = static_cast<std::size_t>(F) * static_cast<std::size_t>(E) * 8;
        if (!(buffer.p = ConversionAlloc(bytes))) return CONVERT_E_OUTOFMEMORY;
        std::memset(buffer.p, 0, bytes);
        pitch = static_cast<std::uint32_t>(F * 8);
        if (misaligned) {
            // The blocks' pixels outside the rectangle are kept: the buffer
            // starts as the destination's blocks decoded.
            const ConversionRect existing{x0, y0, static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
            // Decodes the destination's blocks from x0, y0 up to the surface's edge into the
            // buffer's origin.
            const ConvertResult r = ConvertSurface(buffer.p, pitch, static_cast<std::uint32_t>(F),
                                                   static_cast<std::uint32_t>(E), FORMAT_CODE_FLOAT2, nullptr, dst,
                                                   dstPitch, dstFormat, &existing, 0, 0.0f);
            if (ConvertFailed(r)) return r;
        }
        // The source lands at the point's offset inside its first block, over the decoded pixels.
        const ConversionPoint at{point.x % 4, point.y % 4};
        const ConvertResult r = ConvertSurface(buffer.p, pitch, static_cast<std::uint32_t>(F),
                                               static_cast<std::uint32_t>(E), FORMAT_CODE_FLOAT2, &at, src, srcPitch,
                                               srcFormat, &rect, 0, 0.0f);
        if (ConvertFailed(r)) return r;
        pixels = buffer.p;
    }
    const auto across = static_cast<std::uint32_t>(F), down = static_cast<std::uint32_t>(E);
    // The destination pitch is passed in blocks, together with how many columns and rows of the
    // last blocks lie past the surface.
    if (id == 49) {
        EncodeTwoAlphaBlocks(across, down, pixels, pitch, firstBlock, dstPitch / blockBytes, missingColumns, missingRows);
    } else {
        EncodeTwoChannelBlocks(across, down, pixels, pitch, firstBlock, dstPitch / blockBytes, missingColumns,
                               missingRows);
    }
    // The encoders write native order; the stored blocks take the
    // destination's own.
    if (EndianModeOf(dstFormat) != 0)
        EndianSwapSurface(firstBlock, dstPitch, firstBlock, dstPitch, across, down, dstFormat & ~FORMAT_CODE_TILED);
    return CONVERT_OK;
}

}  // namespace

ConvertResult CompressSurface(void* dst, std::uint32_t dstPitch, std::uint32_t width, std::uint32_t height,
                              std::uint32_t dstFormat, const ConversionPoint* dstPoint, const void* src,
                              std::uint32_t srcPitch, std::uint32_t srcFormat, const ConversionRect* srcRect,
                              std::uint32_t flags, float alphaRef) {
    // Larger sizes would not fit the int32 fields of the default rectangle built below.
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return CONVERT_E_INVALIDARG;
    const ConversionRect rect =
            srcRect ? *srcRect
                    : ConversionRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    const ConversionPoint point = dstPoint ? *dstPoint : ConversionPoint{0, 0};
    if (rect.left < 0 || rect.top < 0 || rect.right < rect.left || rect.bottom < rect.top || point.x < 0 ||
        point.y < 0)
        return CONVERT_E_INVALIDARG;
    const std::int64_t w = static_cast<std::int64_t>(rect.right) - rect.left;
    const std::int64_t h = static_cast<std::int64_t>(rect.bottom) - rect.top;
    // The rectangle must fit at the point: with width 64, point.x 60 and w 5, 65 passes 64 and is
    // refused.
    if (point.x + w > static_cast<std::int64_t>(width) || point.y + h > static_cast<std::int64_t>(height))
        return CONVERT_E_INVALIDARG;

    const std::uint32_t filterFlags = IMAGE_FILTER_TRIANGLE | ((flags & CONVERT_NO_DITHER) ? 0 : IMAGE_FILTER_DITHER);
    const std::uint32_t dstId = FormatIdOf(dstFormat);
    // Two-channel destinations skip the source checks below, because their source goes through
    // ConvertSurface unless it is an aligned FLOAT2.
    if (dstId == 49 || dstId == 60)
        return CompressTwoChannel(static_cast<std::uint8_t*>(dst), dstPitch, width, height, dstFormat, point,
                                  static_cast<const std::uint8_t*>(src), srcPitch, srcFormat, rect);

    const std::uint32_t srcId = FormatIdOf(srcFormat);
    if (srcId != kFormatId8888 && srcId != kFormatIdFloat4) return CONVERT_E_NOTIMPL;
    // Rebuilding a source in another component order has no settled rule:
    // such a source is not handled.
    const std::uint32_t swizzle = (srcFormat >> 18) & 0xFFFu;
    if (swizzle != (srcId == kFormatId8888 ? kStandardSwizzle8888 : kStandardSwizzleFloat)) return CONVERT_E_NOTIMPL;
    const std::uint32_t pixelBytes = srcId == kFormatId8888 ? 4 : 16;
    // Each source row must reach column rect.right. For 8:8:8:8 with right 16, the pitch must be
    // at least 64.
    if (static_cast<std::uint64_t>(rect.right) * pixelBytes > srcPitch) return CONVERT_E_INVALIDARG;

    Buffer copy;
    const void* source = src;
    // The copy keeps the source pitch and covers rows 0 to rect.bottom and columns 0 to
    // rect.right, so the rectangle's offsets hold in it. An empty rectangle needs no copy.
    if (EndianModeOf(srcFormat) != 0 && h > 0) {
        const std::size_t bytes = static_cast<std::size_t>(rect.bottom) * srcPitch;
        if (!(copy.p = ConversionAlloc(bytes))) return CONVERT_E_OUTOFMEMORY;
        EndianSwapSurface(copy.p, srcPitch, src, srcPitch, static_cast<std::uint32_t>(rect.right),
                          static_cast<std::uint32_t>(rect.bottom), srcFormat & ~FORMAT_CODE_TILED);
        source = copy.p;
    }

    SurfaceDesc d;
    d.data = dst;
    d.format = FilterDestinationCode(dstId, flags);
    d.rowPitch = dstPitch;
    // The block box spans the whole surface, so pixels of edge blocks outside the box but inside
    // the surface are decoded and kept, and texels past the surface are replicated.
    d.blockBox = SurfaceBox{0, 0, width, height, 0, 1};
    d.box = SurfaceBox{static_cast<std::uint32_t>(point.x), static_cast<std::uint32_t>(point.y),
                       static_cast<std::uint32_t>(point.x + w), static_cast<std::uint32_t>(point.y + h), 0, 1};
    SurfaceDesc s;
    s.data = const_cast<void*>(source);
    s.format = srcId == kFormatId8888 ? kCode8888 : FORMAT_CODE_FLOAT4;
    s.rowPitch = srcPitch;
    s.blockBox = s.box = SurfaceBox{static_cast<std::uint32_t>(rect.left), static_cast<std::uint32_t>(rect.top),
                                    static_cast<std::uint32_t>(rect.right), static_cast<std::uint32_t>(rect.bottom), 0, 1};

    // The block encoders read these process-wide settings while the filter runs, so they must be
    // set before Apply.
    SetBlockEncodeSettings(alphaRef, (flags & CONVERT_DST_PREMULTIPLIED) != 0);
    // The block codec reads and writes its blocks in native order; the pair
    // codec stores its pairs as its codes say, in endian mode 1. Around the
    // filter the destination is brought from its own order into the codec's
    // and back, so that the pixels the codec keeps read right and every
    // stored byte ends in the destination's own order.
    const std::uint32_t codecMode = dstId == 11 || dstId == 12 ? 1 : 0;
    const std::uint32_t ownMode = EndianModeOf(dstFormat);
    // Because each mode's swap undoes itself, swapping by ownMode and then codecMode carries the
    // bytes from the destination's order to the codec's, and the reverse pair after the filter
    // carries them back.
    if (ownMode != codecMode) {
        SwapDestination(dst, dstPitch, width, height, dstFormat, ownMode);
        SwapDestination(dst, dstPitch, width, height, dstFormat, codecMode);
    }
    ImageFilter filter;
    const ConvertResult r = filter.Apply(d, s, filterFlags);
    // The destination's order is restored even when the filter fails, and the filter's result is
    // then returned.
    if (ownMode != codecMode) {
        SwapDestination(dst, dstPitch, width, height, dstFormat, codecMode);
        SwapDestination(dst, dstPitch, width, height, dstFormat, ownMode);
    }
    return r;
}

}  // namespace tesk
