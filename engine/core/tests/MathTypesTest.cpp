/*
 * Checks small value types: the scale that fits one Vector2 into another, normalization,
 * FloatInterval ordering and random draws, AABB2d edge rules, and reading IntVector2, Vector2 and
 * Rgba from text, including that bad text throws without changing the value.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/ParseBuffer.h"
#include "engine/core/Random.h"
#include "engine/core/math/IntVector2.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/FloatInterval.h"
#include "engine/core/math/Vector2.h"

namespace tesk {
namespace {

TEST(Vector2, FitScaleAndNormalize) {
  // The smaller axis ratio wins: 1024/910 is about 1.12527 and 768/512 is 1.5.
  EXPECT_NEAR(Vector2(910, 512).GetFitScale(Vector2(1024, 768)), 1.12527f, 1e-5f);
  // A zero component gives 0 instead of the other axis's ratio.
  EXPECT_EQ(Vector2(0, 512).GetFitScale(Vector2(1024, 768)), 0.0f);
  Vector2 v(3, 4);
  // Normalize answers the length before scaling: 3-4-5 gives 5.
  EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
  EXPECT_FLOAT_EQ(v.Length(), 1.0f);
  Vector2 zero;
  EXPECT_EQ(zero.Normalize(), 0.0f);
  EXPECT_EQ(zero, Vector2());
}

TEST(FloatInterval, OrdersItsEndsAndDrawsInsideThem) {
  FloatInterval i(5.0f, 2.0f);
  EXPECT_EQ(i.min, 2.0f);
  EXPECT_EQ(i.max, 5.0f);
  // Seeding makes the thousand draws repeatable from run to run.
  SeedRandom(3);
  for (int n = 0; n < 1000; ++n) {
    const float v = i.GetRandom();
    ASSERT_TRUE(i.Contains(v)) << v;
  }
  EXPECT_EQ(FloatInterval(4.0f).GetRandom(), 4.0f);
}

TEST(AABB2d, ContainsItsEdgesAndOverlapsTouchingBoxes) {
  AABB2d box(0, 0, 910, 512);
  EXPECT_TRUE(box.Contains({910, 512}));
  EXPECT_FALSE(box.Contains({910.5f, 0}));
  EXPECT_TRUE(box.Overlaps(AABB2d(910, 0, 1000, 10)));
  EXPECT_FALSE(box.Overlaps(AABB2d(911, 0, 1000, 10)));
  EXPECT_EQ(box.GetCenter(), Vector2(455, 256));
}

TEST(TextForms, VectorsAndColoursReadTheirWrittenForms) {
  IntVector2 iv;
  iv.SetFromString("( 10.9, -3.7 )");
  // Fractions are dropped toward zero: 10.9 gives 10 and -3.7 gives -3.
  EXPECT_EQ(iv, IntVector2(10, -3));
  iv.SetFromString("9999999999 -5");  // beyond the int range: held at its end
  EXPECT_EQ(iv.x, 2147483647);

  std::istringstream vin("(1.5, 2)");
  Vector2 v;
  v.SetFromStream(vin);
  EXPECT_EQ(v, Vector2(1.5f, 2.0f));
  EXPECT_EQ(Vector2(IntVector2(3, -4)), Vector2(3.0f, -4.0f));

  std::istringstream cin3("(10, 20, 30)");
  Rgba c;
  c.SetFromStream(cin3);
  // With three components alpha defaults to 255.
  EXPECT_EQ(c, Rgba(10, 20, 30, 255));
  std::istringstream cin4("(10, 20, 30, 40)");
  c.SetFromStream(cin4);
  EXPECT_EQ(c, Rgba(10, 20, 30, 40));
}

TEST(TextForms, BadTextThrowsAndKeepsTheValue) {
  IntVector2 iv(1, 2);
  EXPECT_THROW(iv.SetFromString("abc"), SyntaxErrorException);
  EXPECT_EQ(iv, IntVector2(1, 2));
  Rgba c(1, 2, 3, 4);
  std::istringstream bad("red");
  EXPECT_THROW(c.SetFromStream(bad), SyntaxErrorException);
  EXPECT_EQ(c, Rgba(1, 2, 3, 4));
}

}  // namespace
}  // namespace tesk
