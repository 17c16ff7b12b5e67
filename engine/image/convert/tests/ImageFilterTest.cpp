// The image filters: their refusals, the byte copy, the box filter's
// fixed-point and float paths, the linear, point and none filters, the
// triangle filter's weights, and failing allocations.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/image/convert/ConversionAlloc.h"
#include "engine/image/convert/FilterWeights.h"
#include "engine/image/convert/ImageFilter.h"
#include "engine/image/convert/tests/CodecTestSupport.h"

namespace tesk {
namespace {

using codectests::TestSurface;

constexpr std::uint32_t kLum8 = 0x28000002;     // one 8-bit field
constexpr std::uint32_t kRgb565 = 0x28280044;   // 5:6:5
constexpr std::uint32_t kXrgb8 = 0x28280086;    // 8:8:8, bits 24-31 unused
constexpr std::uint32_t kRgba8 = 0x1A200086;
constexpr std::uint32_t kFloat4 = 0x1A22AAA6;
constexpr std::uint32_t kTriangle = IMAGE_FILTER_TRIANGLE;

class ImageFilterTest : public ::testing::Test {
protected:
    void TearDown() override { SetConversionAllocFailure(0); }
};

void FillRandom(TestSurface& s, std::uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto& b : s.bytes) b = static_cast<std::uint8_t>(rng());
}

// A one-byte surface whose pixel (x, y) is f(x, y).
template <typename F>
TestSurface Lum(std::uint32_t w, std::uint32_t h, F f) {
    TestSurface s(kLum8, 1, w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) *s.Pixel(x, y) = static_cast<std::uint8_t>(f(x, y));
    return s;
}

TEST_F(ImageFilterTest, InvalidFlagsAreRefusedBeforeAnythingIsWritten) {
    TestSurface src(kRgba8, 4, 4, 4, 1, 0x11), dst(kRgba8, 4, 4, 4, 1, 0x22);
    for (std::uint32_t flags : {0u, 6u, 0x800001u, 0x80000004u, 0xFFFFu}) {
        ImageFilter filter;
        SetConversionAllocFailure(1);  // no codec is made either
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(filter.Apply(dst.desc, src.desc, flags), CONVERT_E_INVALIDCALL) << std::hex << flags;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Invalid image filter\r\n");
        SetConversionAllocFailure(0);
        EXPECT_EQ(dst.bytes, std::vector<std::uint8_t>(dst.bytes.size(), 0x22));
    }
}

TEST_F(ImageFilterTest, FormatWithoutACodecFails) {
    TestSurface src(kRgba8, 4, 4, 4), dst(0x12345678u, 4, 4, 4, 1, 0x22);
    ImageFilter filter;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(filter.Apply(dst.desc, src.desc, kTriangle), CONVERT_E_FAIL);
    EXPECT_EQ(filter.Apply(src.desc, dst.desc, kTriangle), CONVERT_E_FAIL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unsupported image format\r\nUnsupported image format\r\n");
    EXPECT_EQ(dst.bytes, std::vector<std::uint8_t>(dst.bytes.size(), 0x22));
}

// An empty source box cannot be resampled into a non-empty destination by
// the point filter or by the triangle filter that follows it.
TEST_F(ImageFilterTest, NoMethodThatAppliesFails) {
    TestSurface src(kRgba8, 4, 4, 4), dst(kRgba8, 4, 2, 2, 1, 0x22);
    src.desc.box = SurfaceBox{1, 1, 1, 1, 0, 1};
    ImageFilter filter;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(filter.Apply(dst.desc, src.desc, IMAGE_FILTER_POINT), CONVERT_E_FAIL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No suitable image filter found\r\n");
    EXPECT_EQ(dst.bytes, std::vector<std::uint8_t>(dst.bytes.size(), 0x22));
}

// Same format, same size: the bytes arrive unchanged whatever the kind,
// even float patterns that a decode and encode would not keep (NaNs,
// negative zero), and the destination's padding past its rows is left alone.
TEST_F(ImageFilterTest, SameFormatAndSizeCopiesBytesForEveryKind) {
    for (std::uint32_t kind = IMAGE_FILTER_NONE; kind <= IMAGE_FILTER_BOX; ++kind) {
        TestSurface src(kFloat4, 16, 3, 2);
        FillRandom(src, kind);
        const std::uint32_t nan = 0x7FC01234u, negativeZero = 0x80000000u;
        std::memcpy(src.Pixel(0, 0), &nan, 4);
        std::memcpy(src.Pixel(1, 1) + 8, &negativeZero, 4);
        TestSurface dst(kFloat4, 16, 4, 2, 1, 0xAB);  // pitch of 4 pixels, box of 3
        dst.desc.box.right = 3;
        ImageFilter filter;
        ASSERT_EQ(filter.Apply(dst.desc, src.desc, kind | IMAGE_FILTER_DITHER), CONVERT_OK) << kind;
        for (std::uint32_t y = 0; y < 2; ++y) {
            EXPECT_EQ(std::memcmp(dst.Pixel(0, y), src.Pixel(0, y), 3 * 16), 0) << "kind " << kind << " row " << y;
            EXPECT_EQ(*dst.Pixel(3, y), 0xAB) << "padding, kind " << kind;
        }
    }
}

// Same size, other format: converted row by row.
TEST_F(ImageFilterTest, SameSizeOtherFormatConvertsEveryRow) {
    TestSurface src(kRgba8, 4, 3, 3);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 3; ++x) src.SetWord(x, y, 0xFF000000u | (x * 0x7F) | ((y * 0x7F) << 8));
    TestSurface dst(kFloat4, 16, 3, 3);
    ImageFilter filter;
    ASSERT_EQ(filter.Apply(dst.desc, src.desc, IMAGE_FILTER_POINT), CONVERT_OK);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 3; ++x) {
            float p[4];
            std::memcpy(p, dst.Pixel(x, y), 16);
            EXPECT_FLOAT_EQ(p[0], x * 127 / 255.0f);
            EXPECT_FLOAT_EQ(p[1], y * 127 / 255.0f);
            EXPECT_FLOAT_EQ(p[3], 1.0f);
        }
}

// 5 x 5 to 2 x 2: the last column and row of the source are ignored, by the
// fixed-point routine and by the float path that dithering selects alike.
TEST_F(ImageFilterTest, BoxFilterDropsTheOddLastColumnAndRow) {
    TestSurface src = Lum(5, 5, [](std::uint32_t x, std::uint32_t y) { return x == 4 || y == 4 ? 255 : 10 * x + 40 * y; });
    for (std::uint32_t extra : {0u, IMAGE_FILTER_DITHER}) {
        TestSurface dst(kLum8, 1, 2, 2, 1, 0xEE);
        ImageFilter filter;
        ASSERT_EQ(filter.Apply(dst.desc, src.desc, IMAGE_FILTER_BOX | extra), CONVERT_OK);
        // Squares {0,10,40,50} = 25, {20,30,60,70} = 45, {80,90,120,130} = 105, ...
        const int expected[2][2] = {{25, 45}, {105, 125}};
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 2; ++x)
                EXPECT_NEAR(*dst.Pixel(x, y), expected[y][x], extra ? 1 : 0) << x << "," << y << " flags " << extra;
    }
}

struct FixedBoxCase {
    const char* what;
    std::uint32_t format, bytes;
    std::uint32_t a, b, c, d;  // the four source words
    std::uint32_t expected;
};

class FixedPointBox : public ImageFilterTest, public ::testing::WithParamInterface<FixedBoxCase> {};

// Each field is (sum + 2) >> 2 on its own (no carry into its neighbour);
// unused bits are written 0.
TEST_P(FixedPointBox, AveragesEachFieldAndClearsUnusedBits) {
    const FixedBoxCase& c = GetParam();
    TestSurface src(c.format, c.bytes, 2, 2), dst(c.format, c.bytes, 1, 1, 1, 0xCC);
    src.SetWord(0, 0, c.a);
    src.SetWord(1, 0, c.b);
    src.SetWord(0, 1, c.c);
    src.SetWord(1, 1, c.d);
    ImageFilter filter;
    ASSERT_EQ(filter.Apply(dst.desc, src.desc, IMAGE_FILTER_BOX), CONVERT_OK) << c.what;
    EXPECT_EQ(dst.Word(0), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FixedPointBox,
    ::testing::Values(
        FixedBoxCase{"5:6:5 fields round up from .5", kRgb565, 2, 0xF81F, 0x0000, 0x0000, 0x0841, 0x4028},
        FixedBoxCase{"5:6:5 green", kRgb565, 2, 0x07E0, 0x07E0, 0x0000, 0x0000, 0x0400},
        FixedBoxCase{"8:8:8 clears bits 24-31", kXrgb8, 4, 0xFF102030, 0xFF102030, 0xFF000000, 0xFF000000, 0x00081018},
        FixedBoxCase{"5:5:5:1, one-bit alpha set by two of four", 0x18280043, 2, 0x8000, 0x8000, 0, 0, 0x8000},
        FixedBoxCase{"5:5:5:1, one of four is not enough", 0x18280043, 2, 0x8000, 0, 0, 0, 0x0000}));

TEST_F(ImageFilterTest, BoxFilterThatDoesNotHalveFallsThroughToTheTriangleFilter) {
    TestSurface src = Lum(4, 4, [](std::uint32_t x, std::uint32_t y) { return 16 * x + 50 * y; });
    TestSurface boxed(kLum8, 1, 2, 3), triangle(kLum8, 1, 2, 3);
    ImageFilter filter;
    ASSERT_EQ(filter.Apply(boxed.desc, src.desc, IMAGE_FILTER_BOX), CONVERT_OK);
    ASSERT_EQ(filter.Apply(triangle.desc, src.desc, IMAGE_FILTER_TRIANGLE), CONVERT_OK);
    EXPECT_EQ(boxed.bytes, triangle.bytes);
}

TEST(FilterWeights, LinearTaps) {
    std::vector<LinearTap> taps;
    BuildLinearTaps(taps, 4, 2, true);
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].tap0, 0u);
    EXPECT_EQ(taps[0].tap1, 1u);
    EXPECT_EQ(taps[1].tap0, 2u);
    EXPECT_EQ(taps[1].tap1, 3u);
    for (const LinearTap& t : taps) {
        EXPECT_FLOAT_EQ(t.weight0, 0.5f);
        EXPECT_FLOAT_EQ(t.weight1, 0.5f);
    }
    // Upscaling 2 to 4: the first pixel sits left of the first source
    // pixel's centre, so its left tap is the last pixel when wrapping and the
    // first when clamping; at the right edge the other way round.
    BuildLinearTaps(taps, 2, 4, true);
    EXPECT_EQ(taps[0].tap0, 1u);
    EXPECT_FLOAT_EQ(taps[0].weight0, 0.25f);
    EXPECT_EQ(taps[3].tap1, 0u);
    BuildLinearTaps(taps, 2, 4, false);
    EXPECT_EQ(taps[0].tap0, 0u);
    EXPECT_EQ(taps[3].tap1, 1u);
}

struct TriangleCase {
    std::uint32_t source, destination;
};

class TriangleWeights : public ::testing::TestWithParam<TriangleCase> {};

// Whatever the sizes, every destination pixel gets weights adding up to 1
// (so a flat picture stays flat), wrapped or clamped, and every index is
// inside the destination.
TEST_P(TriangleWeights, EveryDestinationPixelSumsToOne) {
    const TriangleCase& c = GetParam();
    for (bool wrap : {true, false}) {
        std::vector<std::vector<TriangleWeight>> weights;
        BuildTriangleWeights(weights, c.source, c.destination, wrap);
        ASSERT_EQ(weights.size(), c.source);
        std::vector<double> sum(c.destination, 0.0);
        for (const auto& list : weights)
            for (const TriangleWeight& w : list) {
                ASSERT_LT(w.index, c.destination);
                EXPECT_GT(w.weight, 0.00001f);
                sum[w.index] += w.weight;
            }
        for (std::uint32_t i = 0; i < c.destination; ++i)
            EXPECT_NEAR(sum[i], 1.0, 1e-4) << c.source << " -> " << c.destination << " pixel " << i << " wrap " << wrap;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TriangleWeights,
                         ::testing::Values(TriangleCase{1, 1}, TriangleCase{4, 2}, TriangleCase{5, 2}, TriangleCase{4, 3},
                                           TriangleCase{2, 7}, TriangleCase{1, 4}, TriangleCase{33, 8},
                                           TriangleCase{7, 7}));

// A flat picture stays flat through the triangle filter at any size, with
// and without wrapping; a ramp keeps its ends with clamping.
TEST_F(ImageFilterTest, TriangleFilterKeepsFlatPicturesFlat) {
    TestSurface flat = Lum(6, 5, [](std::uint32_t, std::uint32_t) { return 77; });
    for (std::uint32_t edges : {0u, IMAGE_FILTER_CLAMP_X | IMAGE_FILTER_CLAMP_Y}) {
        TestSurface dst(kLum8, 1, 4, 9);
        ImageFilter filter;
        ASSERT_EQ(filter.Apply(dst.desc, flat.desc, kTriangle | edges), CONVERT_OK);
        EXPECT_EQ(dst.bytes, std::vector<std::uint8_t>(dst.bytes.size(), 77)) << edges;
    }
    TestSurface ramp = Lum(8, 1, [](std::uint32_t x, std::uint32_t) { return x * 255 / 7; });
    TestSurface half(kLum8, 1, 4, 1);
    ImageFilter filter;
    ASSERT_EQ(filter.Apply(half.desc, ramp.desc, kTriangle | IMAGE_FILTER_CLAMP_X | IMAGE_FILTER_CLAMP_Y), CONVERT_OK);
    for (std::uint32_t x = 1; x < 4; ++x) EXPECT_GT(half.bytes[x], half.bytes[x - 1]) << "a ramp stays rising";
}

// The linear filter from 4 to 2 averages pixel pairs; with wrapping the
// upscale's first pixel mixes in the last source pixel, clamped it does not.
TEST_F(ImageFilterTest, LinearFilterTapsReachThePixels) {
    TestSurface src = Lum(4, 1, [](std::uint32_t x, std::uint32_t) { return std::array<int, 4>{0, 100, 200, 40}[x]; });
    TestSurface half(kLum8, 1, 2, 1);
    ImageFilter filter;
    ASSERT_EQ(filter.Apply(half.desc, src.desc, IMAGE_FILTER_LINEAR), CONVERT_OK);
    EXPECT_EQ(half.bytes[0], 50);
    EXPECT_EQ(half.bytes[1], 120);

    TestSurface two = Lum(2, 1, [](std::uint32_t x, std::uint32_t) { return x ? 200 : 0; });
    TestSurface wrapped(kLum8, 1, 4, 1), clamped(kLum8, 1, 4, 1);
    ASSERT_EQ(filter.Apply(wrapped.desc, two.desc, IMAGE_FILTER_LINEAR), CONVERT_OK);
    ASSERT_EQ(filter.Apply(clamped.desc, two.desc, IMAGE_FILTER_LINEAR | IMAGE_FILTER_CLAMP_X), CONVERT_OK);
    EXPECT_EQ(wrapped.bytes[0], 50) << "0.25 of the last pixel";
    EXPECT_EQ(clamped.bytes[0], 0);
}

TEST_F(ImageFilterTest, PointFilterPicksSourcePixels) {
    TestSurface src = Lum(4, 4, [](std::uint32_t x, std::uint32_t y) { return 10 * x + 100 * y; });
    TestSurface down(kLum8, 1, 2, 2), up(kLum8, 1, 8, 8);
    ImageFilter filter;
    ASSERT_EQ(filter.Apply(down.desc, src.desc, IMAGE_FILTER_POINT), CONVERT_OK);
    EXPECT_EQ(down.bytes, (std::vector<std::uint8_t>{0, 20, 200, 220}));
    ASSERT_EQ(filter.Apply(up.desc, src.desc, IMAGE_FILTER_POINT), CONVERT_OK);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(*up.Pixel(x, y), *src.Pixel(x / 2, y / 2)) << x << "," << y;
}

// The none filter copies the overlap and clears the rest, also the columns
// right of a narrower source after a row whose write may have changed them.
TEST_F(ImageFilterTest, NoneFilterCopiesTheOverlapAndClearsTheRest) {
    TestSurface src = Lum(2, 2, [](std::uint32_t x, std::uint32_t y) { return 1 + x + 2 * y; });
    TestSurface dst(kLum8, 1, 3, 3, 1, 0xEE);
    ImageFilter filter;
    ASSERT_EQ(filter.Apply(dst.desc, src.desc, IMAGE_FILTER_NONE | IMAGE_FILTER_DIFFUSION), CONVERT_OK);
    EXPECT_EQ(dst.bytes, (std::vector<std::uint8_t>{1, 2, 0, 3, 4, 0, 0, 0, 0}));
}

// Each allocation failing in turn: the filter either falls through to a
// method that works or reports a failure, and nothing stays allocated.
TEST_F(ImageFilterTest, FailingAllocationsLeakNothing) {
    TestSurface src = Lum(6, 6, [](std::uint32_t x, std::uint32_t y) { return 20 * x + 10 * y; });
    for (std::uint32_t kind = IMAGE_FILTER_NONE; kind <= IMAGE_FILTER_BOX; ++kind) {
        const std::int64_t before = ConversionAllocOutstanding();
        for (std::uint32_t n = 1; n < 40; ++n) {
            TestSurface dst(kRgb565, 2, 3, 3);
            dst.desc.errorDiffusion = 1;
            SetConversionAllocFailure(n);
            ImageFilter filter;
            const ConvertResult r = filter.Apply(dst.desc, src.desc, kind | IMAGE_FILTER_DIFFUSION);
            SetConversionAllocFailure(0);
            EXPECT_TRUE(r == CONVERT_OK || r == CONVERT_E_FAIL || r == CONVERT_E_OUTOFMEMORY) << r;
            EXPECT_EQ(ConversionAllocOutstanding(), before) << "kind " << kind << " allocation " << n;
        }
    }
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

// Block formats of the same kind and size are copied block by block, bytes
// as they are; a box off the 4-pixel grid is decoded and encoded instead.
TEST(ImageFilterBlocks, AlignedBlocksAreCopiedAsTheyAre) {
    std::vector<std::uint8_t> src(2 * 2 * 16), dst(2 * 2 * 16, 0);
    std::mt19937 rng(5);
    for (auto& b : src) b = static_cast<std::uint8_t>(rng());
    SurfaceDesc s, d;
    s.data = src.data();
    d.data = dst.data();
    s.format = d.format = 0x1A200054;
    s.rowPitch = d.rowPitch = 2 * 16;
    s.blockBox = s.box = d.blockBox = d.box = SurfaceBox{0, 0, 8, 8, 0, 1};
    ImageFilter filter;
    ASSERT_EQ(filter.Apply(d, s, IMAGE_FILTER_TRIANGLE | IMAGE_FILTER_DITHER), CONVERT_OK);
    EXPECT_EQ(dst, src);
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

using codectests::TestSurface;

// Volumes: the box filter halves all three sizes (an odd last slice is
// dropped), and the linear and triangle filters keep a flat volume flat
// along z too.
TEST(ImageFilterVolumes, BoxHalvesSlicesAndResamplersKeepFlatVolumesFlat) {
    TestSurface src(0x28000002, 1, 2, 2, 3);
    for (std::uint32_t z = 0; z < 3; ++z)
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 2; ++x) *src.Pixel(x, y, z) = static_cast<std::uint8_t>(z == 2 ? 255 : 8 * (x + 2 * y + 4 * z));
    TestSurface box(0x28000002, 1, 1, 1, 1);
    ImageFilter filter;
    ASSERT_EQ(filter.Apply(box.desc, src.desc, IMAGE_FILTER_BOX), CONVERT_OK);
    EXPECT_EQ(box.bytes[0], 28) << "mean of 0, 8, ..., 56; the third slice ignored";

    TestSurface flat(0x28000002, 1, 3, 2, 4, 90);
    for (std::uint32_t kind : {IMAGE_FILTER_LINEAR, IMAGE_FILTER_TRIANGLE, IMAGE_FILTER_POINT}) {
        for (std::uint32_t edges : {0u, IMAGE_FILTER_CLAMP_X | IMAGE_FILTER_CLAMP_Y | IMAGE_FILTER_CLAMP_Z}) {
            TestSurface out(0x28000002, 1, 5, 3, 3);
            ASSERT_EQ(filter.Apply(out.desc, flat.desc, kind | edges), CONVERT_OK) << kind;
            EXPECT_EQ(out.bytes, std::vector<std::uint8_t>(out.bytes.size(), 90)) << "kind " << kind << " edges " << edges;
        }
    }
}

}  // namespace
}  // namespace tesk
