// Reading pixels into floats and writing them back: normalisation of
// unsigned, signed and float fields, rounding, clamping and the 16-bit float.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/image/convert/HalfFloat.h"
#include "engine/image/convert/PixelPacking.h"
#include "engine/image/convert/tests/ConvertTestSupport.h"

namespace tesk {
namespace {

using testing::MakeCode;

// A quiet NaN is fed in as a value and as a threshold. An 8-bit unsigned write expects the largest
// code 255, a 16-bit float write 0x7FFF, and a 32-bit float write the bits of infinity.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Component 0 of one pixel of `code` holding the little-endian `stored`.
float ReadFirst(std::uint32_t code, std::uint32_t stored) {
    // Only the id bits of the code pick the layout. The integer flag and the per-component number
    // types, taken from the same code, pick the normalisation on the next lines.
    const ComponentLayout& l = GetComponentLayout(FormatIdOf(code));
    // Zeroing all 16 bytes means that wider pixels read zeros above the 4 bytes of `stored`.
    std::uint8_t pixel[16] = {};
    // On a little-endian host the low byte of `stored` lands in pixel[0]; for example, a 16-bit
    // 0x7C00 occupies bytes 0 and 1.
    std::memcpy(pixel, &stored, sizeof stored);
    // The unpack scale and offset depend on the number type. MakeCode(2, 1) selects two's
    // complement, so 0x7F (127) reads 127 / 127 = 1.0.
    const auto norm = GetUnpackNormalisation(l, IsUnnormalisedInteger(code), NumberTypesOf(code));
    // Only component 0 is returned, so each read case checks just the lowest field.
    return UnpackPixel(pixel, l, ChooseUnpackFunction(l), norm).x;
}

// The stored word of a pixel of `code` written from `value` in every component,
// with the one-bit rounding of `alphaRef` as ConvertSurface adds it.
std::uint32_t WriteAll(std::uint32_t code, float value, float alphaRef = 0.5f) {
    const ComponentLayout& l = GetComponentLayout(FormatIdOf(code));
    std::uint8_t pixel[16];
    // The 0xCD fill leaves stale bits that the packer must overwrite.
    // PixelWrite.ClearsThePixelBeforePacking relies on this.
    std::memset(pixel, 0xCD, sizeof pixel);
    auto norm = GetPackNormalisation(l, IsUnnormalisedInteger(code), NumberTypesOf(code));
    // The one-bit bias is added on top of the pack bias, so QuantizePixel rounds with their sum.
    // This sum is how alphaRef moves the point at which a one-bit field turns on.
    const Float4 oneBit = GetOneBitRoundingBias(alphaRef, l);
    for (int k = 0; k < 4; ++k) norm.bias[k] += oneBit[k];
    // Every component gets the same value, so masking with mask[0] in the test isolates component
    // 0.
    QuantizePixel(pixel, {value, value, value, value}, l, ChoosePackFunction(l), norm);
    std::uint32_t stored = 0;
    // At most 4 bytes are copied. A 16-bit 5:6:5 pixel copies 2 bytes, and the upper half of
    // `stored` stays 0.
    std::memcpy(&stored, pixel, std::min<std::uint32_t>(4, l.bitsPerPixel / 8));
    return stored;
}

// One read row: a label printed on failure, the full format code, the stored little-endian word,
// and the expected float for component 0.
struct ReadCase {
    const char* what;
    std::uint32_t code;
    std::uint32_t stored;
    float expected;
};

class PixelRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PixelRead, NormalisesTheField) {
    const ReadCase& c = GetParam();
    EXPECT_FLOAT_EQ(ReadFirst(c.code, c.stored), c.expected) << c.what;
}

// Worked cases: two's complement 0x80 is -128, and -128 / 127 is below -1, so it clamps to -1.
// Biased 0 is 0 - 128, which clamps the same way. For the 16-bit float, exponent 31 reads as
// finite, so 0x7C00 is 2^16 and 0x7FFF is 2^16 * 2047 / 1024 = 131008.
INSTANTIATE_TEST_SUITE_P(
    Fields, PixelRead,
    ::testing::Values(ReadCase{"8-bit unsigned 0", MakeCode(2), 0, 0.0f},
                      ReadCase{"8-bit unsigned 255", MakeCode(2), 255, 1.0f},
                      ReadCase{"8-bit two's complement 0x80 clamps", MakeCode(2, 1), 0x80, -1.0f},
                      ReadCase{"8-bit two's complement 0x81", MakeCode(2, 1), 0x81, -1.0f},
                      ReadCase{"8-bit two's complement 0x7F", MakeCode(2, 1), 0x7F, 1.0f},
                      ReadCase{"8-bit two's complement 0", MakeCode(2, 1), 0, 0.0f},
                      ReadCase{"8-bit biased 0x80 is zero", MakeCode(2, 2), 0x80, 0.0f},
                      ReadCase{"8-bit biased 0 clamps", MakeCode(2, 2), 0, -1.0f},
                      ReadCase{"integer flag keeps unsigned value", MakeCode(2, 0, {0, 0, 0, 0}, true), 200, 200.0f},
                      ReadCase{"integer flag keeps signed value", MakeCode(2, 0, {1, 1, 1, 1}, true), 0x80, -128.0f},
                      ReadCase{"16-bit float 0x7C00 is finite", MakeCode(27), 0x7C00, 65536.0f},
                      ReadCase{"16-bit float largest", MakeCode(27), 0x7FFF, 131008.0f},
                      ReadCase{"16-bit float smallest subnormal", MakeCode(27), 0x0001, std::ldexp(1.0f, -24)},
                      ReadCase{"16-bit float -2", MakeCode(27), 0xC000, -2.0f},
                      ReadCase{"32-bit unsigned largest", MakeCode(33), 0xFFFFFFFFu, 1.0f},
                      ReadCase{"32-bit float bits", MakeCode(36), 0x40490FDBu, 3.14159274f}));

struct WriteCase {
    const char* what;
    std::uint32_t code;
    float value;
    float alphaRef;
    std::uint32_t expected;
};

class PixelWrite : public ::testing::TestWithParam<WriteCase> {};

// The expected values cover only component 0's field, so bits belonging to other components never
// affect the comparison.
TEST_P(PixelWrite, StoresTheCode) {
    const WriteCase& c = GetParam();
    const std::uint32_t mask = GetComponentLayout(FormatIdOf(c.code)).mask[0];
    EXPECT_EQ(WriteAll(c.code, c.value, c.alphaRef) & mask, c.expected) << c.what;
}

// Traced values: 0.5 * 255 + 0.5 = 128. Signed -1 scales to -127, which is 0x81 in 8 bits. Integer
// -500 clamps to -127, also 0x81. Infinity and NaN become 0x7FFF. 1 + 2^-11 lies halfway between
// 0x3C00 and 0x3C01, so ties-to-even keeps 0x3C00. In the 24-bit field, component 0 sits above 8
// low bits.
INSTANTIATE_TEST_SUITE_P(
    Fields, PixelWrite,
    ::testing::Values(WriteCase{"0.5 rounds away from zero", MakeCode(2), 0.5f, 0.5f, 128},
                      WriteCase{"1.0 is 255", MakeCode(2), 1.0f, 0.5f, 255},
                      WriteCase{"above 1 clamps", MakeCode(2), 7.0f, 0.5f, 255},
                      WriteCase{"below 0 clamps", MakeCode(2), -3.0f, 0.5f, 0},
                      WriteCase{"NaN becomes the largest code", MakeCode(2), kNaN, 0.5f, 255},
                      WriteCase{"signed -1 is one above the most negative", MakeCode(2, 1), -1.0f, 0.5f, 0x81},
                      WriteCase{"signed 1 is m - 1", MakeCode(2, 1), 1.0f, 0.5f, 0x7F},
                      WriteCase{"signed 0 is 0", MakeCode(2, 1), 0.0f, 0.5f, 0},
                      WriteCase{"biased 0 is m", MakeCode(2, 2), 0.0f, 0.5f, 0x80},
                      WriteCase{"integer flag clamps to the field", MakeCode(2, 0, {0, 0, 0, 0}, true), 300.0f, 0.5f,
                                255},
                      WriteCase{"integer flag signed clamps to -(m - 1)", MakeCode(2, 0, {1, 1, 1, 1}, true), -500.0f,
                                0.5f, 0x81},
                      WriteCase{"16-bit float infinity", MakeCode(27), kInf, 0.5f, 0x7FFF},
                      WriteCase{"16-bit float NaN", MakeCode(27), kNaN, 0.5f, 0x7FFF},
                      WriteCase{"16-bit float 1e-30 is zero", MakeCode(27), 1.0e-30f, 0.5f, 0},
                      WriteCase{"16-bit float 2^-24", MakeCode(27), std::ldexp(1.0f, -24), 0.5f, 0x0001},
                      WriteCase{"16-bit float -1", MakeCode(27), -1.0f, 0.5f, 0xBC00},
                      WriteCase{"16-bit float rounds ties to even", MakeCode(27), 1.0f + std::ldexp(1.0f, -11),
                                0.5f, 0x3C00},
                      // Beyond 2^31: kept through a 64-bit integer, not undefined.
                      WriteCase{"unnormalised 3e9 in 32 bits", MakeCode(33, 0, {0, 0, 0, 0}, true), 3.0e9f, 0.5f,
                                3000000000u},
                      // Odd codes above 2^23: the rounding's half does not round to even.
                      WriteCase{"2^24 - 1 exact in a 32-bit field", MakeCode(33, 0, {0, 0, 0, 0}, true), 16777215.0f,
                                0.5f, 16777215u},
                      WriteCase{"odd code above 2^23 in a 24-bit field", MakeCode(22, 0, {0, 0, 0, 0}, true),
                                8388609.0f, 0.5f, 8388609u << 8},
                      // 1.0 scales to 2^32: kept at the largest code, not wrapped to 0.
                      WriteCase{"1.0 in a 32-bit field", MakeCode(33), 1.0f, 0.5f, 0xFFFFFFFFu},
                      // A float field is not truncated: its bits are stored.
                      WriteCase{"float 1e30 kept", MakeCode(36), 1.0e30f, 0.5f, std::bit_cast<std::uint32_t>(1.0e30f)},
                      WriteCase{"float NaN becomes infinity", MakeCode(36), kNaN, 0.5f, 0x7F800000u}));

// One-bit fields (the alpha of 5:5:5:1) are 1 exactly from alphaRef on.
TEST(PixelWriteOneBit, SetFromAlphaRef) {
    // The top bit, 0x8000, of this 16-bit pixel is the one-bit alpha field checked below.
    const std::uint32_t code = MakeCode(3);
    const std::uint32_t alphaBit = 0x8000;
    struct Case {
        float value, alphaRef;
        bool set;
    };
    // Each value at or above its alphaRef sets the bit, and anything below it leaves the bit
    // clear. The bit is set even for 0.0 against alphaRef 0.
    for (const Case& c : {Case{0.3f, 0.3f, true}, Case{0.29f, 0.3f, false}, Case{0.5f, 0.5f, true},
                          Case{0.49f, 0.5f, false}, Case{1.0f, 0.9f, true}, Case{0.0f, 0.0f, true},
                          // At alphaRef 1 the bias makes 0 round to -1, which must not wrap to 1.
                          Case{0.0f, 1.0f, false}, Case{0.99f, 1.0f, false}, Case{1.0f, 1.0f, true}}) {
        // Every component is written with the same value, but only the alpha bit is compared.
        EXPECT_EQ((WriteAll(code, c.value, c.alphaRef) & alphaBit) != 0, c.set)
            << c.value << " against " << c.alphaRef;
    }
    // A NaN threshold does not crash the conversion of the component.
    WriteAll(code, 0.5f, kNaN);
    // Like the NaN call, a huge threshold is checked only for finishing; its stored result is not
    // compared.
    WriteAll(code, 0.5f, 1.0e30f);
}

TEST(PixelWrite, ClearsThePixelBeforePacking) {
    // 5:6:5: the three fields land in their bits, nothing of the old bytes stays.
    const std::uint32_t stored = WriteAll(MakeCode(4), 0.0f);
    // 5:6:5 covers all 16 bits, so writing 0 must leave none of the 0xCD fill behind.
    EXPECT_EQ(stored & 0xFFFF, 0u);
}

// Every one of the 65536 half patterns, including 0x7C00 to 0x7FFF, must survive the trip to float
// bits and back unchanged.
TEST(HalfFloat, EveryHalfSurvivesTheTripThroughAFloat) {
    for (std::uint32_t h = 0; h < 0x10000; ++h) {
        const std::uint32_t bits = HalfToFloatBits(static_cast<std::uint16_t>(h));
        // ASSERT stops at the first mismatch instead of reporting thousands of failures.
        ASSERT_EQ(FloatBitsToHalf(bits), h) << std::hex << h;
    }
}

TEST(HalfFloat, SubnormalsAndSignedZero) {
    // 0x0200 is subnormal: its mantissa 512 times 2^-24 gives 2^-15.
    EXPECT_EQ(std::bit_cast<float>(HalfToFloatBits(0x0200)), std::ldexp(1.0f, -15));
    EXPECT_EQ(HalfToFloatBits(0x8000), 0x80000000u);
    // 0x03FF is the largest subnormal, 1023 * 2^-24.
    EXPECT_EQ(std::bit_cast<float>(HalfToFloatBits(0x03FF)), std::ldexp(1023.0f, -24));
    EXPECT_EQ(FloatBitsToHalf(std::bit_cast<std::uint32_t>(-0.0f)), 0x8000);
    // 2^-25 is exactly half of the smallest subnormal. The tie falls between 0 and 0x0001, and the
    // even pattern 0 wins.
    EXPECT_EQ(FloatBitsToHalf(std::bit_cast<std::uint32_t>(std::ldexp(1.0f, -25))), 0);  // tie to even: 0
}

TEST(PixelPacking, CountLeadingZeros) {
    EXPECT_EQ(CountLeadingZeros(0), 32u);
    EXPECT_EQ(CountLeadingZeros(1), 31u);
    EXPECT_EQ(CountLeadingZeros(0x80000000u), 0u);
    // 0x3FF has 10 significant bits, and 32 - 10 = 22.
    EXPECT_EQ(CountLeadingZeros(0x3FF), 22u);
}

// Ids 27 and 28 get the half-float variants. Id 36 (32-bit float, stored as raw bits) uses the
// plain 32-bit unpacker.
TEST(PixelPacking, ChoosesHalfFunctionsOnlyForSixteenBitFloatFields) {
    EXPECT_EQ(ChooseUnpackFunction(GetComponentLayout(2)), &UnpackComponents8);
    EXPECT_EQ(ChooseUnpackFunction(GetComponentLayout(4)), &UnpackComponents16);
    EXPECT_EQ(ChooseUnpackFunction(GetComponentLayout(6)), &UnpackComponents32);
    EXPECT_EQ(ChooseUnpackFunction(GetComponentLayout(27)), &UnpackHalfComponents16);
    EXPECT_EQ(ChooseUnpackFunction(GetComponentLayout(28)), &UnpackHalfComponents32);
    EXPECT_EQ(ChooseUnpackFunction(GetComponentLayout(36)), &UnpackComponents32);
    EXPECT_EQ(ChoosePackFunction(GetComponentLayout(29)), &PackHalfComponents16);
    // Ids 13 and 18 name no storage word, so no function is chosen and the pixel path cannot
    // handle them.
    EXPECT_EQ(ChooseUnpackFunction(GetComponentLayout(13)), nullptr);
    EXPECT_EQ(ChoosePackFunction(GetComponentLayout(18)), nullptr);
}

// Storage words other than the first: 16:16:16:16 reads component k from word k.
TEST(PixelPacking, ComponentsInSeparateWords) {
    // In layout 26, each component has its own 16-bit word.
    const ComponentLayout& l = GetComponentLayout(26);
    const std::uint16_t words[4] = {0, 0xFFFF, 0x8000, 1};
    Component4 raw;
    // The words are read through their bytes, so the extreme values 0, 0xFFFF and 0x8000 must come
    // out raw, without scaling.
    UnpackComponents16(raw, reinterpret_cast<const std::uint8_t*>(words), l);
    EXPECT_EQ(raw, (Component4{0, 0xFFFF, 0x8000, 1}));
    std::uint16_t back[4] = {};
    // Packing the raw values into a zeroed buffer must rebuild the original bytes exactly.
    PackComponents16(reinterpret_cast<std::uint8_t*>(back), raw, l);
    EXPECT_EQ(std::memcmp(back, words, sizeof words), 0);
}

}  // namespace
}  // namespace tesk
