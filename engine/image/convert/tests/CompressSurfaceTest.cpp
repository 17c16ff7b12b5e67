// Block encoding: the two-channel encoders (one block and whole surfaces),
// CompressSurface's refusals and failure results, partial blocks, endian
// modes, and block destinations reached through ConvertSurface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/image/DxtDecode.h"
#include "engine/image/convert/CompressSurface.h"
#include "engine/image/convert/ConversionAlloc.h"
#include "engine/image/convert/ConvertSurface.h"
#include "engine/image/convert/TextureFormat.h"
#include "engine/image/convert/TwoChannelEncode.h"
#include "engine/image/convert/tests/ConvertTestSupport.h"

namespace tesk {
namespace {

using testing::MakeCode;

constexpr std::uint32_t kTwoAlpha = MakeCode(49);  // 16 bytes a block
constexpr std::uint32_t kTwoChannel = MakeCode(60);  // 8 bytes a block
// Four floats a pixel in native order (endian mode 0); FORMAT_CODE_FLOAT4,
// the intermediate of block encoding, keeps them in endian mode 2.
constexpr std::uint32_t kFloats = FORMAT_CODE_FLOAT4 & ~(3u << 6);

class CompressSurfaceTest : public ::testing::Test {
protected:
    void TearDown() override { SetConversionAllocFailure(0); }
};

// A picture of four floats a pixel, pixel (x, y) = f(x, y).
struct FloatPicture {
    std::uint32_t width, height;
    std::vector<FloatPixel> pixels;
    template <typename F>
    FloatPicture(std::uint32_t w, std::uint32_t h, F f) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) pixels[y * w + x] = f(x, y);
    }
    std::uint32_t Pitch() const { return width * 16; }
    const FloatPixel& At(std::uint32_t x, std::uint32_t y) const { return pixels[y * width + x]; }
};

// Decodes a block surface of `code` back into four floats a pixel.
FloatPicture Decode(const std::vector<std::uint8_t>& blocks, std::uint32_t pitch, std::uint32_t code, std::uint32_t w,
                    std::uint32_t h) {
    FloatPicture out(w, h, [](std::uint32_t, std::uint32_t) { return FloatPixel{}; });
    EXPECT_EQ(ConvertSurface(out.pixels.data(), out.Pitch(), w, h, kFloats, nullptr, blocks.data(), pitch,
                             code, nullptr, 0, 0.5f),
              CONVERT_OK);
    return out;
}

struct AlphaBlockCase {
    const char* what;
    float value;
    std::uint8_t expected[8];
};

class AlphaBlock : public ::testing::TestWithParam<AlphaBlockCase> {};

TEST_P(AlphaBlock, ConstantBlocks) {
    const AlphaBlockCase& c = GetParam();
    float values[16];
    std::fill(values, values + 16, c.value);
    std::uint8_t out[8];
    EncodeAlphaBlock(out, values, 4, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 8), std::vector<std::uint8_t>(c.expected, c.expected + 8)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Values, AlphaBlock,
    ::testing::Values(AlphaBlockCase{"1.0: a0 255, a1 254, every index 0", 1.0f, {255, 254, 0, 0, 0, 0, 0, 0}},
                      AlphaBlockCase{"0.0: a0 1, a1 0, every index 1", 0.0f, {1, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24}},
                      AlphaBlockCase{"above 1 is clamped first", 7.5f, {255, 254, 0, 0, 0, 0, 0, 0}},
                      AlphaBlockCase{"below 0 is clamped first", -3.0f, {1, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24}},
                      AlphaBlockCase{"NaN counts as 0", std::nanf(""), {1, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24}}));

TEST(TwoChannelBlock, EqualEndpointsAreMovedApart) {
    float x[16], y[16];
    std::fill(x, x + 16, 0.5f);
    std::fill(y, y + 16, 0.5f);
    std::uint8_t out[8];
    EncodeTwoChannelBlock(out, y, x, 4, 4);
    EXPECT_EQ(out[0] | out[1] << 8, 0x8181) << "A = (129, 129)";
    EXPECT_EQ(out[2] | out[3] << 8, 0x8080) << "B = (128, 128)";
    // At the top end the other endpoint moves down instead.
    std::fill(x, x + 16, 1.0f);
    std::fill(y, y + 16, 2.0f);
    EncodeTwoChannelBlock(out, y, x, 4, 4);
    EXPECT_EQ(out[0] | out[1] << 8, 0xFFFF);
    EXPECT_EQ(out[2] | out[3] << 8, 0xFEFE);
}

// Only the pixels that exist choose the endpoints: a partial block whose
// missing pixels hold other values still ends on its own pixels' values.
TEST(TwoChannelBlock, PartialBlockEndpointsComeFromItsPixels) {
    float x[16], y[16];
    for (int i = 0; i < 16; ++i) {
        const bool real = i % 4 < 2 && i / 4 < 3;
        x[i] = real ? 0.25f + 0.05f * (i % 4) : 0.9f;
        y[i] = real ? 0.75f - 0.05f * (i % 4) : 0.1f;
    }
    std::uint8_t out[8];
    EncodeTwoChannelBlock(out, y, x, 2, 3);
    const int ax = out[1], ay = out[0], bx = out[3], by = out[2];
    EXPECT_NEAR(ax, 64, 1);  // A has the larger y: (0.25, 0.75)
    EXPECT_NEAR(ay, 191, 1);
    EXPECT_NEAR(bx, 77, 1);  // B: (0.3, 0.7)
    EXPECT_NEAR(by, 179, 1);
}

struct TwoChannelCase {
    const char* what;
    std::uint32_t code;
    std::uint32_t blockBytes;
    float tolerance;
};

class TwoChannelSurface : public CompressSurfaceTest, public ::testing::WithParamInterface<TwoChannelCase> {};

// Smooth pictures read back close to what was written, through
// ConvertSurface both ways, whatever the endian mode of the stored blocks;
// a mode changes the bytes exactly as its swap does.
TEST_P(TwoChannelSurface, ReadsBackWhatWasWritten) {
    const TwoChannelCase& c = GetParam();
    const std::uint32_t w = 12, h = 8, pitch = 3 * c.blockBytes;
    FloatPicture src(w, h, [](std::uint32_t x, std::uint32_t y) {
        return FloatPixel{0.1f + 0.05f * x + 0.02f * y, 0.9f - 0.06f * x, 0.0f, 1.0f};
    });
    std::vector<std::uint8_t> native(pitch * 2, 0);
    ASSERT_EQ(ConvertSurface(native.data(), pitch, w, h, c.code, nullptr, src.pixels.data(), src.Pitch(),
                             kFloats, nullptr, 0, 0.5f),
              CONVERT_OK);
    const FloatPicture back = Decode(native, pitch, c.code, w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            EXPECT_NEAR(back.At(x, y).x, src.At(x, y).x, c.tolerance) << c.what << " " << x << "," << y;
            EXPECT_NEAR(back.At(x, y).y, src.At(x, y).y, c.tolerance) << c.what << " " << x << "," << y;
        }
    for (std::uint32_t mode = 1; mode < 4; ++mode) {
        const std::uint32_t code = c.code | (mode << 6);
        std::vector<std::uint8_t> stored(pitch * 2, 0);
        ASSERT_EQ(ConvertSurface(stored.data(), pitch, w, h, code, nullptr, src.pixels.data(), src.Pitch(),
                                 kFloats, nullptr, 0, 0.5f),
                  CONVERT_OK);
        for (std::size_t i = 0; i < stored.size(); i += 4) {
            const std::uint8_t* n = &native[i];
            const std::uint8_t expected[3][4] = {{n[1], n[0], n[3], n[2]}, {n[3], n[2], n[1], n[0]}, {n[2], n[3], n[0], n[1]}};
            ASSERT_EQ(std::memcmp(&stored[i], expected[mode - 1], 4), 0) << c.what << " mode " << mode << " byte " << i;
        }
        const FloatPicture again = Decode(stored, pitch, code, w, h);
        EXPECT_EQ(std::memcmp(again.pixels.data(), back.pixels.data(), back.pixels.size() * 16), 0) << c.what << " mode " << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TwoChannelSurface,
                         ::testing::Values(TwoChannelCase{"two interpolated channels (49)", kTwoAlpha, 16, 0.035f},
                                           TwoChannelCase{"8:8 two-channel blocks (60)", kTwoChannel, 8, 0.06f}));

// A rectangle that covers blocks in part keeps the pixels of those blocks
// outside it.
TEST_F(CompressSurfaceTest, MisalignedRectangleKeepsTheRestOfItsBlocks) {
    const std::uint32_t w = 8, h = 8, pitch = 2 * 16;
    const FloatPicture base(w, h, [](std::uint32_t, std::uint32_t) { return FloatPixel{0.2f, 0.8f, 0, 1}; });
    const FloatPicture patch(2, 2, [](std::uint32_t, std::uint32_t) { return FloatPixel{0.9f, 0.1f, 0, 1}; });
    std::vector<std::uint8_t> blocks(pitch * 2, 0);
    ASSERT_EQ(ConvertSurface(blocks.data(), pitch, w, h, kTwoAlpha, nullptr, base.pixels.data(), base.Pitch(),
                             kFloats, nullptr, 0, 0.5f),
              CONVERT_OK);
    const ConversionPoint at{3, 3};
    const ConversionRect whole{0, 0, 2, 2};
    ASSERT_EQ(ConvertSurface(blocks.data(), pitch, w, h, kTwoAlpha, &at, patch.pixels.data(), patch.Pitch(),
                             kFloats, &whole, 0, 0.5f),
              CONVERT_OK);
    const FloatPicture back = Decode(blocks, pitch, kTwoAlpha, w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool inside = x >= 3 && x < 5 && y >= 3 && y < 5;
            EXPECT_NEAR(back.At(x, y).x, inside ? 0.9f : 0.2f, 1.0f / 255) << x << "," << y;
            EXPECT_NEAR(back.At(x, y).y, inside ? 0.1f : 0.8f, 1.0f / 255) << x << "," << y;
        }
}

// A surface whose size is not a multiple of 4: the edge blocks' missing
// pixels take no part in choosing the endpoints.
TEST_F(CompressSurfaceTest, EdgeBlocksOfAnOddSizedSurface) {
    const std::uint32_t w = 5, h = 6, pitch = 2 * 16;
    const FloatPicture src(w, h, [](std::uint32_t x, std::uint32_t y) {
        return FloatPixel{x == 4 ? 0.4f : 0.0f, y >= 4 ? 0.6f : 1.0f, 0, 1};
    });
    std::vector<std::uint8_t> blocks(pitch * 2, 0);
    ASSERT_EQ(ConvertSurface(blocks.data(), pitch, w, h, kTwoAlpha, nullptr, src.pixels.data(), src.Pitch(),
                             kFloats, nullptr, 0, 0.5f),
              CONVERT_OK);
    const FloatPicture back = Decode(blocks, pitch, kTwoAlpha, w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            EXPECT_NEAR(back.At(x, y).x, src.At(x, y).x, 1.0f / 255) << x << "," << y;
            EXPECT_NEAR(back.At(x, y).y, src.At(x, y).y, 1.0f / 255) << x << "," << y;
        }
}

// A failure of a conversion inside the two-channel path is the answer, and
// nothing is encoded from a buffer it did not fill.
TEST_F(CompressSurfaceTest, TwoChannelPathReturnsInnerFailures) {
    const std::uint32_t pitch = 2 * 16;
    const FloatPicture src(8, 8, [](std::uint32_t x, std::uint32_t) { return FloatPixel{x / 8.0f, 0.5f, 0, 1}; });
    const std::vector<std::uint8_t> untouched(pitch * 2, 0x5C);
    const std::int64_t before = ConversionAllocOutstanding();
    const ConversionPoint misaligned{1, 2};
    const ConversionRect rect{0, 0, 5, 5};
    std::uint32_t n = 1;
    for (;; ++n) {
        std::vector<std::uint8_t> blocks = untouched;
        SetConversionAllocFailure(n);
        const ConvertResult r = CompressSurface(blocks.data(), pitch, 8, 8, kTwoAlpha, &misaligned, src.pixels.data(),
                                                src.Pitch(), kFloats, &rect, 0, 0.5f);
        SetConversionAllocFailure(0);
        EXPECT_EQ(ConversionAllocOutstanding(), before);
        if (r == CONVERT_OK) break;
        ASSERT_EQ(r, CONVERT_E_OUTOFMEMORY) << "allocation " << n;
        EXPECT_EQ(blocks, untouched) << "allocation " << n;
        ASSERT_LT(n, 20u);
    }
    EXPECT_GE(n, 4u) << "the buffer, then the two conversions' scratch memory";

    std::vector<std::uint8_t> blocks = untouched;
    EXPECT_EQ(CompressSurface(blocks.data(), pitch, 8, 8, kTwoChannel, nullptr, src.pixels.data(), src.Pitch(),
                              MakeCode(13), nullptr, 0, 0.5f),
              CONVERT_E_NOTIMPL);
    EXPECT_EQ(blocks, untouched);
}

struct RefusalCase {
    const char* what;
    std::uint32_t dstCode, srcCode;
    ConvertResult expected;
};

class CompressSurfaceRefuses : public CompressSurfaceTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CompressSurfaceRefuses, LeavesTheDestinationAlone) {
    const RefusalCase& c = GetParam();
    const FloatPicture src(8, 8, [](std::uint32_t, std::uint32_t) { return FloatPixel{0.5f, 0.5f, 0.5f, 1}; });
    std::vector<std::uint8_t> blocks(64, 0x5C);
    EXPECT_EQ(CompressSurface(blocks.data(), 32, 8, 8, c.dstCode, nullptr, src.pixels.data(), src.Pitch(), c.srcCode,
                              nullptr, 0, 0.5f),
              c.expected)
        << c.what;
    EXPECT_EQ(blocks, std::vector<std::uint8_t>(64, 0x5C)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompressSurfaceRefuses,
    ::testing::Values(
        RefusalCase{"floats in another component order", MakeCode(18),
                    (kFloats & ~(0xFFFu << 18)) | (MakeCode(38, 0, {0, 0, 0, 0}, false, {3, 2, 1, 0}) & (0xFFFu << 18)),
                    CONVERT_E_NOTIMPL},
        RefusalCase{"8:8:8:8 in the float order", MakeCode(18), 0x1A200086u, CONVERT_E_NOTIMPL},
        RefusalCase{"a source that is neither floats nor 8:8:8:8", MakeCode(18), 0x28280044u, CONVERT_E_NOTIMPL},
        RefusalCase{"a block format without an encoder (61)", MakeCode(61), kFloats, CONVERT_E_FAIL}));

// Through ConvertSurface, a source rectangle far from the origin (beyond the
// destination's own size) still reaches the encoder.
TEST_F(CompressSurfaceTest, SourceRectangleBeyondTheDestinationSize) {
    const FloatPicture src(16, 16, [](std::uint32_t x, std::uint32_t y) {
        return FloatPixel{x / 16.0f, y / 16.0f, 0, 1};
    });
    std::vector<std::uint8_t> blocks(16, 0);
    const ConversionRect rect{12, 8, 16, 12};
    ASSERT_EQ(ConvertSurface(blocks.data(), 16, 4, 4, kTwoAlpha, nullptr, src.pixels.data(), src.Pitch(),
                             kFloats, &rect, 0, 0.5f),
              CONVERT_OK);
    const FloatPicture back = Decode(blocks, 16, kTwoAlpha, 4, 4);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            // Four values spread over eight palette entries: half a step off at most.
            EXPECT_NEAR(back.At(x, y).x, src.At(12 + x, 8 + y).x, 0.015f);
            EXPECT_NEAR(back.At(x, y).y, src.At(12 + x, 8 + y).y, 0.015f);
        }
}

// Packed 4:2:2 destinations are written by the image filter through the
// pair codec: pairs of equal pixels read back as they were, in every endian
// mode of the destination.
TEST_F(CompressSurfaceTest, PackedPairDestinationThroughTheFilter) {
    const std::uint32_t w = 4, h = 2;
    const FloatPicture src(w, h, [](std::uint32_t x, std::uint32_t y) {
        return x < 2 ? FloatPixel{0.8f, 0.4f, 0.2f, 1} : FloatPixel{0.1f, 0.6f, 0.9f - 0.3f * y, 1};
    });
    for (std::uint32_t code : {MakeCode(11), MakeCode(12), MakeCode(11, 1, {0, 0, 0, 0}), MakeCode(12, 2, {0, 0, 0, 0})}) {
        const std::uint32_t id = code;
        std::vector<std::uint8_t> pairs(w * 2 * h, 0);
        ASSERT_EQ(ConvertSurface(pairs.data(), w * 2, w, h, code, nullptr, src.pixels.data(), src.Pitch(),
                                 kFloats, nullptr, CONVERT_NO_DITHER, 0.5f),
                  CONVERT_OK)
            << id;
        const FloatPicture back = Decode(pairs, w * 2, code, w, h);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                EXPECT_NEAR(back.At(x, y).x, src.At(x, y).x, 1.0f / 255) << std::hex << id << " " << x << "," << y;
                EXPECT_NEAR(back.At(x, y).y, src.At(x, y).y, 1.0f / 255) << std::hex << id << " " << x << "," << y;
                EXPECT_NEAR(back.At(x, y).z, src.At(x, y).z, 1.0f / 255) << std::hex << id << " " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

struct DxtCase {
    const char* what;
    std::uint32_t id;
    ImageDataType type;
    std::uint32_t blockBytes;
    bool binaryAlpha;
};

class BlockDestination : public CompressSurfaceTest, public ::testing::WithParamInterface<DxtCase> {};

// 8:8:8:8 pictures into DXT blocks through ConvertSurface: the stored blocks
// are standard ones (the engine's own DXT decoder reads them) and give the
// picture back within a mean of 6 codes a channel; one-bit alpha is
// transparent exactly where alpha is below the threshold. A destination in
// endian mode 1 holds the same blocks with the bytes of every 16-bit unit
// exchanged. Sizes that are not multiples of 4 are covered too.
TEST_P(BlockDestination, ReadsBackThroughTheEnginesDecoder) {
    const DxtCase& c = GetParam();
    for (std::uint32_t size : {8u, 7u}) {
        const std::uint32_t w = size, h = size - 2, blocksAcross = (w + 3) / 4, pitch = blocksAcross * c.blockBytes;
        const std::uint32_t blockRows = (h + 3) / 4;
        std::vector<std::uint8_t> rgba(w * h * 4);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                std::uint8_t* p = &rgba[(y * w + x) * 4];
                p[0] = static_cast<std::uint8_t>(60 + 6 * x);
                p[1] = static_cast<std::uint8_t>(180 - 5 * y);
                p[2] = static_cast<std::uint8_t>(90 + 3 * x + 3 * y);
                p[3] = c.binaryAlpha ? ((x + y) % 3 == 0 ? 0 : 255) : static_cast<std::uint8_t>(30 * x + 10 * y);
            }
        std::vector<std::uint8_t> blocks(pitch * blockRows, 0);
        ASSERT_EQ(ConvertSurface(blocks.data(), pitch, w, h, MakeCode(c.id), nullptr, rgba.data(), w * 4,
                                 MakeCode(6, 0, {0, 0, 0, 0}), nullptr, 0, 0.5f),
                  CONVERT_OK)
            << c.what;
        const std::vector<std::uint8_t> back = DecodeDxt(blocks.data(), blocks.size(), c.type, w, h);
        ASSERT_EQ(back.size(), rgba.size());
        // Transparent texels of a one-bit-alpha block decode as black: only
        // the others count for colour.
        double error[4] = {0, 0, 0, 0};
        std::uint32_t counted = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            if (rgba[i + 3] == 0 && c.binaryAlpha) continue;
            ++counted;
            for (int k = 0; k < 4; ++k) error[k] += std::abs(back[i + k] - rgba[i + k]);
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(error[k] / counted, 6.0) << c.what << " size " << size << " channel " << k;
        if (c.binaryAlpha) {
            for (std::size_t i = 3; i < rgba.size(); i += 4) EXPECT_EQ(back[i], rgba[i]) << c.what << " pixel " << i / 4;
        }

        std::vector<std::uint8_t> swapped(blocks.size(), 0);
        ASSERT_EQ(ConvertSurface(swapped.data(), pitch, w, h, MakeCode(c.id, 1, {0, 0, 0, 0}), nullptr, rgba.data(),
                                 w * 4, MakeCode(6, 0, {0, 0, 0, 0}), nullptr, 0, 0.5f),
                  CONVERT_OK);
        for (std::size_t i = 0; i < blocks.size(); i += 2) {
            EXPECT_EQ(swapped[i], blocks[i + 1]) << c.what << " byte " << i;
            EXPECT_EQ(swapped[i + 1], blocks[i]) << c.what << " byte " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BlockDestination,
                         ::testing::Values(DxtCase{"DXT1 with transparent texels", 18, IMAGE_DATA_DXT1, 8, true},
                                           DxtCase{"DXT3", 19, IMAGE_DATA_DXT3, 16, false},
                                           DxtCase{"DXT5", 20, IMAGE_DATA_DXT5, 16, false}));

// The DDS writer's 4-channel codes: one-bit alpha (0x1A200052) keeps alpha
// of 0 and 255 exactly; explicit alpha (0x1A200053) keeps 128 within its
// 4-bit step. Both are linear codes in endian mode 1, read back the same way.
TEST_F(CompressSurfaceTest, WritersFourChannelCodesKeepAlpha) {
    const std::uint32_t w = 8, h = 8;
    const std::uint32_t rgba8 = MakeCode(6, 0, {0, 0, 0, 0});
    for (std::uint32_t code : {0x1A200052u, 0x1A200053u}) {
        const bool oneBit = code == 0x1A200052u;
        std::vector<std::uint8_t> picture(w * h * 4);
        for (std::uint32_t i = 0; i < w * h; ++i) {
            picture[i * 4 + 0] = 200;
            picture[i * 4 + 1] = 100;
            picture[i * 4 + 2] = 50;
            picture[i * 4 + 3] = oneBit ? (i % 5 == 0 ? 0 : 255) : (i % 5 == 0 ? 128 : 255);
        }
        const std::uint32_t pitch = 2 * (oneBit ? 8 : 16);
        std::vector<std::uint8_t> blocks(pitch * 2);
        ASSERT_EQ(ConvertSurface(blocks.data(), pitch, w, h, code, nullptr, picture.data(), w * 4, rgba8, nullptr, 0,
                                 0.5f),
                  CONVERT_OK);
        std::vector<std::uint8_t> back(w * h * 4);
        ASSERT_EQ(ConvertSurface(back.data(), w * 4, w, h, rgba8, nullptr, blocks.data(), pitch, code, nullptr, 0, 0.5f),
                  CONVERT_OK);
        for (std::uint32_t i = 0; i < w * h; ++i) {
            EXPECT_NEAR(back[i * 4 + 3], picture[i * 4 + 3], oneBit ? 0 : 9) << std::hex << code << " pixel " << i;
            if (picture[i * 4 + 3] == 0) continue;  // transparent texels are black
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[i * 4 + k], picture[i * 4 + k], 4) << std::hex << code;
        }
    }
}

// A patch written into DXT blocks keeps the rest of the blocks it touches,
// also when the blocks are stored in endian mode 1 (they are read back in
// the codec's order, not taken as they lie).
TEST_F(CompressSurfaceTest, PatchIntoColourBlocksKeepsTheirOtherPixels) {
    const std::uint32_t w = 8, h = 8, pitch = 2 * 8;
    const std::uint32_t rgba8 = MakeCode(6, 0, {0, 0, 0, 0});
    std::vector<std::uint8_t> base(w * h * 4), patch(2 * 2 * 4);
    for (std::size_t i = 0; i < base.size(); i += 4) {
        base[i] = 255, base[i + 1] = 0, base[i + 2] = 0, base[i + 3] = 255;  // red
    }
    for (std::size_t i = 0; i < patch.size(); i += 4) {
        patch[i] = 0, patch[i + 1] = 0, patch[i + 2] = 255, patch[i + 3] = 255;  // blue
    }
    for (std::uint32_t code : {MakeCode(18), 0x1A200052u}) {
        std::vector<std::uint8_t> blocks(pitch * 2, 0);
        ASSERT_EQ(ConvertSurface(blocks.data(), pitch, w, h, code, nullptr, base.data(), w * 4, rgba8, nullptr, 0, 0.5f),
                  CONVERT_OK);
        const ConversionPoint at{3, 3};
        const ConversionRect whole{0, 0, 2, 2};
        ASSERT_EQ(ConvertSurface(blocks.data(), pitch, w, h, code, &at, patch.data(), 2 * 4, rgba8, &whole, 0, 0.5f),
                  CONVERT_OK);
        std::vector<std::uint8_t> back(w * h * 4);
        ASSERT_EQ(ConvertSurface(back.data(), w * 4, w, h, rgba8, nullptr, blocks.data(), pitch, code, nullptr, 0, 0.5f),
                  CONVERT_OK);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const bool inside = x >= 3 && x < 5 && y >= 3 && y < 5;
                const std::uint8_t* p = &back[(y * w + x) * 4];
                EXPECT_EQ(p[0], inside ? 0 : 255) << std::hex << code << " " << std::dec << x << "," << y;
                EXPECT_EQ(p[2], inside ? 255 : 0) << std::hex << code << " " << std::dec << x << "," << y;
            }
    }
}

// A source in another endian mode (8:8:8:8 with its bytes reversed) gives
// the same blocks as the native one.
TEST_F(CompressSurfaceTest, SourceEndianModeIsUndoneFirst) {
    const std::uint32_t w = 8, h = 8, pitch = 2 * 8;
    std::vector<std::uint8_t> rgba(w * h * 4), reversed(w * h * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7 + (i % 4 == 3 ? 255 : 0));
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        for (int k = 0; k < 4; ++k) reversed[i + k] = rgba[i + 3 - k];
    std::vector<std::uint8_t> a(pitch * 2), b(pitch * 2);
    ASSERT_EQ(ConvertSurface(a.data(), pitch, w, h, MakeCode(18), nullptr, rgba.data(), w * 4, MakeCode(6, 0, {0, 0, 0, 0}),
                             nullptr, 0, 0.5f),
              CONVERT_OK);
    ASSERT_EQ(ConvertSurface(b.data(), pitch, w, h, MakeCode(18), nullptr, reversed.data(), w * 4,
                             MakeCode(6, 2, {0, 0, 0, 0}), nullptr, 0, 0.5f),
              CONVERT_OK);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace tesk
