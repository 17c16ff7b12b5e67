#include "engine/core/CollisionGeometry.h"

#include <cmath>

namespace tesk {

namespace {

float Cross(const Vector2& u, const Vector2& v) { return u.x * v.y - u.y * v.x; }

bool SameStrictSide(float a, float b) { return (a > 0.0f && b > 0.0f) || (a < 0.0f && b < 0.0f); }

}  // namespace

float LineSegment::ProjectParameter(const Vector2& point) const {
  const float lengthSquared = delta.Dot(delta);
  if (lengthSquared == 0.0f) return 0.0f;
  return (point - start).Dot(delta) / lengthSquared;
}

float LineSegment::DistanceSquaredToPoint(const Vector2& point, float* t) const {
  float param;
  Vector2 nearest;
  const float d1 = delta.Dot(point - start);
  if (d1 <= 0.0f) {
    param = 0.0f;
    nearest = start;
  } else {
    const Vector2 end = GetEnd();
    const float d2 = delta.Dot(end - point);
    if (d2 <= 0.0f) {
      param = 1.0f;
      nearest = end;
    } else {
      param = d1 / (d1 + d2);
      nearest = start + delta * param;
    }
  }
  if (t) *t = param;
  return (point - nearest).LengthSquared();
}

int SolveQuadratic(double a, double b, double c, float& x1, float& x2) {
  if (a == 0.0) return 0;
  const double d = b * b - 4.0 * a * c;
  if (d < 0.0) return 0;
  if (d == 0.0) {
    x1 = static_cast<float>(-b / (2.0 * a));
    return 1;
  }
  const double s = std::sqrt(d);
  x1 = static_cast<float>((s - b) / (2.0 * a));
  x2 = static_cast<float>((-b - s) / (2.0 * a));
  return 2;
}

int IntersectLineCircle(double radius, double A, double B, double C, Vector2& p1, Vector2& p2) {
  const double r2 = radius * radius;
  int count;
  if (std::fabs(B) > std::fabs(A)) {
    count = SolveQuadratic(A * A + B * B, 2.0 * A * C, C * C - r2 * B * B, p1.x, p2.x);
    if (count >= 1) p1.y = static_cast<float>((-C - A * p1.x) / B);
    if (count == 2) p2.y = static_cast<float>((-C - A * p2.x) / B);
  } else {
    // Here |A| >= |B|; with A = B = 0 there is no line and the solver finds
    // no root.
    count = SolveQuadratic(A * A + B * B, 2.0 * B * C, C * C - r2 * A * A, p1.y, p2.y);
    if (count >= 1) p1.x = static_cast<float>((-C - B * p1.y) / A);
    if (count == 2) p2.x = static_cast<float>((-C - B * p2.y) / A);
  }
  return count;
}

bool LineSegmentsCross(const LineSegment& first, const LineSegment& second) {
  const float a = Cross(second.delta, first.start - second.start);
  const float b = Cross(second.delta, first.GetEnd() - second.start);
  if (SameStrictSide(a, b)) return false;
  const float c = Cross(first.delta, second.start - first.start);
  const float d = Cross(first.delta, second.GetEnd() - first.start);
  if (SameStrictSide(c, d)) return false;
  return true;
}

bool IntersectLineSegments(const LineSegment& first, const LineSegment& second, float& t) {
  t = kNoHitParameter;
  if (!LineSegmentsCross(first, second)) return false;

  // Each line as n · p = k with n = (-delta.y, delta.x); Cramer's rule.
  const double n1x = -first.delta.y, n1y = first.delta.x;
  const double n2x = -second.delta.y, n2y = second.delta.x;
  const double k1 = n1x * first.start.x + n1y * first.start.y;
  const double k2 = n2x * second.start.x + n2y * second.start.y;
  const double det = n1x * n2y - n1y * n2x;
  // Parallel or collinear lines, or a zero-length segment: no single point.
  if (det == 0.0) return false;
  const Vector2 point(static_cast<float>((k1 * n2y - n1y * k2) / det),
                      static_cast<float>((n1x * k2 - k1 * n2x) / det));
  t = first.ProjectParameter(point);
  return t >= 0.0f && t <= 1.0f;
}

float CircleSweepHitFraction(const Vector2& position1, const Vector2& movement1, float radius1,
                             const Vector2& position2, const Vector2& movement2, float radius2) {
  const Vector2 a = position1 - position2;
  const Vector2 v = movement1 - movement2;
  const float r = radius1 + radius2;
  if (a.LengthSquared() < r * r) return 0.0f;

  const float vv = v.Dot(v);
  // No relative movement: circles that are apart stay apart.
  if (vv == 0.0f) return 1.0f;

  Vector2 points[2];
  const int count = IntersectLineCircle(r, -v.y, v.x, static_cast<double>(a.x) * v.y - static_cast<double>(a.y) * v.x,
                                        points[0], points[1]);
  float best = 1.0f;
  for (int i = 0; i < count; ++i) {
    const float along = (points[i] - a).Dot(v);
    if (along < 0.0f || along > vv) continue;
    const float s = along / vv;
    if (s < best) best = s;
  }
  return best;
}

float CircleSweepSegmentHitFraction(const Vector2& position, const Vector2& movement,
                                    float radius, const LineSegment& segment) {
  if (segment.DistanceSquaredToPoint(position) <= radius * radius) return 0.0f;

  const Vector2 still(0.0f, 0.0f);
  const float startFraction =
      CircleSweepHitFraction(position, movement, radius, segment.start, still, 0.0f);
  const float endFraction =
      CircleSweepHitFraction(position, movement, radius, segment.GetEnd(), still, 0.0f);

  const LineSegment path(position, movement);
  float sideFractions[2];
  Vector2 offsets[2] = {Vector2(segment.delta.y, -segment.delta.x),
                        Vector2(-segment.delta.y, segment.delta.x)};
  for (int i = 0; i < 2; ++i) {
    offsets[i].Normalize();
    const LineSegment shifted(segment.start + offsets[i] * radius, segment.delta);
    float t;
    sideFractions[i] = IntersectLineSegments(path, shifted, t) ? t : kNoHitParameter;
  }

  float best = startFraction < endFraction ? startFraction : endFraction;
  for (float side : sideFractions) {
    if (side < best) best = side;
  }
  return best > 1.0f ? 1.0f : best;
}

}  // namespace tesk
