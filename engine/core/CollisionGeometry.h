#pragma once
// Where and when circles and segments meet on the 2D play field: a quadratic
// solver, line/circle intersection, point-to-segment distance, segment
// crossing, and the fraction of a movement (0..1) at which a moving circle
// first touches another circle or a segment. The game's collision tests for
// shots and catchables build on these.
//
//   LineSegment wall(Vector2(0, 0), Vector2(100, 0));   // start, delta
//   float f = CircleSweepSegmentHitFraction(ballPos, ballMove, radius, wall);
//   Vector2 contact = ballPos + ballMove * f;            // f == 1: no hit
//
// Degenerate input has defined answers, never NaN: a quadratic with a = 0
// has no root, a zero-length segment projects every point to t = 0 and meets
// no other segment, and circles without relative movement that are apart
// never meet (fraction 1).

#include "engine/core/math/Vector2.h"

namespace tesk {

// The largest float: the "no hit" parameter of the segment tests.
constexpr float kNoHitParameter = 3.4028235e38f;

// A segment from start to start + delta; t runs from 0 at the start to 1 at
// the end.
struct LineSegment {
  Vector2 start;
  Vector2 delta;

  LineSegment() = default;
  LineSegment(const Vector2& segmentStart, const Vector2& segmentDelta)
      : start(segmentStart), delta(segmentDelta) {}

  Vector2 GetEnd() const { return start + delta; }

  // t of the point's projection on the segment's line, not clamped; 0 for a
  // segment of zero length.
  float ProjectParameter(const Vector2& point) const;
  // Squared distance from the point to the nearest point of the segment;
  // *t (when given) receives that point's parameter, 0..1.
  float DistanceSquaredToPoint(const Vector2& point, float* t = nullptr) const;
};

// Real roots of a·x² + b·x + c = 0 (computed in double precision): answers
// 0, 1 (x1 only) or 2 (x1 = (√d − b) / 2a, x2 = (−b − √d) / 2a). With a = 0
// the answer is 0 and x1, x2 are untouched.
int SolveQuadratic(double a, double b, double c, float& x1, float& x2);

// Points where the line A·x + B·y + C = 0 meets the circle of the radius
// about the origin: 0, 1 (p1 only) or 2.
int IntersectLineCircle(double radius, double A, double B, double C, Vector2& p1, Vector2& p2);

// True when the segments touch or cross (an end on the other's line counts;
// collinear segments always pass).
bool LineSegmentsCross(const LineSegment& first, const LineSegment& second);

// When the segments cross at a point of the first one, stores its parameter
// on the first segment in t and answers true. Otherwise false, with t either
// the computed parameter (outside 0..1) or kNoHitParameter (no crossing,
// parallel or zero-length segments).
bool IntersectLineSegments(const LineSegment& first, const LineSegment& second, float& t);

// Fraction 0..1 of the movements at which two moving circles first touch; 0
// when they overlap already, 1 when they never touch.
float CircleSweepHitFraction(const Vector2& position1, const Vector2& movement1, float radius1,
                             const Vector2& position2, const Vector2& movement2, float radius2);

// Fraction 0..1 of the movement at which a moving circle first touches the
// segment; 0 when it touches already, 1 when it never does.
float CircleSweepSegmentHitFraction(const Vector2& position, const Vector2& movement,
                                    float radius, const LineSegment& segment);

}  // namespace tesk
