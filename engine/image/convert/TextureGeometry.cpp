/*
 * Works out how a texture's texels lie in memory and encodes that in the 32-bit words of a
 * TextureHeader. PadTiledDimensions rounds one level's width, height and depth to its alignment
 * and returns its byte size. ComputeTextureSizes builds on it for the base level and the mip
 * chain. BuildTextureFormatWords checks a request, calls ComputeTextureSizes and writes the size,
 * format, pitch, level and dimension fields. GetResourceType, GetBaseDimensions and GetLevelLayout
 * decode those same fields and the Describe functions fill records from them, so writer and
 * readers must agree on both the bit positions and the padding rules.
 */
#include "engine/image/convert/TextureGeometry.h"

#include <algorithm>
#include <bit>

#include "engine/image/convert/TextureFormat.h"

namespace tesk {
namespace {

// Rounds v up to a multiple of to, which must be nonzero: RoundUp(100, 32) = 128.
constexpr std::uint64_t RoundUp(std::uint64_t v, std::uint64_t to) { return (v + to - 1) / to * to; }

}  // namespace

std::uint32_t PadTiledDimensions(std::uint32_t* width, std::uint32_t* height, std::uint32_t* depth,
                                 std::uint32_t bitsPerTexel, std::uint32_t formatId, std::uint32_t dimension,
                                 bool tiled) {
    std::uint32_t bw = 1, bh = 1;
    GetBlockSize(formatId, &bw, &bh);
    // Bytes of one block: 4 for a 32-bit 1x1 format, 8 for a 4x4 block at 4 bits.
    const std::uint32_t blockBytes = bw * bh * bitsPerTexel / 8;
    std::uint32_t align = 32;
    // Linear surfaces whose blocks are at most 8 bytes align rows to 256 bytes worth of blocks.
    // With 4-byte texels align is 64, so a width of 100 becomes 128; tiled surfaces and larger
    // blocks use 32 blocks.
    if (!tiled && blockBytes != 0 && 256 / blockBytes >= 32) align = 256 / blockBytes;
    const std::uint64_t w = RoundUp(*width, std::uint64_t{bw} * align);
    // A line (dimension 0) rounds its height only to the block height; other dimensions round to
    // 32 block rows, so 50 becomes 64 for 1x1 blocks.
    const std::uint64_t h = RoundUp(*height, dimension == 0 ? bh : std::uint64_t{bh} * 32);
    const std::uint64_t d = dimension == 2 ? RoundUp(*depth, 4) : *depth;
    *width = static_cast<std::uint32_t>(w);
    *height = static_cast<std::uint32_t>(h);
    *depth = static_cast<std::uint32_t>(d);
    const std::uint64_t slice = w * bitsPerTexel / 8 * h;
    // A volume is page-rounded as a whole and other kinds per slice: 128 texels x 4 bytes x 64
    // rows = 32768 bytes, times d.
    const std::uint64_t bytes = dimension == 2 ? RoundUp(d * slice, 4096) : RoundUp(slice, 4096) * d;
    // The size saturates at 0xFFFFFFFF instead of wrapping.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
}

}  // namespace tesk

namespace tesk {
namespace {

constexpr std::uint32_t kPage = 4096;

// These accessors read the same bits BuildTextureFormatWords writes: dimension at word 12 bits
// 9-10, packed tail at bit 11, tiled and pitch in word 7, border at word 10 bit 31.
std::uint32_t DimensionField(const TextureHeader& h) { return (h.word[12] >> 9) & 3u; }
std::uint32_t BorderOf(const TextureHeader& h) { return h.word[10] >> 31; }
bool TiledOf(const TextureHeader& h) { return (h.word[7] >> 31) != 0; }
bool PackedTailOf(const TextureHeader& h) { return ((h.word[12] >> 11) & 1u) != 0; }
std::uint32_t PitchFieldOf(const TextureHeader& h) { return (h.word[7] >> 22) & 0x1FFu; }

// ceil(log2(v)) for v >= 1; 0 for anything smaller.
std::uint32_t CeilLog2(std::int64_t v) {
    if (v <= 1) return 0;
    // bit_width(v - 1) is the smallest e with 2^e >= v: v = 5 gives bit_width(4) = 3, and v = 4
    // gives 2.
    return static_cast<std::uint32_t>(std::bit_width(static_cast<std::uint64_t>(v - 1)));
}

// Exponents of 31 and above all return 2^31, so the shift never reaches 32.
std::uint32_t Pow2(std::uint32_t e) { return e >= 31 ? 0x80000000u : (1u << e); }

}  // namespace

std::uint32_t GetResourceType(const TextureHeader& header, const TextureHeader* parent) {
    const std::uint32_t t = header.word[0] & 0xFu;
    // For the 2D type the dimension field refines the type. Dimension 1 is an array exactly when
    // word 8 bit 10 is set, which is the bit BuildTextureFormatWords writes for RESOURCE_ARRAY.
    if (t == RESOURCE_TEXTURE_2D) {
        switch (DimensionField(header)) {
            case 3: return RESOURCE_CUBE;
            case 2: return RESOURCE_VOLUME;
            case 0: return RESOURCE_LINE;
            default: return (header.word[8] & (1u << 10)) ? RESOURCE_ARRAY : RESOURCE_TEXTURE_2D;
        }
    }
    // A surface flagged by word 0 bit 30 is a volume level only if its parent has dimension 2;
    // without a parent it stays a surface.
    if (t == RESOURCE_SURFACE && (header.word[0] & (1u << 30)) && parent && DimensionField(*parent) == 2)
        return RESOURCE_VOLUME_LEVEL;
    return t;
}

std::uint32_t ComputeTextureSizes(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                  std::uint32_t levels, std::uint32_t formatId, std::uint32_t dimension, bool tiled,
                                  bool packedTail, std::uint32_t border, std::int32_t /*exponentAdjust*/,
                                  std::uint32_t pitch, std::uint32_t* paddedWidth, std::uint32_t* baseSize,
                                  std::uint32_t* mipSize) {
    const std::uint32_t bits = GetBitsPerElement(formatId);
    std::uint32_t bw = 1, bh = 1;
    GetBlockSize(formatId, &bw, &bh);
    const std::int64_t b = border ? 1 : 0;
    // Arrays and cubes lay out each level with one slice and multiply by the slice count
    // afterwards, so s0 is 1 for them and the depth otherwise.
    const bool arrayLike = (dimension == 1 && depth > 1) || dimension == 3;
    const std::uint32_t s0 = arrayLike ? 1 : depth;

    // lw and lh are the rounded-up log2 of the inner, border-free size, plus the border. Width 100
    // with no border gives 7; width 18 with border 1 gives 1 + CeilLog2(16) = 5.
    const std::uint32_t lw = static_cast<std::uint32_t>(b) + CeilLog2(std::int64_t{width} - 2 * b);
    const std::uint32_t lh = static_cast<std::uint32_t>(b) + CeilLog2(std::int64_t{height} - 2 * b);

    std::uint32_t w = width, h = height, d = s0;
    // The real size is kept unless a packed tail is on and a side is 16 or less, and then a given
    // pitch replaces the width (pitch * 8 / bits). In the other case the base level takes
    // power-of-two sizes.
    if ((Pow2(lw) > 16 && Pow2(lh) > 16) || !packedTail) {
        if (pitch != 0 && bits != 0) w = static_cast<std::uint32_t>(std::uint64_t{pitch} * 8 / bits);
    } else {
        w = Pow2(lw);
        h = Pow2(lh);
        d = dimension == 2 ? Pow2(static_cast<std::uint32_t>(b) + CeilLog2(std::int64_t{s0} - 2 * b)) : s0;
    }
    PadTiledDimensions(&w, &h, &d, bits, formatId, dimension, tiled);
    // A given pitch is the row size even after padding; without one, the padded width sets it.
    const std::uint64_t rowBytes = pitch != 0 ? pitch : std::uint64_t{w} * bits / 8;

    std::uint64_t base = 0;
    std::uint64_t mips = 0;
    bool done = false;
    // Linear non-array levels: a volume is page-rounded as a whole. A single-level 2D texture with
    // no tail and no border takes exactly its block rows and gets no mips (done). Anything else
    // stays unrounded.
    if (!tiled && !arrayLike) {
        if (dimension == 2) {
            base = RoundUp(rowBytes * d * h, kPage);
        } else if (dimension == 1 && levels == 1 && !packedTail && border == 0) {
            base = rowBytes * RoundUp(height, bh);
            done = true;
        } else {
            base = rowBytes * d * h;
        }
    } else if (dimension == 2) {
        base = RoundUp(rowBytes * d * h, kPage);
    } else {
        // Tiled or array-like levels page-round each slice. For arrays and cubes d is still 1
        // after padding, so the product is scaled by the slice count.
        base = RoundUp(rowBytes * h, kPage) * d;
        if (arrayLike) base *= depth;
    }

    std::uint32_t count = levels;
    if (!done && (levels == 0 || levels > 1)) {
        if (count == 0) {
            // With no level count given, the whole chain is counted from the largest inner size:
            // 100 gives bit_width(100) = 7 levels (100, 50, 25, 12, 6, 3, 1). Depth joins the
            // maximum, with the border taken off only for volumes.
            std::int64_t largest = std::max<std::int64_t>(std::int64_t{width} - 2 * b, std::int64_t{height} - 2 * b);
            largest = std::max<std::int64_t>(largest, std::int64_t{depth} - (dimension == 2 ? 2 * b : 0));
            count = static_cast<std::uint32_t>(std::bit_width(static_cast<std::uint64_t>(std::max<std::int64_t>(largest, 1))));
        }
        std::uint32_t mw = lw, mh = lh, ms = s0;
        for (std::uint32_t level = 1; level < count; ++level) {
            // With a packed tail, a level is added only while the level before it had both logs
            // above 4 (sides above 16). The sum therefore ends with the first level that has a
            // side of 16 or less, and the levels after it add nothing.
            if (packedTail && !(mw > 4 && mh > 4)) break;
            mw = mw > 0 ? mw - 1 : 0;
            mh = mh > 0 ? mh - 1 : 0;
            // Depth halves by integer division and is not rounded to a power of two.
            if (ms > 1) ms /= 2;
            std::uint32_t pw = Pow2(mw), ph = Pow2(mh), pd = ms;
            mips += PadTiledDimensions(&pw, &ph, &pd, bits, formatId, dimension, tiled);
        }
        // Array and cube mips are per slice: a 2D array multiplies by its slice count rounded up
        // to 4, a cube by its depth.
        if (arrayLike) mips *= dimension == 1 ? RoundUp(depth, 4) : depth;
    }
    if (count == 0) count = 1;
    if (paddedWidth) *paddedWidth = w;
    // Outputs saturate at 0xFFFFFFFF.
    if (baseSize) *baseSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(base, 0xFFFFFFFFu));
    if (mipSize) *mipSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(mips, 0xFFFFFFFFu));
    return count;
}

bool BuildTextureFormatWords(std::uint32_t resourceType, std::uint32_t width, std::uint32_t height,
                             std::uint32_t depth, std::uint32_t levels, std::uint32_t usage, std::uint32_t format,
                             std::uint32_t packedTailMode, std::uint32_t border, std::int32_t exponentAdjust,
                             std::uint32_t pitch, TextureHeader& header, std::uint32_t* baseSize,
                             std::uint32_t* mipSize) {
    std::uint32_t dimension = 0;
    bool packedAllowed = true;
    // Maps the resource type to the header's dimension code: 0 line, 1 2D or array, 2 volume, 3
    // cube. Lines never get a packed tail, and any other type is refused.
    switch (resourceType) {
        case RESOURCE_TEXTURE_2D:
        case RESOURCE_ARRAY: dimension = 1; break;
        case RESOURCE_VOLUME: dimension = 2; break;
        case RESOURCE_CUBE: dimension = 3; break;
        case RESOURCE_LINE:
            dimension = 0;
            packedAllowed = false;
            break;
        default: return false;
    }
    if (border > 1 || width == 0 || height == 0 || depth == 0) return false;
    // This is the range of a 6-bit two's complement field, which is how word 10 stores the value.
    if (exponentAdjust < -32 || exponentAdjust > 31) return false;
    // Every size must fit its field, and a border texture needs at least one
    // texel inside its border on each side that has one.
    const std::uint32_t b2 = 2 * border;
    // With a border, 3 is the smallest side that leaves one inner texel (3 - 2 = 1).
    const std::uint32_t minSide = border ? 3 : 1;
    std::uint32_t sizeWord = 0;
    switch (dimension) {
        case 0:
            if (width < minSide || width - b2 > MAX_LINE_WIDTH || height != 1 || depth != 1) return false;
            // A line stores its inner width minus one; GetBaseDimensions reads it back from 24
            // bits.
            sizeWord = width - 1 - b2;
            break;
        case 2:
            if (width < minSide || height < minSide || depth < minSide) return false;
            if (width - b2 > MAX_VOLUME_WIDTH || height - b2 > MAX_VOLUME_HEIGHT || depth - b2 > MAX_VOLUME_DEPTH)
                return false;
            // A volume uses 11, 11 and 10 bit fields at bits 0, 11 and 22, the widths
            // GetBaseDimensions reads back.
            sizeWord = (width - 1 - b2) | ((height - 1 - b2) << 11) | ((depth - 1 - b2) << 22);
            break;
        default:
            if (width < minSide || height < minSide) return false;
            if (width - b2 > MAX_2D_SIZE || height - b2 > MAX_2D_SIZE || depth > MAX_SLICES) return false;
            // 2D, array and cube store 13-bit width and height at bits 0 and 13, and the slice
            // count minus one, with no border taken off, at bit 26. A 256 x 128 texture gives 255
            // | 127 << 13.
            sizeWord = (width - 1 - b2) | ((height - 1 - b2) << 13) | ((depth - 1) << 26);
            break;
    }

    // A given row pitch stands for the width: it must hold a whole row and
    // be one the layout keeps (else the sizes reported here and the level
    // read back from the header disagree).
    const std::uint32_t bitsPerTexel = GetBitsPerElement(FormatIdOf(format));
    if (pitch != 0) {
        if (bitsPerTexel == 0 || (std::uint64_t{pitch} * 8) % bitsPerTexel != 0) return false;
        const std::uint64_t pitchWidth = std::uint64_t{pitch} * 8 / bitsPerTexel;
        if (pitchWidth < width || pitchWidth > 0xFFFFFFFFu) return false;
        std::uint32_t pw = static_cast<std::uint32_t>(pitchWidth), ph = 1, pd = 1;
        PadTiledDimensions(&pw, &ph, &pd, bitsPerTexel, FormatIdOf(format), dimension, IsTiledCode(format));
        // Take 32-bit linear 2D texels. Pitch 512 gives 128 texels, which padding keeps, so it
        // passes; pitch 400 gives 100, which pads to 128, so it is refused.
        if (pw != pitchWidth) return false;
    }

    // A level count of 0 asks for a full chain, which counts depth only for volumes.
    if (levels == 0)
        levels = GetMipLevelCount(width, height, resourceType == RESOURCE_VOLUME ? depth : 1, border);
    // Levels minus one goes into the 4-bit field at word 11 bits 6-9, so 16 is the most.
    if (levels > 16) return false;
    // Mode 2 packs the tail only when there is more than one level, any other nonzero mode always
    // packs it, and 0 never does.
    bool packed = packedTailMode == 2 ? levels > 1 : packedTailMode != 0;
    if (!packedAllowed) packed = false;

    std::uint32_t padded = 0, base = 0, mips = 0;
    const std::uint32_t formatId = FormatIdOf(format);
    ComputeTextureSizes(width, height, depth, levels, formatId, dimension, IsTiledCode(format), packed, border,
                        exponentAdjust, pitch, &padded, &base, &mips);
    // The row pitch field holds 9 bits of 32-texel units; the sizes must fit
    // 32 bits together.
    if (padded / 32 > 0x1FFu || padded % 32 != 0) return false;
    // Base plus mip bytes must stay below 0xFFFFFFFF - 4096; the 64-bit sum cannot wrap.
    if (std::uint64_t{base} + mips >= 0xFFFFFFFFull - kPage) return false;

    // Word 0 is chosen whole from usage bits 2 and 9.
    header.word[0] = ((usage & 4u) ? 0x00300003u : 0x00100003u) | ((usage & 0x200u) ? 0x00400000u : 0u);
    header.word[1] = 1;
    header.word[2] = 0;
    header.word[5] = 0xFFFF0000u;
    header.word[6] = 0xFFFF0000u;
    // Masked update: bits outside 0xFFC003FF keep what the caller's header held. Bits 2-9 take the
    // four component number types (code bits 9-16), bits 22-30 the padded width in 32-texel units,
    // and bit 31 the tiled flag.
    header.word[7] = (header.word[7] & ~0xFFC003FFu) | 2u | (((format >> 9) & 0xFFu) << 2) | ((padded / 32) << 22) |
                     (IsTiledCode(format) ? 0x80000000u : 0u);
    // Takes the low 8 code bits (FormatId and endian mode) plus the array flag that
    // GetResourceType tests.
    header.word[8] = (header.word[8] & ~0x4FFu) | (format & 0xFFu) | (resourceType == RESOURCE_ARRAY ? 0x400u : 0u);
    header.word[9] = sizeWord;
    // Code bits 17-29 (unnormalised flag and swizzles) go to bits 0-12, the exponent adjust to
    // bits 13-18, and the border to bit 31.
    header.word[10] = (header.word[10] & ~0x8007FFFFu) | ((format >> 17) & 0x1FFFu) |
                      ((static_cast<std::uint32_t>(exponentAdjust) & 0x3Fu) << 13) | (border ? 0x80000000u : 0u);
    header.word[11] = (header.word[11] & ~0x3C0u) | ((levels - 1) << 6);
    // Writes the dimension and packed-tail bits that DimensionField and PackedTailOf read back.
    header.word[12] = (header.word[12] & ~0xE00u) | (dimension << 9) | (packed ? 0x800u : 0u);
    if (baseSize) *baseSize = base;
    if (mipSize) *mipSize = mips;
    return true;
}

void GetBaseDimensions(const TextureHeader& header, std::uint32_t* width, std::uint32_t* height,
                       std::uint32_t* depth) {
    // Adding 1 plus both border texels undoes the stored width - 1 - 2 * border.
    const std::uint32_t add = 1 + 2 * BorderOf(header);
    const std::uint32_t w9 = header.word[9];
    std::uint32_t w = 1, h = 1, d = 1;
    switch (DimensionField(header)) {
        case 0: w = (w9 & 0xFFFFFFu) + add; break;
        case 2:
            w = (w9 & 0x7FFu) + add;
            h = ((w9 >> 11) & 0x7FFu) + add;
            d = ((w9 >> 22) & 0x3FFu) + add;
            break;
        // 2D, array and cube read 13-bit width and height. Depth stays 1 because the slice count
        // at bit 26 is not read.
        default:
            w = (w9 & 0x1FFFu) + add;
            h = ((w9 >> 13) & 0x1FFFu) + add;
            break;
    }
    if (width) *width = w;
    if (height) *height = h;
    if (depth) *depth = d;
}

void GetLevelLayout(const TextureHeader& header, std::uint32_t level, std::uint32_t* width, std::uint32_t* height,
                    std::uint32_t* depth, std::uint32_t* rowPitch, std::uint32_t* levelBytes) {
    // The FormatId comes from the low 6 bits of word 8.
    const std::uint32_t formatId = header.word[8] & 0x3Fu;
    const std::uint32_t bits = GetBitsPerElement(formatId);
    const std::uint32_t dimension = DimensionField(header);
    const bool tiled = TiledOf(header);
    const std::uint32_t type = GetResourceType(header);
    std::uint32_t W = 1, H = 1, D = 1;
    GetBaseDimensions(header, &W, &H, &D);
    std::uint32_t bw = 1, bh = 1;
    GetBlockSize(formatId, &bw, &bh);

    std::uint32_t rw = W, rh = H, rd = D;  // reported
    std::uint32_t pw = W, ph = H, pd = D;  // padded
    std::uint64_t pitchBytes = 0;
    std::uint64_t rows = 0;
    // A standalone surface has one level: its padded height gives the rows, and its pitch field in
    // 32-texel units times bits / 8 gives the row bytes.
    if (type == RESOURCE_SURFACE) {
        PadTiledDimensions(&pw, &ph, &pd, bits, formatId, dimension, tiled);
        pitchBytes = std::uint64_t{PitchFieldOf(header)} * 32 * bits / 8;
        rows = ph;
    } else {
        const std::int64_t b = BorderOf(header);
        const std::uint32_t lw = static_cast<std::uint32_t>(b) + CeilLog2(std::int64_t{W} - 2 * b);
        const std::uint32_t lh = static_cast<std::uint32_t>(b) + CeilLog2(std::int64_t{H} - 2 * b);
        const std::uint32_t ld = dimension == 2 ? static_cast<std::uint32_t>(b) + CeilLog2(std::int64_t{D} - 2 * b) : 0;
        const bool packed = PackedTailOf(header);
        // shrink halves the inner size once per level, keeps at least 1 and puts the border back:
        // W 100 gives 25 at level 2 and 1 at level 7.
        auto shrink = [&](std::uint32_t size) {
            const std::int64_t inner = std::int64_t{size} - 2 * b;
            const std::int64_t v = level >= 32 ? 0 : (inner >> level);
            return static_cast<std::uint32_t>(std::max<std::int64_t>(v, 1) + 2 * b);
        };
        rw = shrink(W);
        rh = shrink(H);
        rd = dimension == 2 ? shrink(D) : 1;
        if (level == 0) {
            // This is the same choice ComputeTextureSizes makes: with a packed tail and a side of
            // 16 or less, the base level takes power-of-two sizes.
            if (packed && (Pow2(lw) <= 16 || Pow2(lh) <= 16)) {
                pw = Pow2(lw);
                ph = Pow2(lh);
                pd = dimension == 2 ? Pow2(ld) : D;
            }
            PadTiledDimensions(&pw, &ph, &pd, bits, formatId, dimension, tiled);
            pitchBytes = std::uint64_t{PitchFieldOf(header)} * 32 * bits / 8;
            const bool oneLevel = ((header.word[11] >> 6) & 0xFu) == 0;
            // Matches the case ComputeTextureSizes marks done: linear 2D, not an array, no packed
            // tail, one level and no border. Its rows are only the height rounded to block rows.
            const bool linear2D = !tiled && dimension == 1 && !(header.word[8] & 0x400u) && !packed && oneLevel && b == 0;
            rows = linear2D ? RoundUp(H, bh) : ph;
        } else {
            std::uint32_t n = level;
            // With a packed tail, levels past the first packed level are clamped to it, so they
            // report that level's layout.
            if (packed) n = std::min(n, GetFirstPackedMipLevel(W, H, static_cast<std::uint32_t>(b)));
            // The padded size is 2^l halved n times, at least 1: lw 7 with n 3 gives 16.
            auto at = [&](std::uint32_t l) { return std::max<std::uint32_t>(n >= 32 ? 0 : (Pow2(l) >> n), 1); };
            pw = at(lw);
            ph = at(lh);
            pd = dimension == 2 ? at(ld) : 1;
            PadTiledDimensions(&pw, &ph, &pd, bits, formatId, dimension, tiled);
            pitchBytes = std::uint64_t{pw} * bits / 8;
            rows = ph;
        }
    }
    std::uint64_t bytes = pitchBytes * rows;
    // The byte size is page-rounded for tiled data, for levels above 1 and for types other than
    // plain 2D and line, but never for volumes.
    const bool round = (tiled || level > 1 || (type != RESOURCE_TEXTURE_2D && type != RESOURCE_LINE)) && dimension != 2;
    if (round) bytes = RoundUp(bytes, kPage);
    if (width) *width = rw;
    if (height) *height = rh;
    if (depth) *depth = rd;
    if (rowPitch) *rowPitch = static_cast<std::uint32_t>(std::min<std::uint64_t>(pitchBytes, 0xFFFFFFFFu));
    if (levelBytes) *levelBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
}

void DescribeSurfaceLevel(const TextureHeader& header, std::uint32_t level, SurfaceLevelRecord& out) {
    // The record is reset first so that the fields GetLevelLayout is not asked for stay zero; only
    // width and height are requested.
    out = SurfaceLevelRecord{};
    out.format = GetFormatCodeFromHeader(header);
    out.resourceType = GetResourceType(header);
    GetLevelLayout(header, level, &out.width, &out.height, nullptr, nullptr, nullptr);
}

void DescribeVolumeLevel(const TextureHeader& header, std::uint32_t level, VolumeLevelRecord& out) {
    out = VolumeLevelRecord{};
    out.format = GetFormatCodeFromHeader(header);
    out.resourceType = GetResourceType(header);
    GetLevelLayout(header, level, &out.width, &out.height, &out.depth, nullptr, nullptr);
}

bool DescribeSurfaceHeader(const TextureHeader& header, SurfaceLevelRecord& out, const TextureHeader* parent) {
    out = SurfaceLevelRecord{};
    // Word 0 bit 30 marks a surface that is a level of the parent. The level index is the low 4
    // bits of word 7, and without a parent the call fails.
    if (header.word[0] & (1u << 30)) {
        if (!parent) return false;
        DescribeSurfaceLevel(*parent, header.word[7] & 0xFu, out);
    } else {
        // A standalone surface keeps its whole format code in word 10, and its width and height in
        // 14-bit and 15-bit fields stored minus one.
        out.format = header.word[10];
        out.width = (header.word[9] & 0x3FFFu) + 1;
        out.height = ((header.word[9] >> 14) & 0x7FFFu) + 1;
    }
    // This is set after the branch, so a surface taken from a parent's level still reports
    // RESOURCE_SURFACE.
    out.resourceType = RESOURCE_SURFACE;
    return true;
}

bool DescribeVolumeLevelHeader(const TextureHeader& header, VolumeLevelRecord& out, const TextureHeader* parent) {
    out = VolumeLevelRecord{};
    // A volume level header can only be described through its parent; with none, the call returns
    // false and leaves the record reset.
    if (!parent) return false;
    DescribeVolumeLevel(*parent, header.word[7] & 0xFu, out);
    out.resourceType = RESOURCE_VOLUME_LEVEL;
    return true;
}

}  // namespace tesk
