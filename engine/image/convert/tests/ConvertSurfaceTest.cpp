// ConvertSurface: the direct block copy, the per-pixel paths from plain and
// block sources, the refusals (formats, rectangles, points, pitches), the
// failing allocations and the round trip of every plain format through the
// float intermediate.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/image/DxtDecode.h"
#include "engine/image/convert/ConversionAlloc.h"
#include "engine/image/convert/ConvertSurface.h"
#include "engine/image/convert/EndianSwap.h"
#include "engine/image/convert/PixelPacking.h"
#include "engine/image/convert/TextureHeader.h"
#include "engine/image/convert/tests/ConvertTestSupport.h"

namespace tesk {
namespace {

using testing::MakeCode;

constexpr std::uint32_t kFloat4 = FORMAT_CODE_FLOAT4;
constexpr std::uint32_t kRgba8 = MakeCode(6, 0, {0, 0, 0, 0});

// The hook is per process: every test leaves it off.
class ConvertSurfaceTest : public ::testing::Test {
protected:
    void TearDown() override { SetConversionAllocFailure(0); }
};

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
}

// The DDS writer's 1-channel picture: source and target code are equal, so
// the rows are copied to the linear pitch as they are.
TEST_F(ConvertSurfaceTest, OneChannelPictureIsCopiedRowByRow) {
    const std::uint32_t code = 0x28000102u & ~FORMAT_CODE_TILED;
    const std::uint32_t width = 5, height = 3;
    TextureHeader header{};
    ASSERT_GT(SetUpTextureHeader(width, height, 1, 0, code, 0, 0, 0, 0, header), 0u);
    MipLevelDesc level{};
    GetMipLevelDesc(header, 0, level);
    ASSERT_GT(level.rowPitch, width) << "the linear pitch is padded";
    ASSERT_GE(level.levelSize, level.rowPitch * height);
    const auto image = RandomBytes(width * height, 1);
    std::vector<std::uint8_t> linear(level.levelSize, 0xEE);
    SetConversionAllocFailure(1);  // the direct copy allocates nothing
    ASSERT_EQ(ConvertSurface(linear.data(), level.rowPitch, width, height, code, nullptr, image.data(), width, code,
                             nullptr, 0, 0.5f),
              CONVERT_OK);
    for (std::uint32_t y = 0; y < height; ++y) {
        EXPECT_EQ(std::memcmp(&linear[y * level.rowPitch], &image[y * width], width), 0) << "row " << y;
        for (std::uint32_t x = width; x < level.rowPitch; ++x) EXPECT_EQ(linear[y * level.rowPitch + x], 0xEE);
    }
}

// The 2-channel picture: the codes differ only in the endian mode, so each
// 16-bit pixel ends with its bytes exchanged (through the swizzle that
// reads (c0, c0, c0, c1) and writes c0 from z and c1 from w).
TEST_F(ConvertSurfaceTest, TwoChannelPictureEndsByteSwapped) {
    const std::uint32_t source = 0x0800010Au & ~FORMAT_CODE_TILED, target = 0x0800014Au & ~FORMAT_CODE_TILED;
    const std::uint32_t width = 7, height = 4;
    const auto image = RandomBytes(width * height * 2, 2);
    std::vector<std::uint8_t> out(image.size(), 0);
    ASSERT_EQ(ConvertSurface(out.data(), width * 2, width, height, target, nullptr, image.data(), width * 2, source,
                             nullptr, 0, 0.5f),
              CONVERT_OK);
    for (std::size_t i = 0; i < image.size(); i += 2) {
        EXPECT_EQ(out[i], image[i + 1]) << i;
        EXPECT_EQ(out[i + 1], image[i]) << i;
    }
}

TEST_F(ConvertSurfaceTest, OneBitDestinationFollowsAlphaRef) {
    const std::uint32_t target = MakeCode(3);  // 5:5:5:1
    struct Case {
        float alpha, alphaRef;
        bool set;
    };
    for (const Case& c : {Case{0.5f, 0.5f, true}, Case{0.499f, 0.5f, false}, Case{0.3f, 0.3f, true},
                          Case{0.29f, 0.3f, false}}) {
        float pixel[4] = {0.0f, 0.0f, 0.0f, c.alpha};
        // The float intermediate's endian mode reverses the bytes of each float.
        for (float& f : pixel) f = std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(f)));
        std::uint16_t out = 0;
        ASSERT_EQ(ConvertSurface(&out, 2, 1, 1, target, nullptr, pixel, 16, kFloat4, nullptr, 0, c.alphaRef),
                  CONVERT_OK);
        EXPECT_EQ((out & 0x8000) != 0, c.set) << c.alpha << " against " << c.alphaRef;
    }
}

// Gamma work runs only between a side with gamma components and one
// without; the curve maps 8-bit gamma code 64 to linear 64/1023 (16 of 255)
// and linear 16/255 back to gamma code 64.
TEST_F(ConvertSurfaceTest, GammaCurveOnlyBetweenDifferingSides) {
    struct Case {
        const char* what;
        std::uint32_t dst, src;
        std::uint8_t in, out;
    };
    const Case cases[] = {
        {"gamma to plain", MakeCode(2, 0), MakeCode(2, 3), 64, 16},
        {"plain to gamma", MakeCode(2, 3), MakeCode(2, 0), 16, 64},
        {"gamma to gamma is left alone", MakeCode(2, 3), MakeCode(2, 3), 64, 64},
        {"unnormalised gamma source takes no curve", MakeCode(2, 0, {0, 0, 0, 0}, true),
         MakeCode(2, 0, {3, 3, 3, 3}, true), 64, 64},
    };
    for (const Case& c : cases) {
        std::uint8_t out = 0;
        ASSERT_EQ(ConvertSurface(&out, 1, 1, 1, c.dst, nullptr, &c.in, 1, c.src, nullptr, 0, 0.5f), CONVERT_OK) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
    }
}

// DXT1 blocks, same code on both sides: edges that are block-aligned, or
// that end at the surface's width and height, take the direct copy.
TEST_F(ConvertSurfaceTest, DirectCopyOfBlocksToTheSurfaceEdge) {
    const std::uint32_t code = MakeCode(18);
    const std::uint32_t width = 6, height = 8, pitch = 2 * 8;  // two blocks a row, two rows
    const auto src = RandomBytes(pitch * 2, 3);
    std::vector<std::uint8_t> dst(pitch * 2, 0);
    const ConversionRect whole{0, 0, 6, 8};
    EXPECT_EQ(ConvertSurface(dst.data(), pitch, width, height, code, nullptr, src.data(), pitch, code, &whole, 0, 0.5f),
              CONVERT_OK);
    EXPECT_EQ(dst, src);

    std::vector<std::uint8_t> part(pitch * 2, 0);
    const ConversionRect secondColumn{4, 0, 6, 4};
    const ConversionPoint at{4, 4};
    EXPECT_EQ(ConvertSurface(part.data(), pitch, width, height, code, &at, src.data(), pitch, code, &secondColumn, 0,
                             0.5f),
              CONVERT_OK);
    EXPECT_EQ(std::memcmp(&part[pitch + 8], &src[8], 8), 0);

    // The other cases are decoded and encoded again, which needs scratch
    // memory: with the first allocation failing they answer out of memory,
    // where a direct copy would have succeeded.
    SetConversionAllocFailure(1);
    const ConversionRect ragged{0, 0, 3, 4};  // right edge neither aligned nor the width
    EXPECT_EQ(ConvertSurface(part.data(), pitch, width, height, code, nullptr, src.data(), pitch, code, &ragged, 0, 0.5f),
              CONVERT_E_OUTOFMEMORY);
    SetConversionAllocFailure(1);
    EXPECT_EQ(ConvertSurface(part.data(), pitch, width, height, code, nullptr, src.data(), pitch, code, nullptr,
                             CONVERT_DST_PREMULTIPLIED, 0.5f),
              CONVERT_E_OUTOFMEMORY)
        << "premultiplication flags that differ rule out the copy";
}

// A 4 x 1 packed format (8 bits a pixel): a row of 6 pixels ends with the
// block of pixels 4-7, so the direct copy writes 8 bytes a row and a pitch of
// 6 is too short for it.
TEST_F(ConvertSurfaceTest, PackedRowsEndWithAWholeBlock) {
    const std::uint32_t code = MakeCode(39);
    const auto src = RandomBytes(8 * 2, 9);
    std::vector<std::uint8_t> tight(6 * 2, 0x77), padded(8 * 2, 0x77);
    EXPECT_EQ(ConvertSurface(tight.data(), 6, 6, 2, code, nullptr, src.data(), 8, code, nullptr, 0, 0.5f),
              CONVERT_E_INVALIDARG);
    EXPECT_EQ(tight, std::vector<std::uint8_t>(6 * 2, 0x77));
    EXPECT_EQ(ConvertSurface(padded.data(), 8, 6, 2, code, nullptr, src.data(), 8, code, nullptr, 0, 0.5f), CONVERT_OK);
    EXPECT_EQ(padded, src);
    // The per-pixel path steps one byte a pixel (not a block a pixel): to
    // 8:8:8:8 each byte becomes the red of a pixel of its own.
    std::vector<std::uint8_t> rgba(6 * 4 * 2, 0);
    ASSERT_EQ(ConvertSurface(rgba.data(), 24, 6, 2, kRgba8, nullptr, src.data(), 8, code, nullptr, 0, 0.5f), CONVERT_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(rgba[y * 24 + x * 4], src[y * 8 + x]) << x << "," << y;
}

struct RefusedCase {
    const char* what;
    std::uint32_t dstCode, srcCode;
};

class ConvertSurfaceRefuses : public ConvertSurfaceTest, public ::testing::WithParamInterface<RefusedCase> {};

// Refused before anything is allocated: with the first allocation failing,
// the answer is still "not handled", and nothing is written.
TEST_P(ConvertSurfaceRefuses, FormatsWithoutAConverter) {
    const RefusedCase& c = GetParam();
    std::vector<std::uint8_t> src(64 * 4, 0x11), dst(64 * 4, 0x22);
    SetConversionAllocFailure(1);
    EXPECT_EQ(ConvertSurface(dst.data(), 64, 4, 4, c.dstCode, nullptr, src.data(), 64, c.srcCode, nullptr, 0, 0.5f),
              CONVERT_E_NOTIMPL)
        << c.what;
    EXPECT_EQ(dst, std::vector<std::uint8_t>(64 * 4, 0x22)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertSurfaceRefuses,
    ::testing::Values(RefusedCase{"source id 0", kRgba8, MakeCode(0)}, RefusedCase{"source id 1", kRgba8, MakeCode(1)},
                      RefusedCase{"destination id 0", MakeCode(0), kRgba8},
                      RefusedCase{"destination id 1", MakeCode(1), kRgba8},
                      RefusedCase{"equal codes of id 1", MakeCode(1), MakeCode(1)},
                      RefusedCase{"source id 13 has no storage word", kRgba8, MakeCode(13)},
                      RefusedCase{"destination id 13", MakeCode(13), kRgba8},
                      RefusedCase{"source id 21 has no decoder", kRgba8, MakeCode(21)},
                      RefusedCase{"source selector 6", kRgba8, MakeCode(6, 0, {0, 0, 0, 0}, false, {0, 6, 2, 3})},
                      RefusedCase{"destination selector 7", MakeCode(6, 0, {0, 0, 0, 0}, false, {7, 1, 2, 3}), kRgba8}));

struct BadArgumentCase {
    const char* what;
    ConversionRect rect;
    ConversionPoint point;
    std::uint32_t dstPitch;
};

class ConvertSurfaceBadArguments : public ConvertSurfaceTest, public ::testing::WithParamInterface<BadArgumentCase> {};

// An 8 x 8 destination of 8:8:8:8 at pitch 32; the source is as large.
TEST_P(ConvertSurfaceBadArguments, AreRefusedBeforeWriting) {
    const BadArgumentCase& c = GetParam();
    const auto src = RandomBytes(32 * 8, 4);
    for (std::uint32_t srcCode : {kRgba8, MakeCode(20) /* DXT5 source */, MakeCode(4) /* 5:6:5 */}) {
        std::vector<std::uint8_t> dst(32 * 8, 0x5A);
        EXPECT_EQ(ConvertSurface(dst.data(), c.dstPitch, 8, 8, kRgba8, &c.point, src.data(), 32, srcCode, &c.rect, 0,
                                 0.5f),
                  CONVERT_E_INVALIDARG)
            << c.what << ", source " << std::hex << srcCode;
        EXPECT_EQ(dst, std::vector<std::uint8_t>(32 * 8, 0x5A)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, ConvertSurfaceBadArguments,
    ::testing::Values(BadArgumentCase{"inverted rectangle", {4, 0, 2, 4}, {0, 0}, 32},
                      BadArgumentCase{"upside-down rectangle", {0, 5, 4, 1}, {0, 0}, 32},
                      BadArgumentCase{"negative left", {-4, 0, 4, 4}, {0, 0}, 32},
                      BadArgumentCase{"negative top", {0, -4, 4, 4}, {0, 0}, 32},
                      BadArgumentCase{"negative point", {0, 0, 4, 4}, {-1, 0}, 32},
                      BadArgumentCase{"point plus width beyond the destination", {0, 0, 8, 4}, {4, 0}, 32},
                      BadArgumentCase{"point plus height beyond the destination", {0, 0, 4, 8}, {0, 1}, 32},
                      BadArgumentCase{"point far outside", {0, 0, 1, 1}, {0x7FFFFFFF, 0x7FFFFFFF}, 32},
                      BadArgumentCase{"huge rectangle", {0, 0, 0x7FFFFFFF, 0x7FFFFFFF}, {0, 0}, 32},
                      BadArgumentCase{"rectangle past the source pitch", {0, 0, 12, 4}, {0, 0}, 32},
                      BadArgumentCase{"destination pitch shorter than a row", {0, 0, 8, 8}, {0, 0}, 16}));

TEST_F(ConvertSurfaceTest, EmptyRectangleWritesNothing) {
    std::vector<std::uint8_t> src(32 * 8, 1), dst(32 * 8, 0x5A);
    const ConversionRect empty{3, 3, 3, 6};
    EXPECT_EQ(ConvertSurface(dst.data(), 32, 8, 8, MakeCode(4), nullptr, src.data(), 32, kRgba8, &empty, 0, 0.5f),
              CONVERT_OK);
    EXPECT_EQ(dst, std::vector<std::uint8_t>(32 * 8, 0x5A));
}

// Every allocation failing in turn: out of memory, nothing left allocated;
// one more and the conversion runs through.
TEST_F(ConvertSurfaceTest, EveryFailingAllocationReportsOutOfMemoryAndLeaksNothing) {
    const auto src = RandomBytes(16 * 8 * 2, 5);
    std::vector<std::uint8_t> dst(16 * 8 * 8);
    for (std::uint32_t srcCode : {kRgba8, MakeCode(20)}) {
        const std::int64_t before = ConversionAllocOutstanding();
        std::uint32_t n = 1;
        for (;; ++n) {
            SetConversionAllocFailure(n);
            const ConvertResult r =
                ConvertSurface(dst.data(), 8 * 8, 8, 8, MakeCode(26), nullptr, src.data(), 32, srcCode, nullptr, 0, 0.5f);
            EXPECT_EQ(ConversionAllocOutstanding(), before) << "allocation " << n;
            if (r == CONVERT_OK) break;
            ASSERT_EQ(r, CONVERT_E_OUTOFMEMORY) << "allocation " << n;
            ASSERT_LT(n, 10u);
        }
        EXPECT_GE(n, 3u) << std::hex << srcCode << ": two row buffers, and a block for block sources";
        SetConversionAllocFailure(0);
    }
}

// A block source lands with the rectangle's offset inside its blocks: the
// 8:8:8:8 result of rectangle {1, 2, 7, 7} of a DXT5 picture equals the
// matching pixels of the whole picture's conversion.
TEST_F(ConvertSurfaceTest, BlockSourceRectangleInsideBlocks) {
    const std::uint32_t width = 8, height = 8, pitch = 2 * 16;
    const auto blocks = RandomBytes(pitch * 2, 6);
    std::vector<std::uint8_t> whole(width * height * 4), part(width * height * 4, 0);
    ASSERT_EQ(ConvertSurface(whole.data(), width * 4, width, height, kRgba8, nullptr, blocks.data(), pitch, MakeCode(20),
                             nullptr, 0, 0.5f),
              CONVERT_OK);
    const ConversionRect rect{1, 2, 7, 7};
    const ConversionPoint at{2, 1};
    ASSERT_EQ(ConvertSurface(part.data(), width * 4, width, height, kRgba8, &at, blocks.data(), pitch, MakeCode(20),
                             &rect, 0, 0.5f),
              CONVERT_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int sx = x - at.x + rect.left, sy = y - at.y + rect.top;
            const bool inside = sx >= rect.left && sx < rect.right && sy >= rect.top && sy < rect.bottom;
            const std::uint8_t* got = &part[(y * width + x) * 4];
            if (!inside) {
                EXPECT_EQ(got[0] | got[1] | got[2] | got[3], 0) << x << "," << y;
                continue;
            }
            EXPECT_EQ(std::memcmp(got, &whole[(sy * width + sx) * 4], 4), 0) << x << "," << y;
        }
}

// DXT1, DXT3 and DXT5 blocks with c0 > c1 to 8:8:8:8 agree with the device's
// fallback decoder within one code per channel.
TEST_F(ConvertSurfaceTest, DxtBlocksMatchTheFallbackDecoder) {
    struct Kind {
        std::uint32_t id;
        ImageDataType type;
        std::uint32_t blockBytes;
    };
    for (const Kind& k : {Kind{18, IMAGE_DATA_DXT1, 8}, Kind{19, IMAGE_DATA_DXT3, 16}, Kind{20, IMAGE_DATA_DXT5, 16}}) {
        const std::uint32_t width = 16, height = 16, pitch = 4 * k.blockBytes;
        auto blocks = RandomBytes(pitch * 4, 7 + k.id);
        for (std::size_t b = 0; b < blocks.size(); b += k.blockBytes) {
            std::uint8_t* colour = &blocks[b + k.blockBytes - 8];
            std::uint16_t c0 = static_cast<std::uint16_t>(colour[0] | colour[1] << 8);
            std::uint16_t c1 = static_cast<std::uint16_t>(colour[2] | colour[3] << 8);
            if (c0 == c1) c0 = static_cast<std::uint16_t>(c1 ^ 0x8000);
            if (c0 < c1) std::swap(c0, c1);
            colour[0] = static_cast<std::uint8_t>(c0);
            colour[1] = static_cast<std::uint8_t>(c0 >> 8);
            colour[2] = static_cast<std::uint8_t>(c1);
            colour[3] = static_cast<std::uint8_t>(c1 >> 8);
        }
        std::vector<std::uint8_t> converted(width * height * 4);
        ASSERT_EQ(ConvertSurface(converted.data(), width * 4, width, height, kRgba8, nullptr, blocks.data(), pitch,
                                 MakeCode(k.id), nullptr, 0, 0.5f),
                  CONVERT_OK);
        const auto reference = DecodeDxt(blocks.data(), blocks.size(), k.type, width, height);
        ASSERT_EQ(reference.size(), converted.size());
        for (std::size_t i = 0; i < converted.size(); ++i)
            ASSERT_LE(std::abs(converted[i] - reference[i]), 1) << "id " << k.id << " byte " << i;
    }
}

// --- Round trip of every plain format through the float intermediate ----

// The native-order raw fields of one pixel.
Component4 RawFields(const ComponentLayout& l, const std::uint8_t* pixel) {
    Component4 raw;
    switch (l.bitsPerWord) {
        case 8: UnpackComponents8(raw, pixel, l); break;
        case 16: UnpackComponents16(raw, pixel, l); break;
        default: UnpackComponents32(raw, pixel, l); break;
    }
    return raw;
}

// Does `got` stand for `sent` under the round trip's stated exceptions?
bool FieldSurvives(const ComponentLayout& l, std::uint32_t code, int k, std::uint32_t sent, std::uint32_t got,
                   std::string& why) {
    const std::uint32_t n = ComponentFieldBits(l, k);
    const std::uint32_t type = NumberTypeOf(code, k);
    const bool integer = IsUnnormalisedInteger(code);
    if (l.kind == LAYOUT_FLOAT) {
        if (n == 32) {
            const float f = std::bit_cast<float>(sent);
            // A NaN reads as the unpack's lower bound.
            if (std::isnan(f)) return (why = "NaN becomes -infinity", got == 0xFF800000u);
            if (sent == 0x80000000u) return (why = "-0 becomes +0", got == 0);
        } else if (n == 16 && sent == 0x8000) {
            return (why = "-0 becomes +0", got == 0);
        }
        if (type == COMPONENT_GAMMA && !integer && k < 3) return (why = "gamma on unbounded floats", true);
        return (why = "exact", got == sent);
    }
    const std::uint64_t m = std::uint64_t{1} << (n - 1);
    const bool isSigned = type == COMPONENT_SIGNED || type == COMPONENT_SIGNED_BIASED;
    const std::uint32_t fieldMask = static_cast<std::uint32_t>((std::uint64_t{1} << n) - 1);
    // Fields wider than 24 bits are exact only below 2^24, and only when
    // unsigned: signed fields this wide pass through values near 2^31.
    if (n > 24 && (isSigned || sent >= (1u << 24))) return (why = "wide field", true);
    if (type == COMPONENT_GAMMA && !integer && k < 3) {
        // The curve runs on an 8-bit gamma scale: one code of 8 bits.
        const std::int64_t tolerance = n <= 8 ? 1 : static_cast<std::int64_t>(fieldMask / 255 + 1);
        return (why = "gamma within one code", std::llabs(static_cast<std::int64_t>(got) - sent) <= tolerance);
    }
    if (isSigned) {
        const std::uint32_t mostNegative = type == COMPONENT_SIGNED ? static_cast<std::uint32_t>(m) : 0u;
        if (sent == mostNegative) return (why = "most negative comes back one higher", got == ((sent + 1) & fieldMask));
    }
    if (n == 24 && !integer) {
        // A single-precision scale of 1 / (2^24 - 1) is itself rounded.
        return (why = "24-bit normalised within one code", std::llabs(static_cast<std::int64_t>(got) - sent) <= 1);
    }
    return (why = "exact", got == sent);
}

class ConvertSurfaceRoundTrip : public ConvertSurfaceTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(ConvertSurfaceRoundTrip, ThroughFourFloatsAndBack) {
    const std::uint32_t id = GetParam();
    const ComponentLayout& l = GetComponentLayout(id);
    const std::uint32_t width = 8, height = 3, pixelBytes = l.bitsPerPixel / 8;
    const std::uint32_t pitch = width * pixelBytes + 4;
    std::uint32_t usedMask[4] = {};
    for (int k = 0; k < 4; ++k)
        if (l.mask[k]) usedMask[l.word[k]] |= l.mask[k];
    std::uint32_t seed = id * 1000;
    for (std::uint32_t endian = 0; endian < 4; ++endian)
        for (std::uint32_t type = 0; type < 4; ++type)
            for (bool integer : {false, true}) {
                const std::uint32_t code = MakeCode(id, endian, {type, type, type, type}, integer);
                SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << code);
                const auto src = RandomBytes(pitch * height, ++seed);
                std::vector<std::uint8_t> floats(width * height * 16), back(pitch * height, 0xEE);
                ASSERT_EQ(ConvertSurface(floats.data(), width * 16, width, height, kFloat4, nullptr, src.data(), pitch,
                                         code, nullptr, 0, 0.5f),
                          CONVERT_OK);
                ASSERT_EQ(ConvertSurface(back.data(), pitch, width, height, code, nullptr, floats.data(), width * 16,
                                         kFloat4, nullptr, 0, 0.5f),
                          CONVERT_OK);
                // Compare in native order.
                const std::uint32_t descriptor = GetEndianSwapDescriptor(endian, pixelBytes);
                const std::uint32_t unit = descriptor >> 16;
                for (std::uint32_t y = 0; y < height; ++y) {
                    std::vector<std::uint8_t> sent(width * pixelBytes), got(width * pixelBytes);
                    EndianSwapCopy(sent.data(), &src[y * pitch], descriptor, unit, width * pixelBytes / unit);
                    EndianSwapCopy(got.data(), &back[y * pitch], descriptor, unit, width * pixelBytes / unit);
                    for (std::uint32_t x = pitch - 4; x < pitch; ++x)
                        ASSERT_EQ(back[y * pitch + x], 0xEE) << "the pitch's padding is not written";
                    for (std::uint32_t x = 0; x < width; ++x) {
                        const std::uint8_t* s = &sent[x * pixelBytes];
                        const std::uint8_t* g = &got[x * pixelBytes];
                        const Component4 a = RawFields(l, s), b = RawFields(l, g);
                        for (int k = 0; k < 4; ++k) {
                            if (l.mask[k] == 0) continue;
                            std::string why;
                            ASSERT_TRUE(FieldSurvives(l, code, k, a[k], b[k], why))
                                << "pixel " << x << "," << y << " component " << k << ": sent 0x" << std::hex << a[k]
                                << " got 0x" << b[k] << " (" << why << ")";
                        }
                        for (std::uint32_t word = 0; word * (l.bitsPerWord / 8) < pixelBytes; ++word) {
                            std::uint32_t value = 0;
                            std::memcpy(&value, g + word * (l.bitsPerWord / 8), l.bitsPerWord / 8);
                            ASSERT_EQ(value & ~usedMask[word], 0u) << "unused bits of word " << word << " come back 0";
                        }
                    }
                }
            }
}

std::vector<std::uint32_t> PlainFormatsWithStorageWords() {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = 0; id < FORMAT_ID_COUNT; ++id) {
        const ComponentLayout& l = GetComponentLayout(id);
        if (l.kind != LAYOUT_BLOCK && HasStorageWord(id) && l.bitsPerPixel >= 8) ids.push_back(id);
    }
    return ids;
}

INSTANTIATE_TEST_SUITE_P(EveryPlainFormat, ConvertSurfaceRoundTrip, ::testing::ValuesIn(PlainFormatsWithStorageWords()),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "Id" + std::to_string(info.param);
                         });

// The 4:2:2 formats 11 and 12 read back what ConvertSurface wrote into them:
// each pixel keeps its own green (or luma), the pair's shared red and blue
// (or chroma) come from the left pixel. Every endian mode stores the same
// pair, swapped on the way in and out.
TEST_F(ConvertSurfaceTest, FourTwoTwoPairsReadBackWhatWasWritten) {
    struct Case {
        const char* what;
        std::uint32_t writeFlags, readFlags;
        std::uint8_t pixels[16];  // four 8:8:8:8 pixels: two pairs
    } cases[] = {
        {"shared red and blue", 0, 0, {200, 40, 10, 255, 200, 90, 10, 255, 30, 250, 120, 255, 30, 5, 120, 255}},
        // The second pixel of a pair is the first plus a grey: same chroma.
        {"YUV", CONVERT_DST_YUV, CONVERT_SRC_YUV,
         {180, 100, 60, 255, 220, 140, 100, 255, 60, 120, 200, 255, 20, 80, 160, 255}},
    };
    for (std::uint32_t id : {11u, 12u})
        for (std::uint32_t endian : {0u, 1u, 2u})
            for (const Case& c : cases) {
                SCOPED_TRACE(::testing::Message() << c.what << ", FormatId " << id << ", endian " << endian);
                const std::uint32_t pairs = MakeCode(id, endian, {0, 0, 0, 0});
                std::uint8_t stored[8] = {}, back[16] = {};
                ASSERT_EQ(ConvertSurface(stored, 8, 4, 1, pairs, nullptr, c.pixels, 16, kRgba8, nullptr,
                                         c.writeFlags | CONVERT_NO_DITHER, 0.5f),
                          CONVERT_OK);
                ASSERT_EQ(ConvertSurface(back, 16, 4, 1, kRgba8, nullptr, stored, 8, pairs, nullptr, c.readFlags, 0.5f),
                          CONVERT_OK);
                for (int i = 0; i < 16; ++i)
                    EXPECT_NEAR(back[i], c.pixels[i], 2) << "pixel " << i / 4 << " component " << i % 4;
            }
}

}  // namespace
}  // namespace tesk
