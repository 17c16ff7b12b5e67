#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/FloatInterval.h"
#include "engine/core/math/Vector2.h"

namespace tesk {
namespace {

TEST(Vector2, FitScaleAndNormalize) {
  EXPECT_NEAR(Vector2(910, 512).GetFitScale(Vector2(1024, 768)), 1.12527f, 1e-5f);
  EXPECT_EQ(Vector2(0, 512).GetFitScale(Vector2(1024, 768)), 0.0f);
  Vector2 v(3, 4);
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

}  // namespace
}  // namespace tesk
