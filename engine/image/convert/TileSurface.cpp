/*
 * Copies a rectangle of a linear picture into a tiled surface, whose element order Address
 * defines, and reports element offsets and surface sizes for that layout. TileSurface checks the
 * element size, point, rectangle, pitch, surface size and overlap before it writes anything. It
 * then copies each row in pieces: a head up to the next run boundary, whole runs, and a tail,
 * where a run is a group of elements that lie back to back in the tiled layout. When source and
 * destination are the same buffer, the source is read from a scratch copy taken from
 * ConversionAlloc and freed at the end.
 */
#include "engine/image/convert/TileSurface.h"

#include <algorithm>
#include <cstring>

#include "engine/image/convert/ConversionAlloc.h"

namespace tesk {
namespace {

// Largest tiled surface TileSurface accepts, checked against TiledSurfaceBytes before any copy or
// allocation.
constexpr std::uint64_t kMaxTiledBytes = std::uint64_t{1} << 30;

bool ValidElementSize(std::uint32_t tp) { return tp == 1 || tp == 2 || tp == 4 || tp == 8 || tp == 16; }

// Maps 1, 2, 4, 8 and 16 to 0 through 4 using only shifts. For 8, (8 >> 2) = 2 plus ((8 >> 1) >>
// 2) = 1 gives 3. Callers check ValidElementSize first.
std::uint32_t Log2Of(std::uint32_t tp) { return (tp >> 2) + ((tp >> 1) >> (tp >> 2)); }

// Elements per run: 8, 8, 4, 2 and 1 for 1, 2, 4, 8 and 16 bytes (for 4 the exponent is 0 - 1 + 3
// = 2). A run that starts at a multiple of its length stays inside one 16-byte group of the micro
// offset, so it is contiguous in the destination.
std::uint32_t RunOf(std::uint32_t tp) { return 1u << ((tp >> 4) - (tp >> 2) + 3); }

// Rounds up to a multiple of 32, the macro tile width: 33 gives 64 and 0 gives 0.
std::uint32_t AlignedWidth(std::uint32_t width) { return (width + 31u) & ~31u; }

// The tiled address of (x, y) for a surface whose rows are `aligned`
// elements (a multiple of 32), element size 2^l bytes.
std::uint64_t Address(std::uint32_t x, std::uint32_t y, std::uint32_t aligned, std::uint32_t l) {
    // Index of the element's 32 x 32 macro tile, counted row by row across aligned >> 5 tiles per
    // row, scaled by 2^(l+7) and masked below 2^30.
    const std::uint64_t macro =
        ((std::uint64_t{x >> 5} + std::uint64_t{y >> 5} * (aligned >> 5)) << (l + 7)) & ((std::uint64_t{1} << 30) - 1);
    // Place within a micro tile in bytes: x & 7 along the row, plus rows taken in pairs (y & 6) as
    // 8-element steps.
    const std::uint64_t micro = std::uint64_t{(x & 7u) + ((y & 6u) << 2)} << l;
    // Doubles the part of micro above its low 4 bits, which leaves a 16-byte gap after each
    // 16-byte group. Odd rows fill that gap (y & 1 adds 16), and y bit 3 adds 2^(l+6).
    const std::uint64_t offset = macro + ((micro & ~std::uint64_t{15}) << 1) + (micro & 15) +
                                 (std::uint64_t{(y >> 3) & 1u} << (l + 6)) + (std::uint64_t{y & 1u} << 4);
    const std::uint64_t bank = (y >> 4) & 1u;
    // Neighbouring 8-column strips get different pipes, and y bit 3 shifts the pattern by two.
    const std::uint64_t pipe = ((x >> 3) + ((y >> 3) & 1u) * 2) & 3u;
    // Rebuilds the byte address. Offset bits 9 and up move up 3 places, bits 6-8 move to 8-10 and
    // bits 0-5 stay, which leaves bits 6-7 for the pipe and bit 11 for the bank. For 4-byte
    // elements (l = 2), (1, 0) gives 4, (0, 1) gives 16, and (8, 0) gets pipe 1 and so gives 64.
    return ((offset & ~std::uint64_t{511}) << 3) + (((offset >> 6) & 7) << 8) + (offset & 63) + (bank << 11) +
           (pipe << 6);
}

}  // namespace

// An unsupported element size returns 0, the same value as element (0, 0) of any surface.
std::uint64_t TiledElementOffset(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t elementBytes) {
    if (!ValidElementSize(elementBytes)) return 0;
    return Address(x, y, AlignedWidth(width), Log2Of(elementBytes));
}

// Height is padded to 32 as well as width. For example, 100 x 50 four-byte elements give 128 x 64
// x 4 = 32768 bytes.
std::uint64_t TiledSurfaceBytes(std::uint32_t width, std::uint32_t height, std::uint32_t elementBytes) {
    return std::uint64_t{AlignedWidth(height)} * AlignedWidth(width) * elementBytes;
}

bool TileSurface(void* dst, std::uint32_t dstWidth, std::uint32_t dstHeight, const ConversionPoint* dstPoint,
                 const void* src, std::uint32_t srcPitch, const ConversionRect* srcRect, std::uint32_t elementBytes) {
    const std::uint32_t tp = elementBytes;
    if (!ValidElementSize(tp) || !dst || !src) return false;
    // Both sizes must fit a signed 32-bit value, because the default rectangle casts them to
    // int32.
    if (dstWidth > 0x7FFFFFFFu || dstHeight > 0x7FFFFFFFu) return false;
    const ConversionPoint p = dstPoint ? *dstPoint : ConversionPoint{};
    const ConversionRect r = srcRect ? *srcRect
                                     : ConversionRect{0, 0, static_cast<std::int32_t>(dstWidth),
                                                      static_cast<std::int32_t>(dstHeight)};
    // Negative or inverted coordinates are refused here, before the casts to unsigned below.
    if (r.left < 0 || r.top < 0 || r.right < r.left || r.bottom < r.top || p.x < 0 || p.y < 0) return false;
    const std::uint32_t w = static_cast<std::uint32_t>(r.right - r.left);
    const std::uint32_t h = static_cast<std::uint32_t>(r.bottom - r.top);
    // Sums in 64 bits, so p.x + w cannot wrap around and slip under dstWidth.
    if (std::uint64_t{static_cast<std::uint32_t>(p.x)} + w > dstWidth ||
        std::uint64_t{static_cast<std::uint32_t>(p.y)} + h > dstHeight)
        return false;
    // The size is computed and capped even for an empty rectangle, so an oversized surface is
    // refused in every case.
    const std::uint64_t tiledBytes = TiledSurfaceBytes(dstWidth, dstHeight, tp);
    if (tiledBytes > kMaxTiledBytes) return false;
    // All arguments passed their checks and there is nothing to copy, so this counts as success.
    if (w == 0 || h == 0) return true;
    const std::uint32_t l = Log2Of(tp);
    // Each source row holds the rectangle's elements within the pitch.
    if (h > 1 && (std::uint64_t{static_cast<std::uint32_t>(r.right)} << l) > srcPitch) return false;

    const auto* s = static_cast<const std::uint8_t*>(src);
    auto* d = static_cast<std::uint8_t*>(dst);
    // Byte span the copy reads, from the rectangle's first element to just past the last element
    // of its last row. For (2,1)-(6,3), pitch 64 and 4-byte elements, it runs from 64 + 8 = 72 to
    // 2 * 64 + 24 = 152.
    const std::uint64_t srcBegin = std::uint64_t{static_cast<std::uint32_t>(r.top)} * srcPitch +
                                   (std::uint64_t{static_cast<std::uint32_t>(r.left)} << l);
    const std::uint64_t srcEnd = std::uint64_t{static_cast<std::uint32_t>(r.bottom) - 1} * srcPitch +
                                 (std::uint64_t{static_cast<std::uint32_t>(r.right)} << l);
    void* scratch = nullptr;
    if (s == d) {
        // The linear picture lies in the destination: read it from a copy of
        // the surface's bytes, and only from within them.
        if (srcEnd > tiledBytes) return false;
        // The allocation is rounded up to a multiple of 4096 bytes. Only the first tiledBytes are
        // filled, and srcEnd was checked to stay within them.
        scratch = ConversionAlloc(static_cast<std::size_t>((tiledBytes + 4095) & ~std::uint64_t{4095}));
        if (!scratch) return false;
        std::memcpy(scratch, d, static_cast<std::size_t>(tiledBytes));
        s = static_cast<const std::uint8_t*>(scratch);
    } else {
        const std::uintptr_t readFirst = reinterpret_cast<std::uintptr_t>(s) + srcBegin;
        const std::uintptr_t readLast = reinterpret_cast<std::uintptr_t>(s) + srcEnd;
        const std::uintptr_t out = reinterpret_cast<std::uintptr_t>(d);
        // Refuses any overlap between the read span and the destination's tiledBytes; buffers that
        // only touch end to end are allowed.
        if (readFirst < out + tiledBytes && out < readLast) return false;
    }

    const std::uint32_t aligned = AlignedWidth(dstWidth);
    const std::uint32_t run = RunOf(tp);
    const std::uint32_t px = static_cast<std::uint32_t>(p.x);
    // Offset from px to the first run boundary after px. With run 4, px = 5 gives 3, and an
    // aligned px = 4 gives 4, a whole run.
    const std::int64_t first = std::int64_t{(px + run) & ~(run - 1)} - px;
    // Offset from px to the last run boundary at or before px + w. It can be negative for a short
    // row (px = 5, w = 2, run 4 gives 4 - 5 = -1), hence the signed type.
    const std::int64_t end = std::int64_t{(px + w) & ~(run - 1)} - px;
    const std::size_t runBytes = std::size_t{run} << l;
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint32_t Y = static_cast<std::uint32_t>(p.y) + y;
        const std::uint8_t* row = s + std::uint64_t{static_cast<std::uint32_t>(r.top) + y} * srcPitch +
                                  (std::uint64_t{static_cast<std::uint32_t>(r.left)} << l);
        // The head reaches the first boundary, or the whole row if w is shorter. It never crosses
        // a boundary, so one memcpy suffices.
        const std::int64_t head = std::min<std::int64_t>(first, w);
        std::memcpy(d + Address(px, Y, aligned, l), row, static_cast<std::size_t>(head) << l);
        std::int64_t x = first;
        // Whole runs between the boundaries. With px = 5, w = 10 and run 4, the head copies 5-7,
        // this loop copies 8-11, and the tail copies 12-14.
        for (; x < end; x += run)
            std::memcpy(d + Address(px + static_cast<std::uint32_t>(x), Y, aligned, l), row + (x << l), runBytes);
        // The tail runs from the last boundary to the row's end, all inside one run. It is skipped
        // when the head or the runs already reached w.
        if (x < static_cast<std::int64_t>(w))
            std::memcpy(d + Address(px + static_cast<std::uint32_t>(x), Y, aligned, l), row + (x << l),
                        static_cast<std::size_t>(w - x) << l);
    }
    ConversionFree(scratch);
    return true;
}

}  // namespace tesk
