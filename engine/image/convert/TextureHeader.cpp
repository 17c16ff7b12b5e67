/*
 * Builds the 13-word texture header and reads single levels back from it. ComputeTextureHeader has
 * BuildTextureFormatWords fill the format words, then adds the fixed words and the page-aligned
 * base and mip addresses, and returns base bytes plus mip bytes. GetMipLevelDesc works the other
 * way: it takes a level's size from the level records, then GetLevelPitchAndRows rebuilds the
 * padded pitch and rows from the header's bit fields. A header that is a level of a parent is
 * measured through the parent's words.
 */
#include "engine/image/convert/TextureHeader.h"

#include <algorithm>
#include <bit>

#include "engine/image/convert/TextureFormat.h"
#include "engine/image/convert/TextureGeometry.h"

namespace tesk {
namespace {

// Rounds v up to a multiple of `to`, which must not be 0; RoundUp(5000, 4096) is 8192.
constexpr std::uint64_t RoundUp(std::uint64_t v, std::uint64_t to) { return (v + to - 1) / to * to; }

// Smallest e with 2^e >= v; 0 for v <= 1, which includes the negative values a border subtraction
// can give. CeilLog2(5) = bit_width(4) = 3, and CeilLog2(4) = bit_width(3) = 2.
std::uint32_t CeilLog2(std::int64_t v) {
    if (v <= 1) return 0;
    return static_cast<std::uint32_t>(std::bit_width(static_cast<std::uint64_t>(v - 1)));
}

// Saturates at 2^31 so that a large exponent never shifts past the width of the type.
std::uint32_t Pow2(std::uint32_t e) { return e >= 31 ? 0x80000000u : (1u << e); }

}  // namespace

std::uint32_t ComputeTextureHeader(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                   std::uint32_t levels, std::uint32_t usage, std::uint32_t format,
                                   std::uint32_t packedTailMode, std::uint32_t border, std::int32_t exponentAdjust,
                                   std::uint32_t baseAddress, std::uint32_t mipAddress, std::uint32_t pitch,
                                   std::uint32_t resourceType, TextureHeader& header, std::uint32_t* baseSize,
                                   std::uint32_t* mipSize) {
    std::uint32_t bw = 1, bh = 1;
    GetBlockSize(FormatIdOf(format), &bw, &bh);
    const bool singleLevel = levels == 1 ||
                             (levels == 0 && width == 1 && height == 1 && depth == 1 && border == 0) ||
                             (levels == 0 && width == 3 && height == 3 && depth == 3 && border != 0);
    // Dividing by the block height turns the caller's pitch into bytes per pixel row (1024 with
    // 4-high blocks gives 256). Only a single-level 2D texture keeps a pitch; every other texture
    // gets 0, so the width decides it.
    const std::uint32_t rowPitch = resourceType == RESOURCE_TEXTURE_2D && singleLevel ? pitch / bh : 0;

    // The words are built in a local copy and the outputs are cleared first, so any failure
    // returns 0 with the header, base size and mip size all zero.
    TextureHeader h{};
    std::uint32_t base = 0, mips = 0;
    header = TextureHeader{};
    if (baseSize) *baseSize = 0;
    if (mipSize) *mipSize = 0;
    if (!BuildTextureFormatWords(resourceType, width, height, depth, levels, usage, format, packedTailMode, border,
                                 exponentAdjust, rowPitch, h, &base, &mips))
        return 0;

    // These overwrite words 0, 1, 5 and 6 from BuildTextureFormatWords: usage bit 2 sets word 0
    // bit 21, and usage bit 9 sets bit 22.
    h.word[0] = 3u | ((usage & 4u) ? 0x200000u : 0u) | ((usage & 0x200u) ? 0x400000u : 0u);
    h.word[1] = 1;
    h.word[5] = 0xFFFF0000u;
    h.word[6] = 0xFFFF0000u;
    // Only the 4096-byte page bits of the address are added; the low 12 bits keep the format bits
    // already there.
    h.word[8] |= baseAddress & 0xFFFFF000u;
    std::uint64_t reportedBase = base;
    if (mips != 0) {
        // With a mip address of 0xFFFFFFFF the mips start on the page after the base data, and the
        // base size is reported rounded up. Base 5000 and mips 2048 give a mip address of
        // baseAddress + 8192 and a total of 10240.
        if (mipAddress == 0xFFFFFFFFu) {
            reportedBase = RoundUp(base, 4096);
            h.word[12] = (h.word[12] & 0xFFFu) |
                         (static_cast<std::uint32_t>(reportedBase + baseAddress) & 0xFFFFF000u);
        } else {
            h.word[12] = (h.word[12] & 0xFFFu) | (mipAddress & 0xFFFFF000u);
        }
    } else {
        // Without mips the address bits are cleared and the low format bits are kept.
        h.word[12] &= 0xFFFu;
    }
    // The rounded base plus the mips must fit in 32 bits; otherwise the call fails and the header
    // stays cleared.
    if (reportedBase + mips > 0xFFFFFFFFu) return 0;
    header = h;
    if (baseSize) *baseSize = static_cast<std::uint32_t>(reportedBase);
    if (mipSize) *mipSize = mips;
    return static_cast<std::uint32_t>(reportedBase + mips);
}

std::uint32_t SetUpTextureHeader(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                 std::uint32_t format, std::uint32_t /*pool*/, std::uint32_t baseAddress,
                                 std::uint32_t mipAddress, std::uint32_t pitch, TextureHeader& header,
                                 std::uint32_t* baseSize, std::uint32_t* mipSize) {
    // Fixed arguments: depth 1, packed tail mode 2, no border, exponent adjustment 0.
    return ComputeTextureHeader(width, height, 1, levels, usage, format, 2, 0, 0, baseAddress, mipAddress, pitch,
                                RESOURCE_TEXTURE_2D, header, baseSize, mipSize);
}

std::uint32_t GetFirstPackedMipLevel(std::uint32_t width, std::uint32_t height, std::uint32_t border) {
    // With a border, one texel comes off each side before ceil-log2 of the smaller side, and the
    // border's 1 is added back. Level d - 4 is the first whose smaller side is 16 or less: 256x64
    // without a border gives min(8, 6) = 6, so level 2 (64 to 16) opens the tail.
    const std::int64_t b = border ? 1 : 0;
    const std::uint32_t d = std::min(CeilLog2(std::int64_t{width} - 2 * b), CeilLog2(std::int64_t{height} - 2 * b)) +
                            static_cast<std::uint32_t>(b);
    return d >= 5 ? d - 4 : 0;
}

std::uint32_t GetMipLevelCount(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t border) {
    // Signed: a 2D texture with a border has depth 1, which has no border.
    const std::int64_t b2 = border ? 2 : 0;
    // 256x64x1 gives bit_width(256) = 9 levels, and 258x258x1 with a border gives 256, also 9
    // levels.
    std::int64_t largest = std::max({std::int64_t{width} - b2, std::int64_t{height} - b2, std::int64_t{depth} - b2});
    // The clamp to 1 means a size that is all border still yields one level.
    largest = std::max<std::int64_t>(largest, 1);
    return static_cast<std::uint32_t>(std::bit_width(static_cast<std::uint64_t>(largest)));
}

std::uint32_t GetFormatCodeFromHeader(const TextureHeader& header) {
    // Word 10 bits 0-12 become code bits 17-29, word 7 bits 2-9 become code bits 9-16, word 7 bit
    // 31 (the tiled bit) becomes code bit 8, and word 8 bits 0-7 become code bits 0-7.
    return ((header.word[10] & 0x1FFFu) << 17) | ((header.word[7] & 0x3FCu) << 7) |
           ((header.word[7] & 0x80000000u) >> 23) | (header.word[8] & 0xFFu);
}

void GetLevelPitchAndRows(const TextureHeader& header, std::uint32_t level, std::uint32_t* pitchInTexels,
                          std::uint32_t* rows, bool* tiled, bool* packed) {
    // Fields read: format id from word 8 bits 0-5, dimension from word 12 bits 9-10, tiled from
    // word 7 bit 31, packed tail from word 12 bit 11, and border from word 10 bit 31.
    const std::uint32_t formatId = header.word[8] & 0x3Fu;
    const std::uint32_t bits = GetBitsPerElement(formatId);
    const std::uint32_t dimension = (header.word[12] >> 9) & 3u;
    const bool isTiled = (header.word[7] >> 31) != 0;
    const bool tailOn = ((header.word[12] >> 11) & 1u) != 0;
    const std::int64_t b = header.word[10] >> 31;
    std::uint32_t W = 1, H = 1, D = 1;
    GetBaseDimensions(header, &W, &H, &D);
    // Each side's log2, rounded up to a power of two, with the border removed first and counted
    // back as one; a width of 200 without a border gives 8.
    const std::uint32_t lw = static_cast<std::uint32_t>(b) + CeilLog2(std::int64_t{W} - 2 * b);
    const std::uint32_t lh = static_cast<std::uint32_t>(b) + CeilLog2(std::int64_t{H} - 2 * b);
    const std::uint32_t ld = static_cast<std::uint32_t>(b) + CeilLog2(std::int64_t{D} - 2 * b);

    bool isPacked = false;
    std::uint32_t pw = 0, ph = 0, pd = 0, pitch = 0;
    if (level == 0) {
        // When the tail is on and the smaller power-of-two side is 16 or less, the base level
        // itself lies in the packed tail and is laid out at power-of-two sizes. Depth is rounded
        // to a power of two only for a volume; other types keep the slice count.
        if ((Pow2(lw) <= 16 || Pow2(lh) <= 16) && tailOn) {
            isPacked = true;
            pw = Pow2(lw);
            ph = Pow2(lh);
            pd = dimension == 2 ? Pow2(ld) : D;
        } else {
            pw = W;
            ph = H;
            pd = D;
        }
        PadTiledDimensions(&pw, &ph, &pd, bits, formatId, dimension, isTiled);
        // The base pitch is stored in word 7 bits 22-30 in units of 32 texels, so a field of 8
        // means 256 texels; it does not come from the padded width.
        pitch = ((header.word[7] >> 22) & 0x1FFu) * 32;
    } else {
        // Each mip side is 2^(log2 side - level), at least 1. Any level at or past the first
        // packed level is measured as that level, which is the size of the tail. For 256x256, t is
        // 4, so level 2 is 64x64 and level 6 with the tail on is 16x16 before padding.
        const std::uint32_t t = GetFirstPackedMipLevel(W, H, static_cast<std::uint32_t>(b));
        std::uint32_t n = level;
        if (level >= t && tailOn) {
            isPacked = true;
            n = t;
        }
        auto at = [&](std::uint32_t l) { return l > n ? Pow2(l - n) : 1u; };
        pw = at(lw);
        ph = at(lh);
        // Only a volume halves its depth; here a cube or array mip is one slice.
        pd = dimension == 2 ? at(ld) : 1;
        PadTiledDimensions(&pw, &ph, &pd, bits, formatId, dimension, isTiled);
        pitch = pw;
    }
    if (pitchInTexels) *pitchInTexels = pitch;
    if (rows) *rows = ph;
    if (tiled) *tiled = isTiled;
    if (packed) *packed = isPacked;
}

std::uint32_t GetMipLevelDesc(const TextureHeader& header, std::uint32_t level, MipLevelDesc& desc,
                              const TextureHeader* parent) {
    // The clear here means every early return of 0 leaves desc zeroed.
    desc = MipLevelDesc{};
    const TextureHeader* h = &header;
    std::uint32_t n = level;
    std::uint32_t type = GetResourceType(header, parent);
    std::uint32_t width = 0, height = 0, depth = 1, format = 0;
    switch (type) {
        case RESOURCE_TEXTURE_2D:
        case RESOURCE_ARRAY:
        case RESOURCE_LINE:
        case RESOURCE_CUBE: {
            SurfaceLevelRecord r;
            DescribeSurfaceLevel(header, level, r);
            width = r.width;
            height = type == RESOURCE_LINE ? 1 : r.height;
            format = r.format;
            // The slice count of a cube (faces) is stored less one.
            if (type == RESOURCE_CUBE) depth = (header.word[9] >> 26) + 1;
            break;
        }
        case RESOURCE_VOLUME: {
            VolumeLevelRecord r;
            DescribeVolumeLevel(header, level, r);
            width = r.width, height = r.height, depth = r.depth, format = r.format;
            break;
        }
        case RESOURCE_SURFACE:
            // A surface not marked as a level of a parent (word 0 bit 30 clear) is described from
            // its own words. Its pitch is word 6 bits 0-13 times bits per element over 8, its size
            // is word 11, and it returns that size instead of the bytes per block.
            if (!(header.word[0] & (1u << 30))) {
                SurfaceLevelRecord r;
                DescribeSurfaceHeader(header, r);
                const std::uint32_t bits = GetBitsPerElement(FormatIdOf(r.format));
                desc.resourceType = type;
                desc.width = r.width;
                desc.height = r.height;
                desc.depth = 1;
                desc.format = r.format;
                desc.bitsPerElement = bits;
                desc.bytesPerBlock = bits / 8;
                desc.rowPitch = (header.word[6] & 0x3FFFu) * bits / 8;
                desc.levelSize = header.word[11];
                desc.flags = MIP_LEVEL_TILED;
                return desc.levelSize;
            }
            [[fallthrough]];
        case RESOURCE_VOLUME_LEVEL: {
            VolumeLevelRecord r;
            // A level header that cannot be described returns 0 with desc cleared. Otherwise the
            // geometry is measured on the parent at the level index in word 7 bits 0-3, and a
            // plain surface in a parent is one slice deep.
            if (!DescribeVolumeLevelHeader(header, r, parent)) return 0;
            width = r.width, height = r.height, depth = r.depth, format = r.format;
            h = parent;
            n = header.word[7] & 0xFu;
            if (type == RESOURCE_SURFACE) depth = 1;
            break;
        }
        default: return 0;
    }

    const std::uint32_t formatId = FormatIdOf(format);
    const std::uint32_t bits = GetBitsPerElement(formatId);
    std::uint32_t bw = 1, bh = 1;
    GetBlockSize(formatId, &bw, &bh);
    std::uint32_t pitchTexels = 0, rows = 0;
    bool tiled = false, packed = false;
    GetLevelPitchAndRows(*h, n, &pitchTexels, &rows, &tiled, &packed);
    const std::uint32_t dimension = (h->word[12] >> 9) & 3u;
    const bool border = (h->word[10] >> 31) != 0;
    // A linear 2D base level with no border, word 8 bit 10 clear, and no tail bit or mip address
    // in word 12 uses its true height rounded up to the block height, not the padded rows.
    if (n == 0 && !tiled && dimension == 1 && !border && !(h->word[8] & 0x400u) && (h->word[12] & 0xFFFFF800u) == 0) {
        std::uint32_t W = 1, H = 1;
        GetBaseDimensions(*h, &W, &H, nullptr);
        rows = static_cast<std::uint32_t>(RoundUp(H, bh));
    }
    // Computed in 64 bits so that pitch times rows cannot wrap before the clamp below; this value
    // is bytes per pixel row.
    const std::uint64_t rowPitch = std::uint64_t{bits} * pitchTexels / 8;
    std::uint64_t size = rowPitch * rows;
    const std::uint32_t hType = GetResourceType(*h);
    // Level sizes are rounded to 4096-byte pages, except in a volume and in levels 0 and 1 of a
    // linear 2D texture.
    const bool keep = hType == RESOURCE_VOLUME || (!tiled && n <= 1 && hType == RESOURCE_TEXTURE_2D);
    if (!keep) size = RoundUp(size, 4096);

    const std::uint32_t e = (h->word[10] >> 13) & 0x3Fu;
    desc.resourceType = type;
    desc.width = width;
    desc.height = height;
    desc.depth = depth;
    desc.format = format;
    // Multiplying by the block height gives bytes per row of blocks: 256 texels at 4 bits is 128
    // bytes per pixel row, so 512 bytes for 4-high blocks.
    desc.rowPitch = static_cast<std::uint32_t>(std::min<std::uint64_t>(rowPitch * bh, 0xFFFFFFFFu));
    desc.levelSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu));
    desc.bitsPerElement = bits;
    desc.widthInBlocks = (width + bw - 1) / bw;
    desc.heightInBlocks = (height + bh - 1) / bh;
    desc.depthInBlocks = depth;
    desc.bytesPerBlock = bits * bw * bh / 8;
    // Word 10 bits 13-18 hold a 6-bit signed value; shifting it to the top and back sign-extends
    // it, so 0x3F gives -1 and 0x1F gives 31.
    desc.exponentAdjust = static_cast<std::int32_t>(e << 26) >> 26;
    desc.flags = (tiled ? MIP_LEVEL_TILED : 0u) | (packed ? MIP_LEVEL_PACKED : 0u) | (border ? MIP_LEVEL_BORDER : 0u);
    desc.address = 0;
    // Bits per element times the block area: 4 bits with 4x4 blocks gives 8 bytes.
    return desc.bytesPerBlock;
}

}  // namespace tesk
