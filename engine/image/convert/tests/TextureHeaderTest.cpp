// Header format words, mip geometry and the level descriptions read back
// from a TextureHeader.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/image/convert/TextureFormat.h"
#include "engine/image/convert/TextureGeometry.h"
#include "engine/image/convert/TextureHeader.h"

namespace tesk {
namespace {

constexpr std::uint32_t kDxt1Linear = 0x1A200052u;  // FormatId 18, endian mode 1
constexpr std::uint32_t kRgba8 = 0x1A200006u;        // FormatId 6 (32 bits a texel)

// True only when every header word is zero. Refused sizes must reach this state even from a 0xAB
// fill.
bool IsCleared(const TextureHeader& h) {
    for (std::uint32_t w : h.word)
        if (w != 0) return false;
    return true;
}

TEST(TextureGeometry, TiledBlockTextureOf256Texels) {
    TextureHeader h{};
    std::uint32_t base = 0, mips = 0;
    // The arguments describe a tiled 256 x 256 2D texture of id 18, with one level.
    ASSERT_TRUE(BuildTextureFormatWords(RESOURCE_TEXTURE_2D, 256, 256, 1, 1, 0, 18 | FORMAT_CODE_TILED, 0, 0, 0, 0, h,
                                        &base, &mips));
    // Bits 22 to 30 of word 7 hold the row pitch in units of 32 texels.
    EXPECT_EQ((h.word[7] >> 22) & 0x1FFu, 8u);  // 256 / 32
    std::uint32_t w = 0, ht = 0, d = 0, pitch = 0, bytes = 0;
    GetLevelLayout(h, 0, &w, &ht, &d, &pitch, &bytes);
    EXPECT_EQ(w, 256u);
    EXPECT_EQ(ht, 256u);
    // Id 18 uses 4 bits per texel, as the next test's 256 * 4 / 8 * 256 shows, so 256 * 256 / 2 =
    // 32768 bytes.
    EXPECT_EQ(bytes, 32768u);
    EXPECT_EQ(base, 32768u);
    // One level leaves no mip data.
    EXPECT_EQ(mips, 0u);
}

TEST(TextureGeometry, LinearSizesAreNotRoundedFurther) {
    TextureHeader h{};
    std::uint32_t base = 0, mips = 0, padded = 0;
    ASSERT_TRUE(BuildTextureFormatWords(RESOURCE_TEXTURE_2D, 256, 256, 1, 1, 0, 18, 0, 0, 0, 0, h, &base, &mips));
    // Linear, the 32768 bytes are already exact, so no rounding is visible here.
    EXPECT_EQ(base, 256u * 4 / 8 * 256);
    // 32-bit texels, width 40: linear rows pad to 64 texels (256 bytes); 9
    // rows of them, not rounded to a page.
    ComputeTextureSizes(40, 9, 1, 1, 6, 1, false, false, 0, 0, 0, &padded, &base, &mips);
    EXPECT_EQ(padded, 64u);
    EXPECT_EQ(base, 256u * 9);
    // Tiled, the same picture pads to 32-texel rows and 32-row groups on pages.
    ComputeTextureSizes(40, 9, 1, 1, 6, 1, true, false, 0, 0, 0, &padded, &base, &mips);
    EXPECT_EQ(padded, 64u);
    EXPECT_EQ(base, 8192u);
}

TEST(TextureGeometry, MipChainStopsAtThePackedTail) {
    struct Case {
        bool packed;
        std::uint32_t expectedMips;
    };
    // Each level of a tiled 32-bit chain pads to 32 x 32 texels at least: 4096 bytes.
    for (const Case& c : {Case{true, 4096u + 4096u}, Case{false, 6 * 4096u}}) {
        SCOPED_TRACE(c.packed);
        std::uint32_t padded = 0, base = 0, mips = 0;
        const std::uint32_t count = ComputeTextureSizes(64, 64, 1, 0, 6, 1, true, c.packed, 0, 0, 0, &padded, &base,
                                                        &mips);
        EXPECT_EQ(count, 7u);
        // The base is always 64 * 64 * 4 = 16384 bytes, whatever the packing.
        EXPECT_EQ(base, 64u * 64 * 4);
        EXPECT_EQ(mips, c.expectedMips);
    }
    // With 128-bit texels the levels of 32 and 16 texels differ in size.
    std::uint32_t padded = 0, base = 0, mips = 0;
    // Id 38 uses 16-byte texels. The 32 x 32 level takes 16384 bytes, and the packed part adds
    // another 16384.
    ComputeTextureSizes(64, 64, 1, 0, 38, 1, true, true, 0, 0, 0, &padded, &base, &mips);
    EXPECT_EQ(mips, 32u * 32 * 16 + 32u * 32 * 16);
}

TEST(TextureGeometry, ResourceTypeFromDimensionAndArrayBit) {
    TextureHeader h{};
    // Word 0 set to 3 is the texture type used throughout. The dimension field starts at bit 9 of
    // word 12, and 1 selects 2D.
    h.word[0] = 3;
    h.word[12] = 1u << 9;
    EXPECT_EQ(GetResourceType(h), RESOURCE_TEXTURE_2D);
    // Bit 10 of word 8 turns a 2D texture into an array.
    h.word[8] = 1u << 10;
    EXPECT_EQ(GetResourceType(h), RESOURCE_ARRAY);
    // Dimension 0 reads as a line, 2 as a volume and 3 as a cube.
    const std::pair<std::uint32_t, std::uint32_t> dims[] = {{0, RESOURCE_LINE}, {2, RESOURCE_VOLUME}, {3, RESOURCE_CUBE}};
    for (auto [dimension, type] : dims) {
        h.word[12] = dimension << 9;
        EXPECT_EQ(GetResourceType(h), type) << dimension;
    }
    // A surface that is a level of a volume.
    TextureHeader parent{};
    parent.word[12] = 2u << 9;
    TextureHeader level{};
    // Type 4 with bit 30 marks a surface that is a level of another texture. It reports as a
    // volume level only when a parent is given; without one, it is a plain surface.
    level.word[0] = 4 | (1u << 30);
    EXPECT_EQ(GetResourceType(level, &parent), RESOURCE_VOLUME_LEVEL);
    EXPECT_EQ(GetResourceType(level), RESOURCE_SURFACE);
}

TEST(TextureGeometry, BorderTextureStoresWidthLessThreeAndReadsItBack) {
    struct Case {
        std::uint32_t type, width, height, depth, field;
    };
    // Each size is stored less 3. 2D uses 13-bit width and height fields; a volume uses three
    // 11-bit fields at bits 0, 11 and 22.
    const Case cases[] = {
        {RESOURCE_TEXTURE_2D, 34, 18, 1, (34u - 3) | ((18u - 3) << 13)},
        {RESOURCE_LINE, 66, 1, 1, 66u - 3},
        {RESOURCE_VOLUME, 10, 6, 5, (10u - 3) | ((6u - 3) << 11) | ((5u - 3) << 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TextureHeader h{};
        // The eighth argument, 1, turns the border on.
        ASSERT_NE(ComputeTextureHeader(c.width, c.height, c.depth, 1, 0, 6, 0, 1, 0, 0, 0, 0, c.type, h, nullptr,
                                       nullptr),
                  0u);
        EXPECT_EQ(h.word[9], c.field);
        std::uint32_t w = 0, ht = 0, d = 0;
        GetBaseDimensions(h, &w, &ht, &d);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(ht, c.height);
        EXPECT_EQ(d, c.depth);
        MipLevelDesc desc;
        GetMipLevelDesc(h, 0, desc);
        // The level width includes the border, and the border flag is reported.
        EXPECT_EQ(desc.width, c.width);
        EXPECT_EQ(desc.flags & MIP_LEVEL_BORDER, MIP_LEVEL_BORDER);
    }
}

// Sizes the header cannot hold are refused, not cut: a cut size reads back
// smaller than the picture converted into it.
TEST(TextureGeometry, SizesOutsideTheFieldsAreRefusedWithTheHeaderCleared) {
    struct Case {
        const char* what;
        std::uint32_t type, width, height, depth, border, levels;
        bool accepted;
    };
    // Limits traced: a border adds 2, so 8194 fits and 8195 does not, and a border needs at least
    // 3 texels each way. A line of 16321 pads to 16384 texels, past 511 * 32 = 16352, while 16320
    // = 255 * 64 fits.
    const Case cases[] = {
        {"2D at the limit", RESOURCE_TEXTURE_2D, 8192, 8192, 1, 0, 1, true},
        {"2D too wide", RESOURCE_TEXTURE_2D, 8193, 16, 1, 0, 1, false},
        {"2D too high", RESOURCE_TEXTURE_2D, 16, 9000, 1, 0, 1, false},
        {"2D border at the limit", RESOURCE_TEXTURE_2D, 8194, 16, 1, 1, 1, true},
        {"2D border too wide", RESOURCE_TEXTURE_2D, 8195, 16, 1, 1, 1, false},
        {"border 2 texels wide", RESOURCE_TEXTURE_2D, 2, 16, 1, 1, 1, false},
        {"border 1 texel high", RESOURCE_TEXTURE_2D, 16, 1, 1, 1, 0, false},
        {"border 3 texels", RESOURCE_TEXTURE_2D, 3, 3, 1, 1, 0, true},
        {"zero width", RESOURCE_TEXTURE_2D, 0, 16, 1, 0, 1, false},
        {"array of 64", RESOURCE_ARRAY, 16, 16, 64, 0, 1, true},
        {"array of 65", RESOURCE_ARRAY, 16, 16, 65, 0, 1, false},
        {"volume at the limit", RESOURCE_VOLUME, 2048, 8, 1024, 0, 1, true},
        {"volume too wide", RESOURCE_VOLUME, 2049, 8, 4, 0, 1, false},
        {"volume too high", RESOURCE_VOLUME, 8, 2049, 4, 0, 1, false},
        {"volume too deep", RESOURCE_VOLUME, 8, 8, 1025, 0, 1, false},
        {"volume border too thin", RESOURCE_VOLUME, 8, 8, 2, 1, 1, false},
        // Linear 32-bit rows pad to 64 texels; the pitch field holds 511 x 32.
        {"line of 16320", RESOURCE_LINE, 16320, 1, 1, 0, 1, true},
        {"line wider than its pitch field", RESOURCE_LINE, 16321, 1, 1, 0, 1, false},
        {"line with height", RESOURCE_LINE, 64, 2, 1, 0, 1, false},
        {"surface type", RESOURCE_SURFACE, 16, 16, 1, 0, 1, false},
        {"17 levels", RESOURCE_TEXTURE_2D, 16, 16, 1, 0, 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureHeader h;
        // The 0xAB fill makes a refusal prove that it cleared every word, not just left zeros in
        // place.
        std::memset(&h, 0xAB, sizeof h);
        // Starting base and mips at 7 shows that a refusal also zeroes both outputs.
        std::uint32_t base = 7, mips = 7;
        const std::uint32_t total = ComputeTextureHeader(c.width, c.height, c.depth, c.levels, 0, 6, 0, c.border, 0, 0,
                                                         0, 0, c.type, h, &base, &mips);
        if (c.accepted) {
            EXPECT_NE(total, 0u);
            std::uint32_t w = 0, ht = 0;
            GetBaseDimensions(h, &w, &ht, nullptr);
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(ht, c.height);
        } else {
            EXPECT_EQ(total, 0u);
            EXPECT_TRUE(IsCleared(h));
            EXPECT_EQ(base, 0u);
            EXPECT_EQ(mips, 0u);
        }
    }
    // The 2D front door refuses the same way.
    TextureHeader h;
    std::memset(&h, 0xAB, sizeof h);
    // 9000 exceeds the 8192 width limit.
    EXPECT_EQ(SetUpTextureHeader(9000, 64, 1, 0, kRgba8, 0, 0, 0, 0, h), 0u);
    EXPECT_TRUE(IsCleared(h));
}

TEST(TextureHeader, LinearDxt1LevelIsUnroundedAndTiledIsPaged) {
    TextureHeader h;
    ASSERT_NE(SetUpTextureHeader(256, 256, 1, 0, kDxt1Linear, 0, 0, 0, 0, h), 0u);
    MipLevelDesc d;
    // The returned value is the number of bytes per block: 8 for these 4 x 4 blocks, and 0 when
    // the level cannot be described.
    EXPECT_EQ(GetMipLevelDesc(h, 0, d), 8u);
    EXPECT_EQ(d.resourceType, RESOURCE_TEXTURE_2D);
    EXPECT_EQ(d.widthInBlocks, 64u);
    EXPECT_EQ(d.heightInBlocks, 64u);
    EXPECT_EQ(d.bytesPerBlock, 8u);
    // 256 texels make 64 blocks of 8 bytes, 512 bytes a row, with no padding when linear.
    EXPECT_EQ(d.rowPitch, 64u * 8);
    EXPECT_EQ(d.levelSize, 64u * 8 * 64);
    EXPECT_EQ(d.format, kDxt1Linear);
    EXPECT_EQ(d.flags, 0u);

    // A size that is no multiple of a page shows the difference.
    ASSERT_NE(SetUpTextureHeader(256, 20, 1, 0, kDxt1Linear, 0, 0, 0, 0, h), 0u);
    GetMipLevelDesc(h, 0, d);
    // 20 rows round up to 5 rows of blocks, so the level is 2560 bytes, not a whole page.
    EXPECT_EQ(d.heightInBlocks, 5u);
    EXPECT_EQ(d.levelSize, 64u * 8 * 5);

    ASSERT_NE(SetUpTextureHeader(256, 20, 1, 0, kDxt1Linear | FORMAT_CODE_TILED, 0, 0, 0, 0, h), 0u);
    GetMipLevelDesc(h, 0, d);
    // Tiled, the same picture grows to whole pages covering at least 32 texel rows.
    EXPECT_EQ(d.levelSize % 4096, 0u);
    EXPECT_GE(d.levelSize, 64u * 8 * 8);  // 32 rows = 8 rows of blocks
    EXPECT_EQ(d.flags, MIP_LEVEL_TILED);
    EXPECT_EQ(d.format, kDxt1Linear | FORMAT_CODE_TILED);
}

TEST(TextureHeader, LevelCountAndFirstPackedLevel) {
    struct Count {
        std::uint32_t w, h, d, border, expected;
    };
    // The count comes from the largest dimension without the border. 256 x 64 has 9 levels; 66 x
    // 34 with a border is 64 x 32, so 7; and depth 300 gives 9.
    for (const Count& c : {Count{1, 1, 1, 0, 1}, Count{256, 64, 1, 0, 9}, Count{3, 3, 1, 1, 1}, Count{66, 34, 1, 1, 7},
                           Count{8, 8, 300, 0, 9}})
        EXPECT_EQ(GetMipLevelCount(c.w, c.h, c.d, c.border), c.expected) << c.w << "x" << c.h << "x" << c.d;
    struct Packed {
        std::uint32_t w, h, border, expected;
    };
    // These pairs fix where the packed tail starts, including bordered sizes. A result of 0 means
    // the whole chain lies in the base.
    for (const Packed& c : {Packed{16, 16, 0, 0}, Packed{256, 256, 0, 4}, Packed{256, 32, 0, 1}, Packed{18, 18, 1, 1}, Packed{10, 10, 1, 0},
                            Packed{34, 34, 1, 2}, Packed{1, 1, 0, 0}})
        EXPECT_EQ(GetFirstPackedMipLevel(c.w, c.h, c.border), c.expected) << c.w << "x" << c.h;
}

TEST(TextureHeader, MipsFollowingTheBaseStartOnTheNextPage) {
    // A line texture of 5120 bytes a row: its base data is not a whole page.
    TextureHeader h;
    std::uint32_t base = 0, mips = 0;
    const std::uint32_t baseAddress = 0x10000;
    // A line of 5120 one-byte texels with 2 levels. A mip address of 0xFFFFFFFF asks for the mips
    // to follow the base.
    const std::uint32_t total = ComputeTextureHeader(5120, 1, 1, 2, 0, 2, 0, 0, 0, baseAddress, 0xFFFFFFFFu, 0,
                                                     RESOURCE_LINE, h, &base, &mips);
    // Because the mips follow, the base of 5120 bytes is rounded up to the next page, 8192.
    EXPECT_EQ(base, 8192u);
    EXPECT_NE(mips, 0u);
    EXPECT_EQ(total, base + mips);
    // The upper bits of word 12 point at the mips, one rounded base beyond the base address in
    // word 8.
    EXPECT_EQ(h.word[12] & 0xFFFFF000u, baseAddress + 8192);
    EXPECT_EQ(h.word[8] & 0xFFFFF000u, baseAddress);
    // A given mip address is kept; without mips word 12 holds no address.
    ComputeTextureHeader(5120, 1, 1, 2, 0, 2, 0, 0, 0, baseAddress, 0x40000, 0, RESOURCE_LINE, h, &base, &mips);
    // With an explicit mip address, no padding is needed and the base keeps its exact 5120 bytes.
    EXPECT_EQ(base, 5120u);
    EXPECT_EQ(h.word[12] & 0xFFFFF000u, 0x40000u);
    ComputeTextureHeader(5120, 1, 1, 1, 0, 2, 0, 0, 0, baseAddress, 0x40000, 0, RESOURCE_LINE, h, &base, &mips);
    // A single level has no mips, so the given address is not stored.
    EXPECT_EQ(mips, 0u);
    EXPECT_EQ(h.word[12] & 0xFFFFF000u, 0u);
}

// The sizes the header reports and the levels read back from it agree: the
// base is level 0, and the mip size is the levels up to the packed tail.
TEST(TextureHeader, LevelSizesAddUpToTheReportedSizes) {
    // Three tiled formats cross 12 sizes, and each combination must agree with its own level
    // descriptions.
    for (std::uint32_t code : {kRgba8 | FORMAT_CODE_TILED, kDxt1Linear | FORMAT_CODE_TILED, 0x1A200002u | FORMAT_CODE_TILED}) {
        for (std::uint32_t w : {8u, 64u, 100u, 512u}) {
            for (std::uint32_t ht : {8u, 40u, 256u}) {
                SCOPED_TRACE(code);
                SCOPED_TRACE(w * 1000 + ht);
                TextureHeader h;
                std::uint32_t base = 0, mips = 0;
                ASSERT_NE(SetUpTextureHeader(w, ht, 0, 0, code, 0, 0, 0xFFFFFFFFu, 0, h, &base, &mips), 0u);
                MipLevelDesc d;
                GetMipLevelDesc(h, 0, d);
                EXPECT_EQ(d.levelSize, base);
                const std::uint32_t count = GetMipLevelCount(w, ht, 1, 0);
                const std::uint32_t tail = GetFirstPackedMipLevel(w, ht, 0);
                std::uint64_t sum = 0;
                // With the tail at level 0 the whole chain lies in the base.
                for (std::uint32_t n = 1; n < count && n <= tail; ++n) {
                    GetMipLevelDesc(h, n, d);
                    sum += d.levelSize;
                    // Among the summed levels, only the tail level carries the packed flag.
                    EXPECT_EQ((d.flags & MIP_LEVEL_PACKED) != 0, n >= tail) << "level " << n;
                }
                EXPECT_EQ(sum, mips);
                // When the tail starts at level 0, the last level reports the base's size and is
                // flagged packed.
                if (tail == 0 && count > 1) {
                    GetMipLevelDesc(h, count - 1, d);
                    EXPECT_EQ(d.levelSize, base);
                    EXPECT_TRUE(d.flags & MIP_LEVEL_PACKED);
                }
            }
        }
    }
}

TEST(TextureHeader, GivenPitchMustHoldARowTheLayoutKeeps) {
    struct Case {
        std::uint32_t pitch;
        bool accepted;
    };
    // 256 texels of 32 bits: linear rows are multiples of 256 bytes.
    for (const Case& c : {Case{1024, true}, Case{1280, true}, Case{1020, false}, Case{1040, false}, Case{16, false}}) {
        SCOPED_TRACE(c.pitch);
        TextureHeader h;
        const std::uint32_t total = SetUpTextureHeader(256, 8, 1, 0, kRgba8, 0, 0, 0, c.pitch, h);
        EXPECT_EQ(total != 0, c.accepted);
        if (!c.accepted) continue;
        MipLevelDesc d;
        GetMipLevelDesc(h, 0, d);
        // An accepted pitch is kept exactly, and the single level then makes up the whole reported
        // size.
        EXPECT_EQ(d.rowPitch, c.pitch);
        EXPECT_EQ(total, d.levelSize);
    }
}

TEST(TextureHeader, FormatCodeAndUsageWordsRoundTrip) {
    const std::uint32_t code = 0x1A22AAA6u | FORMAT_CODE_TILED;
    TextureHeader h;
    // The fourth argument carries extra bits that show up in word 0. The 0x7000 lands in the
    // address bits of word 8.
    ASSERT_NE(SetUpTextureHeader(64, 32, 1, 4 | 0x200, code, 0, 0x7000, 0, 0, h), 0u);
    EXPECT_EQ(GetFormatCodeFromHeader(h), code);
    EXPECT_EQ(h.word[0], 0x200003u | 0x400000u);
    EXPECT_EQ(h.word[1], 1u);
    EXPECT_EQ(h.word[5], 0xFFFF0000u);
    EXPECT_EQ(h.word[6], 0xFFFF0000u);
    EXPECT_EQ(h.word[8] & 0xFFFFF000u, 0x7000u);
    ASSERT_NE(SetUpTextureHeader(64, 32, 1, 0, kRgba8, 0, 0, 0, 0, h), 0u);
    // A plain setup rewrites word 0 to 3, so nothing carries over from the previous header.
    EXPECT_EQ(h.word[0], 3u);
    // The exponent adjustment is a signed 6-bit field.
    ASSERT_NE(ComputeTextureHeader(64, 32, 1, 1, 0, kRgba8, 0, 0, -5, 0, 0, 0, RESOURCE_TEXTURE_2D, h, nullptr, nullptr),
              0u);
    MipLevelDesc d;
    GetMipLevelDesc(h, 0, d);
    // -5 is stored as 59 in 6 bits and must sign-extend back to -5.
    EXPECT_EQ(d.exponentAdjust, -5);
}

TEST(TextureHeader, TheWritersLinearSurfaceHoldsItsPictureExactly) {
    // The DDS writer converts into a linear buffer of the level size at the
    // reported row pitch: both must cover every row of the picture.
    const std::uint32_t codes[] = {kRgba8, kDxt1Linear, 0x1A200002u /* 8-bit */, 0x1A200054u /* 16-byte blocks */,
                                   kRgba8 | FORMAT_CODE_TILED, kDxt1Linear | FORMAT_CODE_TILED};
    for (std::uint32_t code : codes) {
        // Sizes 1, 3 and 17 are not multiples of a 4 x 4 block, and 8192 is the 2D limit.
        for (std::uint32_t size : {1u, 3u, 17u, 255u, 1000u, 8192u}) {
            SCOPED_TRACE(code);
            SCOPED_TRACE(size);
            TextureHeader h;
            const std::uint32_t total = SetUpTextureHeader(size, size, 1, 0, code, 0, 0, 0, 0, h);
            ASSERT_NE(total, 0u);
            MipLevelDesc d;
            GetMipLevelDesc(h, 0, d);
            EXPECT_EQ(d.width, size);
            EXPECT_EQ(d.height, size);
            EXPECT_GE(d.rowPitch, d.widthInBlocks * d.bytesPerBlock);
            // The row pitch times the block rows is computed in 64 bits, so the product cannot
            // wrap.
            EXPECT_GE(d.levelSize, std::uint64_t{d.rowPitch} * d.heightInBlocks);
            EXPECT_EQ(total, d.levelSize);
        }
    }
}

TEST(TextureHeader, OtherResourceTypesReadBack) {
    struct Case {
        std::uint32_t type, width, height, depth;
        std::uint32_t expectedDepth;
    };
    // A cube stores its face count less one; an array reads back as one
    // 2D level; a volume keeps its depth.
    const Case cases[] = {{RESOURCE_CUBE, 32, 32, 6, 6}, {RESOURCE_ARRAY, 64, 16, 5, 1},
                          {RESOURCE_VOLUME, 16, 8, 12, 12}, {RESOURCE_LINE, 300, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TextureHeader h;
        ASSERT_NE(ComputeTextureHeader(c.width, c.height, c.depth, 1, 0, kRgba8 | FORMAT_CODE_TILED, 0, 0, 0, 0, 0, 0,
                                       c.type, h, nullptr, nullptr),
                  0u);
        EXPECT_EQ(GetResourceType(h), c.type);
        MipLevelDesc d;
        // The return value is 4, the bytes per 32-bit texel block.
        EXPECT_EQ(GetMipLevelDesc(h, 0, d), 4u);
        EXPECT_EQ(d.resourceType, c.type);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.depth, c.expectedDepth);
        EXPECT_GE(d.levelSize, d.rowPitch * d.heightInBlocks);
    }
    // A surface that is a level of another texture needs that texture.
    TextureHeader level{};
    level.word[0] = RESOURCE_SURFACE | (1u << 30);
    MipLevelDesc d;
    // Without its parent, the level cannot be described, so 0 is returned.
    EXPECT_EQ(GetMipLevelDesc(level, 0, d), 0u);
    TextureHeader parent;
    // The parent is a 16 x 8 x 12 volume with a full chain.
    ASSERT_NE(ComputeTextureHeader(16, 8, 12, 0, 0, kRgba8 | FORMAT_CODE_TILED, 0, 0, 0, 0, 0, 0, RESOURCE_VOLUME,
                                   parent, nullptr, nullptr),
              0u);
    // Word 7 selects level 1, so every dimension halves: 8 x 4 x 6.
    level.word[7] = 1;
    EXPECT_EQ(GetMipLevelDesc(level, 0, d, &parent), 4u);
    EXPECT_EQ(d.resourceType, RESOURCE_VOLUME_LEVEL);
    EXPECT_EQ(d.width, 8u);
    EXPECT_EQ(d.height, 4u);
    EXPECT_EQ(d.depth, 6u);
}

// Header words from a damaged or hostile file: every field combination
// reads back without a fault (the sanitizer build checks shifts and bounds).
TEST(TextureHeader, ArbitraryWordsReadBackWithoutFault) {
    // The fixed seed makes the 20000 random headers the same on every run.
    std::mt19937 rng(45);
    const std::uint32_t types[] = {3, 4, 4 | (1u << 30), 0, 15};
    for (int i = 0; i < 20000; ++i) {
        TextureHeader h, parent;
        for (auto& w : h.word) w = rng();
        for (auto& w : parent.word) w = rng();
        // Word 0 cycles through 2D, plain surface, surface-of-a-level and two other type values,
        // while the remaining words stay random.
        h.word[0] = types[i % 5];
        parent.word[0] = 3;
        MipLevelDesc d;
        for (std::uint32_t level : {0u, 1u, 5u, 15u, 40u}) {
            // Bit 3 of i switches the parent on and off in runs of 8. Levels 15 and 40 probe level
            // indexes past any real chain. Only completing without a fault is checked; no result
            // is compared.
            GetMipLevelDesc(h, level, d, (i & 8) ? &parent : nullptr);
            std::uint32_t w = 0, ht = 0, dp = 0, pitch = 0, bytes = 0;
            GetLevelLayout(h, level, &w, &ht, &dp, &pitch, &bytes);
        }
    }
}

}  // namespace
}  // namespace tesk
