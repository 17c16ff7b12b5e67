/*
 * Tests ApplyParametricShape, which clamps a parameter t and bends it in place according to the
 * shape. GetParametricShapeByName maps case-insensitive names to shapes and throws TeskException
 * for unknown ones. The Interpolate functions blend scalars, Vector2 values and colours through a
 * shape, and colour channels are held within their limits. An unrecognized interpolation type
 * raises a TeskException naming the function, the type and the inputs.
 */
#include "engine/core/Interpolation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/TeskException.h"

namespace tesk {
namespace {

TEST(Interpolation, ShapesClampAndBendTheParameter) {
  struct Case {
    int shape;
    float t;
    float expected;
  };
  // t is clamped to [0,1] first: linear 1.5 gives 1, bounce −1 gives 0. ThinkOfAName gives 0.25 at
  // 0 and 0 at 1/3. Bounce overshoots to 1.2 at 0.75, and the unknown shape 7 only clamps.
  const Case cases[] = {
      {kShapeLinear, 0.3f, 0.3f},        {kShapeLinear, 1.5f, 1.0f},
      {kShapeCosine, 2.0f, 1.0f},        {kShapeCosine, 0.5f, 0.5f},
      {kShapeCosine, 0.0f, 0.0f},        {kShapeThinkOfAName, 0.0f, 0.25f},
      {kShapeThinkOfAName, 1.0f / 3.0f, 0.0f}, {kShapeThinkOfAName, 1.0f, 1.0f},
      {kShapeBounce, -1.0f, 0.0f},       {kShapeBounce, 0.375f, 0.6f},
      {kShapeBounce, 0.75f, 1.2f},       {kShapeBounce, 1.0f, 1.0f},
      {7, 1.5f, 1.0f},                   {7, 0.4f, 0.4f},
  };
  for (const Case& c : cases) {
    float t = c.t;
    ApplyParametricShape(c.shape, t);
    EXPECT_NEAR(t, c.expected, 1e-6f) << "shape " << c.shape << " t " << c.t;
  }
  // ThinkOfAName ends on exactly 1.
  float end = 1.0f;
  ApplyParametricShape(kShapeThinkOfAName, end);
  EXPECT_EQ(end, 1.0f);
}

TEST(Interpolation, ShapeNamesIgnoreCase) {
  EXPECT_EQ(GetParametricShapeByName("linear"), kShapeLinear);
  EXPECT_EQ(GetParametricShapeByName("cosine"), kShapeCosine);
  EXPECT_EQ(GetParametricShapeByName("THINKOFANAME"), kShapeThinkOfAName);
  EXPECT_EQ(GetParametricShapeByName("BOUNCE"), kShapeBounce);
  try {
    GetParametricShapeByName("Sine");
    FAIL() << "no error";
  } catch (const TeskException& e) {
    // The message names the function and the rejected name as given.
    EXPECT_NE(e.GetMessage().find("GetParametricShapeByName : Invalid parametric shape Sine"),
              std::string::npos);
  }
}

TEST(Interpolation, BlendsScalarsVectorsAndColours) {
  // 2 + (4 − 2) × 0.25 = 2.5.
  EXPECT_FLOAT_EQ(InterpolateScalar(kInterpolationLinear, 2.0f, 4.0f, 0.25f, kShapeLinear), 2.5f);
  // Scalars and vectors follow an overshooting shape.
  EXPECT_FLOAT_EQ(InterpolateScalar(kInterpolationLinear, 0.0f, 10.0f, 0.75f, kShapeBounce), 12.0f);
  // Cosine maps 0.5 to 0.5, so the result is the midpoint (5, 15).
  const Vector2 v = InterpolateVector2(kInterpolationLinear, Vector2(0, 10), Vector2(10, 20), 0.5f,
                                       kShapeCosine);
  EXPECT_FLOAT_EQ(v.x, 5.0f);
  EXPECT_FLOAT_EQ(v.y, 15.0f);

  // 255 × 0.5 = 127.5, and the channel comes out as 127.
  EXPECT_EQ(InterpolateRgba(kInterpolationLinear, Rgba(0, 0, 0, 255), Rgba(255, 255, 255, 255),
                            0.5f, kShapeLinear),
            Rgba(127, 127, 127, 255));
}

TEST(Interpolation, ColourOvershootIsHeldAtTheChannelLimits) {
  // Bounce reaches 1.2 at t = 0.75: red would be 306 and green -51.
  const Rgba colour = InterpolateRgba(kInterpolationLinear, Rgba(0, 255, 100, 0),
                                      Rgba(255, 0, 200, 10), 0.75f, kShapeBounce);
  // Blue is 100 + 100 × 1.2 = 220 and alpha 0 + 10 × 1.2 = 12; red and green are held at 255 and
  // 0.
  EXPECT_EQ(colour, Rgba(255, 0, 220, 12));
  // t = −3 is not clamped here. Red 10 + 10 × −3 = −20 becomes 0, green 10 + (−10)(−3) = 40, blue
  // 10 + 240 × −3 = −710 becomes 0, and alpha stays 10.
  EXPECT_EQ(LerpRgba(Rgba(10, 10, 10, 10), Rgba(20, 0, 250, 10), -3.0f), Rgba(0, 40, 0, 10));
}

TEST(Interpolation, AnUnknownTypeIsAnAssertionFailureNamingTheRange) {
  struct Case {
    std::function<void()> call;
    std::string message;
  };
  const Case cases[] = {
      {[] { InterpolateScalar(3, 0.0f, 10.0f, 0.5f, kShapeLinear); },
       "InterpolateScalar: unrecognized interpolation type 3; range was (0,10), t=0.5"},
      {[] { InterpolateVector2(1, Vector2(1, 2), Vector2(3, 4), 0.5f, kShapeLinear); },
       "InterpolateVector2: unrecognized interpolation type 1; range was (1,2)->(3,4)"},
      {[] { InterpolateRgba(2, Rgba(1, 2, 3, 4), Rgba(), 0.5f, kShapeLinear); },
       "InterpolateRgba: unrecognized interpolation type 2; value at t=0 was (1,2,3,4)"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // ADD_FAILURE rather than FAIL, so a missing error does not end the loop and the remaining
      // cases still run.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const TeskException& e) {
      EXPECT_NE(e.GetMessage().find(c.message), std::string::npos) << e.GetMessage();
      // Every message also contains "interpolation".
      EXPECT_NE(e.GetMessage().find("interpolation"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tesk
