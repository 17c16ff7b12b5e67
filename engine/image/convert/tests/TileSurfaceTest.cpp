// Surface tiling: the address pattern, partial runs, the in-place case and
// the refusals that keep every write inside the tiled surface.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/image/convert/ConversionAlloc.h"
#include "engine/image/convert/TextureFormat.h"
#include "engine/image/convert/TextureHeader.h"
#include "engine/image/convert/TileSurface.h"

namespace tesk {
namespace {

// Fills n bytes from a Mersenne Twister seeded with seed, keeping the low 8 bits of each draw, so
// a failing case replays the same bytes on every run.
std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

TEST(TileSurface, AddressesOfFourByteElementsInA64WideSurface) {
    struct Case {
        std::uint32_t x, y;
        std::uint64_t offset;
    };
    // The table pins the tiled pattern for 4-byte elements in a 64-wide surface: neighbouring x
    // step by 4 bytes, (0,1) starts at 16 so a run holds four elements of one row before the next
    // row follows, (8,0) jumps to 64, and (32,0) and (0,32) land at 4096 and 8192.
    const Case cases[] = {{0, 0, 0},     {1, 0, 4},     {7, 0, 44},     {8, 0, 64},     {0, 1, 16},
                          {0, 2, 256},   {0, 8, 1152},  {0, 16, 2048},  {32, 0, 4096},  {0, 32, 8192}};
    for (const Case& c : cases) {
        EXPECT_EQ(TiledElementOffset(c.x, c.y, 64, 4), c.offset) << c.x << "," << c.y;
        // TileSurface puts a single element there.
        std::vector<std::uint8_t> dst(TiledSurfaceBytes(64, 64, 4), 0);
        const std::uint8_t value[4] = {1, 2, 3, 4};
        const ConversionPoint at{static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y)};
        const ConversionRect one{0, 0, 1, 1};
        // The point is where the rectangle's first element goes; the rectangle {0,0,1,1} selects
        // only source element (0,0), and the pitch of 4 is that one element's row.
        ASSERT_TRUE(TileSurface(dst.data(), 64, 64, &at, value, 4, &one, 4));
        // Comparing the four bytes at the table's offset checks that TileSurface and
        // TiledElementOffset agree on the same pattern.
        EXPECT_EQ(0, std::memcmp(&dst[c.offset], value, 4)) << c.x << "," << c.y;
    }
}

TEST(TileSurface, RectangleOffARunBoundaryCopiesTheHeadThenTheRest) {
    // Four elements landing at x = 2: two up to the run boundary at 4, then two more.
    const std::uint32_t src[4] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
    // A zeroed 64x32 surface, so any stray write shows up as a non-zero byte.
    std::vector<std::uint8_t> dst(TiledSurfaceBytes(64, 32, 4), 0);
    const ConversionPoint at{2, 5};
    const ConversionRect r{0, 0, 4, 1};
    // Pitch 16 is exactly the four 4-byte source elements of the single source row.
    ASSERT_TRUE(TileSurface(dst.data(), 64, 32, &at, src, 16, &r, 4));
    for (std::uint32_t i = 0; i < 4; ++i) {
        std::uint32_t v = 0;
        // Each element is read back through its own tiled offset; memcpy reads the uint32 from the
        // byte buffer without an aligned pointer.
        std::memcpy(&v, &dst[TiledElementOffset(2 + i, 5, 64, 4)], 4);
        EXPECT_EQ(v, src[i]) << i;
    }
    // Every source byte is non-zero, so exactly 16 non-zero bytes (4 elements of 4 bytes) mean
    // nothing was written outside the four element slots.
    std::size_t nonzero = 0;
    for (std::uint8_t b : dst) nonzero += b != 0;
    EXPECT_EQ(nonzero, 16u);
}

TEST(TileSurface, WidthOf40PadsRowGroupsTo64) {
    // Width 40 is padded to 64: the surface takes 64 * 32 * 4 = 8192 bytes, the same as a 64x32
    // surface.
    EXPECT_EQ(TiledSurfaceBytes(40, 32, 4), 64u * 32 * 4);
    // Element (0, 32) starts the second row group, after two 32-wide macro tiles.
    EXPECT_EQ(TiledElementOffset(0, 32, 40, 4), TiledElementOffset(0, 32, 64, 4));
    // 8192 is the size of one full 64-wide, 32-row group of 4-byte elements, so row 32 starts
    // right after the first group.
    EXPECT_EQ(TiledElementOffset(0, 32, 40, 4), 8192u);
}

// For every element size and every width and height from 1 to 100: each
// element lands at its own offset inside the tiled level size the header
// reports, and tiling in place equals tiling between two buffers (the buffer
// being exactly that size, so an address sanitizer sees any overrun).
class TileSurfaceSizes : public ::testing::TestWithParam<std::uint32_t> {};

// Chooses a tiled format code whose single-level header reports bytesPerBlock equal to bytes; the
// test asserts that match, so a wrong code fails at once. Any size other than 1, 2, 4 and 8 falls
// to the last code, which the suite only reaches with 16.
std::uint32_t TiledCodeForElement(std::uint32_t bytes) {
    switch (bytes) {
        case 1: return 2 | FORMAT_CODE_TILED;
        case 2: return 4 | FORMAT_CODE_TILED;
        case 4: return 6 | FORMAT_CODE_TILED;
        case 8: return 34 | FORMAT_CODE_TILED;
        default: return 35 | FORMAT_CODE_TILED;
    }
}

TEST_P(TileSurfaceSizes, EveryElementAtItsOwnOffsetWithinTheLevel) {
    const std::uint32_t tp = GetParam();
    const std::uint32_t code = TiledCodeForElement(tp);
    // The picture holds 100 rows of 100 elements, enough for the largest size; smaller surfaces
    // read only its first pitch * height bytes. Seeding with the element size gives each size its
    // own bytes.
    const std::vector<std::uint8_t> picture = RandomBytes(100 * 100 * tp, tp);
    std::vector<std::uint8_t> seen;
    for (std::uint32_t height = 1; height <= 100; ++height) {
        for (std::uint32_t width = 1; width <= 100; ++width) {
            TextureHeader h;
            // A zero return means the header could not be set up for this size, which stops the
            // test.
            ASSERT_NE(SetUpTextureHeader(width, height, 1, 0, code, 0, 0, 0, 0, h), 0u);
            MipLevelDesc d;
            GetMipLevelDesc(h, 0, d);
            ASSERT_EQ(d.bytesPerBlock, tp);
            ASSERT_EQ(d.widthInBlocks, width);
            // The buffers below are exactly levelSize bytes, so the level the header reports must
            // hold the whole tiled surface or a tiled write would run past them.
            ASSERT_GE(d.levelSize, TiledSurfaceBytes(width, height, tp));
            // Source rows are tightly packed: for example 37 elements wide at 4 bytes gives a
            // pitch of 148.
            const std::uint32_t pitch = width * tp;

            // Both buffers start with the linear picture at their start, so
            // the bytes tiling leaves alone match as well.
            std::vector<std::uint8_t> separate(d.levelSize, 0);
            std::memcpy(separate.data(), picture.data(), std::size_t{pitch} * height);
            std::vector<std::uint8_t> inPlace = separate;
            // A null point and rectangle tile the whole width x height picture to the origin.
            ASSERT_TRUE(TileSurface(separate.data(), width, height, nullptr, picture.data(), pitch, nullptr, tp));
            // In place: the source is the destination's own first pitch * height bytes, which must
            // be rearranged without losing an element not yet copied.
            ASSERT_TRUE(TileSurface(inPlace.data(), width, height, nullptr, inPlace.data(), pitch, nullptr, tp));
            ASSERT_EQ(inPlace, separate) << width << "x" << height;

            // Twenty-five million elements for each element size: one plain test each,
            // the assertion only where one fails.
            seen.assign(d.levelSize / tp, 0);
            for (std::uint32_t y = 0; y < height; ++y) {
                for (std::uint32_t x = 0; x < width; ++x) {
                    const std::uint64_t off = TiledElementOffset(x, y, width, tp);
                    const bool aligned = off % tp == 0;
                    const bool inside = off < d.levelSize;
                    // The counter is only touched for aligned in-range offsets; a second visit
                    // finds it non-zero and flags two elements sharing one slot.
                    const bool first = aligned && inside && seen[off / tp]++ == 0;
                    // Comparing against the linear picture proves the separate copy moved each
                    // element's bytes, and through the equality above the in-place copy as well.
                    if (!first || std::memcmp(&separate[off], &picture[y * pitch + x * tp], tp) != 0) {
                        FAIL() << width << "x" << height << " (" << x << "," << y << "): offset " << off
                               << (!aligned ? " is not element-aligned"
                                   : !inside ? " lies past the level"
                                   : !first  ? " was taken by an earlier element"
                                             : " holds other bytes than the element");
                    }
                }
            }
        }
    }
    // No conversion allocation may still be outstanding once all ten thousand sizes have been
    // tiled.
    EXPECT_EQ(ConversionAllocOutstanding(), 0);
}

// Runs the sweep once for each element size 1, 2, 4, 8 and 16; these are accepted, while 0, 3 and
// 32 are refused in the test further down.
INSTANTIATE_TEST_SUITE_P(ElementBytes, TileSurfaceSizes, ::testing::Values(1u, 2u, 4u, 8u, 16u));

// Block formats tile their blocks: the tiled level of a block-compressed
// header holds every block of the picture.
TEST(TileSurface, BlockFormatLevelsHoldTheirTiledBlocks) {
    // Two block format ids, each tiled; heights are size + 3 so width and height differ.
    for (std::uint32_t id : {18u, 20u}) {
        for (std::uint32_t size = 1; size <= 300; size += 7) {
            // Folds id and size into one traced number, for example id 18 with size 50 reads
            // 18050.
            SCOPED_TRACE(id * 1000 + size);
            TextureHeader h;
            ASSERT_NE(SetUpTextureHeader(size, size + 3, 1, 0, id | FORMAT_CODE_TILED, 0, 0, 0, 0, h), 0u);
            MipLevelDesc d;
            GetMipLevelDesc(h, 0, d);
            // The width rounds up to whole 4-pixel blocks: size 1 gives (1+3)/4 = 1 block, size 8
            // gives (8+3)/4 = 2.
            ASSERT_EQ(d.widthInBlocks, (size + 3) / 4);
            ASSERT_GE(d.levelSize, TiledSurfaceBytes(d.widthInBlocks, d.heightInBlocks, d.bytesPerBlock));
            // Source rows of blocks are packed, one row of blocks per pitch.
            const std::uint32_t pitch = d.widthInBlocks * d.bytesPerBlock;
            const std::vector<std::uint8_t> blocks = RandomBytes(std::size_t{pitch} * d.heightInBlocks, size);
            std::vector<std::uint8_t> tiled(d.levelSize);
            ASSERT_TRUE(TileSurface(tiled.data(), d.widthInBlocks, d.heightInBlocks, nullptr, blocks.data(), pitch,
                                    nullptr, d.bytesPerBlock));
            // Only the bottom-right block, with both the largest x and the largest y, is checked
            // here; the sweep above covers the pattern for every element.
            const std::uint32_t x = d.widthInBlocks - 1, y = d.heightInBlocks - 1;
            EXPECT_EQ(0, std::memcmp(&tiled[TiledElementOffset(x, y, d.widthInBlocks, d.bytesPerBlock)],
                                     &blocks[y * pitch + x * d.bytesPerBlock], d.bytesPerBlock));
        }
    }
}

TEST(TileSurface, SubRectangleAtAPointLandsWhereTheWholeCopyPutsIt) {
    const std::uint32_t W = 70, H = 45, tp = 2;
    const std::vector<std::uint8_t> picture = RandomBytes(W * H * tp, 3);
    std::vector<std::uint8_t> whole(TiledSurfaceBytes(W, H, tp), 0);
    // The whole picture tiled once gives the reference that each element of the sub-rectangle is
    // compared with.
    ASSERT_TRUE(TileSurface(whole.data(), W, H, nullptr, picture.data(), W * tp, nullptr, tp));
    std::vector<std::uint8_t> part(whole.size(), 0);
    // The rectangle is left, top, right, bottom with right and bottom exclusive, 48x33 elements;
    // placed at its own top-left corner, each element keeps its coordinates.
    const ConversionRect r{13, 7, 61, 40};
    const ConversionPoint at{13, 7};
    ASSERT_TRUE(TileSurface(part.data(), W, H, &at, picture.data(), W * tp, &r, tp));
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            const std::uint64_t off = TiledElementOffset(x, y, W, tp);
            const bool inside = x >= 13 && x < 61 && y >= 7 && y < 40;
            if (inside)
                ASSERT_EQ(0, std::memcmp(&part[off], &whole[off], tp)) << x << "," << y;
            else
                ASSERT_EQ(part[off] | part[off + 1], 0) << x << "," << y;
        }
}

TEST(TileSurface, RefusedCallsCopyNothing) {
    struct Case {
        const char* what;
        std::uint32_t elementBytes;
        ConversionRect rect;
        ConversionPoint point;
        std::uint32_t pitch;
    };
    const std::uint32_t W = 40, H = 40;
    // Each case breaks one rule: an element size outside 1, 2, 4, 8, 16; right left of left or
    // bottom above top; a negative coordinate; point plus extent past 40 (31 + 10 = 41); 41
    // columns at pitch 164 so only the width is wrong; or pitch 100 under the 40 * 4 = 160 bytes a
    // row needs.
    const Case cases[] = {
        {"element of 3 bytes", 3, {0, 0, 4, 4}, {0, 0}, 160},
        {"element of 0 bytes", 0, {0, 0, 4, 4}, {0, 0}, 160},
        {"element of 32 bytes", 32, {0, 0, 4, 4}, {0, 0}, 160},
        {"inverted rectangle", 4, {10, 0, 5, 4}, {0, 0}, 160},
        {"upside-down rectangle", 4, {0, 9, 4, 2}, {0, 0}, 160},
        {"negative left", 4, {-1, 0, 4, 4}, {0, 0}, 160},
        {"negative point", 4, {0, 0, 4, 4}, {-2, 0}, 160},
        {"beyond the width at the point", 4, {0, 0, 10, 4}, {31, 0}, 160},
        {"beyond the height at the point", 4, {0, 0, 4, 10}, {0, 31}, 160},
        {"rectangle wider than the surface", 4, {0, 0, 41, 1}, {0, 0}, 164},
        {"pitch shorter than the rectangle's rows", 4, {0, 0, 40, 2}, {0, 0}, 100},
    };
    // Enough for 40 rows at pitch 160 plus slack, so no refusal comes from a short source.
    const std::vector<std::uint8_t> src = RandomBytes(160 * 40 + 64, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sized for 16-byte elements, the largest size accepted, and filled with 0x5A so any write
        // shows against the copy taken next.
        std::vector<std::uint8_t> dst(TiledSurfaceBytes(W, H, 16), 0x5A);
        const std::vector<std::uint8_t> before = dst;
        // Every case must return false and leave every byte of dst unchanged, so each check runs
        // before any copy starts.
        EXPECT_FALSE(TileSurface(dst.data(), W, H, &c.point, src.data(), c.pitch, &c.rect, c.elementBytes));
        EXPECT_EQ(dst, before);
    }
}

TEST(TileSurface, InPlaceSourceMustLieWithinTheSurface) {
    // The linear rows would reach past the tiled surface's bytes.
    const std::uint32_t W = 32, H = 32, tp = 4;
    // Filled with 0x33 so that even a partial write is visible.
    std::vector<std::uint8_t> buf(TiledSurfaceBytes(W, H, tp), 0x33);
    const std::vector<std::uint8_t> before = buf;
    // Same buffer as source and destination, but the rows step twice the packed pitch apart.
    EXPECT_FALSE(TileSurface(buf.data(), W, H, nullptr, buf.data(), W * tp * 2, nullptr, tp));
    EXPECT_EQ(buf, before);
    // A source that overlaps the destination without being the same buffer.
    std::vector<std::uint8_t> big(TiledSurfaceBytes(W, H, tp) * 2, 0x33);
    const std::vector<std::uint8_t> bigBefore = big;
    EXPECT_FALSE(TileSurface(big.data(), W, H, nullptr, big.data() + 64, W * tp, nullptr, tp));
    EXPECT_EQ(big, bigBefore);
}

TEST(TileSurface, FailedScratchAllocationCopiesNothing) {
    const std::uint32_t W = 32, H = 32, tp = 4;
    // Random contents, so an in-place call that moved anything before failing would show.
    std::vector<std::uint8_t> buf = RandomBytes(TiledSurfaceBytes(W, H, tp), 5);
    const std::vector<std::uint8_t> before = buf;
    // Injected allocation failure is turned on only for the in-place call and turned off before
    // the checks, so later allocations behave normally.
    SetConversionAllocFailure(1);
    EXPECT_FALSE(TileSurface(buf.data(), W, H, nullptr, buf.data(), W * tp, nullptr, tp));
    SetConversionAllocFailure(0);
    EXPECT_EQ(buf, before);
    // The failed path must not leave a conversion allocation behind.
    EXPECT_EQ(ConversionAllocOutstanding(), 0);
}

TEST(TileSurface, EmptyRectangleSucceedsWithoutWriting) {
    std::vector<std::uint8_t> dst(TiledSurfaceBytes(32, 32, 4), 0x77);
    // Right equals left, so the rectangle is zero wide though four rows tall.
    const ConversionRect empty{5, 5, 5, 9};
    const std::uint8_t src[4] = {};
    // Null point, zero pitch and a four-byte source are all accepted, because an empty rectangle
    // reads and writes nothing.
    EXPECT_TRUE(TileSurface(dst.data(), 32, 32, nullptr, src, 0, &empty, 4));
    for (std::uint8_t b : dst) ASSERT_EQ(b, 0x77);
}

}  // namespace
}  // namespace tesk
