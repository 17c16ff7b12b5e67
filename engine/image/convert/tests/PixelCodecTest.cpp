// The pixel codec base: rounding, ordered dither, error diffusion, the key
// colour, gamma, range mapping, scratch rows, boxes and the factory's
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/image/convert/ConversionAlloc.h"
#include "engine/image/convert/PixelCodec.h"
#include "engine/image/convert/tests/CodecTestSupport.h"

namespace tesk {
namespace {

using codectests::TestSurface;

constexpr std::uint32_t kRgba8 = 0x1A200086;    // x u0-7, y u8-15, z u16-23, w u24-31
constexpr std::uint32_t kRgb565 = 0x28280044;   // x u11-15, y u5-10, z u0-4
constexpr std::uint32_t kArgb4444 = 0x1828004F; // x u8-11, y u4-7, z u0-3, w u12-15
constexpr std::uint32_t kSigned88 = 0x2D20AA4A; // x s0-7, y s8-15
constexpr std::uint32_t kHalf4 = 0x1A22AA60;    // four half floats
constexpr std::uint32_t kFloat4 = 0x1A22AAA6;   // four floats

std::vector<FloatPixel> Row(std::uint32_t n, FloatPixel p) { return std::vector<FloatPixel>(n, p); }

TEST(PixelCodec, PlainRoundingStoresHalfUp) {
    TestSurface s(kRgba8, 4, 1, 1);
    auto codec = s.Codec();
    ASSERT_NE(codec, nullptr);
    FloatPixel grey{0.5f, 0.5f, 0.5f, 1.0f};
    ASSERT_EQ(codec->WriteRow(0, 0, &grey), CONVERT_OK);
    EXPECT_EQ(s.Word(0), 0xFF808080u);  // truncate(127.5 + 0.5) = 128
}

TEST(PixelCodec, OrderedDitherFollowsTheThresholdTableInSerpentineOrder) {
    // Grey 0.5 is 127.5 codes: a threshold of 16/32 or more rounds it up.
    // Odd rows run right to left, so their thresholds are met from the right;
    // the slice picks the column the table row is entered at.
    TestSurface s(kRgba8, 4, 4, 4, 2);
    s.desc.orderedDither = 1;
    auto codec = s.Codec();
    ASSERT_NE(codec, nullptr);
    for (std::uint32_t z = 0; z < 2; ++z) {
        for (std::uint32_t y = 0; y < 4; ++y) {
            auto row = Row(4, FloatPixel{0.5f, 0.5f, 0.5f, 1.0f});
            ASSERT_EQ(codec->WriteRow(y, z, row.data()), CONVERT_OK);
        }
    }
    const std::uint8_t expected[2][4][4] = {
        {{128, 127, 128, 127}, {128, 127, 128, 127}, {128, 127, 128, 127}, {128, 127, 128, 127}},
        {{127, 128, 127, 128}, {127, 128, 127, 128}, {127, 128, 127, 128}, {127, 128, 127, 128}},
    };
    for (std::uint32_t z = 0; z < 2; ++z)
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) {
                EXPECT_EQ(s.Pixel(x, y, z)[0], expected[z][y][x]) << "x " << x << " y " << y << " z " << z;
                EXPECT_EQ(s.Pixel(x, y, z)[3], 255) << "white alpha is not dithered down";
            }
}

TEST(PixelCodec, ErrorDiffusionKeepsTheMeanThatRoundingLoses) {
    // 0.3 in four bits is 4.5 codes: plain rounding stores 5 (0.333) everywhere,
    // diffusion spreads 4s and 5s so that the area keeps 0.3.
    const std::uint32_t n = 32;
    auto meanOf = [&](bool diffuse) {
        TestSurface s(kArgb4444, 2, n, n);
        s.desc.errorDiffusion = diffuse ? 1 : 0;
        auto codec = s.Codec();
        EXPECT_NE(codec, nullptr);
        for (std::uint32_t y = 0; y < n; ++y) {
            auto row = Row(n, FloatPixel{0.3f, 0.3f, 0.3f, 1.0f});
            EXPECT_EQ(codec->WriteRow(y, 0, row.data()), CONVERT_OK);
        }
        double sum = 0;
        for (std::uint32_t y = 0; y < n; ++y)
            for (std::uint32_t x = 0; x < n; ++x) {
                sum += (s.Word(x, y) >> 8) & 0xF;
                EXPECT_EQ(s.Word(x, y) >> 12, 0xFu);
            }
        return sum / (n * n) / 15.0;
    };
    EXPECT_NEAR(meanOf(false), 5.0 / 15.0, 1e-9);
    EXPECT_NEAR(meanOf(true), 0.3, 0.005);
}

TEST(PixelCodec, KeyColourTurnsMatchingPixelsTransparentBlack) {
    // 8-bit: the key equals a stored pixel exactly.
    {
        TestSurface s(kRgba8, 4, 2, 1);
        s.desc.keyColor = 0xFF102030;  // red 0x10, green 0x20, blue 0x30
        s.SetWord(0, 0, 0xFF302010);   // the same colour in x, y, z, w byte order
        s.SetWord(1, 0, 0xFF302011);
        auto codec = s.Codec();
        ASSERT_NE(codec, nullptr);
        FloatPixel row[2];
        ASSERT_EQ(codec->ReadRow(0, 0, row), CONVERT_OK);
        EXPECT_EQ(row[0].x, 0.0f);
        EXPECT_EQ(row[0].w, 0.0f);
        EXPECT_NEAR(row[1].x, 0x11 / 255.0f, 1e-6);
        EXPECT_EQ(row[1].w, 1.0f);
    }
    // 5:6:5: the key differs from the stored pixel only below five bits, so
    // it matches once quantised; the next code up does not.
    {
        TestSurface s(kRgb565, 2, 3, 1);
        s.desc.keyColor = 0xFF0F0F0F;  // 15/255 -> red and blue code 2, green code 4
        s.SetWord(0, 0, (2u << 11) | (4u << 5) | 2u);
        s.SetWord(1, 0, (3u << 11) | (4u << 5) | 2u);
        s.SetWord(2, 0, (2u << 11) | (4u << 5) | 2u);
        auto codec = s.Codec();
        ASSERT_NE(codec, nullptr);
        FloatPixel row[3];
        ASSERT_EQ(codec->ReadRow(0, 0, row), CONVERT_OK);
        for (int i : {0, 2}) {
            EXPECT_EQ(row[i].x, 0.0f);
            EXPECT_EQ(row[i].y, 0.0f);
            EXPECT_EQ(row[i].w, 0.0f) << i;
        }
        EXPECT_NEAR(row[1].x, 3 / 31.0f, 1e-6);
        EXPECT_EQ(row[1].w, 1.0f);
    }
}

TEST(PixelCodec, QuantisingTheKeyLeavesNoErrorForTheRowsWritten) {
    // The key is written and read back through the codec at creation; with
    // diffusion on, that must leave no error behind for the real rows, so a
    // codec with a key writes what one without it writes.
    auto write = [](std::uint32_t key) {
        TestSurface s(kArgb4444, 2, 5, 3);
        s.desc.errorDiffusion = 1;
        s.desc.keyColor = key;  // 127/255 is 7.47 codes: its rounding leaves error
        auto codec = s.Codec();
        EXPECT_NE(codec, nullptr);
        for (std::uint32_t y = 0; y < 3; ++y) {
            std::vector<FloatPixel> row;
            for (std::uint32_t x = 0; x < 5; ++x) row.push_back({0.29f + 0.01f * x, 0.5f, 0.1f * y, 1.0f});
            EXPECT_EQ(codec->WriteRow(y, 0, row.data()), CONVERT_OK);
        }
        return s.bytes;
    };
    EXPECT_EQ(write(0xFF7F7F7F), write(0));
}

TEST(PixelCodec, GammaEndsAndOutOfRangeInputsAreClamped) {
    EXPECT_EQ(PixelCodec::GammaEncode(0.0f), 0.0f);
    EXPECT_EQ(PixelCodec::GammaEncode(1.0f), 1.0f);
    EXPECT_EQ(PixelCodec::GammaDecode(0.0f), 0.0f);
    EXPECT_EQ(PixelCodec::GammaDecode(1.0f), 1.0f);
    EXPECT_NEAR(PixelCodec::GammaEncode(0.5f), std::pow(0.5, 1 / 2.2), 2e-3);
    EXPECT_NEAR(PixelCodec::GammaDecode(0.5f), std::pow(0.5, 2.2), 2e-3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in, encoded, decoded;
    } cases[] = {{-0.5f, 0, 0}, {-inf, 0, 0}, {nan, 0, 0}, {1.5f, 1, 1}, {1e30f, 1, 1}, {inf, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PixelCodec::GammaEncode(c.in), c.encoded) << c.in;
        EXPECT_EQ(PixelCodec::GammaDecode(c.in), c.decoded) << c.in;
    }
}

TEST(PixelCodec, GammaOnAFloatFormatClampsUnboundedValues) {
    TestSurface s(kFloat4, 16, 2, 1);
    s.desc.gamma = 1;
    auto codec = s.Codec();
    ASSERT_NE(codec, nullptr);
    FloatPixel row[2] = {{3.0f, -2.0f, 0.25f, 7.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, -1.0f}};
    ASSERT_EQ(codec->WriteRow(0, 0, row), CONVERT_OK);
    FloatPixel back[2];
    std::memcpy(back, s.bytes.data(), sizeof back);
    EXPECT_EQ(back[0].x, 1.0f);
    EXPECT_EQ(back[0].y, 0.0f);
    EXPECT_NEAR(back[0].z, std::pow(0.25, 1 / 2.2), 2e-3);
    EXPECT_EQ(back[0].w, 7.0f) << "alpha is not gamma-encoded";
    EXPECT_EQ(back[1].x, 0.0f);
    EXPECT_EQ(back[1].w, -1.0f);
}

TEST(PixelCodec, ExactGammaPairGivesEveryCodeBack) {
    TestSurface src(kRgba8, 4, 256, 1);
    for (std::uint32_t x = 0; x < 256; ++x) src.SetWord(x, 0, 0x80000000u | (x << 16) | ((255 - x) << 8) | x);
    src.desc.gamma = 1;
    TestSurface dst(kRgba8, 4, 256, 1);
    dst.desc.gamma = 1;
    auto in = src.Codec();
    auto out = dst.Codec();
    ASSERT_TRUE(in && out);
    ASSERT_EQ(out->PrepareConversion(*in), CONVERT_OK);
    EXPECT_TRUE(in->ExactGammaPair());
    EXPECT_TRUE(out->ExactGammaPair());
    std::vector<FloatPixel> row(256);
    ASSERT_EQ(in->ReadRow(0, 0, row.data()), CONVERT_OK);
    EXPECT_NEAR(row[128].x, (128 / 255.0f) * (128 / 255.0f), 1e-6) << "read decodes as x * x";
    ASSERT_EQ(out->WriteRow(0, 0, row.data()), CONVERT_OK);
    EXPECT_EQ(dst.bytes, src.bytes);
}

TEST(PixelCodec, ScratchRowOnlyWhenARangeMappingOrGammaIsNeeded) {
    const struct {
        std::uint32_t source, target;
        std::uint32_t targetGamma;
        bool scratch;
    } cases[] = {
        {kRgba8, kRgb565, 0, false},    // same range, no gamma
        {kFloat4, kHalf4, 0, false},    // both floating point
        {kRgba8, kFloat4, 0, false},    // a float target takes any range as it is
        {kFloat4, kRgba8, 0, true},     // float into [0,1]: clamped
        {kSigned88, kRgba8, 0, true},   // [-1,1] into [0,1]
        {kRgba8, kSigned88, 0, true},
        {kRgba8, kRgb565, 1, true},     // gamma-encoded target
    };
    for (const auto& c : cases) {
        TestSurface src(c.source, 16, 4, 1);
        TestSurface dst(c.target, 16, 4, 1);
        dst.desc.gamma = c.targetGamma;
        auto in = src.Codec();
        auto out = dst.Codec();
        ASSERT_TRUE(in && out);
        ASSERT_EQ(out->PrepareConversion(*in), CONVERT_OK);
        EXPECT_EQ(out->HasScratchRow(), c.scratch) << std::hex << c.source << " -> " << c.target;
    }
}

TEST(PixelCodec, ConversionMapsSourceRangeIntoTheTargets) {
    using R = RangeKind;
    const struct {
        R to, from;
        FloatPixel in, out;
    } cases[] = {
        {R::Unsigned, R::Signed, {-1, 0, 1, 0.25f}, {0, 0.5f, 1, 0.25f}},
        {R::Unsigned, R::SignedAll, {-1, 0, 1, -1}, {0, 0.5f, 1, 0}},
        {R::Unsigned, R::Float, {-3, 0.5f, 9, 2}, {0, 0.5f, 1, 1}},
        {R::Signed, R::Unsigned, {0, 0.5f, 1, 0.25f}, {-1, 0, 1, 0.25f}},
        {R::Signed, R::SignedAll, {-1, 0.5f, 1, -1}, {-1, 0.5f, 1, 0}},
        {R::Signed, R::Float, {-3, 0.5f, 9, -2}, {-1, 0.5f, 1, 0}},
        {R::SignedAll, R::Unsigned, {0, 0.5f, 1, 0}, {-1, 0, 1, -1}},
        {R::SignedAll, R::Signed, {-1, 0.5f, 1, 0}, {-1, 0.5f, 1, -1}},
        {R::SignedAll, R::Float, {-3, 0.5f, 9, 2}, {-1, 0.5f, 1, 1}},
    };
    for (const auto& c : cases) {
        FloatPixel p = c.in;
        PixelCodec::MapRange(p, c.to, c.from);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Component(p, i), Component(c.out, i)) << int(c.to) << " <- " << int(c.from) << " component " << i;
    }
}

TEST(PixelCodec, SignedSourceIntoUnsignedTargetThroughTheCodecs) {
    TestSurface src(kSigned88, 2, 2, 1);
    src.SetWord(0, 0, 0x8181);  // (-1, -1)
    src.SetWord(1, 0, 0x7F00);  // (0, 1)
    TestSurface dst(kRgba8, 4, 2, 1);
    auto in = src.Codec();
    auto out = dst.Codec();
    ASSERT_TRUE(in && out);
    ASSERT_EQ(out->PrepareConversion(*in), CONVERT_OK);
    FloatPixel row[2];
    ASSERT_EQ(in->ReadRow(0, 0, row), CONVERT_OK);
    ASSERT_EQ(out->WriteRow(0, 0, row), CONVERT_OK);
    // z and w are the signed format's constant 1: z maps to 1, w is copied.
    EXPECT_EQ(dst.Word(0), 0xFFFF0000u);
    EXPECT_EQ(dst.Word(1), 0xFFFFFF80u);
}

TEST(PixelCodec, BoxSelectsPixelsOfALargerSurface) {
    TestSurface s(kRgba8, 4, 4, 3, 2);
    for (std::uint32_t z = 0; z < 2; ++z)
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) s.Pixel(x, y, z)[0] = static_cast<std::uint8_t>(100 * z + 10 * y + x);
    s.desc.box = SurfaceBox{1, 1, 3, 3, 1, 2};
    auto codec = s.Codec();
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->Width(), 2u);
    EXPECT_EQ(codec->Height(), 2u);
    EXPECT_EQ(codec->Depth(), 1u);
    FloatPixel row[2];
    ASSERT_EQ(codec->ReadRow(1, 0, row), CONVERT_OK);
    EXPECT_NEAR(row[0].x * 255, 121, 1e-3);
    EXPECT_NEAR(row[1].x * 255, 122, 1e-3);

    const auto before = s.bytes;
    FloatPixel white[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    ASSERT_EQ(codec->WriteRow(0, 0, white), CONVERT_OK);
    for (std::size_t i = 0; i < s.bytes.size(); i += 4) {
        const bool inside = (i == 4 * (12 + 4 + 1)) || (i == 4 * (12 + 4 + 2));
        EXPECT_EQ(s.bytes[i] != before[i], inside) << "pixel " << i / 4;
    }
    // Rows and slices outside the box are refused.
    EXPECT_EQ(codec->ReadRow(2, 0, row), CONVERT_E_INVALIDARG);
    EXPECT_EQ(codec->WriteRow(0, 1, white), CONVERT_E_INVALIDARG);
}

TEST(PixelCodec, FactoryRefusals) {
    struct Case {
        const char* what;
        std::uint32_t format;
        SurfaceBox box;
    };
    const Case cases[] = {
        {"unknown format", 0x12345678, {0, 0, 4, 4, 0, 1}},
        {"right before left", kRgba8, {3, 0, 1, 4, 0, 1}},
        {"bottom before top", kRgba8, {0, 3, 4, 1, 0, 1}},
        {"back before front", kRgba8, {0, 0, 4, 4, 1, 0}},
    };
    std::vector<std::uint8_t> bytes(256);
    for (const auto& c : cases) {
        SurfaceDesc d;
        d.data = bytes.data();
        d.format = c.format;
        d.rowPitch = 16;
        d.slicePitch = 64;
        d.box = c.box;
        d.errorDiffusion = 1;
        EXPECT_EQ(CreatePixelCodec(d), nullptr) << c.what;
    }
}

TEST(PixelCodec, TiledCodeSelectsTheSameCodec) {
    TestSurface plain(kRgb565, 2, 1, 1);
    TestSurface tiled(kRgb565 | 0x100, 2, 1, 1);
    FloatPixel p{0.2f, 0.6f, 0.9f, 1};
    FloatPixel q = p;
    ASSERT_EQ(plain.Codec()->WriteRow(0, 0, &p), CONVERT_OK);
    ASSERT_EQ(tiled.Codec()->WriteRow(0, 0, &q), CONVERT_OK);
    EXPECT_EQ(plain.bytes, tiled.bytes);
    EXPECT_EQ(tiled.Codec()->Format(), kRgb565);
}

TEST(PixelCodec, EveryFailedAllocationIsReportedAndLeaksNothing) {
    // A target with diffusion and a range mapping takes two buffers (error
    // row at creation, scratch row when prepared); a pair codec takes its
    // line at creation.
    const std::int64_t baseline = ConversionAllocOutstanding();
    for (std::uint32_t n = 1; n <= 3; ++n) {
        TestSurface src(kSigned88, 2, 8, 2);
        TestSurface dst(kRgba8, 4, 8, 2);
        dst.desc.errorDiffusion = 1;
        auto in = src.Codec();
        ASSERT_NE(in, nullptr);
        SetConversionAllocFailure(n);
        auto out = dst.Codec();
        if (n == 1) {
            EXPECT_EQ(out, nullptr);
        } else {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->PrepareConversion(*in), n == 2 ? CONVERT_E_OUTOFMEMORY : CONVERT_OK) << n;
        }
        SetConversionAllocFailure(0);
    }
    {
        TestSurface pairs(0x1A20004B, 2, 4, 1);
        SetConversionAllocFailure(1);
        EXPECT_EQ(pairs.Codec(), nullptr);
        SetConversionAllocFailure(0);
    }
    {
        // Gamma without PrepareConversion: the scratch row is taken at the
        // first write; when that fails the row is refused and nothing stored.
        TestSurface s(kRgba8, 4, 2, 1, 1, 0xAB);
        s.desc.gamma = 1;
        auto codec = s.Codec();
        ASSERT_NE(codec, nullptr);
        SetConversionAllocFailure(1);
        FloatPixel row[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
        EXPECT_EQ(codec->WriteRow(0, 0, row), CONVERT_E_OUTOFMEMORY);
        SetConversionAllocFailure(0);
        EXPECT_EQ(s.bytes, std::vector<std::uint8_t>(8, 0xAB));
    }
    EXPECT_EQ(ConversionAllocOutstanding(), baseline);
}

TEST(PixelCodec, GammaAppliesToColourOrToTheLuminanceInW) {
    // Unsigned and float formats decode x, y, z; the signed format with its
    // luminance in w decodes w; other signed formats carry no gamma.
    const struct {
        std::uint32_t format, bytes;
        std::uint64_t word;
        bool gamma;
        FloatPixel expected;
    } cases[] = {
        {kRgba8, 4, 0x80FF8000, true, {0, float(std::pow(128 / 255.0, 2.2)), 1, 128 / 255.0f}},
        {0x2A200A45, 2, (32u << 10) | (15u << 5) | 15u, true, {1, 1, 1, float(std::pow(32 / 63.0, 2.2))}},
        {0x2A200B45, 2, (32u << 10), true, {0, 0, 1, float(std::pow(32 / 63.0, 2.2))}},  // tiled code too
        {kSigned88, 2, 0x407F, false, {1, 64 / 127.0f, 1, 1}},
        {0x1A20AA86, 4, 0x40000000, false, {0, 0, 0, 64 / 127.0f}},
    };
    for (const auto& c : cases) {
        TestSurface s(c.format, c.bytes, 1, 1);
        s.SetWord(0, 0, c.word);
        s.desc.gamma = 1;
        auto codec = s.Codec();
        ASSERT_NE(codec, nullptr);
        EXPECT_EQ(codec->Gamma(), c.gamma) << std::hex << c.format;
        FloatPixel p;
        ASSERT_EQ(codec->ReadRow(0, 0, &p), CONVERT_OK);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(Component(p, i), Component(c.expected, i), 3e-3) << std::hex << c.format << " component " << i;
    }
}

TEST(PixelCodec, KeyIsComparedWithStoredValuesBeforeGammaDecoding) {
    TestSurface s(kRgba8, 4, 2, 1);
    s.desc.gamma = 1;
    s.desc.keyColor = 0xFF808080;
    s.SetWord(0, 0, 0xFF808080);
    s.SetWord(1, 0, 0xFF818181);
    auto codec = s.Codec();
    ASSERT_NE(codec, nullptr);
    FloatPixel row[2];
    ASSERT_EQ(codec->ReadRow(0, 0, row), CONVERT_OK);
    EXPECT_EQ(row[0].x, 0.0f);
    EXPECT_EQ(row[0].w, 0.0f);
    EXPECT_NEAR(row[1].x, std::pow(129 / 255.0, 2.2), 3e-3);
    EXPECT_EQ(row[1].w, 1.0f);
}

}  // namespace
}  // namespace tesk
