// The piecewise-linear gamma curve: its breakpoints, ends and the step at
// 192/255, and which components it touches.
#include <gtest/gtest.h>

#include "engine/image/convert/GammaCurve.h"

namespace tesk {
namespace {

struct CurveCase {
    const char* what;
    bool toLinear;
    float in;
    float expected;
};

class GammaCurvePoints : public ::testing::TestWithParam<CurveCase> {};

// Each input is copied into all four components, so x, y and z must all land on the expected
// value, while w must come back bit for bit.
TEST_P(GammaCurvePoints, GivesTheStatedValue) {
    const CurveCase& c = GetParam();
    const FloatPixel p{c.in, c.in, c.in, c.in};
    const FloatPixel r = c.toLinear ? GammaToLinear(p) : LinearToGamma(p);
    EXPECT_FLOAT_EQ(r.x, c.expected) << c.what;
    EXPECT_FLOAT_EQ(r.y, c.expected) << c.what;
    EXPECT_FLOAT_EQ(r.z, c.expected) << c.what;
    EXPECT_EQ(r.w, c.in) << c.what << ": w is never converted";
}

// On the 1023 scale, 32 and 64 keep their codes but 96 becomes 128, so between 64/255 and 96/255
// the curve climbs two linear codes per gamma code.
INSTANTIATE_TEST_SUITE_P(
    Curve, GammaCurvePoints,
    ::testing::Values(CurveCase{"to linear 1", true, 1.0f, 1.0f}, CurveCase{"to linear 0", true, 0.0f, 0.0f},
                      CurveCase{"to linear 64/255", true, 64.0f / 255.0f, 64.0f / 1023.0f},
                      CurveCase{"to linear 32/255", true, 32.0f / 255.0f, 32.0f / 1023.0f},
                      CurveCase{"to linear 96/255", true, 96.0f / 255.0f, 128.0f / 1023.0f},
                      // The fourth segment starts at 516/1023; the third would end at 514/1023.
                      CurveCase{"to linear 192/255 steps", true, 192.0f / 255.0f, 516.0f / 1023.0f},
                      CurveCase{"to gamma 1", false, 1.0f, 1.0f}, CurveCase{"to gamma 0", false, 0.0f, 0.0f},
                      CurveCase{"to gamma 64/1023", false, 64.0f / 1023.0f, 64.0f / 255.0f},
                      CurveCase{"to gamma 32/1023", false, 32.0f / 1023.0f, 32.0f / 255.0f}));

// One code below the step gives 509 and the step itself gives 516: seven codes apart, where the
// third segment's slope alone would give four.
TEST(GammaCurve, StepAt192) {
    const float below = GammaToLinear({191.0f / 255.0f, 0, 0, 0}).x * 1023.0f;
    const float at = GammaToLinear({192.0f / 255.0f, 0, 0, 0}).x * 1023.0f;
    EXPECT_NEAR(below, 509.0f, 1e-3f);  // third segment: 4 x 191 - 256 = 508, + trunc(508 / 256)
    EXPECT_NEAR(at, 516.0f, 1e-3f);
}

// Every 8-bit gamma code comes back within one code through the linear scale.
TEST(GammaCurve, EightBitCodesComeBackWithinOne) {
    // The loop covers all 256 codes, and the tolerance of one is on the 255 scale.
    for (int g = 0; g < 256; ++g) {
        const float linear = GammaToLinear({g / 255.0f, 0, 0, 0}).x;
        const float back = LinearToGamma({linear, 0, 0, 0}).x * 255.0f;
        EXPECT_NEAR(back, static_cast<float>(g), 1.0f) << g;
    }
}

TEST(GammaCurve, MasksSelectComponents) {
    // A component whose type is 3 gets an all-ones mask; every other type gets zero.
    EXPECT_EQ(MaskGammaComponents({3, 0, 3, 1}), (GammaMasks{0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0}));
    FloatPixel p{0.5f, 0.5f, 0.5f, 0.5f};
    ApplyGammaToLinear(p, MaskGammaComponents({0, 3, 0, 3}));
    EXPECT_EQ(p.x, 0.5f);
    EXPECT_NE(p.y, 0.5f);
    EXPECT_EQ(p.z, 0.5f);
    EXPECT_EQ(p.w, 0.5f) << "w stays even when its type is 3";
    FloatPixel q{0.5f, 0.5f, 0.5f, 0.5f};
    ApplyLinearToGamma(q, MaskGammaComponents({3, 3, 3, 3}));
    EXPECT_NE(q.x, 0.5f);
    EXPECT_EQ(q.w, 0.5f);
}

// A shift of 10 divides by 1024, so 1024 gives 1, -512 gives -0.5 and 3 gives 3/1024. Each result
// is a power-of-two fraction that float holds exactly, so exact equality is expected.
TEST(GammaCurve, ScaleByPowerOfTwo) {
    const auto r = ScaleByPowerOfTwo({1024, -512, 3, 0}, 10);
    EXPECT_EQ(r[0], 1.0f);
    EXPECT_EQ(r[1], -0.5f);
    EXPECT_EQ(r[2], 3.0f / 1024.0f);
    EXPECT_EQ(r[3], 0.0f);
}

}  // namespace
}  // namespace tesk
