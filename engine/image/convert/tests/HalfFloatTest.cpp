// 16-bit floats as float values: known values both ways, rounding to
// nearest even, the saturation of large values, and the row and strided forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/image/convert/HalfFloat.h"

namespace tesk {
namespace {

TEST(HalfFloat, KnownValuesFromFloat) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        std::uint16_t half;
    } cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.5f, 0x3800},
        {65504.0f, 0x7BFF},
        {131008.0f, 0x7FFF},              // exponent 31 is an ordinary exponent
        {1e10f, 0x7FFF},                  // too large: the largest half
        {-1e10f, 0xFFFF},
        {inf, 0x7FFF},
        {-inf, 0xFFFF},
        {std::numeric_limits<float>::quiet_NaN(), 0x7FFF},
        {std::ldexp(1.0f, -24), 0x0001},  // smallest denormal
        {std::ldexp(1.0f, -25), 0x0000},  // half way to it: ties to even
        {std::ldexp(3.0f, -25), 0x0002},  // 1.5 denormal steps: ties to even
        {std::ldexp(1.0f, -14), 0x0400},  // smallest normal
        {1.0f + std::ldexp(1.0f, -11), 0x3C00},       // tie: stays even
        {1.0f + 3 * std::ldexp(1.0f, -11), 0x3C02},   // tie: rounds up to even
        {1.0f + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -20), 0x3C01},
        {std::ldexp(1.0f, -40), 0x0000},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToHalf(c.in), c.half) << c.in;
}

TEST(HalfFloat, KnownValuesToFloat) {
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x7FFF), 131008.0f);
    EXPECT_EQ(HalfToFloat(0x7C00), 65536.0f);
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x03FF), std::ldexp(1023.0f, -24));
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_EQ(HalfToFloat(0x8000), 0.0f);
}

TEST(HalfFloat, RowAndStridedFormsAgreeWithSingleValues) {
    const float values[5] = {1.0f, -0.25f, 3.5f, 1e-6f, 70000.0f};
    unsigned char halves[10];
    FloatRowToHalf(halves, values, 5);
    for (int i = 0; i < 5; ++i) {
        const std::uint16_t h = static_cast<std::uint16_t>(halves[2 * i] | (halves[2 * i + 1] << 8));
        EXPECT_EQ(h, FloatToHalf(values[i])) << i;
    }
    float back[5];
    HalfRowToFloat(back, halves, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(back[i], HalfToFloat(FloatToHalf(values[i]))) << i;

    // Strided: every second float of an interleaved array, halves 4 bytes apart.
    float interleaved[6] = {1.0f, 9.0f, 2.0f, 9.0f, 4.0f, 9.0f};
    unsigned char spaced[12] = {};
    FloatToHalf(3, spaced, 4, interleaved, 8);
    EXPECT_EQ(spaced[4] | (spaced[5] << 8), 0x4000);
    EXPECT_EQ(spaced[6], 0);
    float out[6] = {};
    HalfToFloat(3, out, 8, spaced, 4);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 2.0f);
    EXPECT_EQ(out[4], 4.0f);
    EXPECT_EQ(out[1], 0.0f);
}

}  // namespace
}  // namespace tesk
