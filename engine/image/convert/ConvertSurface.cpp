#include "engine/image/convert/ConvertSurface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/image/convert/BlockDecode.h"
#include "engine/image/convert/CompressSurface.h"
#include "engine/image/convert/ConversionAlloc.h"
#include "engine/image/convert/EndianSwap.h"
#include "engine/image/convert/GammaCurve.h"
#include "engine/image/convert/PixelPacking.h"
#include "engine/image/convert/TextureFormat.h"
#include "engine/image/convert/TextureSwizzle.h"

namespace tesk {

namespace {

struct SurfaceFormat {
    std::uint32_t code = 0;
    std::uint32_t id = 0;
    const ComponentLayout* layout = nullptr;
    std::uint32_t blockWidth = 1, blockHeight = 1, blockBytes = 0;
    // Bytes of one pixel on the per-pixel path (plain formats), or of one
    // block (block and pair formats).
    std::uint32_t stepBytes = 0;
    std::uint32_t swapDescriptor = 0;

    explicit SurfaceFormat(std::uint32_t c) : code(c), id(FormatIdOf(c)), layout(&GetComponentLayout(id)) {
        GetBlockSize(id, &blockWidth, &blockHeight);
        blockBytes = GetBlockBytes(id);
        stepBytes = layout->kind == LAYOUT_BLOCK ? blockBytes : layout->bitsPerPixel / 8;
        swapDescriptor = GetEndianSwapDescriptor(EndianModeOf(c), blockBytes);
    }
    bool IsBlock() const { return layout->kind == LAYOUT_BLOCK; }
    // Bytes of a row from column 0 up to (not including) column `end`: whole
    // blocks, since a row of a 2 x 1 or 4 x 1 format (and the direct copy)
    // ends with the block that holds its last pixel.
    std::uint64_t RowBytesTo(std::int64_t end) const {
        return static_cast<std::uint64_t>((end + blockWidth - 1) / blockWidth) * blockBytes;
    }
};

// Formats the conversion has no converter for: FormatIds 0 and 1 (less than
// a byte a pixel), 13 (no storage word), 21 (a block format without a
// decoder) and swizzle selectors 6 and 7.
bool IsHandled(std::uint32_t code) {
    const std::uint32_t id = FormatIdOf(code);
    return id > 1 && id != 13 && id != 21 && HasValidSwizzle(code);
}

// A row between stored and native byte order: whole swap units are swapped,
// bytes after the last whole unit copied as they are.
void SwapCopyRow(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t descriptor, std::size_t bytes) {
    const std::uint32_t unit = descriptor >> 16;
    if (unit == 0 || (descriptor & 0xFFFFu) == 0 || (descriptor & 0xFFFFu) == unit) {
        std::memmove(dst, src, bytes);
        return;
    }
    const std::size_t units = bytes / unit;
    EndianSwapCopy(dst, src, descriptor, unit, static_cast<std::uint32_t>(units));
    const std::size_t done = units * unit;
    if (done < bytes) std::memmove(dst + done, src + done, bytes - done);
}

bool DirectCopyApplies(const SurfaceFormat& s, const SurfaceFormat& d, std::uint32_t flags,
                       const ConversionPoint& point, const ConversionRect& rect, std::uint32_t width,
                       std::uint32_t height) {
    if (s.code != d.code) return false;
    if (((flags >> 0) & 1u) != ((flags >> 1) & 1u)) return false;
    if (((flags >> 2) & 1u) != ((flags >> 3) & 1u)) return false;
    const std::int64_t bw = s.blockWidth, bh = s.blockHeight;
    if (point.x % bw != 0 || point.y % bh != 0) return false;
    if (rect.left % bw != 0 || rect.top % bh != 0) return false;
    if (rect.right % bw != 0 && static_cast<std::int64_t>(rect.right) != width) return false;
    if (rect.bottom % bh != 0 && static_cast<std::int64_t>(rect.bottom) != height) return false;
    return true;
}

// Everything the per-pixel step needs between a source FloatPixel and the
// destination's bytes.
struct PixelWriter {
    Swizzle sourceSwizzle{}, destinationSwizzle{};
    bool gamma = false;
    GammaMasks sourceGamma{}, destinationGamma{};
    const ComponentLayout* layout = nullptr;
    PackFunction pack = nullptr;
    PackNormalisation norm;

    // Without gamma work the two swizzles make one, often the identity.
    Swizzle combined{};
    bool identity = false;

    // Writes `count` pixels to `out`, `step` bytes apart, through the pack
    // function `Pack` (a template argument, so that it compiles in place).
    template <PackFunction Pack>
    void WriteRun(std::uint8_t* out, std::uint32_t step, const FloatPixel* pixels, std::int64_t count) const {
        // Local copies: the byte stores through `out` could alias the
        // members, which would otherwise be read again for every pixel.
        const ComponentLayout l = *layout;
        const PackNormalisation n = norm;
        for (std::int64_t i = 0; i < count; ++i, out += step) {
            FloatPixel p = pixels[i];
            if (gamma) {
                p = Swizzled(p, sourceSwizzle);
                ApplyGammaToLinear(p, sourceGamma);
                ApplyLinearToGamma(p, destinationGamma);
                p = Swizzled(p, destinationSwizzle);
            } else if (!identity) {
                p = Swizzled(p, combined);
            }
            QuantizePixel(out, p, l, Pack, n);
        }
    }

    // ApplySwizzle, compiled in place: selectors index the pixel followed by
    // the constant pixel (0, 1, 0, 0).
    static FloatPixel Swizzled(const FloatPixel& p, const Swizzle& s) {
        const float v[8] = {p.x, p.y, p.z, p.w, 0.0f, 1.0f, 0.0f, 0.0f};
        return {v[s.select[0] & 7], v[s.select[1] & 7], v[s.select[2] & 7], v[s.select[3] & 7]};
    }
};

PixelWriter MakeWriter(const SurfaceFormat& s, const SurfaceFormat& d, float alphaRef) {
    PixelWriter w;
    w.sourceSwizzle = BuildSourceSwizzle(s.code);
    w.destinationSwizzle = BuildDestinationSwizzle(d.code);
    const bool sourceInteger = IsUnnormalisedInteger(s.code), destinationInteger = IsUnnormalisedInteger(d.code);
    bool sourceSeen = false, destinationSeen = false;
    for (int k = 0; k < 4; ++k) {
        sourceSeen = sourceSeen || (!sourceInteger && NumberTypeOf(s.code, k) == COMPONENT_GAMMA);
        destinationSeen = destinationSeen || (!destinationInteger && NumberTypeOf(d.code, k) == COMPONENT_GAMMA);
        if (sourceSeen != destinationSeen) w.gamma = true;
    }
    if (!sourceInteger) w.sourceGamma = MaskGammaComponents(NumberTypesOf(s.code));
    if (!destinationInteger) w.destinationGamma = MaskGammaComponents(NumberTypesOf(d.code));
    // Destination component j takes result component k = its selector, which
    // is source component (source selector k); constants stay constants.
    for (int j = 0; j < 4; ++j) {
        const std::uint8_t k = w.destinationSwizzle.select[j];
        w.combined.select[j] = k < 4 ? w.sourceSwizzle.select[k] : k;
    }
    w.identity = !w.gamma && w.combined.select[0] == 0 && w.combined.select[1] == 1 && w.combined.select[2] == 2 &&
                 w.combined.select[3] == 3;
    w.layout = d.layout;
    w.pack = ChoosePackFunction(*d.layout);
    w.norm = GetPackNormalisation(*d.layout, destinationInteger, NumberTypesOf(d.code));
    const Float4 oneBit = GetOneBitRoundingBias(alphaRef, *d.layout);
    for (int k = 0; k < 4; ++k) w.norm.bias[k] += oneBit[k];
    return w;
}

using WriteRunFunction = void (PixelWriter::*)(std::uint8_t*, std::uint32_t, const FloatPixel*, std::int64_t) const;

WriteRunFunction ChooseWriteRun(PackFunction pack) {
    if (pack == PackComponents8) return &PixelWriter::WriteRun<PackComponents8>;
    if (pack == PackComponents16) return &PixelWriter::WriteRun<PackComponents16>;
    if (pack == PackComponents32) return &PixelWriter::WriteRun<PackComponents32>;
    if (pack == PackHalfComponents16) return &PixelWriter::WriteRun<PackHalfComponents16>;
    return &PixelWriter::WriteRun<PackHalfComponents32>;
}

// Reads `count` pixels, `step` bytes apart, through `Unpack`.
template <UnpackFunction Unpack>
void UnpackRun(FloatPixel* out, const std::uint8_t* in, std::uint32_t step, std::int64_t count,
               const ComponentLayout& layout, const UnpackNormalisation& norm) {
    const ComponentLayout l = layout;  // not aliased by the stores to `out`
    const UnpackNormalisation n = norm;
#if defined(__SSE2__)
    // One 32-bit storage word (8:8:8:8 and the like): the fields go straight
    // into a vector, where UnpackPixel would store them and load them back
    // at once, which stalls.
    if (Unpack == &UnpackComponents32) {  // folded by the compiler; not a constant expression under the sanitizers
        if (l.bitsPerPixel == 32) {
            for (std::int64_t i = 0; i < count; ++i, in += step) {
                std::uint32_t word;
                std::memcpy(&word, in, 4);
                const __m128i fields = _mm_setr_epi32(
                    static_cast<int>((word & l.mask[0]) >> l.shift[0]), static_cast<int>((word & l.mask[1]) >> l.shift[1]),
                    static_cast<int>((word & l.mask[2]) >> l.shift[2]), static_cast<int>((word & l.mask[3]) >> l.shift[3]));
                out[i] = NormalisePixel(fields, n);
            }
            return;
        }
    }
#endif
    for (std::int64_t i = 0; i < count; ++i, in += step) out[i] = UnpackPixel(in, l, Unpack, n);
}

using UnpackRunFunction = void (*)(FloatPixel*, const std::uint8_t*, std::uint32_t, std::int64_t,
                                   const ComponentLayout&, const UnpackNormalisation&);

UnpackRunFunction ChooseUnpackRun(UnpackFunction unpack) {
    if (unpack == UnpackComponents8) return UnpackRun<UnpackComponents8>;
    if (unpack == UnpackComponents16) return UnpackRun<UnpackComponents16>;
    if (unpack == UnpackComponents32) return UnpackRun<UnpackComponents32>;
    if (unpack == UnpackHalfComponents16) return UnpackRun<UnpackHalfComponents16>;
    return UnpackRun<UnpackHalfComponents32>;
}

// Pixels pass from the source to the destination row in runs of this many.
constexpr std::int64_t kRunPixels = 64;

// Frees the scratch buffers of one conversion on every way out.
struct ScratchBuffers {
    void* destinationRow = nullptr;
    void* sourceRow = nullptr;
    void* block = nullptr;
    ~ScratchBuffers() {
        ConversionFree(block);
        ConversionFree(sourceRow);
        ConversionFree(destinationRow);
    }
};

void* AllocCleared(std::size_t bytes) {
    void* p = ConversionAlloc(bytes);
    if (p) std::memset(p, 0, bytes);
    return p;
}

}  // namespace

ConvertResult ConvertSurface(void* dst, std::uint32_t dstPitch, std::uint32_t width, std::uint32_t height,
                             std::uint32_t dstFormat, const ConversionPoint* dstPoint, const void* src,
                             std::uint32_t srcPitch, std::uint32_t srcFormat, const ConversionRect* srcRect,
                             std::uint32_t flags, float alphaRef) {
    // Sizes beyond the 32-bit signed range cannot be described by a rectangle.
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return CONVERT_E_INVALIDARG;
    const ConversionRect rect =
        srcRect ? *srcRect
                : ConversionRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    const ConversionPoint point = dstPoint ? *dstPoint : ConversionPoint{0, 0};

    if (!IsHandled(srcFormat) || !IsHandled(dstFormat)) return CONVERT_E_NOTIMPL;
    const SurfaceFormat s(srcFormat), d(dstFormat);

    // The rectangle must be upright and start inside the source, and land
    // inside the destination; each pitch must hold the bytes of the columns
    // it is read or written at.
    if (rect.left < 0 || rect.top < 0 || rect.right < rect.left || rect.bottom < rect.top) return CONVERT_E_INVALIDARG;
    if (point.x < 0 || point.y < 0) return CONVERT_E_INVALIDARG;
    const std::int64_t w = static_cast<std::int64_t>(rect.right) - rect.left;
    const std::int64_t h = static_cast<std::int64_t>(rect.bottom) - rect.top;
    if (point.x + w > static_cast<std::int64_t>(width) || point.y + h > static_cast<std::int64_t>(height))
        return CONVERT_E_INVALIDARG;
    if (s.RowBytesTo(rect.right) > srcPitch || d.RowBytesTo(point.x + w) > dstPitch) return CONVERT_E_INVALIDARG;

    auto* dstBytes = static_cast<std::uint8_t*>(dst);
    const auto* srcBytes = static_cast<const std::uint8_t*>(src);

    if (DirectCopyApplies(s, d, flags, point, rect, width, height)) {
        const std::int64_t bw = s.blockWidth, bh = s.blockHeight;
        const std::size_t rowBytes = static_cast<std::size_t>((w + bw - 1) / bw) * s.blockBytes;
        const std::int64_t rows = (h + bh - 1) / bh;
        const std::uint8_t* from =
            srcBytes + static_cast<std::size_t>(rect.top / bh) * srcPitch + static_cast<std::size_t>(rect.left / bw) * s.blockBytes;
        std::uint8_t* to =
            dstBytes + static_cast<std::size_t>(point.y / bh) * dstPitch + static_cast<std::size_t>(point.x / bw) * d.blockBytes;
        for (std::int64_t r = 0; r < rows; ++r, from += srcPitch, to += dstPitch) std::memmove(to, from, rowBytes);
        return CONVERT_OK;
    }

    // Block destinations: the rectangle goes into four floats a pixel, at its
    // own place, and from there through the block encoders. The floats are
    // kept in native order (FORMAT_CODE_FLOAT4 in endian mode 0): the stored
    // order of FORMAT_CODE_FLOAT4 would only be swapped here and swapped
    // back by CompressSurface.
    if (d.IsBlock()) {
        constexpr std::uint32_t kIntermediate = FORMAT_CODE_FLOAT4 & ~(3u << 6);
        if (w == 0 || h == 0) return CONVERT_OK;
        const std::uint64_t across = (static_cast<std::uint64_t>(rect.right) + s.blockWidth - 1) / s.blockWidth * s.blockWidth;
        const std::uint64_t down = (static_cast<std::uint64_t>(rect.bottom) + s.blockHeight - 1) / s.blockHeight * s.blockHeight;
        const std::uint64_t pitch = across * sizeof(FloatPixel);
        if (pitch > 0xFFFFFFFFu || across > 0x7FFFFFFFu || down > 0x7FFFFFFFu) return CONVERT_E_OUTOFMEMORY;
        ScratchBuffers scratch;
        scratch.block = ConversionAlloc(static_cast<std::size_t>(pitch * down));
        if (!scratch.block) return CONVERT_E_OUTOFMEMORY;
        const ConversionPoint at{rect.left, rect.top};
        const ConvertResult r = ConvertSurface(scratch.block, static_cast<std::uint32_t>(pitch), static_cast<std::uint32_t>(across),
                                               static_cast<std::uint32_t>(down), kIntermediate, &at, src, srcPitch,
                                               srcFormat, &rect, flags, alphaRef);
        if (ConvertFailed(r)) return r;
        return CompressSurface(dst, dstPitch, width, height, dstFormat, &point, scratch.block,
                               static_cast<std::uint32_t>(pitch), kIntermediate, &rect, flags, alphaRef);
    }
    const UnpackFunction unpack = s.IsBlock() ? nullptr : ChooseUnpackFunction(*s.layout);
    const BlockDecoder decode = s.IsBlock() ? ChooseBlockDecoder(s.id, flags) : nullptr;
    if ((!s.IsBlock() && !unpack) || (s.IsBlock() && !decode) || !ChoosePackFunction(*d.layout))
        return CONVERT_E_NOTIMPL;
    if (w == 0 || h == 0) return CONVERT_OK;

    const PixelWriter writer = MakeWriter(s, d, alphaRef);
    const WriteRunFunction writeRun = ChooseWriteRun(writer.pack);
    dstBytes += static_cast<std::size_t>(point.y) * dstPitch + static_cast<std::size_t>(point.x) * d.stepBytes;

    ScratchBuffers scratch;
    scratch.destinationRow = AllocCleared(static_cast<std::size_t>(s.blockHeight) * dstPitch);
    scratch.sourceRow = scratch.destinationRow ? AllocCleared(srcPitch) : nullptr;
    if (!scratch.destinationRow || !scratch.sourceRow) return CONVERT_E_OUTOFMEMORY;
    auto* dstRow = static_cast<std::uint8_t*>(scratch.destinationRow);
    auto* srcRow = static_cast<std::uint8_t*>(scratch.sourceRow);
    const std::size_t dstRowBytes = static_cast<std::size_t>(w) * d.stepBytes;

    if (!s.IsBlock()) {
        const UnpackNormalisation norm =
            GetUnpackNormalisation(*s.layout, IsUnnormalisedInteger(s.code), NumberTypesOf(s.code));
        const std::uint8_t* from =
            srcBytes + static_cast<std::size_t>(rect.top) * srcPitch + static_cast<std::size_t>(rect.left) * s.stepBytes;
        const std::size_t srcRowBytes = static_cast<std::size_t>(w) * s.stepBytes;
        const UnpackRunFunction unpackRun = ChooseUnpackRun(unpack);
        FloatPixel run[kRunPixels];
        for (std::int64_t r = 0; r < h; ++r, from += srcPitch, dstBytes += dstPitch) {
            SwapCopyRow(srcRow, from, s.swapDescriptor, srcRowBytes);
            for (std::int64_t i = 0; i < w; i += kRunPixels) {
                const std::int64_t count = std::min(kRunPixels, w - i);
                unpackRun(run, srcRow + i * s.stepBytes, s.stepBytes, count, *s.layout, norm);
                (writer.*writeRun)(dstRow + i * d.stepBytes, d.stepBytes, run, count);
            }
            SwapCopyRow(dstBytes, dstRow, d.swapDescriptor, dstRowBytes);
        }
        return CONVERT_OK;
    }

    const std::uint32_t bw = s.blockWidth, bh = s.blockHeight;
    scratch.block = ConversionAlloc(sizeof(FloatPixel) * bw * bh);
    if (!scratch.block) return CONVERT_E_OUTOFMEMORY;
    auto* pixels = static_cast<FloatPixel*>(scratch.block);
    const std::int64_t firstBlockColumn = rect.left / bw;
    const std::int64_t blocks = (static_cast<std::int64_t>(rect.right) + bw - 1) / bw - firstBlockColumn;
    const std::uint8_t* from =
        srcBytes + static_cast<std::size_t>(rect.top / bh) * srcPitch + static_cast<std::size_t>(firstBlockColumn) * s.blockBytes;
    std::int64_t rowsDone = 0;
    while (rowsDone < h) {
        const std::uint32_t first = rowsDone == 0 ? static_cast<std::uint32_t>(rect.top % bh) : 0u;
        const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::int64_t>(bh - first, h - rowsDone));
        SwapCopyRow(srcRow, from, s.swapDescriptor, static_cast<std::size_t>(blocks) * s.blockBytes);
        for (std::int64_t j = 0; j < blocks; ++j) {
            decode(srcRow + j * s.blockBytes, pixels);
            // The block's columns inside the rectangle, one run a pixel row.
            const std::int64_t blockLeft = (firstBlockColumn + j) * bw;
            const std::int64_t c0 = std::max<std::int64_t>(0, rect.left - blockLeft);
            const std::int64_t c1 = std::min<std::int64_t>(bw, rect.right - blockLeft);
            if (c1 <= c0) continue;
            std::uint8_t* out = dstRow + static_cast<std::size_t>(blockLeft + c0 - rect.left) * d.stepBytes;
            for (std::uint32_t r = first; r < first + count; ++r)
                (writer.*writeRun)(out + static_cast<std::size_t>(r - first) * dstPitch, d.stepBytes,
                                   pixels + r * bw + c0, c1 - c0);
        }
        for (std::uint32_t r = 0; r < count; ++r)
            SwapCopyRow(dstBytes + static_cast<std::size_t>(r) * dstPitch, dstRow + static_cast<std::size_t>(r) * dstPitch,
                        d.swapDescriptor, dstRowBytes);
        dstBytes += static_cast<std::size_t>(count) * dstPitch;
        from += srcPitch;
        rowsDone += count;
    }
    return CONVERT_OK;
}

}  // namespace tesk
