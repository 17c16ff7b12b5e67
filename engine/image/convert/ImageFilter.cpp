/*
 * Resamples or converts one surface into another through pixel codecs. Apply maps the flag bits
 * onto copies of the two surface descriptors and creates a codec for each. It then lets the
 * destination prepare for the source and calls the filter methods in a fixed order until one
 * succeeds; a method that does not apply returns CONVERT_E_FAIL and the next is tried. Most
 * methods move FloatPixel rows through ReadRow and WriteRow, while the copy and fixed-point box
 * paths work on raw bytes. Every exit from Apply releases both codecs.
 */
#include "engine/image/convert/ImageFilter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/engineCommon.h"
#include "engine/image/convert/FilterWeights.h"

namespace tesk {

namespace {

// Format codes are compared with this bit cleared, so a code and its copy with 0x100 set share the
// entries of CopyBlockBytes and kFixedBoxFormats.
constexpr std::uint32_t kTiledBit = 0x100u;

void Report(const char* message) { DebugPrint("%s\r\n", message); }

// Bytes of one 4 x 4 block of the block formats a block copy handles; 0 for
// any other format.
std::uint32_t CopyBlockBytes(std::uint32_t format) {
    switch (format & ~kTiledBit) {
        case 0x1A200052:
        case 0x1A20007A:
        case 0x1A20007B:
            return 8;
        case 0x1A200053:
        case 0x1A200054:
            return 16;
        default:
            return 0;
    }
}

bool SameSize(const PixelCodec& a, const PixelCodec& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.Depth() == b.Depth();
}

void AddScaled(FloatPixel& to, const FloatPixel& p, float w) {
    to.x += p.x * w;
    to.y += p.y * w;
    to.z += p.z * w;
    to.w += p.w * w;
}

// A NaN fails both comparisons and passes through unclamped.
float ClampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Signed keeps w in [0, 1] while x, y and z span [-1, 1]; any other range kind leaves the row
// unchanged.
void ClampRow(FloatPixel* row, std::uint32_t width, RangeKind range) {
    for (std::uint32_t i = 0; i < width; ++i) {
        FloatPixel& p = row[i];
        switch (range) {
            case RangeKind::Unsigned:
                p = {ClampTo(p.x, 0, 1), ClampTo(p.y, 0, 1), ClampTo(p.z, 0, 1), ClampTo(p.w, 0, 1)};
                break;
            case RangeKind::Signed:
                p = {ClampTo(p.x, -1, 1), ClampTo(p.y, -1, 1), ClampTo(p.z, -1, 1), ClampTo(p.w, 0, 1)};
                break;
            case RangeKind::SignedAll:
                p = {ClampTo(p.x, -1, 1), ClampTo(p.y, -1, 1), ClampTo(p.z, -1, 1), ClampTo(p.w, -1, 1)};
                break;
            default:
                break;
        }
    }
}

// The fields of a format the box filter averages in fixed point: `fields`
// (shift, bits) pairs averaged, every other bit written as 0.
struct FixedBoxFormat {
    std::uint32_t code;
    // Bytes per pixel (1, 2 or 4); LoadWord and StoreWord move this many.
    std::uint32_t bytes;
    // How many entries of field are in use; the rest stay zero.
    int count;
    std::uint8_t field[4][2];
};

constexpr FixedBoxFormat kFixedBoxFormats[] = {
        {0x04900002, 1, 1, {{0, 8}}},
        {0x28000002, 1, 1, {{0, 8}}},
        {0x0800004A, 2, 2, {{0, 8}, {8, 8}}},
        {0x18280043, 2, 4, {{0, 5}, {5, 5}, {10, 5}, {15, 1}}},
        {0x28280043, 2, 3, {{0, 5}, {5, 5}, {10, 5}}},
        {0x28280044, 2, 3, {{0, 5}, {5, 6}, {11, 5}}},
        {0x1828004F, 2, 4, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}},
        {0x2828004F, 2, 3, {{0, 4}, {4, 4}, {8, 4}}},
        {0x18280086, 4, 4, {{0, 8}, {8, 8}, {16, 8}, {24, 8}}},
        {0x1A200086, 4, 4, {{0, 8}, {8, 8}, {16, 8}, {24, 8}}},
        {0x28280086, 4, 3, {{0, 8}, {8, 8}, {16, 8}}},
        {0x2A200086, 4, 3, {{0, 8}, {8, 8}, {16, 8}}},
};

const FixedBoxFormat* FindFixedBoxFormat(std::uint32_t format) {
    for (const FixedBoxFormat& f : kFixedBoxFormats)
        if (f.code == (format & ~kTiledBit)) return &f;
    return nullptr;
}

// Assembles a little-endian value byte by byte, so the result does not depend on host byte order;
// StoreWord is its inverse.
std::uint32_t LoadWord(const unsigned char* p, std::uint32_t bytes) {
    std::uint32_t v = 0;
    for (std::uint32_t b = 0; b < bytes; ++b) v |= static_cast<std::uint32_t>(p[b]) << (8 * b);
    return v;
}

void StoreWord(unsigned char* p, std::uint32_t v, std::uint32_t bytes) {
    for (std::uint32_t b = 0; b < bytes; ++b) p[b] = static_cast<unsigned char>(v >> (8 * b));
}

// A destination row being summed by the triangle filters.
struct AccumulatorRow {
    PixelRow row;
    std::uint32_t pending = 0;  // source rows still to add
    // Set by finishRow, so the last pass of FilterTriangle can find rows that were never written.
    bool written = false;
};

}  // namespace

// Either pointer may already be empty; resetting an empty unique pointer does nothing.
void ImageFilter::Release() {
    source_.reset();
    destination_.reset();
}

// Both flags are cleared only when both sides carry gamma; if just one side has gamma, it keeps
// its flag.
void ImageFilter::ClearGammaWhenBoth() {
    if (source_->Gamma() && destination_->Gamma()) {
        source_->ClearGamma();
        destination_->ClearGamma();
    }
}

ConvertResult ImageFilter::Apply(const SurfaceDesc& destination, const SurfaceDesc& source, std::uint32_t flags) {
    Release();
    flags_ = flags;
    const std::uint32_t kind = Kind();
    // Kind() is read after flags_ is stored; the top nine flag bits must be zero.
    if (kind < IMAGE_FILTER_NONE || kind > IMAGE_FILTER_BOX || (flags & 0xFF800000u) != 0) {
        Report("Invalid image filter");
        return CONVERT_E_INVALIDCALL;
    }
    SurfaceDesc dst = destination, src = source;
    // The descriptors are copies, so the caller's values stay as they were; the gamma, dither and
    // diffusion fields come only from flags.
    src.gamma = (flags & IMAGE_FILTER_SOURCE_GAMMA) ? 1 : 0;
    dst.gamma = (flags & IMAGE_FILTER_DESTINATION_GAMMA) ? 1 : 0;
    dst.orderedDither = (flags & IMAGE_FILTER_DITHER) ? 1 : 0;
    dst.errorDiffusion = (flags & IMAGE_FILTER_DIFFUSION) ? 1 : 0;

    destination_ = CreatePixelCodec(dst);
    // The source codec is created only when the destination codec was.
    if (destination_) source_ = CreatePixelCodec(src);
    if (!destination_ || !source_) {
        Report("Unsupported image format");
        Release();
        return CONVERT_E_FAIL;
    }
    // A failure from PrepareConversion is returned as it is, not replaced by CONVERT_E_FAIL.
    if (const ConvertResult r = destination_->PrepareConversion(*source_); ConvertFailed(r)) {
        Release();
        return r;
    }
    using Method = ConvertResult (ImageFilter::*)();
    // The order decides which method wins. FilterCopy and FilterConvert check no filter kind, so a
    // request with equal sizes ends in one of them unless a read or write fails. The triangle
    // methods check no kind either, so FilterTriangle3D takes whatever the earlier methods turned
    // down.
    static constexpr Method kMethods[] = {
            &ImageFilter::FilterCopy,       &ImageFilter::FilterConvert,    &ImageFilter::FilterNone,
            &ImageFilter::FilterPoint,      &ImageFilter::FilterBox2D,      &ImageFilter::FilterBox3D,
            &ImageFilter::FilterLinear2D,   &ImageFilter::FilterLinear3D,   &ImageFilter::FilterTriangle2D,
            &ImageFilter::FilterTriangle3D,
    };
    for (Method m : kMethods) {
        // Any failure, including out of memory or a read error, moves on to the next method; only
        // after the last one does Apply return CONVERT_E_FAIL.
        if (ConvertSucceeded((this->*m)())) {
            // Destroying the codecs writes back what they still hold.
            Release();
            return CONVERT_OK;
        }
    }
    Report("No suitable image filter found");
    Release();
    return CONVERT_E_FAIL;
}

ConvertResult ImageFilter::FilterCopy() {
    PixelCodec& s = *source_;
    PixelCodec& d = *destination_;
    // A raw copy needs identical format, size and gamma, and no key color.
    if (s.Format() != d.Format() || s.KeyColor() != 0 || !SameSize(s, d) || s.Gamma() != d.Gamma())
        return CONVERT_E_FAIL;
    // Formats that are not packed are copied as whole 4 x 4 blocks, which needs both boxes aligned
    // to 4 on every edge.
    if (!d.Packed()) {
        const std::uint32_t blockBytes = CopyBlockBytes(d.Format());
        if (blockBytes == 0) return CONVERT_E_FAIL;
        for (const PixelCodec* c : {&s, &d}) {
            const SurfaceBox& b = c->Box();
            if (((b.left | b.top | b.right | b.bottom) & 3u) != 0) return CONVERT_E_FAIL;
        }
        const SurfaceBox& sb = s.Box();
        const SurfaceBox& db = d.Box();
        // A block row spans Width / 4 blocks: a width of 16 with 8-byte blocks moves 32 bytes per
        // block row. Each slice has Height / 4 block rows, each RowPitch apart.
        const std::size_t bytes = static_cast<std::size_t>(d.Width() / 4) * blockBytes;
        for (std::uint32_t z = 0; z < d.Depth(); ++z) {
            for (std::uint32_t r = 0; r < d.Height() / 4; ++r) {
                const unsigned char* from = s.Data() + static_cast<std::size_t>(sb.front + z) * s.SlicePitch() +
                                            static_cast<std::size_t>(sb.top / 4 + r) * s.RowPitch() +
                                            static_cast<std::size_t>(sb.left / 4) * blockBytes;
                unsigned char* to = d.Data() + static_cast<std::size_t>(db.front + z) * d.SlicePitch() +
                                    static_cast<std::size_t>(db.top / 4 + r) * d.RowPitch() +
                                    static_cast<std::size_t>(db.left / 4) * blockBytes;
                // memmove still copies correctly if the two ranges overlap.
                std::memmove(to, from, bytes);
            }
        }
        return CONVERT_OK;
    }
    // No format here has a palette, so there are no palettes to compare.
    s.ClearGamma();
    d.ClearGamma();
    for (std::uint32_t z = 0; z < d.Depth(); ++z) {
        for (std::uint32_t y = 0; y < d.Height(); ++y) {
            std::memmove(d.Data() + static_cast<std::size_t>(z) * d.SlicePitch() + static_cast<std::size_t>(y) * d.RowPitch(),
                         s.Data() + static_cast<std::size_t>(z) * s.SlicePitch() + static_cast<std::size_t>(y) * s.RowPitch(),
                         d.RowBytes());
        }
    }
    return CONVERT_OK;
}

ConvertResult ImageFilter::FilterConvert() {
    PixelCodec& s = *source_;
    PixelCodec& d = *destination_;
    if (!SameSize(s, d)) return CONVERT_E_FAIL;
    // Width is at least 1, so the allocation is never empty; zero height or depth skips the loops
    // and returns CONVERT_OK.
    PixelRow row = AllocPixelRow(std::max<std::uint32_t>(d.Width(), 1));
    if (!row) return CONVERT_E_OUTOFMEMORY;
    ClearGammaWhenBoth();
    for (std::uint32_t z = 0; z < d.Depth(); ++z) {
        for (std::uint32_t y = 0; y < d.Height(); ++y) {
            if (ConvertResult r = s.ReadRow(y, z, row.get()); ConvertFailed(r)) return r;
            if (ConvertResult r = d.WriteRow(y, z, row.get()); ConvertFailed(r)) return r;
        }
    }
    return CONVERT_OK;
}

ConvertResult ImageFilter::FilterNone() {
    if (Kind() != IMAGE_FILTER_NONE) return CONVERT_E_FAIL;
    PixelCodec& s = *source_;
    PixelCodec& d = *destination_;
    // One buffer must hold a full source row for ReadRow and a full destination row for WriteRow,
    // so it takes the largest of the widths and 1.
    const std::uint32_t wide = std::max({s.Width(), d.Width(), 1u});
    PixelRow row = AllocPixelRow(wide);
    PixelRow zero = row ? AllocPixelRow(std::max(d.Width(), 1u)) : nullptr;
    if (!row || !zero) return CONVERT_E_OUTOFMEMORY;
    ClearGammaWhenBoth();
    for (std::uint32_t z = 0; z < d.Depth(); ++z) {
        for (std::uint32_t y = 0; y < d.Height(); ++y) {
            ConvertResult r;
            // Pixels inside both surfaces are copied at their own coordinates; destination rows or
            // slices past the source get zeros, so a 4-row source into a 6-row destination leaves
            // rows 4 and 5 zero.
            if (z < s.Depth() && y < s.Height()) {
                // Columns past the source's width stay zero (WriteRow may
                // have changed them on the previous row).
                std::fill(row.get() + s.Width(), row.get() + wide, FloatPixel{});
                if (r = s.ReadRow(y, z, row.get()); ConvertFailed(r)) return r;
                r = d.WriteRow(y, z, row.get());
            } else {
                std::fill(zero.get(), zero.get() + std::max(d.Width(), 1u), FloatPixel{});
                r = d.WriteRow(y, z, zero.get());
            }
            if (ConvertFailed(r)) return r;
        }
    }
    return CONVERT_OK;
}

ConvertResult ImageFilter::FilterPoint() {
    if (Kind() != IMAGE_FILTER_POINT) return CONVERT_E_FAIL;
    PixelCodec& s = *source_;
    PixelCodec& d = *destination_;
    // An empty destination needs no work; an empty source with a non-empty destination has nothing
    // to sample.
    if (d.Width() == 0 || d.Height() == 0 || d.Depth() == 0) return CONVERT_OK;
    if (s.Width() == 0 || s.Height() == 0 || s.Depth() == 0) return CONVERT_E_FAIL;
    // 16.16 steps, computed wide so that large sizes do not wrap.
    const std::uint64_t sliceStep = (std::uint64_t{s.Depth()} << 16) / d.Depth();
    const std::uint64_t rowStep = (std::uint64_t{s.Height()} << 16) / d.Height();
    const std::uint64_t columnStep = (std::uint64_t{s.Width()} << 16) / d.Width();
    PixelRow in = AllocPixelRow(s.Width());
    PixelRow out = in ? AllocPixelRow(d.Width()) : nullptr;
    if (!in || !out) return CONVERT_E_OUTOFMEMORY;
    ClearGammaWhenBoth();
    for (std::uint32_t i = 0; i < d.Depth(); ++i) {
        // Each destination index maps to (index * step) >> 16. With 3 source rows and 2
        // destination rows the step is 98304, and row 1 reads source row 1. Since step is at most
        // (size << 16) / count, the index stays below the source size.
        const auto sz = static_cast<std::uint32_t>((i * sliceStep) >> 16);
        std::int64_t held = -1;
        for (std::uint32_t j = 0; j < d.Height(); ++j) {
            const auto sy = static_cast<std::uint32_t>((j * rowStep) >> 16);
            // held skips re-reading when consecutive destination rows map to the same source row,
            // as when enlarging; it starts at -1 for each slice because the slice changes.
            if (held != sy) {
                if (ConvertResult r = s.ReadRow(sy, sz, in.get()); ConvertFailed(r)) return r;
                held = sy;
            }
            for (std::uint32_t k = 0; k < d.Width(); ++k) out[k] = in[static_cast<std::size_t>((k * columnStep) >> 16)];
            if (ConvertResult r = d.WriteRow(j, i, out.get()); ConvertFailed(r)) return r;
        }
    }
    return CONVERT_OK;
}

namespace {

// Whether `half` is the box filter's half of `full`: full / 2, or 1 for 1.
bool IsHalf(std::uint32_t half, std::uint32_t full) { return full == 1 ? half == 1 : half == full / 2; }

}  // namespace

// Halves a packed 2D surface by averaging each 2 x 2 block of raw pixels field by field, without
// codecs or floats. It returns false to leave the job to the float path, which also takes sources
// narrower or shorter than 2, gamma, dithering and formats missing from kFixedBoxFormats.
bool ImageFilter::BoxFixedPoint() {
    PixelCodec& s = *source_;
    PixelCodec& d = *destination_;
    if ((flags_ & IMAGE_FILTER_DITHER) != 0 || s.Format() != d.Format() || s.Width() < 2 || s.Height() < 2 ||
        s.Gamma() || d.Gamma() || !s.Packed() || !d.Packed())
        return false;
    const FixedBoxFormat* f = FindFixedBoxFormat(s.Format());
    if (!f) return false;
    const std::uint32_t n = f->bytes;
    for (std::uint32_t y = 0; y < d.Height(); ++y) {
        // Destination row y reads source rows 2y and 2y + 1, so an odd last source row or column
        // is not read.
        const unsigned char* r0 = s.Data() + static_cast<std::size_t>(2 * y) * s.RowPitch();
        const unsigned char* r1 = r0 + s.RowPitch();
        unsigned char* out = d.Data() + static_cast<std::size_t>(y) * d.RowPitch();
        for (std::uint32_t x = 0; x < d.Width(); ++x) {
            const std::uint32_t a = LoadWord(r0 + 2 * x * n, n), b = LoadWord(r0 + (2 * x + 1) * n, n);
            const std::uint32_t c = LoadWord(r1 + 2 * x * n, n), e = LoadWord(r1 + (2 * x + 1) * n, n);
            std::uint32_t v = 0;
            for (int k = 0; k < f->count; ++k) {
                const unsigned shift = f->field[k][0];
                const std::uint32_t mask = (1u << f->field[k][1]) - 1u;
                const std::uint32_t sum =
                        ((a >> shift) & mask) + ((b >> shift) & mask) + ((c >> shift) & mask) + ((e >> shift) & mask);
                // The four field values are summed and rounded to nearest: 5-bit values 1, 2, 2, 2
                // sum to 7, and (7 + 2) >> 2 = 2. The sum is at most 4 * mask, so the mask never
                // cuts the average.
                v |= (((sum + 2) >> 2) & mask) << shift;
            }
            StoreWord(out + x * n, v, n);
        }
    }
    return true;
}

ConvertResult ImageFilter::FilterBox2D() {
    if (Kind() != IMAGE_FILTER_BOX) return CONVERT_E_FAIL;
    PixelCodec& s = *source_;
    PixelCodec& d = *destination_;
    // A box filter halves each axis, or keeps an axis of 1; this form takes single-slice surfaces
    // only.
    if (!IsHalf(d.Width(), s.Width()) || !IsHalf(d.Height(), s.Height()) || s.Depth() != 1 || d.Depth() != 1)
        return CONVERT_E_FAIL;
    if (BoxFixedPoint()) return CONVERT_OK;
    PixelRow r0 = AllocPixelRow(s.Width());
    PixelRow r1 = r0 ? AllocPixelRow(s.Width()) : nullptr;
    PixelRow out = r1 ? AllocPixelRow(d.Width()) : nullptr;
    if (!out) return CONVERT_E_OUTOFMEMORY;
    for (std::uint32_t i = 0; i < d.Height(); ++i) {
        // An axis of 1 reads its single row or column twice, so the four 0.25 weights still add up
        // to 1.
        const std::uint32_t y0 = s.Height() == 1 ? 0 : 2 * i, y1 = s.Height() == 1 ? 0 : 2 * i + 1;
        if (ConvertResult r = s.ReadRow(y0, 0, r0.get()); ConvertFailed(r)) return r;
        if (ConvertResult r = s.ReadRow(y1, 0, r1.get()); ConvertFailed(r)) return r;
        for (std::uint32_t j = 0; j < d.Width(); ++j) {
            const std::uint32_t x0 = s.Width() == 1 ? 0 : 2 * j, x1 = s.Width() == 1 ? 0 : 2 * j + 1;
            FloatPixel p;
            for (const FloatPixel* row : {r0.get(), r1.get()}) {
                AddScaled(p, row[x0], 0.25f);
                AddScaled(p, row[x1], 0.25f);
            }
            out[j] = p;
        }
        if (ConvertResult r = d.WriteRow(i, 0, out.get()); ConvertFailed(r)) return r;
    }
    return CONVERT_OK;
}

ConvertResult ImageFilter::FilterBox3D() {
    if (Kind() != IMAGE_FILTER_BOX) return CONVERT_E_FAIL;
    PixelCodec& s = *source_;
    PixelCodec& d = *destination_;
    // Depth must halve too, from at least 2 source slices; an odd last source slice is not read.
    if (!IsHalf(d.Width(), s.Width()) || !IsHalf(d.Height(), s.Height()) || s.Depth() < 2 ||
        d.Depth() != s.Depth() / 2)
        return CONVERT_E_FAIL;
    PixelRow rows[4];
    for (PixelRow& r : rows)
        if (!(r = AllocPixelRow(s.Width()))) return CONVERT_E_OUTOFMEMORY;
    PixelRow out = AllocPixelRow(d.Width());
    if (!out) return CONVERT_E_OUTOFMEMORY;
    for (std::uint32_t k = 0; k < d.Depth(); ++k) {
        for (std::uint32_t i = 0; i < d.Height(); ++i) {
            const std::uint32_t y0 = s.Height() == 1 ? 0 : 2 * i, y1 = s.Height() == 1 ? 0 : 2 * i + 1;
            // The four source rows are two rows in each of source slices 2k and 2k + 1; with two
            // columns each, they give eight samples of weight 0.125.
            const std::uint32_t at[4][2] = {{y0, 2 * k}, {y1, 2 * k}, {y0, 2 * k + 1}, {y1, 2 * k + 1}};
            for (int n = 0; n < 4; ++n)
                if (ConvertResult r = s.ReadRow(at[n][0], at[n][1], rows[n].get()); ConvertFailed(r)) return r;
            for (std::uint32_t j = 0; j < d.Width(); ++j) {
                const std::uint32_t x0 = s.Width() == 1 ? 0 : 2 * j, x1 = s.Width() == 1 ? 0 : 2 * j + 1;
                FloatPixel p;
                for (const PixelRow& row : rows) {
                    AddScaled(p, row[x0], 0.125f);
                    AddScaled(p, row[x1], 0.125f);
                }
                out[j] = p;
            }
            if (ConvertResult r = d.WriteRow(i, k, out.get()); ConvertFailed(r)) return r;
        }
    }
    return CONVERT_OK;
}

ConvertResult ImageFilter::FilterLinear2D() {
    if (Kind() != IMAGE_FILTER_LINEAR) return CONVERT_E_FAIL;
    PixelCodec& s = *source_;
    PixelCodec& d = *destination_;
    if (s.Depth() != 1 || d.Depth() != 1) return CONVERT_E_FAIL;
    // Single-slice surfaces only. A zero destination size needs no work; a zero source size has
    // nothing to sample.
    if (d.Width() == 0 || d.Height() == 0) return CONVERT_OK;
    if (s.Width() == 0 || s.Height() == 0) return CONVERT_E_FAIL;
    std::vector<LinearTap> xs, ys;
    try {
        // An axis wraps unless its clamp flag is set.
        BuildLinearTaps(xs, s.Width(), d.Width(), (flags_ & IMAGE_FILTER_CLAMP_X) == 0);
        BuildLinearTaps(ys, s.Height(), d.Height(), (flags_ & IMAGE_FILTER_CLAMP_Y) == 0);
    } catch (const std::bad_alloc&) {
        return CONVERT_E_OUTOFMEMORY;
    }
    PixelRow first = AllocPixelRow(s.Width());
    PixelRow second = first ? AllocPixelRow(s.Width()) : nullptr;
    PixelRow out = second ? AllocPixelRow(d.Width()) : nullptr;
    if (!out) return CONVERT_E_OUTOFMEMORY;
    std::int64_t heldFirst = -1, heldSecond = -1;
    for (std::uint32_t j = 0; j < d.Height(); ++j) {
        const LinearTap& ty = ys[j];
        // Two source rows are cached. When the new first tap is the row held in second, the
        // buffers swap instead of re-reading. Enlarging from taps (0, 1) to (1, 2) moves row 1
        // over and reads only row 2.
        if (heldFirst != ty.tap0) {
            if (heldSecond == ty.tap0) {
                std::swap(first, second);
                std::swap(heldFirst, heldSecond);
            } else {
                if (ConvertResult r = s.ReadRow(ty.tap0, 0, first.get()); ConvertFailed(r)) return r;
                heldFirst = ty.tap0;
            }
        }
        if (heldSecond != ty.tap1) {
            if (ConvertResult r = s.ReadRow(ty.tap1, 0, second.get()); ConvertFailed(r)) return r;
            heldSecond = ty.tap1;
        }
        for (std::uint32_t i = 0; i < d.Width(); ++i) {
            const LinearTap& tx = xs[i];
            FloatPixel p;
            // The four weights are products of the column and row weights, so they add up to 1
            // when each tap pair does.
            AddScaled(p, first[tx.tap0], tx.weight0 * ty.weight0);
            AddScaled(p, first[tx.tap1], tx.weight1 * ty.weight0);
            AddScaled(p, second[tx.tap0], tx.weight0 * ty.weight1);
            AddScaled(p, second[tx.tap1], tx.weight1 * ty.weight1);
            out[i] = p;
        }
        if (ConvertResult r = d.WriteRow(j, 0, out.get()); ConvertFailed(r)) return r;
    }
    return CONVERT_OK;
}

ConvertResult ImageFilter::FilterLinear3D() {
    if (Kind() != IMAGE_FILTER_LINEAR) return CONVERT_E_FAIL;
    PixelCodec& s = *source_;
    PixelCodec& d = *destination_;
    if (d.Width() == 0 || d.Height() == 0 || d.Depth() == 0) return CONVERT_OK;
    if (s.Width() == 0 || s.Height() == 0 || s.Depth() == 0) return CONVERT_E_FAIL;
    std::vector<LinearTap> xs, ys, zs;
    try {
        BuildLinearTaps(xs, s.Width(), d.Width(), (flags_ & IMAGE_FILTER_CLAMP_X) == 0);
        BuildLinearTaps(ys, s.Height(), d.Height(), (flags_ & IMAGE_FILTER_CLAMP_Y) == 0);
        BuildLinearTaps(zs, s.Depth(), d.Depth(), (flags_ & IMAGE_FILTER_CLAMP_Z) == 0);
    } catch (const std::bad_alloc&) {
        return CONVERT_E_OUTOFMEMORY;
    }
    // Four rows (two rows of two slices), each kept until another is needed.
    PixelRow rows[4];
    std::int64_t held[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    for (PixelRow& r : rows)
        if (!(r = AllocPixelRow(s.Width()))) return CONVERT_E_OUTOFMEMORY;
    PixelRow out = AllocPixelRow(d.Width());
    if (!out) return CONVERT_E_OUTOFMEMORY;
    for (std::uint32_t k = 0; k < d.Depth(); ++k) {
        const LinearTap& tz = zs[k];
        for (std::uint32_t j = 0; j < d.Height(); ++j) {
            const LinearTap& ty = ys[j];
            const std::uint32_t at[4][2] = {{ty.tap0, tz.tap0}, {ty.tap1, tz.tap0}, {ty.tap0, tz.tap1}, {ty.tap1, tz.tap1}};
            // wyz[n] is the row-times-slice weight of slot n; the column weights below multiply
            // it.
            const float wyz[4] = {ty.weight0 * tz.weight0, ty.weight1 * tz.weight0, ty.weight0 * tz.weight1,
                                  ty.weight1 * tz.weight1};
            for (int n = 0; n < 4; ++n) {
                // Each slot is keyed by (row, slice) and re-read only when its key changes; unlike
                // FilterLinear2D, slots never trade rows.
                if (held[n][0] == at[n][0] && held[n][1] == at[n][1]) continue;
                if (ConvertResult r = s.ReadRow(at[n][0], at[n][1], rows[n].get()); ConvertFailed(r)) return r;
                held[n][0] = at[n][0];
                held[n][1] = at[n][1];
            }
            for (std::uint32_t i = 0; i < d.Width(); ++i) {
                const LinearTap& tx = xs[i];
                FloatPixel p;
                for (int n = 0; n < 4; ++n) {
                    AddScaled(p, rows[n][tx.tap0], tx.weight0 * wyz[n]);
                    AddScaled(p, rows[n][tx.tap1], tx.weight1 * wyz[n]);
                }
                out[i] = p;
            }
            if (ConvertResult r = d.WriteRow(j, k, out.get()); ConvertFailed(r)) return r;
        }
    }
    return CONVERT_OK;
}

ConvertResult ImageFilter::FilterTriangle2D() {
    // Only for single-slice surfaces; other surfaces fall through to FilterTriangle3D, next in the
    // order.
    if (source_->Depth() != 1 || destination_->Depth() != 1) return CONVERT_E_FAIL;
    return FilterTriangle(false);
}

ConvertResult ImageFilter::FilterTriangle3D() { return FilterTriangle(true); }

// Scatters rather than gathers: each source row is read once and added, weighted, into every
// destination row it feeds. A destination row is clamped to the source range and written as soon
// as its last contribution arrives, and its buffer is recycled through spare. Only rows with
// contributions still outstanding hold memory.
ConvertResult ImageFilter::FilterTriangle(bool volume) {
    PixelCodec& s = *source_;
    PixelCodec& d = *destination_;
    if (d.Width() == 0 || d.Height() == 0 || d.Depth() == 0) return CONVERT_OK;
    if (s.Width() == 0 || s.Height() == 0 || s.Depth() == 0) return CONVERT_E_FAIL;
    std::vector<std::vector<TriangleWeight>> xs, ys, zs;
    std::vector<AccumulatorRow> acc;
    try {
        BuildTriangleWeights(xs, s.Width(), d.Width(), (flags_ & IMAGE_FILTER_CLAMP_X) == 0);
        BuildTriangleWeights(ys, s.Height(), d.Height(), (flags_ & IMAGE_FILTER_CLAMP_Y) == 0);
        if (volume) {
            BuildTriangleWeights(zs, s.Depth(), d.Depth(), (flags_ & IMAGE_FILTER_CLAMP_Z) == 0);
        } else {
            // The 2D form uses one source slice with a single weight of 1 toward destination slice
            // 0.
            zs.assign(1, {TriangleWeight{0, 1.0f}});
        }
        acc.resize(static_cast<std::size_t>(d.Depth()) * d.Height());
    } catch (const std::bad_alloc&) {
        return CONVERT_E_OUTOFMEMORY;
    }
    // How many (source slice, source row) pairs feed each destination row.
    std::vector<std::uint32_t> perRow, perSlice;
    try {
        perRow.assign(d.Height(), 0);
        perSlice.assign(d.Depth(), 0);
    } catch (const std::bad_alloc&) {
        return CONVERT_E_OUTOFMEMORY;
    }
    for (const auto& list : ys)
        for (const TriangleWeight& t : list) ++perRow[t.index];
    for (const auto& list : zs)
        for (const TriangleWeight& t : list) ++perSlice[t.index];
    // pending counts the (slice weight, row weight) pairs that reach each row, perSlice[z] *
    // perRow[y]; in the 2D case perSlice[0] is 1.
    for (std::uint32_t z = 0; z < d.Depth(); ++z)
        for (std::uint32_t y = 0; y < d.Height(); ++y) acc[std::size_t{z} * d.Height() + y].pending = perSlice[z] * perRow[y];

    std::vector<PixelRow> spare;
    // After a write the buffer moves to spare and a.row is left empty; written is set even when
    // WriteRow fails, and that result is returned.
    const auto finishRow = [&](std::uint32_t y, std::uint32_t z, AccumulatorRow& a) -> ConvertResult {
        ClampRow(a.row.get(), d.Width(), s.Range());
        const ConvertResult r = d.WriteRow(y, z, a.row.get());
        a.written = true;
        spare.push_back(std::move(a.row));
        return r;
    };
    PixelRow in = AllocPixelRow(s.Width());
    if (!in) return CONVERT_E_OUTOFMEMORY;
    const std::uint32_t sourceSlices = volume ? s.Depth() : 1;
    for (std::uint32_t sz = 0; sz < sourceSlices; ++sz) {
        for (std::uint32_t sy = 0; sy < s.Height(); ++sy) {
            if (ConvertResult r = s.ReadRow(sy, sz, in.get()); ConvertFailed(r)) return r;
            for (const TriangleWeight& wz : zs[sz]) {
                for (const TriangleWeight& wy : ys[sy]) {
                    AccumulatorRow& a = acc[std::size_t{wz.index} * d.Height() + wy.index];
                    if (!a.row) {
                        // Recycled buffers still hold a finished row's sums, so they are zeroed
                        // before reuse.
                        if (!spare.empty()) {
                            a.row = std::move(spare.back());
                            spare.pop_back();
                            std::fill(a.row.get(), a.row.get() + d.Width(), FloatPixel{});
                        } else if (!(a.row = AllocPixelRow(d.Width()))) {
                            return CONVERT_E_OUTOFMEMORY;
                        }
                    }
                    const float wyz = wy.weight * wz.weight;
                    for (std::uint32_t sx = 0; sx < s.Width(); ++sx)
                        for (const TriangleWeight& wx : xs[sx]) AddScaled(a.row[wx.index], in[sx], wx.weight * wyz);
                    // The last expected contribution completes the row, which is written at once.
                    if (--a.pending == 0)
                        if (ConvertResult r = finishRow(wy.index, wz.index, a); ConvertFailed(r)) return r;
                }
            }
        }
    }
    // A destination row that no source row reached (only when every weight
    // toward it was too small to keep) is written black, so that no row of
    // the destination is left unwritten.
    for (std::uint32_t z = 0; z < d.Depth(); ++z) {
        for (std::uint32_t y = 0; y < d.Height(); ++y) {
            AccumulatorRow& a = acc[std::size_t{z} * d.Height() + y];
            if (a.written) continue;
            if (!a.row && !(a.row = AllocPixelRow(d.Width()))) return CONVERT_E_OUTOFMEMORY;
            if (ConvertResult r = finishRow(y, z, a); ConvertFailed(r)) return r;
        }
    }
    return CONVERT_OK;
}

}  // namespace tesk
