// The per-FormatId tables checked against each other, and the swizzles and
// byte-swapping copies of format codes.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "engine/image/convert/EndianSwap.h"
#include "engine/image/convert/TextureFormat.h"
#include "engine/image/convert/TextureSwizzle.h"

namespace tesk {
namespace {

// Consistency across all 64 rows: the checks derive each property from
// another column, they do not repeat the table.
TEST(TextureFormatTable, BlockBytesAgreeWithLayoutBitsPerPixel) {
    for (std::uint32_t id = 0; id < FORMAT_ID_COUNT; ++id) {
        SCOPED_TRACE(id);
        std::uint32_t bw = 0, bh = 0;
        GetBlockSize(id, &bw, &bh);
        const bool knownShape = (bw == 1 && bh == 1) || (bw == 2 && bh == 1) || (bw == 4 && bh == 1) ||
                                (bw == 4 && bh == 4);
        EXPECT_TRUE(knownShape) << bw << "x" << bh;
        const std::uint32_t bytes = GetBlockBytes(id);
        const ComponentLayout& l = GetComponentLayout(id);
        if (GetBitsPerElement(id) * bw * bh < 8) {
            // The 1-bit formats (ids 0 and 1): less than a byte a block, one
            // bit standing for all four components; the conversion refuses them.
            EXPECT_EQ(bytes, 0u);
            EXPECT_EQ(l.bitsPerPixel, 1u);
            continue;
        }
        EXPECT_EQ(bytes * 8, GetBitsPerElement(id) * bw * bh);
        if (l.bitsPerPixel != 0) {
            EXPECT_EQ(l.bitsPerPixel * bw * bh, bytes * 8);
        }
        // Block-compressed and packed formats carry no storage words.
        if (l.kind == LAYOUT_BLOCK) {
            EXPECT_EQ(l.bitsPerWord, 0u);
            EXPECT_FALSE(HasStorageWord(id));
        }
        EXPECT_LE(l.kind, 3u);
    }
}

TEST(TextureFormatTable, MasksLieInsideTheirStorageWords) {
    for (std::uint32_t id = 0; id < FORMAT_ID_COUNT; ++id) {
        SCOPED_TRACE(id);
        const ComponentLayout& l = GetComponentLayout(id);
        if (l.bitsPerWord == 0) {
            for (int k = 0; k < 4; ++k) EXPECT_EQ(l.mask[k], 0u) << "component " << k;
            continue;
        }
        EXPECT_TRUE(l.bitsPerWord == 8 || l.bitsPerWord == 16 || l.bitsPerWord == 32);
        if (l.bitsPerPixel >= 8) {
            EXPECT_EQ(l.bitsPerPixel % l.bitsPerWord, 0u);
        }
        const std::uint32_t words = (l.bitsPerPixel + l.bitsPerWord - 1) / l.bitsPerWord;
        const std::uint64_t wordMask = (std::uint64_t{1} << l.bitsPerWord) - 1;
        bool any = false;
        for (int k = 0; k < 4; ++k) {
            if (l.mask[k] == 0) continue;
            any = true;
            EXPECT_LT(l.word[k], words) << "component " << k;
            EXPECT_EQ(l.mask[k] & ~wordMask, 0u) << "component " << k;
        }
        EXPECT_TRUE(any) << "a format with storage words has at least one component";
    }
}

TEST(TextureFormatTable, FieldWidthsFollowFromContiguousMasks) {
    for (std::uint32_t id = 0; id < FORMAT_ID_COUNT; ++id) {
        SCOPED_TRACE(id);
        const ComponentLayout& l = GetComponentLayout(id);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            if (l.mask[k] == 0) {
                EXPECT_EQ(ComponentFieldBits(l, k), 0u);
                continue;
            }
            // The shift is the lowest bit of the mask and the field is one run of bits.
            EXPECT_EQ(l.shift[k], static_cast<std::uint32_t>(std::countr_zero(l.mask[k])));
            const std::uint32_t field = l.mask[k] >> l.shift[k];
            EXPECT_EQ(field & (field + 1), 0u) << "mask is not contiguous";
            EXPECT_EQ(ComponentFieldBits(l, k), static_cast<std::uint32_t>(std::popcount(l.mask[k])));
        }
        // Components of one word do not overlap, except in the 1-bit formats
        // whose single bit stands for all four.
        if (l.bitsPerPixel > 1) {
            for (int a = 0; a < 4; ++a)
                for (int b = a + 1; b < 4; ++b)
                    if (l.word[a] == l.word[b]) {
                        EXPECT_EQ(l.mask[a] & l.mask[b], 0u) << a << " and " << b;
                    }
        }
    }
}

TEST(TextureFormatTable, FormatsWithoutStorageWordAreTheOnesThePixelPathCannotRead) {
    // Id 13 is an integer format that names no storage word, 21 a block
    // format without a layout: neither can be unpacked nor packed.
    for (std::uint32_t id : {11u, 12u, 13u, 18u, 19u, 20u, 21u, 49u, 51u, 52u, 53u, 58u, 59u, 60u, 61u})
        EXPECT_FALSE(HasStorageWord(id)) << id;
    for (std::uint32_t id : {2u, 6u, 23u, 26u, 27u, 38u, 39u, 57u, 63u}) EXPECT_TRUE(HasStorageWord(id)) << id;
    // Only the low 6 bits of a code are the id.
    EXPECT_EQ(&GetComponentLayout(38 + 64), &GetComponentLayout(38));
    EXPECT_EQ(GetBlockBytes(FormatIdOf(FORMAT_CODE_FLOAT4)), 16u);
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) { return {v.begin(), v.end()}; }

struct SwapCase {
    std::uint32_t descriptor;
    std::vector<std::uint8_t> expected;  // of 01 02 03 04 05 06 07 08
};

class EndianSwapCopyCases : public ::testing::TestWithParam<SwapCase> {};

TEST_P(EndianSwapCopyCases, SwapsEachUnitOfEightBytes) {
    const SwapCase& c = GetParam();
    const std::vector<std::uint8_t> src = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
    const std::uint32_t unit = c.descriptor >> 16;
    std::vector<std::uint8_t> out(8, 0xEE);
    EndianSwapCopy(out.data(), src.data(), c.descriptor, unit, 8 / unit);
    EXPECT_EQ(out, c.expected);
    // In place gives the same bytes.
    std::vector<std::uint8_t> same = src;
    EndianSwapCopy(same.data(), same.data(), c.descriptor, unit, 8 / unit);
    EXPECT_EQ(same, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, EndianSwapCopyCases,
    ::testing::Values(SwapCase{SWAP_HALVES_IN_32, Bytes({3, 4, 1, 2, 7, 8, 5, 6})},
                      SwapCase{SWAP_BYTES_IN_32, Bytes({4, 3, 2, 1, 8, 7, 6, 5})},
                      SwapCase{SWAP_BYTES_IN_16, Bytes({2, 1, 4, 3, 6, 5, 8, 7})},
                      // Mode 0 of 4-byte elements: a plain copy.
                      SwapCase{GetEndianSwapDescriptor(0, 4), Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
                      // General form: an 8-byte unit of four 2-byte elements, reversed.
                      SwapCase{0x00080002u, Bytes({7, 8, 5, 6, 3, 4, 1, 2})},
                      // e = u: a plain copy.
                      SwapCase{0x00080008u, Bytes({1, 2, 3, 4, 5, 6, 7, 8})}));

TEST(EndianSwap, DescriptorOfEachMode) {
    EXPECT_EQ(GetEndianSwapDescriptor(0, 16), 0x00100000u);
    EXPECT_EQ(GetEndianSwapDescriptor(1, 4), 0x00020001u);
    EXPECT_EQ(GetEndianSwapDescriptor(2, 4), 0x00040001u);
    EXPECT_EQ(GetEndianSwapDescriptor(3, 4), 0x00040002u);
    EXPECT_EQ(GetEndianSwapDescriptor(4, 4), 0u);
}

TEST(EndianSwap, OverlappingCopyEqualsSeparateBuffers) {
    for (std::uint32_t descriptor : {SWAP_BYTES_IN_16, SWAP_BYTES_IN_32, SWAP_HALVES_IN_32, 0x00080002u, 0x00040000u}) {
        SCOPED_TRACE(descriptor);
        const std::uint32_t unit = descriptor >> 16;
        const std::uint32_t count = 9;
        std::vector<std::uint8_t> src(unit * count);
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 7 + 1);
        std::vector<std::uint8_t> separate(src.size());
        EndianSwapCopy(separate.data(), src.data(), descriptor, unit, count);
        // dst one unit above src, and one unit below.
        for (int direction : {+1, -1}) {
            std::vector<std::uint8_t> buf(unit * (count + 1), 0);
            std::uint8_t* s = buf.data() + (direction > 0 ? 0 : unit);
            std::uint8_t* d = buf.data() + (direction > 0 ? unit : 0);
            std::memcpy(s, src.data(), src.size());
            EndianSwapCopy(d, s, descriptor, unit, count);
            EXPECT_EQ(std::vector<std::uint8_t>(d, d + src.size()), separate) << "direction " << direction;
        }
    }
}

TEST(EndianSwap, ModeZeroSurfaceCopiesRowsUnchanged) {
    const std::uint32_t code = 6;  // 8:8:8:8, native order
    for (std::uint32_t size : {3u, 20u}) {  // row by row, and whole slices
        SCOPED_TRACE(size);
        const std::uint32_t pitch = size * 4 + 12;
        std::vector<std::uint8_t> src(pitch * size);
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 13);
        std::vector<std::uint8_t> dst(src.size(), 0);
        EndianSwapSurface(dst.data(), pitch, src.data(), pitch, size, size, code);
        for (std::uint32_t y = 0; y < size; ++y)
            EXPECT_EQ(0, std::memcmp(&dst[y * pitch], &src[y * pitch], size * 4)) << "row " << y;
    }
}

TEST(EndianSwap, SurfaceSwapsEachElementInItsMode) {
    struct Case {
        std::uint32_t id, mode, width, height, srcPitch, dstPitch;
        std::vector<int> order;  // where each byte of an element comes from
    };
    const Case cases[] = {
        // Row by row; the padding past each row is not touched.
        {4, 1, 5, 2, 16, 16, {1, 0}},
        {6, 2, 5, 3, 24, 28, {3, 2, 1, 0}},
        // Pitches equal and more than 16 x 16 pixels: whole slices at once.
        {6, 2, 20, 17, 80, 80, {3, 2, 1, 0}},
        {6, 3, 20, 17, 84, 84, {2, 3, 0, 1}},
        {34, 2, 18, 18, 144, 144, {3, 2, 1, 0, 7, 6, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id * 10 + c.mode);
        const std::uint32_t code = c.id | (c.mode << 6);
        const std::uint32_t bytes = GetBitsPerElement(c.id) / 8;
        std::vector<std::uint8_t> src(c.srcPitch * c.height);
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 3);
        std::vector<std::uint8_t> dst(c.dstPitch * c.height, 0xEE);
        EndianSwapSurface(dst.data(), c.dstPitch, src.data(), c.srcPitch, c.width, c.height, code);
        for (std::uint32_t y = 0; y < c.height; ++y) {
            for (std::uint32_t x = 0; x < c.width; ++x)
                for (std::uint32_t b = 0; b < bytes; ++b)
                    ASSERT_EQ(dst[y * c.dstPitch + x * bytes + b], src[y * c.srcPitch + x * bytes + c.order[b]])
                        << x << "," << y << " byte " << b;
            if (c.srcPitch != c.dstPitch) {
                EXPECT_EQ(dst[y * c.dstPitch + c.width * bytes], 0xEE);
            }
        }
    }
}

TEST(EndianSwap, TiledSurfaceSwapsItsPaddedExtent) {
    // A tiled 5 x 2 picture occupies a 32 x 32 tiled surface; all of it is swapped.
    const std::uint32_t code = 6 | (2u << 6) | FORMAT_CODE_TILED;
    const std::uint32_t pitch = 32 * 4;
    std::vector<std::uint8_t> src(pitch * 32);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 5 + 1);
    std::vector<std::uint8_t> dst(src.size(), 0);
    EndianSwapSurface(dst.data(), pitch, src.data(), pitch, 5, 2, code);
    for (std::size_t i = 0; i < src.size(); i += 4)
        ASSERT_EQ(dst[i], src[i + 3]) << "byte " << i;
}

TEST(EndianSwap, PairFormatWithOddWidthSwapsTheWholeLastPair) {
    // Id 11 keeps two pixels in one 32-bit element; width 3 is two elements.
    const std::uint32_t code = 11 | (2u << 6);
    const std::uint32_t pitch = 12;
    std::vector<std::uint8_t> src = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    std::vector<std::uint8_t> dst(pitch, 0xEE);
    EndianSwapSurface(dst.data(), pitch, src.data(), pitch, 3, 1, code);
    EXPECT_EQ(dst, Bytes({4, 3, 2, 1, 8, 7, 6, 5, 0xEE, 0xEE, 0xEE, 0xEE}));
}

FloatPixel Stored(float a, float b, float c, float d) { return FloatPixel{a, b, c, d}; }

std::uint32_t SwizzleCode(std::uint32_t s0, std::uint32_t s1, std::uint32_t s2, std::uint32_t s3) {
    return (s0 << 18) | (s1 << 21) | (s2 << 24) | (s3 << 27);
}

TEST(TextureSwizzle, SourceSelectorsReadComponentsAndConstants) {
    const FloatPixel p = ApplySwizzle(Stored(10, 20, 30, 40), BuildSourceSwizzle(SwizzleCode(3, 4, 5, 0)));
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 1);
    EXPECT_EQ(p.w, 10);
}

TEST(TextureSwizzle, TwoChannelCodeReadsGreyAndAlphaAndWritesThemBack) {
    const std::uint32_t code = 0x0800010Au & ~FORMAT_CODE_TILED;
    const FloatPixel read = ApplySwizzle(Stored(0.25f, 0.75f, 0, 0), BuildSourceSwizzle(code));
    EXPECT_EQ(read.x, 0.25f);
    EXPECT_EQ(read.y, 0.25f);
    EXPECT_EQ(read.z, 0.25f);
    EXPECT_EQ(read.w, 0.75f);
    // Written back through the same selectors: c0 from z, c1 from w.
    const FloatPixel back = ApplySwizzle(FloatPixel{1, 2, 3, 4}, BuildDestinationSwizzle(code));
    EXPECT_EQ(back.x, 3);
    EXPECT_EQ(back.y, 4);
    EXPECT_EQ(back.z, 0);
    EXPECT_EQ(back.w, 0);
}

TEST(TextureSwizzle, DestinationTakesTheHighestSelectorAndIgnoresConstants) {
    // (0, 0, 0, 5): component 0 from z (the last of x, y, z), w stored nowhere.
    const FloatPixel out = ApplySwizzle(FloatPixel{1, 2, 3, 4}, BuildDestinationSwizzle(SwizzleCode(0, 0, 0, 5)));
    EXPECT_EQ(out.x, 3);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 0);
    EXPECT_EQ(out.w, 0);
}

TEST(TextureSwizzle, SelectorsSixAndSevenAreNotValid) {
    EXPECT_TRUE(HasValidSwizzle(FORMAT_CODE_FLOAT4));
    EXPECT_TRUE(HasValidSwizzle(SwizzleCode(5, 4, 3, 0)));
    for (int k = 0; k < 4; ++k) {
        for (std::uint32_t bad : {6u, 7u}) {
            std::uint32_t sel[4] = {0, 1, 2, 3};
            sel[k] = bad;
            const std::uint32_t code = SwizzleCode(sel[0], sel[1], sel[2], sel[3]);
            EXPECT_FALSE(HasValidSwizzle(code)) << "component " << k << " selector " << bad;
            // Applied anyway they read a constant 0, never out of range.
            const FloatPixel p = ApplySwizzle(FloatPixel{1, 2, 3, 4}, BuildSourceSwizzle(code));
            EXPECT_EQ((&p.x)[k], 0.0f);
        }
    }
}

}  // namespace
}  // namespace tesk
