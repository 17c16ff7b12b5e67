/*
 * Table-driven tests of the collision helpers. SolveQuadratic and IntersectLineCircle return a
 * root or hit count and write only that many outputs. LineSegment is built from a start and an
 * offset, so a zero offset is a single point. The sweep functions return the fraction of a
 * movement travelled before first contact: 0 when already touching, 1 when nothing is hit.
 * Sentinel starting values show which outputs a call leaves untouched.
 */
#include "engine/core/CollisionGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tesk {
namespace {

TEST(CollisionGeometry, SolveQuadraticCountsRealRoots) {
  struct Case {
    double a, b, c;
    int count;
    float x1, x2;
  };
  // x1 = (-b + sqrt(D)) / 2a and x2 = (-b - sqrt(D)) / 2a. For 1, -3, 2: D = 1, so x1 = 2 and x2 =
  // 1. For -2, 0, 8 the negative a gives x1 = -2. A double root writes only x1.
  const Case cases[] = {
      {1, -3, 2, 2, 2.0f, 1.0f},
      {1, 2, 1, 1, -1.0f, 99.0f},
      {1, 0, 1, 0, 99.0f, 99.0f},
      {-2, 0, 8, 2, -2.0f, 2.0f},
      // No quadratic at all: no root, nothing written (never a division by
      // zero).
      {0, 2, 1, 0, 99.0f, 99.0f},
      {0, 0, 0, 0, 99.0f, 99.0f},
  };
  for (const Case& c : cases) {
    float x1 = 99.0f, x2 = 99.0f;
    EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, x1, x2), c.count) << c.a << " " << c.b << " " << c.c;
    EXPECT_FLOAT_EQ(x1, c.x1);
    EXPECT_FLOAT_EQ(x2, c.x2);
  }
}

// Arguments are a radius, then a, b, c of the line a*x + b*y + c = 0 around a circle at the
// origin. For example x = 0.5 on the unit circle gives y = ±sqrt(0.75), with the positive root
// first.
TEST(CollisionGeometry, LineMeetsCircle) {
  Vector2 p1, p2;
  ASSERT_EQ(IntersectLineCircle(1.0, 1.0, 0.0, -0.5, p1, p2), 2);  // x = 0.5
  EXPECT_FLOAT_EQ(p1.x, 0.5f);
  EXPECT_FLOAT_EQ(p2.x, 0.5f);
  EXPECT_NEAR(p1.y, 0.8660254f, 1e-6f);
  EXPECT_NEAR(p2.y, -0.8660254f, 1e-6f);

  ASSERT_EQ(IntersectLineCircle(1.0, 0.0, 1.0, -1.0, p1, p2), 1);  // y = 1, tangent
  EXPECT_FLOAT_EQ(p1.x, 0.0f);
  EXPECT_FLOAT_EQ(p1.y, 1.0f);

  ASSERT_EQ(IntersectLineCircle(2.0, 1.0, 1.0, 0.0, p1, p2), 2);  // y = -x
  EXPECT_NEAR(p1.x, -p1.y, 1e-6f);
  EXPECT_NEAR(p1.x * p1.x + p1.y * p1.y, 4.0f, 1e-5f);

  EXPECT_EQ(IntersectLineCircle(1.0, 0.0, 1.0, -2.0, p1, p2), 0);  // y = 2, outside
  // a = b = 0 describes no line, so there are no hits.
  EXPECT_EQ(IntersectLineCircle(1.0, 0.0, 0.0, 1.0, p1, p2), 0);   // no line
}

TEST(CollisionGeometry, ProjectionAndDistanceToASegment) {
  const LineSegment segment(Vector2(0, 0), Vector2(10, 0));
  // The parameter is not clamped: x = 15 on a segment of length 10 gives 1.5.
  EXPECT_FLOAT_EQ(segment.ProjectParameter(Vector2(15, 3)), 1.5f);
  EXPECT_FLOAT_EQ(segment.ProjectParameter(Vector2(-5, 3)), -0.5f);

  struct Case {
    Vector2 point;
    float distanceSquared;
    float t;
  };
  // Here t is clamped to [0, 1]. (-3, 4) is nearest the start and (13, -4) is nearest the end at
  // (10, 0); both are 3-4-5 triangles, so the distance squared is 25.
  const Case cases[] = {
      {Vector2(5, 3), 9.0f, 0.5f},
      {Vector2(-3, 4), 25.0f, 0.0f},
      {Vector2(13, -4), 25.0f, 1.0f},
      {Vector2(2.5f, 0), 0.0f, 0.25f},
  };
  for (const Case& c : cases) {
    float t = -1.0f;
    EXPECT_FLOAT_EQ(segment.DistanceSquaredToPoint(c.point, &t), c.distanceSquared);
    EXPECT_FLOAT_EQ(t, c.t);
  }

  // A zero offset projects to t = 0, so the distance is to (1, 1): 3² + 4² = 25.
  const LineSegment point(Vector2(1, 1), Vector2(0, 0));
  EXPECT_EQ(point.ProjectParameter(Vector2(4, 5)), 0.0f);
  float t = -1.0f;
  EXPECT_FLOAT_EQ(point.DistanceSquaredToPoint(Vector2(4, 5), &t), 25.0f);
  EXPECT_EQ(t, 0.0f);
}

TEST(CollisionGeometry, SegmentsCrossAndIntersect) {
  struct Case {
    const char* what;
    LineSegment first, second;
    bool cross;
    bool intersect;
    float t;  // when they intersect
  };
  // LineSegmentsCross reports true in every collinear and zero-length case here, while
  // IntersectLineSegments reports false for them. The X case meets at (5, 5), halfway along the
  // first segment.
  const Case cases[] = {
      {"X", {Vector2(0, 0), Vector2(10, 10)}, {Vector2(0, 10), Vector2(10, -10)}, true, true, 0.5f},
      {"meet at an end", {Vector2(0, 0), Vector2(10, 0)}, {Vector2(10, 0), Vector2(0, 5)}, true,
       true, 1.0f},
      {"apart", {Vector2(0, 0), Vector2(10, 0)}, {Vector2(0, 1), Vector2(0, 5)}, false, false, 0},
      {"parallel", {Vector2(0, 0), Vector2(10, 0)}, {Vector2(0, 1), Vector2(10, 0)}, false, false, 0},
      {"collinear apart", {Vector2(0, 0), Vector2(1, 0)}, {Vector2(5, 0), Vector2(1, 0)}, true,
       false, 0},
      {"collinear overlapping", {Vector2(0, 0), Vector2(4, 0)}, {Vector2(2, 0), Vector2(4, 0)},
       true, false, 0},
      {"zero-length first", {Vector2(5, 0), Vector2(0, 0)}, {Vector2(0, 0), Vector2(10, 0)}, true,
       false, 0},
      {"zero-length second", {Vector2(0, -1), Vector2(0, 2)}, {Vector2(0, 0), Vector2(0, 0)},
       true, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineSegmentsCross(c.first, c.second), c.cross) << c.what;
    float t = -7.0f;
    EXPECT_EQ(IntersectLineSegments(c.first, c.second, t), c.intersect) << c.what;
    // On a miss, t must be kNoHitParameter, never NaN.
    EXPECT_FALSE(std::isnan(t)) << c.what;
    if (c.intersect) {
      EXPECT_NEAR(t, c.t, 1e-6f) << c.what;
    } else {
      EXPECT_EQ(t, kNoHitParameter) << c.what;
    }
  }
}

TEST(CollisionGeometry, MovingCirclesMeetAtTheFirstTouch) {
  struct Case {
    const char* what;
    Vector2 p1, m1;
    float r1;
    Vector2 p2, m2;
    float r2;
    float fraction;
  };
  // Head on: the centres are 10 apart and touch at 2 (sum of radii), so 8 of the 10 units of
  // relative movement are travelled, giving 0.8. Splitting the movement between both circles gives
  // the same relative motion and the same result.
  const Case cases[] = {
      {"head on", Vector2(10, 0), Vector2(-10, 0), 1, Vector2(0, 0), Vector2(0, 0), 1, 0.8f},
      {"both moving", Vector2(10, 0), Vector2(-5, 0), 1, Vector2(0, 0), Vector2(5, 0), 1, 0.8f},
      {"overlapping", Vector2(1, 0), Vector2(5, 5), 1, Vector2(0, 0), Vector2(0, 0), 1, 0.0f},
      {"touching at the start", Vector2(2, 0), Vector2(-1, 0), 1, Vector2(0, 0), Vector2(0, 0), 1,
       0.0f},
      {"touching, moving along", Vector2(2, 0), Vector2(0, 1), 1, Vector2(0, 0), Vector2(0, 0), 1,
       0.0f},
      {"moving away", Vector2(3, 0), Vector2(5, 0), 1, Vector2(0, 0), Vector2(0, 0), 1, 1.0f},
      {"passing beside", Vector2(10, 5), Vector2(-20, 0), 1, Vector2(0, 0), Vector2(0, 0), 1, 1.0f},
      {"stopping short", Vector2(10, 0), Vector2(-5, 0), 1, Vector2(0, 0), Vector2(0, 0), 1, 1.0f},
      {"no relative movement", Vector2(10, 0), Vector2(3, 3), 1, Vector2(0, 0), Vector2(3, 3), 1,
       1.0f},
      {"nothing moves", Vector2(10, 0), Vector2(0, 0), 1, Vector2(0, 0), Vector2(0, 0), 1, 1.0f},
  };
  for (const Case& c : cases) {
    const float f = CircleSweepHitFraction(c.p1, c.m1, c.r1, c.p2, c.m2, c.r2);
    EXPECT_NEAR(f, c.fraction, 1e-5f) << c.what;
  }
}

TEST(CollisionGeometry, MovingCircleMeetsASegmentOnItsSideOrEnd) {
  const LineSegment wall(Vector2(0, 0), Vector2(10, 0));
  struct Case {
    const char* what;
    Vector2 position, movement;
    float radius;
    LineSegment segment;
    float fraction;
  };
  // Onto the face: from y = 5 the circle touches at y = 1, which is 4 of 10 units, giving 0.4. The
  // segment's ends act as points, giving the same 0.4. A circle touching at the start gives 0 even
  // while moving away.
  const Case cases[] = {
      {"onto the face", Vector2(5, 5), Vector2(0, -10), 1, wall, 0.4f},
      {"onto the face from below", Vector2(5, -5), Vector2(0, 10), 1, wall, 0.4f},
      {"onto the start", Vector2(-5, 0), Vector2(10, 0), 1, wall, 0.4f},
      {"onto the end", Vector2(15, 0), Vector2(-10, 0), 1, wall, 0.4f},
      {"already touching", Vector2(5, 1), Vector2(0, 10), 1, wall, 0.0f},
      {"moving away", Vector2(5, 3), Vector2(0, 10), 1, wall, 1.0f},
      {"falling short", Vector2(5, 5), Vector2(0, -2), 1, wall, 1.0f},
      {"not moving", Vector2(5, 5), Vector2(0, 0), 1, wall, 1.0f},
      {"onto a point", Vector2(5, 0), Vector2(-10, 0), 1, LineSegment(Vector2(0, 0), Vector2(0, 0)),
       0.4f},
      {"past a point", Vector2(5, 3), Vector2(-10, 0), 1, LineSegment(Vector2(0, 0), Vector2(0, 0)),
       1.0f},
  };
  for (const Case& c : cases) {
    const float f = CircleSweepSegmentHitFraction(c.position, c.movement, c.radius, c.segment);
    // Zero movement and zero-length segments must still give a number, not NaN.
    EXPECT_FALSE(std::isnan(f)) << c.what;
    EXPECT_NEAR(f, c.fraction, 1e-5f) << c.what;
  }
}

}  // namespace
}  // namespace tesk
